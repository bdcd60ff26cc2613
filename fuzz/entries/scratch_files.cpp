/*
 * Offers one process-wide scratch directory, with the creation and writing of files left to a
 * ScratchDir object that is built on first use. Emptying removes what lies in the directory and
 * keeps the directory itself, so the stored path remains usable. The name test stands apart from
 * writing and has to be asked first.
 */
#include "scratch_files.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/scratch_dir.h"
#include "platform/ascii.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

const testing_support::ScratchDir &TheScratch() {
    static const testing_support::ScratchDir scratch;
    return scratch;
}

}  // namespace

const std::string &ScratchDirectory() {
    // The static copy gives callers a reference that stays valid until the statics are destroyed
    // at exit.
    static const std::string path = TheScratch().Path();
    return path;
}

void EmptyScratchDirectory() {
    std::error_code error;
    // The error_code forms do not throw: a failed open or step ends the loop, and a failed removal
    // leaves that entry and goes on.
    for (fs::directory_iterator it(TheScratch().Path(), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

std::string WriteScratchFile(std::string_view name, std::string_view bytes) {
    return TheScratch().Write(name, bytes);
}

bool IsHarmlessFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                  u == '.' || u == '_' || u == '-';
        if (!ok) return false;
    }
    std::string stem = platform::ToUpperAscii(name.substr(0, name.find('.')));
    for (const char *device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device) return false;
    // COM or LPT with exactly one digit is a device: com1.txt is refused, while com10 has a stem
    // of five characters and passes.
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
