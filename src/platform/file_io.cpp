#include "platform/file_io.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

#include "platform/native_files.h"

namespace platform {

// What is built on the calls of posix_platform.cpp and win32_platform.cpp
// alone, and the choice between them and an installed provider.

namespace {

std::atomic<FileProvider *> installedProvider{nullptr};

FileProvider *Provider() { return installedProvider.load(std::memory_order_acquire); }

}  // namespace

FileProvider *SetFileProvider(FileProvider *provider) {
    return installedProvider.exchange(provider, std::memory_order_acq_rel);
}

bool QueryFileStatus(const std::string &path, FileStatus &status) {
    if (FileProvider *provider = Provider()) {
        status = FileStatus{};
        if (path.empty() || !provider->QueryStatus(path, status)) {
            status = FileStatus{};
            return false;
        }
        return true;
    }
    return native::QueryFileStatus(path, status);
}

bool IsRegularFile(const std::string &path) {
    FileStatus st;
    return QueryFileStatus(path, st) && st.regular;
}

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string &path) {
    Close();
    if (path.empty()) return false;
    if (FileProvider *provider = Provider()) {
        provided_ = provider->Open(path);
        return provided_ != nullptr;
    }
    return OpenSystemFile(path);
}

void InputFile::Close() {
    provided_.reset();
    CloseSystemFile();
}

int64_t InputFile::ReadProvidedFile(void *buffer, int64_t size) {
    if (size < 0) return -1;
    char *p = static_cast<char *>(buffer);
    int64_t done = 0;
    while (done < size) {
        const int64_t got = provided_->ReadSome(p + done, size - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

namespace {

// Reads the whole file at path into the room that make(size) gives for the
// size the file has when it is opened; answers the number of bytes read (a
// file cut short since its size was taken gives what it still holds), or -1
// when the file cannot be opened or read or the room cannot be had.
template <class MakeRoom>
int64_t ReadWholeInto(const std::string &path, MakeRoom make) {
    InputFile file;
    if (!file.Open(path)) return -1;
    const int64_t size = file.Size();
    if (size < 0) return -1;
    if (static_cast<uint64_t>(size) >= std::numeric_limits<size_t>::max() / 2) return -1;
    char *room;
    try {
        room = make(static_cast<size_t>(size));
    } catch (...) {
        return -1;
    }
    return size > 0 ? file.Read(room, size) : 0;
}

}  // namespace

bool ReadWholeFile(const std::string &path, std::string &bytes) {
    bytes.clear();
    const int64_t got = ReadWholeInto(path, [&](size_t size) {
        bytes.resize(size);
        return bytes.data();
    });
    if (got < 0) {
        bytes.clear();
        return false;
    }
    bytes.resize(static_cast<size_t>(got));
    return true;
}

bool ReadWholeFile(const std::string &path, FileBytes &bytes, size_t padding) {
    bytes = FileBytes{};
    const int64_t got = ReadWholeInto(path, [&](size_t size) {
        if (padding > std::numeric_limits<size_t>::max() - size) throw std::bad_alloc();
        // Uninitialised: the read writes the bytes, the padding is written here.
        bytes.data.reset(new char[size + padding]);
        return bytes.data.get();
    });
    if (got < 0) {
        bytes = FileBytes{};
        return false;
    }
    bytes.size = static_cast<size_t>(got);
    std::memset(bytes.data.get() + bytes.size, 0, padding);
    return true;
}

}  // namespace platform
