// Read-only file access with 64-bit sizes and offsets on both targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// A source of files in place of the file system. The readers reach files
// only through QueryFileStatus, InputFile and ReadWholeFile; while a provider
// is installed, those ask it instead, so tests and fuzzers can hand the
// readers files held in memory, and reads that fail where no disk would. The
// module installs none.
class FileProvider {
public:
    // A file the provider opened for reading.
    class File {
    public:
        virtual ~File() = default;
        virtual int64_t Size() const = 0;  // -1 when unknown
        // Time of the last write, as InputFile::ModifiedTime; -1 when the
        // provider keeps none.
        virtual int64_t ModifiedTime() const { return -1; }
        virtual bool Seek(int64_t offset) = 0;
        // One read of at most size bytes from the position: the number read
        // (it may be fewer, as a read of a pipe may), 0 at the end, -1 on an
        // error.
        virtual int64_t ReadSome(void *buffer, int64_t size) = 0;
    };

    virtual ~FileProvider() = default;
    virtual bool QueryStatus(const std::string &path, FileStatus &status) = 0;
    // The regular file at path, opened; null when there is none.
    virtual std::unique_ptr<File> Open(const std::string &path) = 0;
};

// Serves every file operation of the process from provider from now on (null:
// the file system again); answers the provider that was in place. Files
// opened before keep where they came from.
FileProvider *SetFileProvider(FileProvider *provider);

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
    bool IsOpen() const { return provided_ ? true : SystemFileIsOpen(); }

    // -1 when unknown
    int64_t Size() const { return provided_ ? provided_->Size() : SystemFileSize(); }
    // The time of the last write to the file, in the platform's own units
    // (nanoseconds on POSIX, 100 ns on Windows), only for telling whether it
    // was written again; -1 when unknown.
    int64_t ModifiedTime() const {
        return provided_ ? provided_->ModifiedTime() : SystemFileModifiedTime();
    }
    bool Seek(int64_t offset) {
        if (offset < 0) return false;
        return provided_ ? provided_->Seek(offset) : SeekSystemFile(offset);
    }
    // Reads up to size bytes; answers the number read, fewer only at the end
    // of the file, 0 at the end, and -1 when a read fails, also after some
    // bytes came: what was read up to a failure is not the file's content.
    int64_t Read(void *buffer, int64_t size) {
        return provided_ ? ReadProvidedFile(buffer, size) : ReadSystemFile(buffer, size);
    }

private:
    // The file system's own file, in posix_platform.cpp and win32_platform.cpp;
    // the calls stay as direct as without a provider.
    bool OpenSystemFile(const std::string &path);
    void CloseSystemFile();
    bool SystemFileIsOpen() const;
    int64_t SystemFileSize() const;
    int64_t SystemFileModifiedTime() const;
    bool SeekSystemFile(int64_t offset);
    int64_t ReadSystemFile(void *buffer, int64_t size);
    int64_t ReadProvidedFile(void *buffer, int64_t size);

    std::unique_ptr<FileProvider::File> provided_;  // when a provider opened it
#ifdef _WIN32
    void *handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Reads a whole regular file into bytes. Answers false when the file cannot be
// opened or read, or is too large to hold in memory.
bool ReadWholeFile(const std::string &path, std::string &bytes);

// The bytes of a whole file in a block of their own, followed by zero bytes
// (room for a reader's end marks and for loads of several bytes at once).
struct FileBytes {
    std::unique_ptr<char[]> data;  // size bytes, then the zero bytes
    size_t size = 0;
};

// ReadWholeFile into a block that holds the file's bytes and then padding
// zero bytes. The block is not filled before the read: what the read
// overwrites is written once. The same answers as ReadWholeFile; on false
// bytes holds no block.
bool ReadWholeFile(const std::string &path, FileBytes &bytes, size_t padding);

}  // namespace platform
