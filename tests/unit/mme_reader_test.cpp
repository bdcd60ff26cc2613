// TOMMEMatrix through the TOMeasMatrix interface: the fixture set in
// tests/fixtures/mme and small sets written per test.
#include "files/mme_reader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "../common/case_names.h"
#include "files/meas_matrix.h"
#include "files/mme_line.h"
#include "mme_test_files.h"

namespace {

using EboFile::TOMeasMatrix;
using ebotest::NameFromWhat;
using mme_test::Key;
using mme_test::TempDir;

// The leading std::string lets + join the macro's literal to the folder name, and the closing
// slash lets tests append bare file names.
const std::string kFixtures = std::string(EBODRIV_FIXTURES_DIR) + "/mme/";

// Takes ownership of the raw pointer the factory returns and does not load anything. A null result
// is passed on, so callers check it before use.
std::unique_ptr<TOMeasMatrix> Open(const std::string &path) {
    std::unique_ptr<TOMeasMatrix> reader(EboFile::CreateMeasMatrix(path));
    return reader;
}

// Uses EXPECT and not ASSERT because the ASSERT macros return without a value and so do not
// compile in a function that returns one. A failed load is recorded as a test failure, yet the
// reader is still handed back, so the caller's own check against nullptr catches just a factory
// that made nothing.
std::unique_ptr<TOMeasMatrix> Loaded(const std::string &path) {
    auto reader = Open(path);
    EXPECT_NE(reader, nullptr) << path;
    if (reader) {
        EXPECT_TRUE(reader->LoadFile(true)) << path;
    }
    return reader;
}

// Channel positions of the fixture set: three listed channels with files, one
// without, then the time channels in the order of first use.
enum : int { kHeadX, kHeadY, kChest, kMissing, kTimeHead, kTimeChest, kTimeEmpty, kCount };

// GoogleTest builds a new fixture object for each test, so a channel loaded or unloaded in one
// test has no effect on the next. The tests depend on the layout of crash.chn as the enum above
// lays it out.
class MmeFixtureSet : public ::testing::Test {
protected:
    void SetUp() override {
        reader = Loaded(kFixtures + "crash.chn");
        // A fatal failure in SetUp keeps the test body from running, which is why the tests below
        // use reader without checking it again.
        ASSERT_NE(reader, nullptr);
    }
    std::unique_ptr<TOMeasMatrix> reader;
};

TEST_F(MmeFixtureSet, FactoryMakesAnMmeReaderForChnInAnyCase) {
    // The cast goes through get(), so the fixture keeps ownership and the pointer is only
    // compared.
    EXPECT_NE(dynamic_cast<EboFile::TOMMEMatrix *>(reader.get()), nullptr);
    std::unique_ptr<TOMeasMatrix> upper(EboFile::CreateMeasMatrix(kFixtures + "X.CHN"));
    // The factory chooses by the name's ending and does not need the file: X.CHN does not exist,
    // yet a reader comes back. The missing file shows up one step later, in LoadFile.
    ASSERT_NE(upper, nullptr);
    EXPECT_FALSE(upper->LoadFile(true));  // no such file: no path remembered
    EXPECT_EQ(upper->GetFileName(), "");
    EXPECT_EQ(reader->GetFileName(), kFixtures + "crash.chn");
}

TEST_F(MmeFixtureSet, ListsChannelsThenSharedTimeChannels) {
    // Four listed channels and three time channels make 7. This is an ASSERT because the positions
    // used below mean something else if the count differs.
    ASSERT_EQ(reader->GetChannelCount(), kCount);
    // "Channel code" replaces the list's name unless it is empty.
    EXPECT_EQ(reader->GetChannelName(kHeadX), "11HEAD0000ACXA");
    EXPECT_EQ(reader->GetChannelName(kHeadY), "Head acceleration Y");
    EXPECT_EQ(reader->GetChannelName(kChest), "11CHST0000DSXD");
    EXPECT_EQ(reader->GetChannelName(kMissing), "Missing sensor");
    // One time channel per distinct timing, in order of first use.
    EXPECT_EQ(reader->GetChannelName(kTimeHead), "Time,Start:-0.03,SampleRate=0.0001");
    EXPECT_EQ(reader->GetChannelName(kTimeChest), "Time,Start:0.002,SampleRate=-0.001");
    // The channel whose file is missing has start 0, interval 0 and no samples. That still counts
    // as a timing of its own and gets a time channel.
    EXPECT_EQ(reader->GetChannelName(kTimeEmpty), "Time,Start:0,SampleRate=0");
    for (int ch : {kTimeHead, kTimeChest, kTimeEmpty}) {
        EXPECT_EQ(reader->GetUnitName(ch), "s");
        EXPECT_EQ(reader->GetChannelComment(ch), "");
        // A time channel is computed and has no file behind it, so its path is empty. That differs
        // from the single blank given for a position without a record.
        EXPECT_EQ(reader->GetChannelDatFile(ch), "");
        EXPECT_FALSE(reader->CheckChannelDatFile(ch));
    }
    EXPECT_EQ(reader->GetUnitName(kHeadX), "g");
    EXPECT_EQ(reader->GetUnitName(kChest), "mm");
    EXPECT_EQ(reader->GetValueCount(kHeadX), 4);
    EXPECT_EQ(reader->GetValueCount(kChest), 5);  // 5.9 truncated
    EXPECT_EQ(reader->GetValueCount(kTimeHead), 4);
    EXPECT_EQ(reader->GetValueCount(kTimeChest), 5);
    EXPECT_EQ(reader->GetValueCount(kTimeEmpty), 0);
    // The chest channel and its time channel are the longest, with 5 values against 4 for the head
    // channels and 0 for the missing one.
    EXPECT_EQ(reader->GetMaxValueCount(), 5);
}

TEST_F(MmeFixtureSet, ChannelFilesLieBesideTheListNumberedFromOne) {
    // Whole names: Windows drops the trailing dot of a bare "crash." prefix.
    auto beside = [](const char *name) {
        // The reader reports absolute paths, so the expected name is made absolute as well before
        // the two are compared as text.
        return std::filesystem::absolute(kFixtures + name).string();
    };
    EXPECT_EQ(reader->GetChannelDatFile(kHeadX), beside("crash.001"));
    // The extension is the position plus one in three digits: kMissing is position 3, hence .004.
    // The path is given although no such file exists; CheckChannelDatFile is the call that tells
    // whether it is there.
    EXPECT_EQ(reader->GetChannelDatFile(kMissing), beside("crash.004"));
    EXPECT_TRUE(reader->CheckChannelDatFile(kHeadX));
}

TEST_F(MmeFixtureSet, FirstNonEmptyCommentWins) {
    EXPECT_EQ(reader->GetChannelComment(kHeadX), "first comment");
    EXPECT_EQ(reader->GetChannelComment(kHeadY), "");
}

TEST_F(MmeFixtureSet, SamplesAsReadZeroIncluded) {
    // The array belongs to the reader, and the tests do not free it. It stays in use only until
    // the channel is unloaded or the list is loaded again.
    const double *values = reader->GetValues(kHeadX);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], 0.125);
    EXPECT_EQ(values[1], 0.25);
    EXPECT_EQ(values[2], 0.0);
    EXPECT_EQ(values[3], 1.0);
    // The channel's no-value never matches a real zero sample.
    EXPECT_NE(reader->GetChannelNoValue(kHeadX), 0.0);
    // The marker must be an ordinary number because callers find it with ==, as the tests below
    // do. A NaN is unequal even to itself, so such a comparison would miss it.
    EXPECT_FALSE(std::isnan(reader->GetChannelNoValue(kHeadX)));
    // C run-time number forms; the values past the count are not read.
    EXPECT_EQ(reader->GetValue(kChest, 0), 15.0);  // 1.5D1
    EXPECT_EQ(reader->GetValue(kChest, 1), 2.0);   // "  +2  "
    EXPECT_EQ(reader->GetValue(kChest, 2), 0.0);   // a lone "-"
    EXPECT_EQ(reader->GetValue(kChest, 3), 0.0);   // a lone "."
    EXPECT_EQ(reader->GetValue(kChest, 4), 0.3);   // the text before the comma
}

