#include "platform/memory_files.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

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

private:
    std::shared_ptr<Content> content_;
    int64_t position_ = 0;
};

MemoryFiles::MemoryFiles() = default;
MemoryFiles::~MemoryFiles() = default;

std::shared_ptr<MemoryFiles::Content> &MemoryFiles::Entry(const std::string &path) {
    std::shared_ptr<Content> &entry = files_[path];
    if (!entry) entry = std::make_shared<Content>();
    return entry;
}

void MemoryFiles::Put(const std::string &path, std::string_view bytes) {
    Content &c = *Entry(path);
    c.bytes.assign(bytes.data(), bytes.size());
    c.present = true;
    c.modified = ++writes_;
}

void MemoryFiles::Remove(const std::string &path) {
    auto it = files_.find(path);
    if (it == files_.end()) return;
    // A new entry carries the faults on; the open files keep the old one.
    auto fresh = std::make_shared<Content>(*it->second);
    fresh->bytes.clear();
    fresh->present = false;
    it->second = std::move(fresh);
}

void MemoryFiles::PutDirectory(const std::string &path) { directories_.insert(path); }

void MemoryFiles::Clear() {
    files_.clear();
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
    std::string base = path;
    if (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    for (char separator : {'/', '\\'}) {
        const std::string below = base + separator;
        for (auto it = files_.lower_bound(below);
             it != files_.end() && it->first.compare(0, below.size(), below) == 0; ++it)
            if (it->second->present) return true;
    }
    return false;
}

bool MemoryFiles::QueryStatus(const std::string &path, FileStatus &status) {
    status = FileStatus{};
    auto it = files_.find(path);
    if (it != files_.end() && it->second->present) {
        status.exists = status.regular = true;
        status.size = it->second->Size();
        return true;
    }
    if (!IsDirectory(path)) return false;
    status.exists = true;
    return true;
}

std::unique_ptr<FileProvider::File> MemoryFiles::Open(const std::string &path) {
    auto it = files_.find(path);
    if (it == files_.end() || !it->second->present) return nullptr;
    return std::make_unique<OpenedFile>(it->second);
}

}  // namespace platform
