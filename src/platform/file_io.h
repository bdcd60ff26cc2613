// Read-only file access with 64-bit sizes and offsets on both targets.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct FileStatus {
    bool exists = false;   // the path names something
    bool regular = false;  // ... and it is a regular file (not a directory or device)
    int64_t size = 0;      // size in bytes of a regular file
};

// Queries the status of path; answers false when the path does not exist.
bool QueryFileStatus(const std::string &path, FileStatus &status);

// True when path names an existing regular file.
bool IsRegularFile(const std::string &path);

// A file opened for reading. Only regular files are opened, so a device name
// (CON, COM1) or a FIFO never blocks the caller.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    bool Open(const std::string &path);
    void Close();
    bool IsOpen() const;

    int64_t Size() const;  // -1 when unknown
    bool Seek(int64_t offset);
    // Reads up to size bytes; answers the number read, 0 at the end, -1 on error.
    int64_t Read(void *buffer, int64_t size);

private:
#ifdef _WIN32
    void *handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Reads a whole regular file into bytes. Answers false when the file cannot be
// opened or read, or is too large to hold in memory.
bool ReadWholeFile(const std::string &path, std::string &bytes);

}  // namespace platform
