// Win32 implementations of the platform services.
#ifdef _WIN32

#include "platform/code_page.h"
#include "platform/file_io.h"
#include "platform/large_block.h"
#include "platform/module_symbols.h"
#include "platform/native_files.h"
#include "platform/numeric_locale.h"
#include "platform/temp_file.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// winuser.h names an old conversion OemToAnsi as a macro; ours is a function.
#undef OemToAnsi

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// ---- symbol lookup -------------------------------------------------------

void *LookupSymbol(void *hostModule, const char *name) {
    if (hostModule == nullptr || name == nullptr) return nullptr;
    HMODULE module = *static_cast<HMODULE *>(hostModule);
    if (module == nullptr) return nullptr;
    FARPROC entry = GetProcAddress(module, name);
    void *address = nullptr;
    static_assert(sizeof address == sizeof entry);
    std::memcpy(&address, &entry, sizeof address);
    return address;
}

// ---- temporary file ------------------------------------------------------

bool CreateTempFile(const char *prefix, std::string &path) {
    path.clear();
    char dir[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof dir, dir);
    if (length == 0 || length >= sizeof dir) return false;
    // GetTempFileNameA creates the file, so the name is ours; it leaves room
    // for 14 more characters behind the directory.
    char name[MAX_PATH + 1];
    if (GetTempFileNameA(dir, prefix ? prefix : "", 0, name) == 0) return false;
    // Should the copy of the name fail, the new file must not stay behind.
    try {
        path = name;
    } catch (...) {
        DeleteFileA(name);
        throw;
    }
    return true;
}

bool RemoveFile(const std::string &path) { return DeleteFileA(path.c_str()) != FALSE; }

// ---- code pages ----------------------------------------------------------

std::string OemToAnsi(std::string_view oem) {
    std::string out(oem);
    OemToAnsiInPlace(out.data(), out.size());
    return out;
}

void OemToAnsiInPlace(char *text, size_t length) {
    // Only the runs of bytes above ASCII are converted, so that ASCII (line
    // ends, zero bytes) stays as it is whatever the system makes of control
    // characters. The conversion keeps the length, and the ANSI form of the
    // call may write over its source.
    auto high = [&](size_t i) { return static_cast<unsigned char>(text[i]) >= 0x80; };
    size_t i = 0;
    while (i < length) {
        if (!high(i)) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < length && high(end) && end - i < (size_t(1) << 30)) ++end;
        OemToCharBuffA(text + i, text + i, static_cast<DWORD>(end - i));
        i = end;
    }
}

std::string Utf16ToAnsi(std::u16string_view units) {
    // No single-byte code page holds a character outside the basic plane, so
    // each surrogate pair becomes one unmappable character (U+FFFD) and so
    // one '?', as a lone surrogate does.
    std::vector<wchar_t> wide;
    wide.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        unsigned u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            u = 0xFFFD;
            ++i;
        }
        wide.push_back(static_cast<wchar_t>(u));
    }
    std::string out;
    // Pieces small enough for the int lengths of the conversion.
    const size_t maxPiece = 1u << 20;
    for (size_t done = 0; done < wide.size();) {
        const size_t piece = std::min(wide.size() - done, maxPiece);
        const wchar_t *src = wide.data() + done;
        const int srcLength = static_cast<int>(piece);
        // No best-fit mapping: a character the code page cannot hold becomes
        // '?' instead of a look-alike letter.
        int need = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, src, srcLength, nullptr, 0,
                                       "?", nullptr);
        if (need > 0) {
            size_t at = out.size();
            out.resize(at + static_cast<size_t>(need));
            int wrote = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, src, srcLength,
                                            out.data() + at, need, "?", nullptr);
            out.resize(at + static_cast<size_t>(wrote > 0 ? wrote : 0));
        }
        done += piece;
    }
    return out;
}

// ---- files ---------------------------------------------------------------

namespace {

// Opens path without reading from it, to learn what it is. Device names (CON,
// COM1, NUL, pipes) are not disk files and are refused here, so they count as
// missing and are never opened for reading.
HANDLE OpenForQuery(const std::string &path) {
    if (path.empty()) return INVALID_HANDLE_VALUE;
    HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

bool StatusOfHandle(HANDLE h, FileStatus &status) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return false;
    status.exists = true;
    status.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    status.size = status.regular ? static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh)
                                                         << 32) |
                                                        info.nFileSizeLow)
                                 : 0;
    return true;
}

}  // namespace

