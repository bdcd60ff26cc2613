// A directory of its own for the files of a test (or of a fuzzing process),
// removed with everything in it when it goes.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace testing_support {

class ScratchDir {
public:
    ScratchDir() {
        static std::atomic<int> counter{0};
        auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base /
                    ("ebodriv-test-" + std::to_string(Unique()) + "-" + std::to_string(counter++));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    // Path of a file in the directory, with '/' as separator.
    std::string File(std::string_view name) const { return (path_ / name).generic_string(); }

    // Writes bytes exactly as given and answers the file's path.
    std::string Write(std::string_view name, std::string_view bytes) const {
        std::string path = File(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The directory, ending with '/'.
    std::string Path() const { return path_.generic_string() + "/"; }

private:
    static long long Unique() {
        return static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count() &
                                      0xFFFFFFF);
    }
    std::filesystem::path path_;
};

}  // namespace testing_support
