/*
 * Compares the model text and a resource file with exact bytes, checks the element that names a
 * model file, and follows the life of the temporary file a ModelFileWriter makes. Expected
 * contents come from files under EBODRIV_FIXTURES_DIR or from AsStoredText, which stands for text
 * as a text-mode write leaves it on the platform. The writer makes its file at the first
 * successful EnsureWritten and removes it when it is destroyed, so the tests use inner blocks to
 * decide when an object ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../common/file_bytes.h"
#include "../common/temp_directory_override.h"
#include "model/model_file_writer.h"
#include "model/model_text.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using ebotest::AsStoredText;
using ebotest::Exists;
using ebotest::ReadBytes;

std::string Fixture(const char *name) {
    return std::string(EBODRIV_FIXTURES_DIR) + "/" + name;
}

TEST(ModelTextTest, IsTheFixtureToTheByte) {
    std::string expected = ReadBytes(Fixture("model/application_model.exp"));
    // Without this stop, an empty fixture would match an empty model text and the test would pass
    // while comparing nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::string(model::ModelText()), expected);
}

TEST(ModelTextTest, ElementNamesThePathWithBuildNumber23) {
    EXPECT_EQ(model::ModelFileElement("C:/TEMP/EXP1A.tmp"),
              "<modelfile buildmodel=23>C:/TEMP/EXP1A.tmp</modelfile>");
    EXPECT_EQ(model::ModelFileElement(""), "<modelfile buildmodel=23></modelfile>");
}

TEST(ModelFileWriterTest, WritesOnceInTextModeAndDeletesTheFileAtItsEnd) {
    std::string path;
    {
        model::ModelFileWriter writer("line one\nline two\n");
        ASSERT_TRUE(writer.EnsureWritten(path));
        EXPECT_EQ(writer.Path(), path);
        // If the path held no separator, find_last_of would give npos, and npos + 1 wraps to 0, so
        // the whole path would count as the name.
        std::string name = path.substr(path.find_last_of("/\\") + 1);
        EXPECT_EQ(name.rfind("EXP", 0), 0u) << path;
        EXPECT_EQ(ReadBytes(path), AsStoredText("line one\nline two\n"));
#ifndef _WIN32
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The file must be readable and writable by its owner alone, whatever the usual mask of
        // the process allows.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
        // A second call answers the same file and does not write it again.
        std::ofstream(path, std::ios::binary) << "changed";
        // The temporary stream above is closed at the end of its statement, so "changed" is on
        // disk before the writer is asked again.
        std::string again;
        ASSERT_TRUE(writer.EnsureWritten(again));
        EXPECT_EQ(again, path);
        EXPECT_EQ(ReadBytes(path), "changed");
    }
    EXPECT_FALSE(Exists(path));
}

TEST(ModelFileWriterTest, FailureLeavesNoPathAndTheNextCallTriesAgain) {
    model::ModelFileWriter writer("text\n");
    std::string path = "untouched";
    {
        ebotest::TempDirectoryOverride missing(Fixture("model/no such directory").c_str());
        EXPECT_FALSE(writer.EnsureWritten(path));
        // A failed call empties the caller's string; it doesn't leave the old value, which could
        // be taken for a valid path.
        EXPECT_EQ(path, "");
        EXPECT_EQ(writer.Path(), "");
    }
    ASSERT_TRUE(writer.EnsureWritten(path));
    EXPECT_NE(path, "");
    EXPECT_EQ(ReadBytes(path), AsStoredText("text\n"));
}

// The default configuration of the host's instance browser, which the
// Windows module carries as a resource: its size and line ends are fixed, so
// no tool may have converted them.
TEST(BrowserConfigurationTest, IsAnExchangeFileOf1128BytesWithCrLfAndNoFinalLineEnd) {
    std::string bytes = ReadBytes(Fixture("../../resources/EboDriv.stp"));
    ASSERT_EQ(bytes.size(), 1128u);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            // Keeps bytes[i - 1] in range when the very first byte is a line feed.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(bytes[i - 1], '\r') << "bare line feed at " << i;
        } else if (bytes[i] == '\r') {
            ASSERT_LT(i + 1, bytes.size());
            EXPECT_EQ(bytes[i + 1], '\n') << "bare carriage return at " << i;
        }
    }
    // The end mark is 17 characters long, so finding its last occurrence at 1128 - 17 = 1111
    // proves that no line end follows it.
    EXPECT_EQ(bytes.rfind("END-ISO-10303-21;"), bytes.size() - 17);
    EXPECT_EQ(bytes.rfind("ISO-10303-21;\r\nHEADER;\r\n"
                          "FILE_DESCRIPTION(('STEP Export'),'2;1');\r\nFILE_NAME('",
                          0),
              0u);
    EXPECT_NE(bytes.find(".STP','Tue, 18. Dec 2001 / 13:53:37',\r\n(' '),('"), std::string::npos);
    EXPECT_NE(bytes.find("'),'2.5','Vaultline',' ');\r\n"
                         "FILE_SCHEMA(('InstanceBrowserConfigurationVer_0_2'));\r\n"
                         "ENDSEC;\r\nDATA;\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("#7=GLOBALCONFIGURATION('DefaultGlobalConfiguration',"
                         "('ASAM_NAME_MAPPING'),\r\n(),#4,#5,#6);\r\n"
                         "#8=LOCALUSER('DefaultLocalUser',(),$,$,$);\r\n"
                         "#9=BROWSEROOT((#1,#2),(),'ebomatrix','','Entity',28,0,14);\r\n"
                         "ENDSEC;\r\nEND-ISO-10303-21;"),
              std::string::npos);
}

}  // namespace