TEST_F(MmeFixtureSet, NoNumberLinesAndPlacesPastTheLastLineAreNoValues) {
    const double noValue = reader->GetChannelNoValue(kHeadY);
    EXPECT_EQ(reader->GetValue(kHeadY, 0), 0.5);
    EXPECT_EQ(reader->GetValue(kHeadY, 1), noValue);  // "***"
    EXPECT_EQ(reader->GetValue(kHeadY, 2), -1.5);
    // The count is 4 but the file holds three data lines. Place 3 is inside the count, so it
    // answers with the marker and not with the 0.0 given for places outside it.
    EXPECT_EQ(reader->GetValue(kHeadY, 3), noValue);  // the file ends first
    const double *values = reader->GetValues(kHeadY);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[1], noValue);
    EXPECT_EQ(values[3], noValue);
    double range[3] = {};
    auto *mme = dynamic_cast<EboFile::TOMMEMatrix *>(reader.get());
    // The arguments are channel, first place, number of values and target. Places 1 to 3 land in
    // range[0] to range[2], so the target is indexed from the start of the range and not from the
    // start of the channel.
    ASSERT_TRUE(mme->ReadValues(kHeadY, 1, 3, range));
    EXPECT_EQ(range[0], noValue);
    EXPECT_EQ(range[1], -1.5);
    EXPECT_EQ(range[2], noValue);
    // Places 2 to 4 would be needed, but the last one is 3. A range that runs over the count is
    // refused as a whole and is not shortened.
    EXPECT_FALSE(mme->ReadValues(kHeadY, 2, 3, range));  // past the count
    // The channel attribute values this format lacks carry the marker too.
    for (int number = 0; number < 6; ++number)
        EXPECT_EQ(reader->GetRegVar(kHeadY, number), noValue);
}

TEST_F(MmeFixtureSet, ExtentIsTheRealSmallestAndLargestSample) {
    // first and last are both inclusive, and -1 leaves that end open: {kHeadX, 1, 2} sees 0.25 and
    // 0.0, while {kHeadY, 3, -1} runs from place 3 to the end. When no real sample lies in the
    // range, min stays at DBL_MAX and max at -DBL_MAX, so min is greater than max. With the
    // negative interval the smallest time is the last one, 0.002 - 4 * 0.001 = -0.002.
    struct Case {
        int ch, first, last;
        double min, max;
    } cases[] = {
        {kHeadX, -1, -1, 0.0, 1.0},
        {kHeadX, 0, 3, 0.0, 1.0},
        {kHeadX, 1, 2, 0.0, 0.25},
        {kHeadY, -1, -1, -1.5, 0.5},         // no-values left out
        {kHeadY, 3, -1, DBL_MAX, -DBL_MAX},  // only a no-value in range
        {kChest, -1, -1, 0.0, 15.0},
        {kTimeHead, -1, -1, -0.03, -0.03 + 3 * 0.0001},
        {kTimeHead, 1, 1, -0.03 + 0.0001, -0.03 + 0.0001},
        {kTimeChest, -1, -1, 0.002 + 4 * -0.001, 0.002},  // negative interval
        {kHeadX, 3, 1, DBL_MAX, -DBL_MAX},                // empty range
        // Channels without values answer like a header-file channel without values.
        {kMissing, -1, -1, DBL_MAX, -DBL_MAX},
        {kTimeEmpty, -1, -1, DBL_MAX, -DBL_MAX},
    };
    for (const Case &c : cases) {
        // The start values occur in no case, so a call that left its outputs alone would fail the
        // comparisons below.
        double min = 123.0, max = 456.0;
        // The call succeeds for an existing channel even when the range is empty or the channel
        // has no values. Callers must recognise that by min being greater than max, not by the
        // return value.
        EXPECT_TRUE(reader->GetChannelExtend(c.ch, min, max, c.first, c.last)) << c.ch;
        // Times are a product and a sum of doubles that may round differently from the expression
        // in the table, so a few units in the last place are allowed.
        EXPECT_DOUBLE_EQ(min, c.min) << c.ch << " " << c.first << ".." << c.last;
        EXPECT_DOUBLE_EQ(max, c.max) << c.ch << " " << c.first << ".." << c.last;
    }
    double min = 123.0, max = 456.0;
    // A position without a record is the failing case, and then both outputs keep what the caller
    // had put in them.
    EXPECT_FALSE(reader->GetChannelExtend(kCount, min, max, -1, -1));
    EXPECT_EQ(min, 123.0);
    EXPECT_EQ(max, 456.0);
}

