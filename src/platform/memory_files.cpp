#include "platform/memory_files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

// Under AddressSanitizer a kept open-file object is poisoned while no one
// holds it, so a use after its close is still reported.
#if defined(__SANITIZE_ADDRESS__)
#define EBODRIV_MEMORY_FILES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EBODRIV_MEMORY_FILES_ASAN 1
#endif
#endif
#ifdef EBODRIV_MEMORY_FILES_ASAN
#include <sanitizer/asan_interface.h>
#define EBODRIV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define EBODRIV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define EBODRIV_POISON(p, n) ((void)(p), (void)(n))
#define EBODRIV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {

namespace {

// Bytes a file keeps room for once it is cleared: a file of a fuzz input is
// rewritten for the next input, and kept room spares the allocation of its
// bytes; a rare large file gives its room back.
constexpr size_t kKeptBytes = size_t(64) << 10;

}  // namespace

struct MemoryFiles::Content {
    std::string bytes;
    bool present = false;  // false: a path with faults only, or removed
    int64_t failFrom = std::numeric_limits<int64_t>::max();
    int64_t readLimit = std::numeric_limits<int64_t>::max();
    int64_t claimedSize = -1;  // -1: the size of the bytes
    int64_t modified = 0;      // the number of the Put that wrote the bytes

    int64_t Size() const {
        return claimedSize >= 0 ? claimedSize : static_cast<int64_t>(bytes.size());
    }
    // As new, keeping the room of the bytes up to kKeptBytes.
    void Reset() {
        if (bytes.capacity() > kKeptBytes) std::string().swap(bytes);
        bytes.clear();
        present = false;
        failFrom = std::numeric_limits<int64_t>::max();
        readLimit = std::numeric_limits<int64_t>::max();
        claimedSize = -1;
        modified = 0;
    }
};

class MemoryFiles::OpenedFile : public FileProvider::File {
public:
    explicit OpenedFile(std::shared_ptr<Content> content) : content_(std::move(content)) {}

    int64_t Size() const override { return content_->Size(); }
    int64_t ModifiedTime() const override { return content_->modified; }

    bool Seek(int64_t offset) override {
        if (offset < 0) return false;
        position_ = offset;
        return true;
    }

