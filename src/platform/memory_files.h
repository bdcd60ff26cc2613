// Files held in memory, served to the readers through the file provider seam
// of file_io.h: the tests and the fuzzers give a reader its header, data
// files, MME list and channel files without writing to a disk, and can make
// reads fail in ways a real file system rarely shows (a read failing half
// way, reads that deliver a few bytes at a time, a file shorter than its
// size). Not part of the module. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace platform {

class MemoryFiles : public FileProvider {
public:
    MemoryFiles();
    ~MemoryFiles() override;

    // Writes path anew with bytes. Like a file written in place, a file
    // already open from path sees the new bytes and a new modification time
    // (the number of the write); the faults set for path stay.
    void Put(const std::string &path, std::string_view bytes);
    // Removes path; a file open from it keeps its bytes, as on POSIX.
    void Remove(const std::string &path);
    // Makes path a directory. A path is one as well when a file lies below it.
    void PutDirectory(const std::string &path);
    // Removes every file, directory and fault.
    void Clear();

    // Faults of the files at path (also of those open already); a fault
    // outlives Put, and Clear removes it.
    // Reads fail from byte offset on; a read across it delivers the bytes
    // before it first, as a disk with a bad sector does.
    void FailReadsFrom(const std::string &path, int64_t offset);
    // Every single read delivers at most bytes (at least 1).
    void LimitReads(const std::string &path, int64_t bytes);
    // The status and the open file claim size bytes whatever the file holds,
    // as when a file was cut short after its size was taken.
    void ClaimSize(const std::string &path, int64_t size);

    bool QueryStatus(const std::string &path, FileStatus &status) override;
    std::unique_ptr<File> Open(const std::string &path) override;

private:
    struct Content;  // the bytes and faults of one path
    class OpenedFile;
    // A path and what it holds; also a path with faults only.
    struct Slot {
        std::string path;
        std::shared_ptr<Content> content;
    };
    Slot *Find(const std::string &path);
    const Slot *Find(const std::string &path) const;
    std::shared_ptr<Content> &Entry(const std::string &path);
    bool IsDirectory(const std::string &path) const;

    // The paths in slots_[0, used_), looked up one by one: an input holds a
    // few files. The slots past them keep their room for the next files, so
    // the files of an input, once cleared, are put again without allocating.
    std::vector<Slot> slots_;
    size_t used_ = 0;
    std::set<std::string> directories_;
    int64_t writes_ = 0;
};

// Installs a provider for the life of the object and then puts back the one
// that was in place.
class ScopedFileProvider {
public:
    explicit ScopedFileProvider(FileProvider &provider) : previous_(SetFileProvider(&provider)) {}
    ~ScopedFileProvider() { SetFileProvider(previous_); }
    ScopedFileProvider(const ScopedFileProvider &) = delete;
    ScopedFileProvider &operator=(const ScopedFileProvider &) = delete;

private:
    FileProvider *previous_;
};

}  // namespace platform
