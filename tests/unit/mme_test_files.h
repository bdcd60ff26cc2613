// Small MME sets written at test time into a directory of their own.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace mme_test {

// A key line: the key padded to 28 characters, the colon in column 29.
inline std::string Key(const std::string &key, const std::string &value) {
    std::string line = key;
    if (line.size() < 28) line.resize(28, ' ');
    return line + ":" + value;
}

class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("ebodriv_mme_" + std::to_string(Stamp()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    std::string File(const std::string &name) const { return (path_ / name).string(); }

    // Writes lines, each ended by eol, and answers the file's path.
    std::string Write(const std::string &name, const std::vector<std::string> &lines,
                      const std::string &eol = "\r\n") const {
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        for (const std::string &line : lines) out << line << eol;
        return File(name);
    }
    std::string WriteBytes(const std::string &name, const std::string &bytes) const {
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out << bytes;
        return File(name);
    }

private:
    // Tells apart the directories of test processes running side by side.
    static long long Stamp() {
        static const long long stamp =
            std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007;
        return stamp;
    }

    std::filesystem::path path_;
};

}  // namespace mme_test
