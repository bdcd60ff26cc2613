// Points the platform's temporary directory elsewhere for the life of the
// object (TMPDIR on Linux, TMP and TEMP on Windows), so that a test can make
// the model file's creation fail.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ebotest {

class TempDirectoryOverride {
public:
    explicit TempDirectoryOverride(const std::string &dir) {
        for (const char *name : kNames) {
            const char *old = std::getenv(name);
            saved_.emplace_back(old != nullptr, old != nullptr ? old : "");
            Set(name, dir.c_str());
        }
    }
    ~TempDirectoryOverride() {
        for (size_t i = 0; i < saved_.size(); ++i)
            Set(kNames[i], saved_[i].first ? saved_[i].second.c_str() : nullptr);
    }
    TempDirectoryOverride(const TempDirectoryOverride &) = delete;
    TempDirectoryOverride &operator=(const TempDirectoryOverride &) = delete;

private:
#ifdef _WIN32
    static constexpr const char *kNames[] = {"TMP", "TEMP"};
    static void Set(const char *name, const char *value) {
        _putenv_s(name, value != nullptr ? value : "");
    }
#else
    static constexpr const char *kNames[] = {"TMPDIR"};
    static void Set(const char *name, const char *value) {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
#endif
    std::vector<std::pair<bool, std::string>> saved_;
};

}  // namespace ebotest