    int64_t ReadSome(void *buffer, int64_t size) override {
        const Content &c = *content_;
        if (size < 0) return -1;
        if (position_ >= c.failFrom) return -1;
        const int64_t held = static_cast<int64_t>(c.bytes.size());
        int64_t n = std::min({size, c.readLimit, c.failFrom - position_,
                              std::max<int64_t>(held - position_, 0)});
        if (n <= 0) return 0;
        std::memcpy(buffer, c.bytes.data() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }

    // The readers open a file for every header and every load of values:
    // closed objects are kept on a list and made again from there, which
    // spares an allocation per open.
    static void *operator new(size_t size);
    static void operator delete(void *p, size_t size);

private:
    std::shared_ptr<Content> content_;
    int64_t position_ = 0;
};

namespace {

// Closed open-file objects, kept for the next opens (a reader has a few files
// open at once); past that many they are freed. The list lives apart from
// the objects, which stay poisoned while they wait, and keeps them reachable.
constexpr size_t kSpareFiles = 16;
void *spareFiles[kSpareFiles];
size_t spareCount = 0;
std::mutex spareFilesLock;

}  // namespace

void *MemoryFiles::OpenedFile::operator new(size_t size) {
    if (size == sizeof(OpenedFile)) {
        std::lock_guard<std::mutex> lock(spareFilesLock);
        if (spareCount > 0) {
            void *p = spareFiles[--spareCount];
            EBODRIV_UNPOISON(p, sizeof(OpenedFile));
            return p;
        }
    }
    return ::operator new(size);
}

void MemoryFiles::OpenedFile::operator delete(void *p, size_t size) {
    if (p == nullptr) return;
    if (size == sizeof(OpenedFile)) {
        std::lock_guard<std::mutex> lock(spareFilesLock);
        if (spareCount < kSpareFiles) {
            EBODRIV_POISON(p, sizeof(OpenedFile));
            spareFiles[spareCount++] = p;
            return;
        }
    }
    ::operator delete(p);
}

MemoryFiles::MemoryFiles() = default;
MemoryFiles::~MemoryFiles() = default;

MemoryFiles::Slot *MemoryFiles::Find(const std::string &path) {
    for (size_t i = 0; i < used_; ++i)
        if (slots_[i].path == path) return &slots_[i];
    return nullptr;
}

const MemoryFiles::Slot *MemoryFiles::Find(const std::string &path) const {
    return const_cast<MemoryFiles *>(this)->Find(path);
}

std::shared_ptr<MemoryFiles::Content> &MemoryFiles::Entry(const std::string &path) {
    if (Slot *slot = Find(path)) return slot->content;
    if (used_ == slots_.size()) slots_.emplace_back();
    Slot &slot = slots_[used_++];
    slot.path.assign(path);
    if (!slot.content) slot.content = std::make_shared<Content>();
    return slot.content;
}

void MemoryFiles::Put(const std::string &path, std::string_view bytes) {
    Content &c = *Entry(path);
    c.bytes.assign(bytes.data(), bytes.size());
    c.present = true;
    c.modified = ++writes_;
}

void MemoryFiles::Remove(const std::string &path) {
    Slot *slot = Find(path);
    if (slot == nullptr) return;
    // A new entry carries the faults on; the open files keep the old one.
    auto fresh = std::make_shared<Content>(*slot->content);
    fresh->bytes.clear();
    fresh->present = false;
    slot->content = std::move(fresh);
}

void MemoryFiles::PutDirectory(const std::string &path) { directories_.insert(path); }

void MemoryFiles::Clear() {
    // The slots stay for the next files: a content no open file holds any
    // more is made new in place, the others are let go to their files.
    for (size_t i = 0; i < used_; ++i) {
        std::shared_ptr<Content> &content = slots_[i].content;
        if (content.use_count() == 1)
            content->Reset();
        else
            content.reset();
    }
    used_ = 0;
    directories_.clear();
}

void MemoryFiles::FailReadsFrom(const std::string &path, int64_t offset) {
    Entry(path)->failFrom = std::max<int64_t>(offset, 0);
}

void MemoryFiles::LimitReads(const std::string &path, int64_t bytes) {
    Entry(path)->readLimit = std::max<int64_t>(bytes, 1);
}

void MemoryFiles::ClaimSize(const std::string &path, int64_t size) {
    Entry(path)->claimedSize = std::max<int64_t>(size, 0);
}

bool MemoryFiles::IsDirectory(const std::string &path) const {
    if (directories_.count(path) != 0) return true;
    // A file below path, with either separator (Windows takes both).
    std::string_view base = path;
    if (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.remove_suffix(1);
    for (size_t i = 0; i < used_; ++i) {
        const std::string &below = slots_[i].path;
        if (slots_[i].content->present && below.size() > base.size() &&
            below.compare(0, base.size(), base) == 0 &&
            (below[base.size()] == '/' || below[base.size()] == '\\'))
            return true;
    }
    return false;
}

bool MemoryFiles::QueryStatus(const std::string &path, FileStatus &status) {
    status = FileStatus{};
    const Slot *slot = Find(path);
    if (slot != nullptr && slot->content->present) {
        status.exists = status.regular = true;
        status.size = slot->content->Size();
        return true;
    }
    if (!IsDirectory(path)) return false;
    status.exists = true;
    return true;
}

std::unique_ptr<FileProvider::File> MemoryFiles::Open(const std::string &path) {
    const Slot *slot = Find(path);
    if (slot == nullptr || !slot->content->present) return nullptr;
    return std::unique_ptr<File>(new OpenedFile(slot->content));
}

}  // namespace platform
