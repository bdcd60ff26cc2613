// POSIX implementations of the platform services.
#ifndef _WIN32

#include "platform/file_io.h"
#include "platform/large_block.h"
#include "platform/module_symbols.h"
#include "platform/native_files.h"
#include "platform/numeric_locale.h"
#include "platform/temp_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// ---- symbol lookup -------------------------------------------------------

void *LookupSymbol(void *hostModule, const char *name) {
    if (hostModule == nullptr || name == nullptr) return nullptr;
    void *handle = *static_cast<void **>(hostModule);
    if (handle == nullptr) return nullptr;
    return dlsym(handle, name);
}

// ---- temporary file ------------------------------------------------------

bool CreateTempFile(const char *prefix, std::string &path) {
    path.clear();
    const char *dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') dir = "/tmp";
    std::string pattern(dir);
    if (pattern.back() != '/') pattern += '/';
    pattern += prefix ? prefix : "";
    pattern += "XXXXXX.tmp";
    std::string buffer = pattern;
    int fd = mkstemps(buffer.data(), 4);
    if (fd < 0) return false;
    fchmod(fd, 0600);
    close(fd);
    // Handed over without a copy, which could fail and leave the new file
    // behind with no one knowing its name.
    path.swap(buffer);
    return true;
}

bool RemoveFile(const std::string &path) { return ::unlink(path.c_str()) == 0; }

// ---- files ---------------------------------------------------------------

bool native::QueryFileStatus(const std::string &path, FileStatus &status) {
    status = FileStatus{};
    if (path.empty()) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    status.exists = true;
    status.regular = S_ISREG(st.st_mode);
    status.size = status.regular ? static_cast<int64_t>(st.st_size) : 0;
    return true;
}

bool InputFile::OpenSystemFile(const std::string &path) {
    // O_NONBLOCK so that opening a FIFO never waits for a writer; the file is
    // rejected below unless it is regular.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

void InputFile::CloseSystemFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool InputFile::SystemFileIsOpen() const { return fd_ >= 0; }

int64_t InputFile::SystemFileSize() const {
    if (fd_ < 0) return -1;
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int64_t InputFile::SystemFileModifiedTime() const {
    if (fd_ < 0) return -1;
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool InputFile::SeekSystemFile(int64_t offset) {
    if (fd_ < 0) return false;
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

int64_t InputFile::ReadSystemFile(void *buffer, int64_t size) {
    if (fd_ < 0 || size < 0) return -1;
    char *p = static_cast<char *>(buffer);
    int64_t done = 0;
    while (done < size) {
        size_t chunk = static_cast<size_t>(std::min<int64_t>(size - done, 1 << 30));
        ssize_t r = ::read(fd_, p + done, chunk);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += r;
    }
    return done;
}

// ---- numeric locale ------------------------------------------------------

void NumericLocaleGuard::Start() {
    if (active_) End();
    // A thread whose numbers already read and print as in "C" (a decimal
    // point and no thousands separator, as in the "C" locale most processes
    // keep) needs no switch: making and freeing a locale object cost more
    // than the read of a small file.
    const char *point = nl_langinfo(RADIXCHAR), *separator = nl_langinfo(THOUSEP);
    if (point != nullptr && std::strcmp(point, ".") == 0 && separator != nullptr &&
        separator[0] == '\0') {
        active_ = true;
        return;
    }
    // Otherwise, per thread: a locale object that is "C" for numbers and the
    // thread's current locale otherwise, installed with uselocale.
    locale_t current = uselocale(static_cast<locale_t>(0));
    locale_t copy = duplocale(current);
    if (copy == static_cast<locale_t>(0)) return;
    locale_t numericC = newlocale(LC_NUMERIC_MASK, "C", copy);
    if (numericC == static_cast<locale_t>(0)) {
        freelocale(copy);
        return;
    }
    locale_t previous = uselocale(numericC);
    savedHandle_ = previous;
    numericC_ = numericC;
    active_ = true;
}

void NumericLocaleGuard::End() {
    if (!active_) return;
    if (numericC_ != nullptr) {
        uselocale(static_cast<locale_t>(savedHandle_));
        freelocale(static_cast<locale_t>(numericC_));
    }
    numericC_ = nullptr;
    savedHandle_ = nullptr;
    active_ = false;
}

namespace {

// Large blocks are mapped in whole 2 MiB units on a 2 MiB boundary so that
// they can be backed by huge pages, and the system is asked for them for
// blocks of up to kHugePageHintLimit: a wide header's text and channel list
// then cost a page fault per 2 MiB instead of one per 4 KiB. Larger blocks
// go without the hint: with the usual setting the system makes huge pages
// by compacting memory on the spot, and for blocks of hundreds of megabytes
// (a header of a million empty channel sections) that made the first open
// in a process two to six times slower than later ones; a host's first open
// is the one its user waits for.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kHugePageHintLimit = size_t(32) << 20;

size_t MappedBytes(size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void *AllocateLargeBlock(size_t bytes) {
    const size_t length = MappedBytes(bytes);
    if (length < bytes || length > SIZE_MAX - kHugePage) return nullptr;
    // Mapped with room to spare, then trimmed to a block starting on the
    // boundary.
    void *area = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(area, aligned - start);
    const size_t tail = (start + length + kHugePage) - (aligned + length);
    if (tail > 0) munmap(reinterpret_cast<void *>(aligned + length), tail);
    void *block = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    if (length <= kHugePageHintLimit) madvise(block, length, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeLargeBlock(void *block, size_t bytes) {
    if (block != nullptr) munmap(block, MappedBytes(bytes));
}

}  // namespace platform

#endif  // !_WIN32