TEST_F(MmeFixtureSet, TimeChannelsServeTheirTimesAsValues) {
    EXPECT_DOUBLE_EQ(reader->GetValue(kTimeHead, 0), -0.03);
    // The time at place i is start + i * interval, here -0.03 + 3 * 0.0001 = -0.0297.
    EXPECT_DOUBLE_EQ(reader->GetValue(kTimeHead, 3), -0.03 + 3 * 0.0001);
    const double *times = reader->GetValues(kTimeChest);
    ASSERT_NE(times, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(times[i], 0.002 + i * -0.001) << i;
    // Unloading a time channel must not lose its times, since there is no file to read them from.
    // They are worked out again from start and interval, and the test asks for the array anew
    // because the pointer in times may no longer hold after the unload.
    EXPECT_TRUE(reader->UnloadChannel(kTimeChest));
    ASSERT_NE(reader->GetValues(kTimeChest), nullptr);
    EXPECT_DOUBLE_EQ(reader->GetValues(kTimeChest)[4], -0.002);
    // The listed channels hand their timing to the time channel.
    EXPECT_EQ(reader->GetValue(kHeadX, 0), 0.125);
}

TEST_F(MmeFixtureSet, MissingChannelFileKeepsTheChannelWithoutValues) {
    EXPECT_FALSE(reader->CheckChannelDatFile(kMissing));
    // The list alone makes the channel exist, so it has a record with count 0 and an empty unit,
    // not the single blank of a position without a record.
    EXPECT_EQ(reader->GetValueCount(kMissing), 0);
    EXPECT_EQ(reader->GetUnitName(kMissing), "");
    EXPECT_EQ(reader->GetValues(kMissing), nullptr);
    // Place 0 is already outside a count of 0, so the answer is 0.0 and not the no-value marker.
    EXPECT_EQ(reader->GetValue(kMissing, 0), 0.0);
}

TEST_F(MmeFixtureSet, PositionsWithoutRecordGiveNeutralAnswers) {
    // The positions lie below the range, just past the end and far past it. The cast is needed
    // because the loop's braced list must have one element type, and kCount is an enumerator.
    for (int ch : {-1, int(kCount), 1000}) {
        // A single blank means that there is no such channel. An existing channel with no text
        // answers with an empty string instead, so the two can be told apart.
        EXPECT_EQ(reader->GetChannelName(ch), " ");
        EXPECT_EQ(reader->GetChannelComment(ch), " ");
        EXPECT_EQ(reader->GetUnitName(ch), " ");
        EXPECT_EQ(reader->GetChannelDatFile(ch), " ");
        EXPECT_EQ(reader->GetValueCount(ch), 0);
        EXPECT_EQ(reader->GetValue(ch, 0), 0.0);
        EXPECT_EQ(reader->GetValues(ch), nullptr);
        EXPECT_FALSE(reader->CheckChannelDatFile(ch));
        EXPECT_FALSE(reader->UnloadChannel(ch));
    }
    // Outside the count a value is 0.0, the same as a real zero sample, so callers must check the
    // place against GetValueCount first.
    EXPECT_EQ(reader->GetValue(kHeadX, 4), 0.0);  // past the count
    EXPECT_EQ(reader->GetValue(kHeadX, -1), 0.0);
}

TEST_F(MmeFixtureSet, PropertiesThisFormatLacksAreNeutral) {
    // The text is filled before each call to show that a call returning false still clears its
    // output.
    std::string text = "x";
    EXPECT_FALSE(reader->GetDataSetComment(0, text));
    EXPECT_EQ(text, "");
    text = "x";
    EXPECT_FALSE(reader->GetDataSetCommentName(0, text));
    EXPECT_EQ(text, "");
    text = "x";
    EXPECT_FALSE(reader->GetGlobalText(1, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(reader->GetDataSetCommentCount(), 0);
    EXPECT_EQ(reader->GetNoValue(), 0.0);
    int number = 1;
    // Joining the texts gives an empty string only when each of them is empty, so one comparison
    // covers the whole group.
    EXPECT_EQ(reader->GetAddText(number) + reader->GetOriginKeyword() +
                  reader->GetRevisionNumber() + reader->GetTimeFormat() + reader->GetByteOrder() +
                  reader->GetFontName() + reader->GetPropFontName(),
              "");
    EXPECT_EQ(reader->GetFontSize() + reader->GetPropFontSize(), 0);
    for (int ch : {kHeadX, kTimeHead}) {
        EXPECT_EQ(reader->GetChannelType(ch), "EXPLICIT");
        EXPECT_EQ(reader->GetChannelDataType(ch), "REAL64");
        EXPECT_EQ(reader->GetChannelReservedValue(ch), -1);
        EXPECT_FALSE(reader->GetChannelReservedFlag(ch));
        EXPECT_EQ(reader->GetFileChnBitmask(ch) + reader->GetFileChnPointer1stValue(ch) +
                      reader->GetFileChnOffsetForBlock(ch) +
                      reader->GetFileChnLocalAsciiPointer(ch) + reader->GetFileChnAttrInt(ch, 0),
                  0);
        EXPECT_EQ(reader->GetFileChnAttrTxt(ch, 0) + reader->GetFileChnMomoKey(ch) +
                      reader->GetFileChnSeperatorSymbol(ch) + reader->GetFileChnStorageMode(ch) +
                      reader->GetFileChnExponentSymbol(ch) + reader->GetFileChnDecimalSymbol(ch) +
                      reader->GetFileChnKeywordForNoValues(ch),
                  "");
    }
    // Only a time channel holds times.
    EXPECT_EQ(reader->GetChannelDisplayType(kHeadX), 0);
    // This value is how a caller tells a time channel from a listed one without looking at its
    // name.
    EXPECT_EQ(reader->GetChannelDisplayType(kTimeHead), 1);
    EXPECT_EQ(reader->GetChannelDisplayType(99), 0);
    // Nothing is changed in memory.
    EXPECT_FALSE(reader->SetChannelName(kHeadX, "new"));
    EXPECT_FALSE(reader->SetChannelComment(kHeadX, "new"));
    EXPECT_FALSE(reader->SetUnitName(kHeadX, "new"));
    EXPECT_FALSE(reader->SetChannelType(kHeadX, "IMPLICIT"));
    EXPECT_FALSE(reader->SetChannelDataType(kHeadX, "INT16"));
    EXPECT_FALSE(reader->SetValueCount(kHeadX, 1));
    EXPECT_FALSE(reader->SetValue(kHeadX, 0, 9.0));
    // Besides returning false, the refused setters must leave the name and the samples as they
    // were read.
    EXPECT_EQ(reader->GetChannelName(kHeadX), "11HEAD0000ACXA");
    EXPECT_EQ(reader->GetValue(kHeadX, 0), 0.125);
}

TEST(MmeReader, RelativeListPathGivesAbsoluteChannelFiles) {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(kFixtures);
    auto reader = Loaded("crash.chn");
    // The current directory belongs to the whole process, so it is put back before the ASSERT. A
    // fatal failure there leaves the test at once, and later tests would otherwise run in the
    // fixture folder.
    std::filesystem::current_path(previous);
    ASSERT_NE(reader, nullptr);
    std::string expected = std::filesystem::absolute(kFixtures + "crash.002").string();
    // The relative list path is resolved while the list is being loaded. Resolving it at the first
    // read of values would look in whatever directory is current by then.
    EXPECT_EQ(reader->GetChannelDatFile(kHeadY), expected);
    EXPECT_EQ(reader->GetValue(kHeadY, 0), 0.5);  // found from another directory
}

// ---- the channel list ---------------------------------------------------

struct ListCase {
    // NameFromWhat builds the name of the test case from this text, so it has to differ between
    // the cases of one suite.
    const char *what;
    std::vector<std::string> lines;
    bool loads;
    // This follows the count line and not the number of name lines: the case "plain" asks for 2
    // channels and names one, and both are listed.
    int listed;         // channels from the list (time channels come after)
    // Empty when no name line was accepted for channel 1; the channel itself is still listed.
    const char *name0;  // name of channel 1
};

class MmeChannelList : public ::testing::TestWithParam<ListCase> {};

TEST_P(MmeChannelList, CountAndNameLines) {
    const ListCase &c = GetParam();
    TempDir dir;
    std::string list = dir.WriteLines("t.chn", c.lines);
    // Open is used and not Loaded, because several lists here must fail to load and Loaded would
    // record that as a test failure.
    auto reader = Open(list);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->LoadFile(true), c.loads);
    if (!c.loads) {
        // A first load that fails leaves the reader without channels, not with a half-built list.
        EXPECT_EQ(reader->GetChannelCount(), 0);
        return;
    }
    // No channel file exists: every listed channel shares one empty timing.
    EXPECT_EQ(reader->GetChannelCount(), c.listed + 1);
    // Only the list can supply this name, since no channel file exists whose "Channel code" could
    // replace it.
    EXPECT_EQ(reader->GetChannelName(0), c.name0);
}

// The count must be a whole number above zero that fits 32 bits: " +2 " is accepted, while "2.0",
// "0" and 99999999999 fail the load. A name line is less strict, and one that does not fit is
// passed over. Its number needs three digits and must lie within the count, though the character
// before it need not be a blank. Order matters: a name ahead of the count line is lost, so that
// channel stays unnamed.
INSTANTIATE_TEST_SUITE_P(
    Lines, MmeChannelList,
    ::testing::Values(
        ListCase{"plain",
                 {Key("Number of channels", "2"), Key("Name of channel 001", "A")},
                 true,
                 2,
                 "A"},
        ListCase{"case and blanks",
                 {Key("NUMBER OF CHANNELS", " +2 "), Key("NAME OF CHANNEL 001", "A")},
                 true,
                 2,
                 "A"},
        ListCase{"count missing", {Key("Name of channel 001", "A")}, false, 0, ""},
        ListCase{"count empty", {Key("Number of channels", "")}, false, 0, ""},
        ListCase{"count zero", {Key("Number of channels", "0")}, false, 0, ""},
        ListCase{"count negative", {Key("Number of channels", "-3")}, false, 0, ""},
        ListCase{"count not whole", {Key("Number of channels", "2.0")}, false, 0, ""},
        ListCase{"count a word", {Key("Number of channels", "two")}, false, 0, ""},
        ListCase{"count beyond 32 bits", {Key("Number of channels", "99999999999")}, false, 0, ""},
        ListCase{"number of one digit",
                 {Key("Number of channels", "1"), Key("Name of channel 1", "A")},
                 true,
                 1,
                 ""},
        ListCase{"number of four digits",
                 {Key("Number of channels", "1"), Key("Name of channel 0001", "A")},
                 true,
                 1,
                 ""},
        ListCase{"number past the count",
                 {Key("Number of channels", "1"), Key("Name of channel 002", "B")},
                 true,
                 1,
                 ""},
        ListCase{"number not whole",
                 {Key("Number of channels", "1"), Key("Name of channel x01", "A")},
                 true,
                 1,
                 ""},
        ListCase{"any four characters",
                 {Key("Number of channels", "1"), Key("Name of channel:001", "A")},
                 true,
                 1,
                 "A"},
        ListCase{"name before count",
                 {Key("Name of channel 001", "A"), Key("Number of channels", "1")},
                 true,
                 1,
                 ""},
        ListCase{"data lines ignored",
                 {"12", Key("Number of channels", "1"), " x", Key("Name of channel 001", "A")},
                 true,
                 1,
                 "A"}),
    NameFromWhat());

// ---- channel file header lines -------------------------------------------

struct HeaderCase {
    const char *what;
    std::string line;  // the one header line under test
    const char *unit;  // expected unit
    // Zero stands for a count that is missing, negative, too large or not a number. None of these
    // makes the load fail, unlike a bad channel count in the list.
    int count;         // expected sample count
    // The name holds both start and interval, so this one text checks the two numbers together.
    const char *time;  // expected name of the time channel
};

class MmeChannelFileHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(MmeChannelFileHeader, KeyColumnRules) {
    const HeaderCase &c = GetParam();
    TempDir dir;
    std::string list =
        dir.WriteLines("h.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "A")});
    // Three data lines follow in every case, so a count other than 3 comes from the header line
    // and not from the number of lines found.
    dir.WriteLines("h.001", {c.line, "1", "2", "3"});
    auto reader = Loaded(list);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->GetChannelCount(), 2);
    EXPECT_EQ(reader->GetUnitName(0), c.unit);
    EXPECT_EQ(reader->GetValueCount(0), c.count);
    EXPECT_EQ(reader->GetChannelName(1), c.time);
}

// The time channel's name when the header gives neither a start nor an interval that can be read:
// both stay 0.
const char *const kNoTiming = "Time,Start:0,SampleRate=0";

// The key fills the first 28 columns, one separator column follows, and the value starts in column
// 30. A tab counts as one column, so "Unit\t\t\t:kN" ends too early to have a value. Counts are
// read as real numbers and cut towards zero, 2.9 giving 2, and 3000000000 exceeds 2147483647 and
// gives 0. Blanks around a number are allowed, but a leading tab or a decimal comma leaves the
// interval 0. Times appear in names with six significant digits, so 1234567.89 becomes
// 1.23457e+06.
INSTANTIATE_TEST_SUITE_P(
    Lines, MmeChannelFileHeader,
    ::testing::Values(
        HeaderCase{"unit", Key("Unit", " kN "), "kN", 0, kNoTiming},
        HeaderCase{"key case ignored", Key("UNIT", "kN"), "kN", 0, kNoTiming},
        HeaderCase{"column 29 not looked at", "Unit                        =kN", "kN", 0,
                   kNoTiming},
        HeaderCase{"short line has no value", "Unit:kN", "", 0, kNoTiming},
        HeaderCase{"tabs are not expanded", "Unit\t\t\t:kN", "", 0, kNoTiming},
        HeaderCase{"indented line is data", "  " + Key("Unit", "kN"), "", 0, kNoTiming},
        HeaderCase{"count", Key("Number of samples", "3"), "", 3, kNoTiming},
        HeaderCase{"count truncated", Key("Number of samples", "2.9"), "", 2, kNoTiming},
        HeaderCase{"count exponent", Key("Number of samples", "3d0"), "", 3, kNoTiming},
        HeaderCase{"count negative", Key("Number of samples", "-4"), "", 0, kNoTiming},
        HeaderCase{"count beyond 32 bits", Key("Number of samples", "3000000000"), "", 0,
                   kNoTiming},
        HeaderCase{"count no number", Key("Number of samples", "many"), "", 0, kNoTiming},
        HeaderCase{"count empty", Key("Number of samples", ""), "", 0, kNoTiming},
        HeaderCase{"interval", Key("Sampling interval", "1E-4"), "", 0,
                   "Time,Start:0,SampleRate=0.0001"},
        HeaderCase{"interval decimal comma", Key("Sampling interval", "0,5"), "", 0, kNoTiming},
        HeaderCase{"interval after tab", Key("Sampling interval", "\t0.5"), "", 0, kNoTiming},
        HeaderCase{"interval trailing blanks", Key("Sampling interval", " 0.5  "), "", 0,
                   "Time,Start:0,SampleRate=0.5"},
        HeaderCase{"start", Key("Time of first sample", "-1.25e-2"), "", 0,
                   "Time,Start:-0.0125,SampleRate=0"},
        HeaderCase{"start six digits", Key("Time of first sample", "1234567.89"), "", 0,
                   "Time,Start:1.23457e+06,SampleRate=0"}),
    NameFromWhat());

TEST(MmeReader, HeaderEndsAtTheFirstDataLine) {
    TempDir dir;
    std::string list =
        dir.WriteLines("e.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "A")});
    // Place 0 is the line of blanks, the Unit line takes no place, and 7 and 8 become places 1 and
    // 2. Giving the Unit line a place would push 8 out of the count of 3.
    dir.WriteLines("e.001", {Key("Number of samples", "3"), "   ", Key("Unit", "V"), "7", "8"});
    auto reader = Loaded(list);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetUnitName(0), "");  // the blank line ended the header
    // ... and is a data line without a number; key lines among the data are passed over.
    EXPECT_EQ(reader->GetValue(0, 0), reader->GetChannelNoValue(0));
    EXPECT_EQ(reader->GetValue(0, 1), 7.0);
    EXPECT_EQ(reader->GetValue(0, 2), 8.0);
}

TEST(MmeReader, IndentedCommentLinesAreSkippedEverywhere) {
    TempDir dir;
    std::string list =
        dir.WriteLines("c.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "A")});
    // The indented comment neither ends the header, so the Unit line after it still counts, nor
    // takes a place among the samples, so 2 directly follows 1. The word is found in either case
    // and after a tab as well as after blanks.
    dir.WriteLines("c.001", {Key("Number of samples", "2"), "  comments: none", Key("Unit", "V"),
                             "1", "\tCOMMENTS", "2"});
    auto reader = Loaded(list);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetUnitName(0), "V");
    EXPECT_EQ(reader->GetValue(0, 0), 1.0);
    EXPECT_EQ(reader->GetValue(0, 1), 2.0);
}

TEST(MmeReader, LineEndsReadAlikeOnEveryTarget) {
    TempDir dir;
    // The list itself has CR LF ends too. A CR left on its lines would reach the channel count and
    // the names.
    std::string list =
        dir.WriteLines("l.chn",
                       {Key("Number of channels", "3"), Key("Name of channel 001", "A"),
                        Key("Name of channel 002", "B"), Key("Name of channel 003", "C")},
                       "\r\n");
    const std::vector<std::string> lines = {Key("Unit", "V"), Key("Number of samples", "3"), "1.5",
                                            "-2", "3e2"};
    dir.WriteLines("l.001", lines, "\r\n");
    dir.WriteLines("l.002", lines, "\n");
    // The last line without a terminator, and a CR just before the end.
    dir.Write("l.003",
              Key("Unit", "V") + "\r\n" + Key("Number of samples", "3") + "\r\n1.5\r\n-2\r\n3e2\r");
    auto reader = Loaded(list);
    ASSERT_NE(reader, nullptr);
    // The three files differ just in their line ends, so they must give the same unit, count and
    // samples, with "3e2" read as 300.
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(reader->GetUnitName(ch), "V") << ch;
        ASSERT_EQ(reader->GetValueCount(ch), 3) << ch;
        EXPECT_EQ(reader->GetValue(ch, 0), 1.5) << ch;
        EXPECT_EQ(reader->GetValue(ch, 1), -2.0) << ch;
        EXPECT_EQ(reader->GetValue(ch, 2), 300.0) << ch;
    }
    EXPECT_EQ(reader->GetChannelCount(), 4);  // one shared timing
}

TEST(MmeReader, ReloadRebuildsTheListAndReadsValuesAnew) {
    TempDir dir;
    std::string list =
        dir.WriteLines("r.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "A")});
    dir.WriteLines("r.001", {Key("Number of samples", "2"), "1", "2"});
    auto reader = Loaded(list);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetValue(0, 1), 2.0);
    // Having the whole array in memory makes the reload below meaningful: it must drop these two
    // values and not serve them for the new file.
    const double *before = reader->GetValues(0);
    ASSERT_NE(before, nullptr);

    dir.WriteLines("r.001", {Key("Unit", "V"), Key("Number of samples", "3"), "4", "5", "6"});
    ASSERT_TRUE(reader->LoadFile(true));
    EXPECT_EQ(reader->GetChannelCount(), 2);  // not doubled
    EXPECT_EQ(reader->GetUnitName(0), "V");
    EXPECT_EQ(reader->GetValueCount(0), 3);
    // This request also brings the new samples into memory. The step after next relies on that:
    // place 0 still gives 4 although the file then begins with 7.
    EXPECT_EQ(reader->GetValue(0, 2), 6.0);

    // An unloaded channel reads its file again on the next request.
    dir.WriteLines("r.001", {Key("Number of samples", "3"), "7", "8", "9"});
    EXPECT_EQ(reader->GetValue(0, 0), 4.0);  // still the loaded values
    // Unloading drops the samples and keeps the channel list, so the next request goes to the file
    // and finds 7.
    EXPECT_TRUE(reader->UnloadAllChannels());
    EXPECT_EQ(reader->GetValue(0, 0), 7.0);

    // A reload that fails leaves the channels read before whole.
    dir.WriteLines("r.chn", {Key("Number of channels", "none")});
    // The word "none" is no channel count, so the load fails after the list file was opened. The
    // old channels must stay untouched until the new list has proved good, or this failure would
    // leave none.
    EXPECT_FALSE(reader->LoadFile(true));
    EXPECT_EQ(reader->GetChannelCount(), 2);
    EXPECT_EQ(reader->GetValue(0, 0), 7.0);
    std::filesystem::remove(list);
    // Here the list file itself is gone, which is a different way to fail with the same result:
    // the channels already read stay usable.
    EXPECT_FALSE(reader->LoadFile(true));
    EXPECT_EQ(reader->GetChannelName(0), "A");
}

TEST(MmeReader, ChannelFileRemovedAfterTheListWasReadHasNoValues) {
    TempDir dir;
    std::string list =
        dir.WriteLines("g.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "A")});
    std::string file = dir.WriteLines("g.001", {Key("Number of samples", "2"), "1", "2"});
    auto reader = Loaded(list);
    ASSERT_NE(reader, nullptr);
    std::filesystem::remove(file);
    // The count was taken from the header during LoadFile, so it stays 2 although the file is
    // gone. Callers cannot conclude from a count above zero that GetValues returns an array.
    EXPECT_EQ(reader->GetValueCount(0), 2);
    EXPECT_EQ(reader->GetValues(0), nullptr);
    EXPECT_EQ(reader->GetValue(0, 0), 0.0);
    double min = 0, max = 0;
    // A file that cannot be read counts as a channel without values here: the call succeeds and
    // leaves the empty extent.
    EXPECT_TRUE(reader->GetChannelExtend(0, min, max, -1, -1));
    EXPECT_EQ(min, DBL_MAX);
    EXPECT_EQ(max, -DBL_MAX);
    // The file is looked for again at every request.
    dir.WriteLines("g.001", {Key("Number of samples", "2"), "1", "2"});
    EXPECT_EQ(reader->GetValue(0, 1), 2.0);
}

TEST(MmeReader, HugeClaimedCountIsBoundedByTheFile) {
    TempDir dir;
    std::string list =
        dir.WriteLines("b.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "A")});
    // An array for the claimed count would take 2000000000 * 8 bytes, about 16 GB, while the file
    // holds two samples. Single values and the extent must therefore work without reserving room
    // for the claimed count.
    dir.WriteLines("b.001", {Key("Number of samples", "2000000000"),
                             Key("Sampling interval", "0.5"), "1", "2"});
    auto reader = Loaded(list);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetValueCount(0), 2000000000);
    EXPECT_EQ(reader->GetValue(0, 1), 2.0);
    // This is the last place inside the count and lies far past the end of the file, so it is a
    // no-value and not the 0.0 of a place outside the count.
    EXPECT_EQ(reader->GetValue(0, 1999999999), reader->GetChannelNoValue(0));
    double min = 0, max = 0;
    EXPECT_TRUE(reader->GetChannelExtend(0, min, max, -1, -1));
    EXPECT_EQ(min, 1.0);
    EXPECT_EQ(max, 2.0);
    double tail[2];
    auto *mme = dynamic_cast<EboFile::TOMMEMatrix *>(reader.get());
    // The time channel has the same claimed length, yet two times can be had without building its
    // array: place 1999999999 gives 1999999999 * 0.5 = 999999999.5.
    ASSERT_TRUE(mme->ReadValues(1, 1999999998, 2, tail));  // the time channel
    EXPECT_EQ(tail[1], 1999999999.0 * 0.5);
}

// The array of a channel whose file ends before its count holds the samples
// and then exactly count minus them no-values, for paddings shorter than,
// equal to and across the blocks the padding is copied in.
TEST(MmeReader, ArrayOfAShortFileIsPaddedWithNoValuesUpToItsCount) {
    // The paddings are count minus present: 1, 1, 511, 512, 513, 1024, 2048 and 0. They lie around
    // 512 and its multiples, where a copy in blocks could go one value short or too far, and the
    // last case needs no padding.
    struct PadCase {
        int present, count;
    } cases[] = {{0, 1}, {3, 4}, {2, 513}, {1, 513}, {1, 514}, {5, 1029}, {0, 2048}, {7, 7}};
    for (const PadCase &c : cases) {
        // Adds the numbers of the case to a failure message, since the checks below look the same
        // for each case.
        SCOPED_TRACE(std::to_string(c.present) + " of " + std::to_string(c.count));
        TempDir dir;
        std::string list = dir.WriteLines(
            "p.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "A")});
        std::vector<std::string> lines = {Key("Number of samples", std::to_string(c.count))};
        // The samples are 0.5, 1.5, 2.5 and so on. Doubles hold them exactly, so the comparison
        // with i + 0.5 needs no tolerance.
        for (int i = 0; i < c.present; ++i) lines.push_back(std::to_string(i) + ".5");
        dir.WriteLines("p.001", lines);
        auto reader = Loaded(list);
        ASSERT_NE(reader, nullptr);
        const double *values = reader->GetValues(0);
        ASSERT_NE(values, nullptr);
        const double noValue = reader->GetChannelNoValue(0);
        // Mismatches are counted and checked once, so a wrong array gives one failure and not up
        // to 2048 of them.
        int wrong = 0;
        for (int i = 0; i < c.count; ++i)
            wrong += values[i] != (i < c.present ? i + 0.5 : noValue);
        EXPECT_EQ(wrong, 0);
        // Asked again, the array is the same one, not padded a second time.
        EXPECT_EQ(reader->GetValues(0), values);
    }
}

}  // namespace

namespace {

TEST(MmeExample, DemoSetLoadsWithItsTwoTimings) {
    auto reader = Loaded(EBODRIV_FIXTURES_DIR "/../../examples/mme/demo.chn");
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->GetChannelCount(), 6);  // four channels, two timings
    EXPECT_EQ(reader->GetChannelName(0), "11HEAD0000H3ACXA");
    EXPECT_EQ(reader->GetChannelComment(3), "demo channel 4");
    EXPECT_EQ(reader->GetChannelName(4), "Time,Start:-0.005,SampleRate=0.0001");
    EXPECT_EQ(reader->GetChannelName(5), "Time,Start:-0.005,SampleRate=0.0002");
    EXPECT_EQ(reader->GetValueCount(0), 301);
    EXPECT_EQ(reader->GetValueCount(3), 151);
    EXPECT_EQ(reader->GetValue(0, 0), 0.0);  // before time zero
    double min = 0, max = 0;
    ASSERT_TRUE(reader->GetChannelExtend(0, min, max, -1, -1));
    EXPECT_NEAR(min, -62.0, 0.01);
    // Position 5 is the second time channel. Its last place is 150, so the largest time is -0.005
    // + 150 * 0.0002 = 0.025.
    ASSERT_TRUE(reader->GetChannelExtend(5, min, max, -1, -1));
    EXPECT_DOUBLE_EQ(min, -0.005);
    EXPECT_DOUBLE_EQ(max, -0.005 + 150 * 0.0002);
}

}  // namespace

namespace {

// A channel longer than a few line-offset strides, with lines that hold no
// sample (key, empty, indented comment) and lines that are no-values, ending
// before its claimed count.
TEST(MmeRangedRead, UnloadedChannelReadsRangesFromTheFileAsLoadedValues) {
    TempDir dir;
    std::string list =
        dir.WriteLines("v.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "A")});
    // The file will hold 300 samples fewer than claimed, so the last 300 places are padding and
    // everything before them comes from lines, across three full strides.
    const int claimed = 3 * EboFile::kMmeCheckpointStride + 500;
    std::vector<std::string> lines = {Key("Number of samples", std::to_string(claimed))};
    int written = 0;
    // Only sample lines raise written. The extra lines come at periods of 997, 1231 and 1409, so
    // they shift the samples by a different number of lines in each stride, and a place cannot be
    // worked out from a line number.
    for (int i = 0; written < claimed - 300; ++i) {
        if (i % 997 == 5) lines.push_back(Key("Unit", "passed over"));
        if (i % 1231 == 7) lines.push_back("");
        if (i % 1409 == 9) lines.push_back("  comments here");
        // The text is pasted together and repeats every 50 lines: i = 0 gives "-25.5", i = 24
        // gives "-1.5", i = 25 gives "0.5" and i = 49 gives "24.5". A "?" stands at i = 3, 704,
        // 1405 and so on.
        lines.push_back(i % 701 == 3 ? "?" : std::to_string(i % 50 - 25) + ".5");
        ++written;
    }
    dir.WriteLines("v.001", lines);
    auto reader = Loaded(list);
    ASSERT_NE(reader, nullptr);
    auto *mme = dynamic_cast<EboFile::TOMMEMatrix *>(reader.get());
    ASSERT_EQ(reader->GetValueCount(0), claimed);

    const double *loaded = reader->GetValues(0);
    ASSERT_NE(loaded, nullptr);
    // The samples are copied because the unloading below ends the life of the reader's array.
    std::vector<double> expected(loaded, loaded + claimed);
    EXPECT_EQ(expected[3], reader->GetChannelNoValue(0));
    EXPECT_EQ(expected[claimed - 1], reader->GetChannelNoValue(0));

    // The ranges cover the start, a run across place 4096, that place alone, a long run from 8191,
    // the whole channel, a run of 100 samples followed by 300 no-values, the last place and an
    // empty range.
    struct Range {
        int first, count;
    } ranges[] = {{0, 10},      {4090, 20},           {4096, 1},        {8191, 4097},
                  {0, claimed}, {claimed - 400, 400}, {claimed - 1, 1}, {5, 0}};
    for (const Range &r : ranges) {
        // With the array still in memory, ReadValues could answer from it. Unloading before each
        // range forces a read from the file.
        ASSERT_TRUE(reader->UnloadChannel(0));
        // The extra element is a guard behind the range. Samples end in .5, so none of them can be
        // mistaken for its -1.0.
        std::vector<double> got(size_t(r.count) + 1, -1.0);
        ASSERT_TRUE(mme->ReadValues(0, r.first, r.count, got.data())) << r.first;
        for (int k = 0; k < r.count; ++k)
            ASSERT_EQ(got[size_t(k)], expected[size_t(r.first + k)]) << r.first << "+" << k;
        EXPECT_EQ(got[size_t(r.count)], -1.0);  // nothing written past the range
    }
    // A reader that never loaded the channel learns the line offsets as it
    // goes, whatever order the ranges come in.
    auto fresh = Loaded(list);
    ASSERT_NE(fresh, nullptr);
    auto *freshMme = dynamic_cast<EboFile::TOMMEMatrix *>(fresh.get());
    // The first range begins at 8191, before any offset has been learnt. The next goes back to
    // 4090, and later ones jump to the end and return to the start.
    for (const Range &r : {ranges[3], ranges[1], ranges[5], ranges[0], ranges[4], ranges[6]}) {
        std::vector<double> got(size_t(r.count), -1.0);
        ASSERT_TRUE(freshMme->ReadValues(0, r.first, r.count, got.data())) << r.first;
        for (int k = 0; k < r.count; ++k)
            ASSERT_EQ(got[size_t(k)], expected[size_t(r.first + k)]) << r.first << "+" << k;
    }

    double min = 0, max = 0;
    ASSERT_TRUE(reader->GetChannelExtend(0, min, max, -1, -1));
    EXPECT_EQ(min, -25.5);  // "-25" + ".5"
    EXPECT_EQ(max, 24.5);
}

// The lines of a channel file are split and read straight in the reader's
// buffer, the common number forms on a path of their own. Across more than
// one buffer of lines of many forms and line ends, whole and in portions,
// every sample must be the number the line gives read alone, bit for bit.
TEST(MmeRangedRead, EverySampleIsItsLineReadAloneAcrossBufferRefills) {
    // The forms mix plain decimals, exponents written with E, e or D, very small and very large
    // numbers, more digits than a double holds, and texts that are no number. Some can take the
    // quick path and others need the general one.
    const char *const forms[] = {"12.5",    "-0.0031", "1.234567E+02", "-9.5e-30", "7D3",
                                 "4.25   ", "3,5",     "?",            "+.5",      "1e400",
                                 "-",       "8.",      "1.5e",         "\t2.5",    "2.0E-05",
                                 "4.9e-324", "1e00005", "-1.2345678901234567890123"};
    const char *const ends[] = {"\r\n", "\n", "\r\r\n"};
    std::string text = Key("Number of samples", "0") + "\r\n";  // the count follows below
    std::vector<double> expected;
    // The loop goes on until the text reaches 3 * 2^19 = 1572864 bytes.
    for (size_t i = 0; text.size() < (size_t(3) << 19); ++i) {
        std::string line = forms[i % std::size(forms)];
        // One line in seven is a decimal that changes as the file goes on: i = 3 gives "-497.3"
        // and i = 10 gives "-490.10". This varies the line lengths, so buffer ends fall at
        // different points within lines.
        if (i % 7 == 3) line = std::to_string(int(i % 1000) - 500) + "." + std::to_string(i % 97);
        double v = 0.0;
        // With the ending "\r\r\n", the last CR and the LF end the line and the first CR remains
        // part of it. The line read alone gets that CR too, or the two readings would not have the
        // same input.
        std::string alone = line + (i % 3 == 2 ? "\r" : "");
        // MmeDataLineNumber returns false for a line without a number, and the reader has to store
        // the marker in that place.
        expected.push_back(EboFile::MmeDataLineNumber(alone, v) ? v : EboFile::kMmeNoValue);
        text += line + ends[i % 3];
    }
    text += "42.25";  // the last line has no line end
    expected.push_back(42.25);
    const int count = int(expected.size());
    // The number of samples is known only now, so it replaces the 0 written at the start. The
    // first ":0" in the text is the one in the header, and adding 1 skips the colon.
    text.replace(text.find(":0") + 1, 1, std::to_string(count));

    TempDir dir;
    std::string list =
        dir.WriteLines("b.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "B")});
    dir.Write("b.001", text);
    auto reader = Loaded(list);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->GetValueCount(0), count);
    const double *whole = reader->GetValues(0);
    ASSERT_NE(whole, nullptr);
    // Comparing bytes is stricter than ==, which would accept 0.0 in place of -0.0.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(std::memcmp(&whole[i], &expected[size_t(i)], sizeof(double)), 0) << i;

    auto fresh = Loaded(list);
    ASSERT_NE(fresh, nullptr);
    std::vector<double> got(static_cast<size_t>(count));
    // The length 6007 is no round number, so the portions begin at changing distances from the
    // learnt offsets. The last portion is cut to what is left, because a range past the count is
    // refused.
    for (int first = 0; first < count; first += 6007) {
        const int n = std::min(6007, count - first);
        ASSERT_TRUE(fresh->ReadValues(0, first, n, got.data() + first)) << first;
        // Keeps the next portion from being answered out of memory, so each one is read from the
        // file.
        fresh->UnloadChannel(0);
    }
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(std::memcmp(&got[size_t(i)], &expected[size_t(i)], sizeof(double)), 0) << i;
}

// A channel file written anew between two portions, with other line lengths:
// the offsets learnt from the old file would land inside lines of the new one.
TEST(MmeRangedRead, ChannelFileWrittenAnewIsReadAsItIsNow) {
    TempDir dir;
    std::string list =
        dir.WriteLines("w.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "A")});
    // Three strides make sure that offsets well inside the file have been learnt by the time it is
    // replaced.
    const int count = 3 * EboFile::kMmeCheckpointStride;
    auto write = [&](const char *suffix) {
        std::vector<std::string> lines = {Key("Number of samples", std::to_string(count))};
        // The suffix changes the length of each line but not its number: "8199" becomes "8199.25",
        // three bytes longer, so the distance from an old offset grows with every line.
        for (int i = 0; i < count; ++i) lines.push_back(std::to_string(i) + suffix);
        dir.WriteLines("w.001", lines);
    };
    write("");
    auto reader = Loaded(list);
    ASSERT_NE(reader, nullptr);
    auto *mme = dynamic_cast<EboFile::TOMMEMatrix *>(reader.get());
    std::vector<double> got(static_cast<size_t>(count));
    ASSERT_TRUE(mme->ReadValues(0, 0, count, got.data()));  // learns the offsets
    // The last sample equals its own place, so a read that slipped by a line would show at once.
    EXPECT_EQ(got[size_t(count - 1)], count - 1);

    // The first rewrite makes the lines longer and the second makes them shorter again, so old
    // offsets are wrong in both directions. The list is not loaded again in between; ReadValues
    // has to notice the new file by itself.
    for (const char *suffix : {".25", ""}) {
        write(suffix);
        const double fraction = suffix[0] != 0 ? 0.25 : 0.0;
        // The far range comes first because it would start from an offset learnt in the old file.
        // The near one then checks the way back to the start.
        for (int first : {2 * EboFile::kMmeCheckpointStride + 7, 5}) {
            ASSERT_TRUE(mme->ReadValues(0, first, 3, got.data())) << suffix << first;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(got[size_t(k)], first + k + fraction) << suffix;
        }
    }
    // A file cut short: the places it no longer holds are no-values.
    dir.WriteLines("w.001", {Key("Number of samples", std::to_string(count)), "1", "2"});
    // The count is still the one read by LoadFile, so places 1 to 3 are accepted and the call
    // succeeds although the file now holds two samples. Place 1 is the line "2".
    ASSERT_TRUE(mme->ReadValues(0, 1, 3, got.data()));
    EXPECT_EQ(got[0], 2.0);
    EXPECT_EQ(got[1], reader->GetChannelNoValue(0));
    EXPECT_EQ(got[2], reader->GetChannelNoValue(0));
}

TEST(MmeRangedRead, ExtentOfAFreshReaderScansTheFile) {
    TempDir dir;
    std::string list =
        dir.WriteLines("x.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "A")});
    dir.WriteLines("x.001", {Key("Number of samples", "4"), "3", "?", "-7", "0"});
    auto reader = Loaded(list);
    ASSERT_NE(reader, nullptr);
    double min = 0, max = 0;
    // Nothing has asked for samples yet, so the extent has to come from the file. The "?" is left
    // out, and -7 and 3 remain as the extremes.
    ASSERT_TRUE(reader->GetChannelExtend(0, min, max, -1, -1));
    EXPECT_EQ(min, -7.0);
    EXPECT_EQ(max, 3.0);
    double range[2] = {};
    auto *mme = dynamic_cast<EboFile::TOMMEMatrix *>(reader.get());
    // A range read after the scan must still find its own start: place 1 is the "?" and place 2 is
    // -7.
    ASSERT_TRUE(mme->ReadValues(0, 1, 2, range));
    EXPECT_EQ(range[0], reader->GetChannelNoValue(0));
    EXPECT_EQ(range[1], -7.0);
}

}  // namespace
