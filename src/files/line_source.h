// LineSource: the lines of a text file, read in large chunks so that a file
// of any size is scanned with bounded memory (the longest line plus one
// chunk). Lines end at LF; a CR just before the LF, or just before the end of
// the file, is dropped, as a Windows text-mode read drops it. Files written
// with CR LF therefore read the same on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace EboFile {

class LineSource {
public:
    // Bytes read per call to the file; lines longer than this grow the buffer.
    static constexpr size_t kDefaultChunk = size_t(256) * 1024;

    explicit LineSource(size_t chunkSize = kDefaultChunk);

    // Opens a regular file for reading; false when it cannot be opened.
    bool Open(const std::string &path);
    void Close();
    // Closes the file and gives back the buffer when it holds more than
    // bytes; a smaller one is kept for the next Open.
    void CloseKeepingRoom(size_t bytes);
    // Size of the open file in bytes, -1 when unknown.
    int64_t FileSize() const { return file_.Size(); }
    // Time of the open file's last write (platform units), -1 when unknown.
    int64_t FileModified() const { return file_.ModifiedTime(); }

    // The next line without its terminator. The view stays valid until the
    // next call. False at the end of the file, and from a failed read on.
    bool NextLine(std::string_view &line);
    // True once a read of the file failed: the lines given so far are then
    // not all of the file, however they end.
    bool Failed() const { return failed_; }

    // Byte offset in the file of the first byte of the line NextLine gave last.
    int64_t LineOffset() const { return lineOffset_; }

    // The bytes read and not given as lines yet, from the start of the next
    // line on (they may end inside a line), for a caller that splits the
    // lines itself; and the file offset of their first byte. Skip(n) gives
    // the first n of them, which end just behind an LF.
    std::string_view Unread() const {
        return std::string_view(buffer_.data() + begin_, end_ - begin_);
    }
    int64_t UnreadOffset() const { return bufferOffset_ + static_cast<int64_t>(begin_); }
    void Skip(size_t n) {
        begin_ += n;
        scanned_ = 0;
    }
    // Goes on reading at byte offset (the start of a line found before).
    bool Seek(int64_t offset);
    // Seek, when a line starts at offset in the file as it is now (the
    // file's first byte, or a byte after an LF); false, and the position
    // undefined, when none does.
    bool SeekLineStart(int64_t offset);

private:
    // Keeps the unread bytes, makes room and reads more; false when nothing
    // more could be read.
    bool Fill();

    platform::InputFile file_;
    size_t chunkSize_;
    std::vector<char> buffer_;  // made by Open
    size_t begin_ = 0;          // first unread byte
    size_t end_ = 0;            // end of the bytes read
    size_t scanned_ = 0;        // bytes from begin_ on known to hold no LF
    int64_t bufferOffset_ = 0;  // file offset of buffer_[0]
    int64_t lineOffset_ = 0;
    bool atEnd_ = true;
    bool failed_ = false;
};

}  // namespace EboFile
