// Replays the inputs a fuzzer once failed on (tests/fixtures/fuzz-regressions/
// <target>/) through the fuzzer's own entry function. A fault shows as a
// crash, a sanitizer report (asan preset) or a failed check that stops the
// program with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "entries/fuzz_entries.h"

namespace {

namespace fs = std::filesystem;

class FuzzRegressionTest : public ::testing::TestWithParam<fuzz::EntryInfo> {};

TEST_P(FuzzRegressionTest, ReplaysEveryKeptInput) {
    const fuzz::EntryInfo &target = GetParam();
    fs::path dir = fs::path(EBODRIV_FIXTURES_DIR) / "fuzz-regressions" / target.name;
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no kept inputs for " << target.name;
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(target.entry(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest,
                         ::testing::ValuesIn(fuzz::Entries().begin(), fuzz::Entries().end()),
                         [](const ::testing::TestParamInfo<fuzz::EntryInfo> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
