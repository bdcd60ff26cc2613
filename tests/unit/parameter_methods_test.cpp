/*
 * Checks how a path is cut into drive, directory, name and extension, and how the driver's
 * parameter methods answer with such parts. The split is a table test over Windows and POSIX
 * spellings. The driver tests share one fixture: SetPath hands a path over through ParameterSet,
 * and Ask sends a request through ParameterGet, which overwrites the request text with the answer.
 * Answers follow the path held when the request is made, whether or not a reader was found for it.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/meas_file_driver.h"
#include "files/file_path.h"

namespace {

struct SplitCase {
    const char *path;
    const char *drive;
    const char *directory;
    const char *name;
    const char *extension;
};

class SplitPathTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTest, SplitsIntoDriveDirectoryNameExtension) {
    const SplitCase &c = GetParam();
    EboFile::PathParts parts = EboFile::SplitPath(c.path);
    EXPECT_EQ(parts.drive, c.drive);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.extension, c.extension);
    // Separators stay inside the parts, so plain joining must give the input back: "C:" + "\data\"
    // + "test" + ".dat".
    EXPECT_EQ(parts.drive + parts.directory + parts.name + parts.extension, c.path);
}

// The extension starts at the last dot of the final component: "run.1.dat" gives "run.1" and
// ".dat", while the dot in "dir.old" stays in the directory. A dot before a ':' starts none, so
// "x.y:z" is all name.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTest,
    ::testing::Values(SplitCase{"C:\\data\\test.dat", "C:", "\\data\\", "test", ".dat"},
                      SplitCase{"/home/x/run.1.dat", "", "/home/x/", "run.1", ".dat"},
                      SplitCase{"C:/dir.old\\file", "C:", "/dir.old\\", "file", ""},
                      SplitCase{"C:test", "C:", "", "test", ""},
                      SplitCase{"C:file.dat", "C:", "", "file", ".dat"},
                      SplitCase{"test.dat", "", "", "test", ".dat"},
                      SplitCase{"dir/", "", "dir/", "", ""},
                      SplitCase{"dir/.hidden", "", "dir/", "", ".hidden"},
                      SplitCase{"a.b:c", "a.b:", "", "c", ""}, SplitCase{"", "", "", "", ""},
                      // A ':' in the file name is no drive.
                      SplitCase{"/m/a:b.dat", "", "/m/", "a:b", ".dat"},
                      SplitCase{"/m/x.y:z", "", "/m/", "x.y:z", ""}));

// A driver whose parameter methods are registered but whose Initialize found
// no reader; the methods answer from whatever path the driver holds.
class DriverParameterTest : public ::testing::Test {
protected:
    void SetUp() override { driver.Initialize(&status); }

    std::string Ask(const char *method) {
        std::string text = std::string("<method><") + method + ">x</" + method + "></method>";
        status.code = 7;
        driver.ParameterGet(text, &status);
        return text;
    }
    void SetPath(const char *path) {
        std::string text = path;
        driver.ParameterSet(text, &status);
    }

    // Declared before the driver because members are initialised in this order and the driver's
    // constructor takes the address of status.
    DriverStatus status{0, nullptr};
    driver::ToMeasFileDriver driver{0, &status};
};

TEST_F(DriverParameterTest, MethodsAnswerFromThePathHeldAtRequestTime) {
    SetPath("C:\\data\\test.txt");
    driver.Initialize(&status);
    EXPECT_EQ(status.code, EBODRIV_FILE_ERROR);  // no reader for this extension
    EXPECT_EQ(Ask("FileNameGet"),
              "<method><response><filename>test.txt</filename></response></method>");
    EXPECT_EQ(Ask("FilePathGet"),
              "<method><response><filepath>C:\\data\\</filepath></response></method>");
    // No Initialize succeeded, so there is no title yet.
    EXPECT_EQ(Ask("NiceDescriptionGet"),
              "<method><response><nicename></nicename><nicenamelong>C:\\data\\test.txt"
              "</nicenamelong></response></method>");
    // No Initialize follows this change, so an answer kept from the first path would show up here.
    // The angle brackets of the name come back unescaped.
    SetPath("other/a<b>.x");
    EXPECT_EQ(Ask("FileNameGet"),
              "<method><response><filename>a<b>.x</filename></response></method>");
    EXPECT_EQ(Ask("FilePathGet"),
              "<method><response><filepath>other/</filepath></response></method>");
}

TEST_F(DriverParameterTest, NullStatusRecordIsNotWritten) {
    std::string text = "<method><FileNameGet></FileNameGet></method>";
    // This test sets no path, hence the empty filename element. The answer must replace the
    // request even with no record to take a code.
    driver.ParameterGet(text, nullptr);
    EXPECT_EQ(text, "<method><response><filename></filename></response></method>");
}

}  // namespace
