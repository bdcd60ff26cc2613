#include "platform/file_io.h"

#include <cstddef>
#include <limits>

namespace platform {

// What is built on the calls of posix_platform.cpp and win32_platform.cpp alone.

bool IsRegularFile(const std::string &path) {
    FileStatus st;
    return QueryFileStatus(path, st) && st.regular;
}

InputFile::~InputFile() { Close(); }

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
    int64_t got = size > 0 ? file.Read(bytes.data(), size) : 0;
    if (got < 0) {
        bytes.clear();
        return false;
    }
    bytes.resize(static_cast<size_t>(got));
    return true;
}

}  // namespace platform
