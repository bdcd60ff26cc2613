/*
 * Checks how a path is split into lower-case parts, which paths get no reader, and how one
 * character is replaced throughout a text. The split cases run as a parameterized suite, one test
 * for each path, while failures and the other functions have tests of their own.
 */
#include <gtest/gtest.h>

#include "files/meas_matrix.h"

namespace {

struct SplitCase {
    const char *path;
    const char *directory;
    const char *name;
    const char *extension;
};

class SplitFileNameTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFileNameTest, SplitsIntoLowerCaseParts) {
    const SplitCase &c = GetParam();
    // Filled beforehand, so a part that should come out empty fails the test if it is merely left
    // alone.
    std::string directory = "x", name = "x", extension = "x";
    ASSERT_TRUE(EboFile::SplitFileName(c.path, directory, name, extension));
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(extension, c.extension);
}

// A leading separator does not split: "\\top.chn" keeps it in the name and has no directory. Only
// the last dot counts, so "x.tar.GZ" gives "gz".
INSTANTIATE_TEST_SUITE_P(Paths, SplitFileNameTest,
                         ::testing::Values(SplitCase{"C:\\DATA\\Test.DAT", "c:\\data", "test.dat",
                                                     "dat"},
                                           SplitCase{"a/b/c.dat", "a\\b", "c.dat", "dat"},
                                           SplitCase{"name", "", "name", ""},
                                           SplitCase{"\\top.chn", "", "\\top.chn", "chn"},
                                           SplitCase{"dir/", "dir", "", ""},
                                           SplitCase{"x.tar.GZ", "", "x.tar.gz", "gz"}));

TEST(SplitFileName, EmptyPathFailsAndEmptiesOutputs) {
    std::string directory = "x", name = "x", extension = "x";
    EXPECT_FALSE(EboFile::SplitFileName("", directory, name, extension));
    EXPECT_EQ(directory + name + extension, "");
}

TEST(CreateMeasMatrix, UnknownExtensionsGiveNoReader) {
    // The dot in "dir.dat/file" belongs to the directory, so it gives no extension.
    for (const char *path : {"", "data.txt", "nodot", "dir.dat/file"}) {
        EXPECT_EQ(EboFile::CreateMeasMatrix(path), nullptr) << path;
    }
}

TEST(ReplaceChar, ReplacesEveryOccurrence) {
    std::string text = "a\tb\t\tc";
    EboFile::ReplaceChar(text, '\t', ' ');
    EXPECT_EQ(text, "a b  c");
}

}  // namespace
