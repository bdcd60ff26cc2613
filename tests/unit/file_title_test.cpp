// The measurement name that Initialize derives from the file path.
#include "driver/meas_file_driver.h"

#include <gtest/gtest.h>

namespace {

// The path goes to FileTitleOf as it stands, and the title must match the answer byte for byte.
struct TitleCase {
    const char *path;
    const char *title;
};

class FileTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(FileTitleTest, DropsDriveDirectoryAndExtension) {
    EXPECT_EQ(driver::ToMeasFileDriver::FileTitleOf(GetParam().path), GetParam().title)
        << GetParam().path;
}

// The title starts behind the last slash or backslash, or behind a drive prefix, and ends before
// the last dot in what is left. So "run.1.dat" gives "run.1", and the dot in "dir.old" cuts
// nothing. In "a:b:c.dat" the first colon alone counts.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileTitleTest,
    ::testing::Values(TitleCase{"C:/data/run1.dat", "run1"},
                      TitleCase{"C:\\data\\run1.dat", "run1"},
                      TitleCase{"/home/x/run.1.dat", "run.1"},
                      TitleCase{"C:/dir.old/file", "file"},
                      TitleCase{"C:\\dir.old\\file", "file"},
                      TitleCase{"C:file.dat", "file"}, TitleCase{"C:file", "file"},
                      TitleCase{"name", "name"}, TitleCase{"name.dat", "name"},
                      TitleCase{"dir/.hidden", ""}, TitleCase{"dir\\sub/mixed.dat", "mixed"},
                      TitleCase{"dir/sub\\mixed.dat", "mixed"}, TitleCase{"dir.x/", ""},
                      TitleCase{"C:", ""}, TitleCase{"C:.dat", ""}, TitleCase{"", ""},
                      TitleCase{"a:b:c.dat", "b:c"}));

}  // namespace
