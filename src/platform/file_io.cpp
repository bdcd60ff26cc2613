#include "platform/file_io.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>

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

bool ReadWholeFile(const std::string &path, std::string &bytes) {
    bytes.clear();
    InputFile file;
    if (!file.Open(path)) return false;
    int64_t size = file.Size();
    if (size < 0) return false;
    if (static_cast<uint64_t>(size) >= std::numeric_limits<size_t>::max() / 2) return false;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (...) {
        bytes.clear();
        return false;
    }
    // A file cut short since its size was taken gives what it still holds.
    int64_t got = size > 0 ? file.Read(bytes.data(), size) : 0;
    if (got < 0) {
        bytes.clear();
        return false;
    }
    bytes.resize(static_cast<size_t>(got));
    return true;
}

}  // namespace platform