bool native::QueryFileStatus(const std::string &path, FileStatus &status) {
    status = FileStatus{};
    HANDLE h = OpenForQuery(path);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool known = StatusOfHandle(h, status);
    CloseHandle(h);
    if (!known) status = FileStatus{};
    return known;
}

bool InputFile::OpenSystemFile(const std::string &path) {
    FileStatus before;
    if (!native::QueryFileStatus(path, before) || !before.regular) return false;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The path may have been replaced between the query and the open.
    FileStatus st;
    if (GetFileType(h) != FILE_TYPE_DISK || !StatusOfHandle(h, st) || !st.regular) {
        CloseHandle(h);
        return false;
    }
    handle_ = h;
    return true;
}

void InputFile::CloseSystemFile() {
    if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

bool InputFile::SystemFileIsOpen() const { return handle_ != nullptr; }

int64_t InputFile::SystemFileSize() const {
    if (handle_ == nullptr) return -1;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(static_cast<HANDLE>(handle_), &size)) return -1;
    return static_cast<int64_t>(size.QuadPart);
}

int64_t InputFile::SystemFileModifiedTime() const {
    if (handle_ == nullptr) return -1;
    FILETIME written;
    if (!GetFileTime(static_cast<HANDLE>(handle_), nullptr, nullptr, &written)) return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(written.dwHighDateTime) << 32) |
                                written.dwLowDateTime);
}

bool InputFile::SeekSystemFile(int64_t offset) {
    if (handle_ == nullptr) return false;
    LARGE_INTEGER to, at;
    to.QuadPart = offset;
    if (!SetFilePointerEx(static_cast<HANDLE>(handle_), to, &at, FILE_BEGIN)) return false;
    return at.QuadPart == offset;
}

int64_t InputFile::ReadSystemFile(void *buffer, int64_t size) {
    if (handle_ == nullptr || size < 0) return -1;
    char *p = static_cast<char *>(buffer);
    int64_t done = 0;
    while (done < size) {
        DWORD chunk = static_cast<DWORD>(std::min<int64_t>(size - done, 1 << 30));
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(handle_), p + done, chunk, &got, nullptr)) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

// ---- numeric locale ------------------------------------------------------

namespace {

// Where the run-time has no per-thread locale, the guards of all threads
// share one hold of the process's locale: the first to start saves it and
// switches to "C", the last to end restores it. Each restoring only what it
// saw itself would leave "C" behind when the holds of two threads overlap
// without nesting (the later one saw the earlier one's "C").
struct ProcessNumericHold {
    std::mutex mutex;
    int holders = 0;
    bool hasSaved = false;
    std::string saved;
};

ProcessNumericHold &ProcessHold() {
    static ProcessNumericHold hold;
    return hold;
}

}  // namespace

void NumericLocaleGuard::Start() {
    if (active_) End();
    // Per thread where the run-time allows it; the i686 msvcrt refuses, and
    // then the switch is process-wide, as the C run-time's locale is.
    int previousMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    perThread_ = previousMode != -1;
    previousThreadMode_ = previousMode;
    if (perThread_) {
        const char *current = std::setlocale(LC_NUMERIC, nullptr);
        hasSaved_ = current != nullptr;
        saved_ = hasSaved_ ? current : "";
        std::setlocale(LC_NUMERIC, "C");
    } else {
        ProcessNumericHold &hold = ProcessHold();
        std::lock_guard<std::mutex> lock(hold.mutex);
        if (hold.holders == 0) {
            const char *current = std::setlocale(LC_NUMERIC, nullptr);
            hold.hasSaved = current != nullptr;
            hold.saved = hold.hasSaved ? current : "";
            std::setlocale(LC_NUMERIC, "C");
        }
        ++hold.holders;
    }
    active_ = true;
}

void NumericLocaleGuard::End() {
    if (!active_) return;
    if (perThread_) {
        if (hasSaved_) std::setlocale(LC_NUMERIC, saved_.c_str());
        if (previousThreadMode_ != _ENABLE_PER_THREAD_LOCALE)
            _configthreadlocale(previousThreadMode_);
    } else {
        ProcessNumericHold &hold = ProcessHold();
        std::lock_guard<std::mutex> lock(hold.mutex);
        if (--hold.holders == 0) {
            if (hold.hasSaved) std::setlocale(LC_NUMERIC, hold.saved.c_str());
            hold.hasSaved = false;
            hold.saved.clear();
        }
    }
    hasSaved_ = false;
    saved_.clear();
    perThread_ = false;
    previousThreadMode_ = 0;
    active_ = false;
}

void *AllocateLargeBlock(size_t bytes) {
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeLargeBlock(void *block, size_t) {
    if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace platform

#endif  // _WIN32
