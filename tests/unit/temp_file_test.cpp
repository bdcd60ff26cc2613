// Temporary files for the model text: new, empty, uniquely named with the
// prefix, in the temporary directory, and removable.
#include "platform/temp_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The MinGW run-time cannot tell directories apart by identity, so the paths
// are compared as well.
bool SameDirectory(const fs::path &a, const fs::path &b) {
    std::error_code ignored;
    if (fs::equivalent(a, b, ignored)) return true;
    auto normal = [](const fs::path &p) { return (p / "").lexically_normal(); };
    return normal(a) == normal(b);
}

TEST(CreateTempFile, MakesNewEmptyFilesWithThePrefix) {
    std::string first, second;
    ASSERT_TRUE(platform::CreateTempFile("EXP", first));
    ASSERT_TRUE(platform::CreateTempFile("EXP", second));
    EXPECT_NE(first, second);
    for (const std::string &path : {first, second}) {
        fs::path p(path);
        EXPECT_TRUE(fs::is_regular_file(p)) << path;
        EXPECT_EQ(fs::file_size(p), 0u);
        EXPECT_EQ(p.filename().string().rfind("EXP", 0), 0u) << path;
        EXPECT_EQ(p.extension().string(), ".tmp") << path;
        EXPECT_TRUE(SameDirectory(p.parent_path(), fs::temp_directory_path())) << path;
#ifndef _WIN32
        // Only the owner may read the model file.
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
#endif
    }
    EXPECT_TRUE(platform::RemoveFile(first));
    EXPECT_TRUE(platform::RemoveFile(second));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(platform::RemoveFile(first));  // already gone
}

}  // namespace
