/*
 * Serves a file's bytes as lines out of one buffer, where begin_ and end_ bound the bytes not yet
 * handed out. NextLine looks for an LF among them and calls Fill for more when there is none. Fill
 * moves the unread rest to the front, so views given earlier no longer hold. Open or Seek sets the
 * position that both continue from.
 */
#include "files/line_source.h"

#include <cstring>

namespace EboFile {

// At least 1, because Fill grows the buffer by doubling and a size of 0 would stay 0.
LineSource::LineSource(size_t chunkSize) : chunkSize_(chunkSize > 0 ? chunkSize : 1) {}

bool LineSource::Open(const std::string &path) {
    Close();
    if (!file_.Open(path)) return false;
    // A file smaller than a chunk gets a buffer of its size: a few values of
    // a small file then cost no large allocation.
    size_t wanted = chunkSize_;
    const int64_t size = file_.Size();
    // The spare byte leaves room for the read that finds the end: 10 bytes in a buffer of 11 need
    // no doubling.
    if (size >= 0 && static_cast<uint64_t>(size) < wanted) wanted = static_cast<size_t>(size) + 1;
    if (buffer_.size() < wanted) buffer_.resize(wanted);
    atEnd_ = false;
    return true;
}

void LineSource::Close() {
    file_.Close();
    begin_ = end_ = scanned_ = 0;
    bufferOffset_ = lineOffset_ = 0;
    atEnd_ = true;
    failed_ = false;
}

void LineSource::CloseKeepingRoom(size_t bytes) {
    Close();
    // Swapping with an empty vector frees the memory, which clear() would keep as capacity.
    if (buffer_.size() > bytes) std::vector<char>().swap(buffer_);
}

bool LineSource::Seek(int64_t offset) {
    if (!file_.IsOpen() || !file_.Seek(offset)) return false;
    begin_ = end_ = scanned_ = 0;
    bufferOffset_ = offset;
    atEnd_ = false;
    return true;
}

bool LineSource::SeekLineStart(int64_t offset) {
    if (offset > 0) {
        char before = 0;
        if (!file_.IsOpen() || !file_.Seek(offset - 1) || file_.Read(&before, 1) != 1 ||
            before != '\n')
            return false;
    }
    return Seek(offset);
}

bool LineSource::Fill() {
    if (atEnd_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        // Moves with the bytes, so bufferOffset_ plus an index stays a file offset.
        bufferOffset_ += static_cast<int64_t>(begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // one line fills it
    int64_t got = file_.Read(buffer_.data() + end_, static_cast<int64_t>(buffer_.size() - end_));
    if (got <= 0) {
        atEnd_ = true;
        failed_ = got < 0;
        return false;
    }
    end_ += static_cast<size_t>(got);
    return true;
}

bool LineSource::NextLine(std::string_view &line) {
    for (;;) {
        const char *start = buffer_.data() + begin_;
        size_t available = end_ - begin_;
        const void *lf = available > scanned_
                             ? std::memchr(start + scanned_, '\n', available - scanned_)
                             : nullptr;
        size_t length;
        if (lf != nullptr) {
            length = static_cast<size_t>(static_cast<const char *>(lf) - start);
            begin_ += length + 1;
        } else {
            // After Fill only the new bytes are searched, so a long line is not rescanned with
            // each chunk.
            scanned_ = available;
            if (Fill()) continue;
            if (failed_) return false;  // the rest is no line of the file
            start = buffer_.data() + begin_;  // Fill may have moved the bytes
            available = end_ - begin_;
            if (available == 0) return false;
            length = available;  // last line without a terminator
            begin_ = end_;
        }
        scanned_ = 0;
        // For "ab\r\ncd" the lines are "ab" at offset 0 and "cd" at 4.
        lineOffset_ = bufferOffset_ + static_cast<int64_t>(start - buffer_.data());
        if (length > 0 && start[length - 1] == '\r') --length;
        line = std::string_view(start, length);
        return true;
    }
}

}  // namespace EboFile
