/*
 * Keeps one directory for the whole process, made on first use and removed with its contents at
 * normal exit. Everything that touches the disk goes through the same static object, so no setup
 * call is needed. Emptying deletes the entries but keeps the directory, so a path prefix obtained
 * earlier stays valid. Writing does not apply the name test, so a name taken from input has to
 * pass it beforehand.
 */
#include "scratch_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <system_error>

#include "platform/ascii.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

class Scratch {
public:
    Scratch() {
        std::error_code error;
        fs::path base = fs::temp_directory_path(error);
        if (error) base = ".";
        std::random_device device;
        uint64_t unique =
            (static_cast<uint64_t>(device()) << 32) ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        // create_directory answers false without an error when the directory exists, so a taken
        // name ending in 41 leads to a try with 42, and another process's directory is not
        // adopted.
        for (int attempt = 0;; ++attempt) {
            dir_ = base / ("ebodriv-fuzz-" + std::to_string(unique + attempt));
            if (fs::create_directory(dir_, error) && !error) break;
        }
        // The closing slash lets WriteScratchFile append a bare file name.
        text_ = dir_.generic_string() + "/";
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    const fs::path &Dir() const { return dir_; }
    const std::string &Text() const { return text_; }

private:
    fs::path dir_;
    std::string text_;
};

Scratch &TheScratch() {
    static Scratch scratch;
    return scratch;
}

}  // namespace

const std::string &ScratchDirectory() {
    return TheScratch().Text();
}

void EmptyScratchDirectory() {
    std::error_code error;
    for (fs::directory_iterator it(TheScratch().Dir(), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

std::string WriteScratchFile(std::string_view name, std::string_view bytes) {
    std::string path = ScratchDirectory() + std::string(name);
    // Binary mode keeps newline bytes as given on Windows; trunc drops the content of an earlier
    // file with the same name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

bool IsHarmlessFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                  u == '.' || u == '_' || u == '-';
        if (!ok) return false;
    }
    // Windows reserves device names whatever the extension, so only the part before the first dot
    // counts: nul.tar.gz gives NUL and is refused.
    std::string stem = platform::ToUpperAscii(name.substr(0, name.find('.')));
    for (const char *device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device) return false;
    if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
        platform::IsDigitAscii(stem[3]))
        return false;
    return true;
}

void QuietPlatform() {
    static const bool done = [] {
        platform::SetMessageBoxSink([](std::string_view) {});
        platform::SetDebugSink([](std::string_view) {});
        return true;
    }();
    (void)done;
}

}  // namespace fuzz
