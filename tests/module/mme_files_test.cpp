// MME channel sets written by the tests (or copied from tests/fixtures/mme)
// into a directory of their own, read through the exports: the channel count
// line that Initialize needs, the key-column rules of a channel file as the
// host sees them, channel files missing or removed, Refresh after the files
// changed, and a long channel read in portions.
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "../common/case_names.h"
#include "../common/mme_lines.h"
#include "boundary.h"
#include "crash_set.h"
#include "scratch_measurement.h"
#include "value_access.h"

namespace ebotest {
namespace {

constexpr double NV = kDoubleNoValue;

using mme_test::Key;
using mme_test::Lines;

std::string TextOf(EboDriver d, const char *entity, int32_t index, const char *attribute) {
    OwnedId id = InstanceAt(d, entity, index);
    ValueRecord record(attribute);
    EXPECT_EQ(GetValues(d, id.get(), record), EBODRIV_OK);
    if (record.type() != EBODRIV_DT_STRING || record.count() != 1) {
        ADD_FAILURE() << entity << " " << index << " " << attribute << ": no text";
        return "<none>";
    }
    return record.Text(0);
}

int32_t LongOf(EboDriver d, const char *entity, int32_t index, const char *attribute) {
    OwnedId id = InstanceAt(d, entity, index);
    ValueRecord record(attribute);
    EXPECT_EQ(GetValues(d, id.get(), record), EBODRIV_OK);
    if (record.type() != EBODRIV_DT_LONG || record.count() != 1) {
        ADD_FAILURE() << entity << " " << index << " " << attribute << ": no number";
        return -1;
    }
    return record.At<int32_t>(0);
}

double DoubleOf(EboDriver d, const char *entity, int32_t index, const char *attribute) {
    OwnedId id = InstanceAt(d, entity, index);
    ValueRecord record(attribute);
    EXPECT_EQ(GetValues(d, id.get(), record), EBODRIV_OK);
    const std::vector<double> values = Doubles(record);
    if (values.size() != 1) {
        ADD_FAILURE() << entity << " " << index << " " << attribute << ": no double";
        return 0.0;
    }
    return values[0];
}

int32_t ChannelCount(EboDriver d) {
    Status st;
    return CountInstances(d, "EBOChannel", st.ptr());
}

// ---- the channel count line ----------------------------------------------

struct ListCase {
    const char *what;
    std::string countLine;  // empty: no count line at all
    int32_t code;           // of IndInitialize
    int32_t channels;       // EBOChannel instances afterwards
};

std::ostream &operator<<(std::ostream &os, const ListCase &c) {
    return os << c.what;
}

class MmeListTest : public BoundaryTest, public ::testing::WithParamInterface<ListCase> {};

// Without a whole, positive channel count the list is no channel list: the
// file cannot be read, and no channel is offered.
TEST_P(MmeListTest, InitializeNeedsAWholeChannelCount) {
    const ListCase &c = GetParam();
    ScratchMeasurement set;
    std::vector<std::string> lines = {Key("Data format edition number", "1.6")};
    if (!c.countLine.empty()) lines.push_back(c.countLine);
    lines.push_back(Key("Name of channel 001", "A"));
    lines.push_back(Key("Name of channel 002", "B"));
    const std::string list = set.WriteData("t.chn", Lines(lines));
    Driver d;
    EXPECT_EQ(d.Open(list), c.code);
    EXPECT_EQ(ChannelCount(d), c.channels);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MmeListTest,
    ::testing::Values(
        // Two channels without files share one empty timing.
        ListCase{"two", Key("Number of channels", "2"), EBODRIV_OK, 3},
        ListCase{"letter case and blanks", Key("NUMBER OF CHANNELS", " +2 "), EBODRIV_OK, 3},
        ListCase{"missing", "", EBODRIV_FILE_ERROR, 0},
        ListCase{"empty", Key("Number of channels", ""), EBODRIV_FILE_ERROR, 0},
        ListCase{"a word", Key("Number of channels", "two"), EBODRIV_FILE_ERROR, 0},
        ListCase{"not whole", Key("Number of channels", "2.5"), EBODRIV_FILE_ERROR, 0},
        ListCase{"zero", Key("Number of channels", "0"), EBODRIV_FILE_ERROR, 0},
        ListCase{"negative", Key("Number of channels", "-2"), EBODRIV_FILE_ERROR, 0},
        ListCase{"beyond 32 bits", Key("Number of channels", "99999999999"), EBODRIV_FILE_ERROR,
                 0}),
    NameFromWhat());

// ---- key columns of a channel file --------------------------------------

struct HeaderCase {
    const char *what;
    std::vector<std::string> header;  // the channel file's lines before "1", "2", "3"
    const char *name;
    const char *description;
    const char *unit;
    int32_t count;
    const char *timeName;  // name of the channel's time channel
};

std::ostream &operator<<(std::ostream &os, const HeaderCase &c) {
    return os << c.what;
}

class MmeChannelFileTest : public BoundaryTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(MmeChannelFileTest, KeyColumnRules) {
    const HeaderCase &c = GetParam();
    ScratchMeasurement set;
    const std::string list = set.WriteData(
        "h.chn", Lines({Key("Number of channels", "1"), Key("Name of channel 001", "Listed")}));
    std::vector<std::string> lines = c.header;
    lines.insert(lines.end(), {"1", "2", "3"});
    set.WriteData("h.001", Lines(lines));

    Driver d;
    ASSERT_EQ(d.Open(list), EBODRIV_OK);
    ASSERT_EQ(ChannelCount(d), 2);
    EXPECT_EQ(TextOf(d, "EBOChannel", 0, "name"), c.name);
    EXPECT_EQ(TextOf(d, "EBOChannel", 0, "description"), c.description);
    EXPECT_EQ(TextOf(d, "EBOChannel", 0, "unit_string"), c.unit);
    EXPECT_EQ(LongOf(d, "EBOChannel", 0, "no_of_values"), c.count);
    EXPECT_EQ(LongOf(d, "EBOChannel", 1, "no_of_values"), c.count);
    EXPECT_EQ(TextOf(d, "EBOChannel", 1, "name"), c.timeName);
}

const char *const kNoTiming = "Time,Start:0,SampleRate=0";

INSTANTIATE_TEST_SUITE_P(
    Lines, MmeChannelFileTest,
    ::testing::Values(
        HeaderCase{"channel code names the channel",
                   {Key("Channel code", "11HEAD0000ACXA")},
                   "11HEAD0000ACXA",
                   "",
                   "",
                   0,
                   kNoTiming},
        HeaderCase{"empty channel code keeps the listed name",
                   {Key("Channel code", "  ")},
                   "Listed",
                   "",
                   "",
                   0,
                   kNoTiming},
        HeaderCase{"first non-empty comment wins",
                   {Key("Comments", ""), Key("COMMENTS", "  first  "), Key("Comments", "second")},
                   "Listed",
                   "first",
                   "",
                   0,
                   kNoTiming},
        HeaderCase{"indented comment line is no comment",
                   {"  " + Key("Comments", "indented"), Key("Comments", "kept")},
                   "Listed",
                   "kept",
                   "",
                   0,
                   kNoTiming},
        HeaderCase{"unit trimmed, key case ignored",
                   {Key("UNIT", " kN ")},
                   "Listed",
                   "",
                   "kN",
                   0,
                   kNoTiming},
        HeaderCase{"column 29 is not looked at",
                   {"Unit                        =kN"},
                   "Listed",
                   "",
                   "kN",
                   0,
                   kNoTiming},
        HeaderCase{"short line has no value", {"Unit:kN"}, "Listed", "", "", 0, kNoTiming},
        HeaderCase{"tabs are not expanded", {"Unit\t\t\t:kN"}, "Listed", "", "", 0, kNoTiming},
        // A line that does not begin with a letter is a data line and ends
        // the header.
        HeaderCase{"indented key line ends the header",
                   {Key("Number of samples", "3"), " " + Key("Unit", "kN")},
                   "Listed",
                   "",
                   "",
                   3,
                   kNoTiming},
        HeaderCase{"key line after the first data line is no header line",
                   {Key("Number of samples", "3"), "0.5", Key("Unit", "kN")},
                   "Listed",
                   "",
                   "",
                   3,
                   kNoTiming},
        HeaderCase{
            "count truncated", {Key("Number of samples", "2.9")}, "Listed", "", "", 2, kNoTiming},
        HeaderCase{
            "count negative", {Key("Number of samples", "-4")}, "Listed", "", "", 0, kNoTiming},
        HeaderCase{"count beyond 32 bits",
                   {Key("Number of samples", "3000000000")},
                   "Listed",
                   "",
                   "",
                   0,
                   kNoTiming},
        HeaderCase{
            "count no number", {Key("Number of samples", "many")}, "Listed", "", "", 0, kNoTiming},
        HeaderCase{"start and interval",
                   {Key("Time of first sample", "-1.25e-2"), Key("Sampling interval", "1D-4")},
                   "Listed",
                   "",
                   "",
                   0,
                   "Time,Start:-0.0125,SampleRate=0.0001"},
        HeaderCase{"start without a number stays 0",
                   {Key("Time of first sample", "soon"), Key("Sampling interval", "0.5")},
                   "Listed",
                   "",
                   "",
                   0,
                   "Time,Start:0,SampleRate=0.5"},
        HeaderCase{"interval with a decimal comma ends at the comma",
                   {Key("Sampling interval", "0,0001")},
                   "Listed",
                   "",
                   "",
                   0,
                   kNoTiming},
        HeaderCase{"interval after a tab is no number",
                   {Key("Sampling interval", "\t0.5")},
                   "Listed",
                   "",
                   "",
                   0,
                   kNoTiming}),
    NameFromWhat());

// ---- copies of the crash set ---------------------------------------------

class MmeCopyTest : public BoundaryTest {
protected:
    void SetUp() override {
        BoundaryTest::SetUp();
        for (const char *name : {"crash.chn", "crash.001", "crash.002", "crash.003"}) {
            std::ifstream in(Fixture(std::string("mme/") + name), std::ios::binary);
            ASSERT_TRUE(in) << name;
            set_.WriteData(name, std::string(std::istreambuf_iterator<char>(in), {}));
        }
        list_ = set_.File("crash.chn");
        ASSERT_EQ(d_.Open(list_), EBODRIV_OK);
    }

    ScratchMeasurement set_;
    std::string list_;
    Driver d_;
};

// A channel file that goes away after Initialize: its header stays as read,
// its values cannot be delivered (71, record untouched), it has no extent;
// its time channel still has its times. Refresh then finds it missing.
TEST_F(MmeCopyTest, ChannelFileRemovedAfterInitialize) {
    std::filesystem::remove(set_.File("crash.002"));

    EXPECT_EQ(LongOf(d_, "EBOChannel", kHeadY, "no_of_values"), 4);
    int32_t code = -1;
    EXPECT_TRUE(SequenceValues(d_, kHeadY, 1, 4, &code).empty());
    EXPECT_EQ(code, EBODRIV_NO_VALUE);
    EXPECT_EQ(DoubleOf(d_, "EBOChannel", kHeadY, "minimum"), DBL_MAX);
    EXPECT_EQ(DoubleOf(d_, "localcolumn", kHeadY, "maximum"), -DBL_MAX);
    EXPECT_EQ(SequenceValues(d_, kTimeHead, 2, 1, &code), std::vector<double>{-0.03 + 0.0001});
    EXPECT_EQ(code, EBODRIV_OK);
    EXPECT_EQ(SequenceValues(d_, kHeadX, 1, 4), (std::vector<double>{0.125, 0.25, 0.0, 1.0}));

    EXPECT_EQ(Api().IndRefresh(d_), 1);
    // Its timing is now the empty one, which the missing channel has too.
    EXPECT_EQ(ChannelCount(d_), 7);
    EXPECT_EQ(TextOf(d_, "EBOChannel", kHeadY, "name"), "Head acceleration Y");
    EXPECT_EQ(TextOf(d_, "EBOChannel", kHeadY, "unit_string"), "");
    EXPECT_EQ(LongOf(d_, "EBOChannel", kHeadY, "no_of_values"), 0);
    EXPECT_TRUE(SequenceValues(d_, kHeadY, 1, 4, &code).empty());
    EXPECT_EQ(code, EBODRIV_OK);
}

// Refresh reads the list and every channel file again: changed headers and
// samples, a channel file that appeared, a channel added to the list, and the
// time channels of the new timings. Ids made before keep their keys.
TEST_F(MmeCopyTest, RefreshReadsTheChangedFiles) {
    OwnedId before = InstanceAt(d_, "EBOChannel", kHeadX);
    EXPECT_EQ(SequenceValues(d_, kHeadX, 1, 4), (std::vector<double>{0.125, 0.25, 0.0, 1.0}));
    EXPECT_EQ(DoubleOf(d_, "EBOChannel", kHeadX, "maximum"), 1.0);

    set_.WriteData("crash.001",
                   Lines({Key("Channel code", "11HEAD0000ACXB"), Key("Comments", "rewritten"),
                          Key("Unit", "m/s2"), Key("Sampling interval", "0.0001"),
                          Key("Time of first sample", "-0.03"), Key("Number of samples", "4"), "-2",
                          "0", "7.5", "***"}));
    set_.WriteData("crash.004", Lines({Key("Unit", "kN"), Key("Sampling interval", "0.5"),
                                       Key("Time of first sample", "1"),
                                       Key("Number of samples", "2"), "3", "4"}));
    std::ifstream in(list_, std::ios::binary);
    std::string list(std::istreambuf_iterator<char>(in), {});
    in.close();
    const size_t count = list.find("Number of channels");
    ASSERT_NE(count, std::string::npos);
    list.replace(count, Key("Number of channels", "4").size(), Key("Number of channels", "5"));
    list += Lines({Key("Name of channel 005", "Added")});
    set_.WriteData("crash.chn", list);

    EXPECT_EQ(Api().IndRefresh(d_), 1);
    // Five listed channels; timings: the head's, the chest's, the fourth
    // channel's new one and the empty one of the added channel.
    const std::vector<std::string> names = {"11HEAD0000ACXB",
                                            "Head acceleration Y",
                                            "11CHST0000DSXD",
                                            "Missing sensor",
                                            "Added",
                                            "Time,Start:-0.03,SampleRate=0.0001",
                                            "Time,Start:0.002,SampleRate=-0.001",
                                            "Time,Start:1,SampleRate=0.5",
                                            "Time,Start:0,SampleRate=0"};
    ASSERT_EQ(ChannelCount(d_), static_cast<int32_t>(names.size()));
    for (size_t p = 0; p < names.size(); ++p)
        EXPECT_EQ(TextOf(d_, "EBOChannel", static_cast<int32_t>(p), "name"), names[p]);

    EXPECT_EQ(TextOf(d_, "EBOChannel", kHeadX, "description"), "rewritten");
    EXPECT_EQ(TextOf(d_, "EBOChannel", kHeadX, "unit_string"), "m/s2");
    EXPECT_EQ(SequenceValues(d_, kHeadX, 1, 4), (std::vector<double>{-2.0, 0.0, 7.5, NV}));
    EXPECT_EQ(DoubleOf(d_, "EBOChannel", kHeadX, "minimum"), -2.0);
    EXPECT_EQ(DoubleOf(d_, "EBOChannel", kHeadX, "maximum"), 7.5);
    EXPECT_EQ(TextOf(d_, "EBOChannel", kMissing, "unit_string"), "kN");
    EXPECT_EQ(SequenceValues(d_, kMissing, 1, 10), (std::vector<double>{3.0, 4.0}));
    EXPECT_EQ(SequenceValues(d_, 7, 1, 10), (std::vector<double>{1.0, 1.5}));
    EXPECT_EQ(LongOf(d_, "EBOChannel", 4, "no_of_values"), 0);

    OwnedId after = InstanceAt(d_, "EBOChannel", kHeadX);
    EXPECT_EQ(after->key, before->key);
    EXPECT_EQ(TextOf(d_, "EBOChannel", kHeadX, "name"), "11HEAD0000ACXB");

    // A list that lost its channel count cannot be read: Refresh answers 0
    // and the channels read before are served on, values included.
    set_.WriteData("crash.chn", Lines({Key("Name of channel 001", "Alone")}));
    EXPECT_EQ(Api().IndRefresh(d_), 0);
    EXPECT_EQ(ChannelCount(d_), static_cast<int32_t>(names.size()));
    EXPECT_EQ(TextOf(d_, "EBOChannel", kHeadX, "name"), "11HEAD0000ACXB");
    EXPECT_EQ(SequenceValues(d_, kMissing, 1, 10), (std::vector<double>{3.0, 4.0}));
    // Initialize makes a new reader, which cannot read the list either.
    Status st;
    Api().IndInitialize(d_, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_FILE_ERROR);
    EXPECT_EQ(ChannelCount(d_), 0);
}

// ---- a long channel ----------------------------------------------------

class MmeLongChannelTest : public BoundaryTest {};

// A channel file of many samples, read in portions of several sizes and in
// any order, gives what one request for all of them gives: the samples, with
// the no-number lines and the places past the last line as no-values.
TEST_F(MmeLongChannelTest, PortionsInAnyOrderGiveTheWholeChannel) {
    constexpr int32_t kLines = 10000, kCount = kLines + 3;
    ScratchMeasurement set;
    const std::string list = set.WriteData(
        "long.chn", Lines({Key("Number of channels", "1"), Key("Name of channel 001", "Long")}));
    std::vector<std::string> lines = {Key("Number of samples", std::to_string(kCount)),
                                      Key("Sampling interval", "0.001")};
    std::vector<double> expected;
    for (int32_t i = 0; i < kLines; ++i) {
        if (i % 997 == 5) {
            lines.push_back("***");  // no number
            expected.push_back(NV);
        } else if (i % 1000 == 0) {
            lines.push_back("0.0");
            expected.push_back(0.0);
        } else {
            lines.push_back(std::to_string(i) + ".25");
            expected.push_back(i + 0.25);
        }
    }
    expected.insert(expected.end(), kCount - kLines, NV);
    set.WriteData("long.001", Lines(lines));

    Driver d;
    ASSERT_EQ(d.Open(list), EBODRIV_OK);
    int32_t code = -1;
    EXPECT_EQ(SequenceValues(d, 0, 1, INT_MAX, &code), expected);
    EXPECT_EQ(code, EBODRIV_OK);
    for (int32_t portion : {1000, 4096, 4097, 65536}) {
        std::vector<double> joined;
        for (int32_t start = 1; start <= kCount; start += portion) {
            std::vector<double> part = SequenceValues(d, 0, start, portion);
            joined.insert(joined.end(), part.begin(), part.end());
        }
        EXPECT_EQ(joined, expected) << "portions of " << portion;
    }
    // From the end backwards, and single values far apart.
    for (int32_t last = kCount; last > 0; last -= 3000) {
        const int32_t first = std::max(last - 2999, 1);
        const int32_t n = last - first + 1;
        std::vector<double> part = SequenceValues(d, 0, first, n);
        EXPECT_EQ(part, std::vector<double>(expected.begin() + (first - 1),
                                            expected.begin() + (first - 1 + n)))
            << "from " << first;
    }
    for (int32_t i : {9999, 6, 8193, 4096, 4095, 0, kCount - 1})
        EXPECT_EQ(SequenceValues(d, 0, i + 1, 1), std::vector<double>{expected[size_t(i)]}) << i;

    EXPECT_EQ(DoubleOf(d, "EBOChannel", 0, "minimum"), 0.0);
    EXPECT_EQ(DoubleOf(d, "EBOChannel", 0, "maximum"), 9999.25);
    EXPECT_EQ(DoubleOf(d, "EBOChannel", 1, "maximum"), (kCount - 1) * 0.001);
}

// ---- a channel file written anew at the same size --------------------------

struct RewriteCase {
    const char *what;
    std::string unitBefore, unitAfter;  // the header line that changes length
    std::vector<std::string> before, after;
    // The time of the last write: kept as it was (only the layout shows the
    // change) or moved on (the layout alone would hide it).
    bool keepWriteTime;
};

std::ostream &operator<<(std::ostream &os, const RewriteCase &c) {
    return os << c.what;
}

class MmeRewriteTest : public BoundaryTest, public ::testing::WithParamInterface<RewriteCase> {};

// Values read after the channel file was written anew with the same size but
// other line lengths are those a driver opened on the file as it is now
// reads: no line offset learnt from the old file is used once the file's
// time of last write changed or the offset no longer starts a line.
TEST_P(MmeRewriteTest, ValuesAreThoseOfTheFileAsItIsNow) {
    const RewriteCase &c = GetParam();
    ScratchMeasurement set;
    set.WriteData("set.chn",
                  Lines({Key("Number of channels", "1"), Key("Name of channel 001", "c")}));
    auto channelFile = [](const std::string &unit, const std::vector<std::string> &data) {
        std::vector<std::string> lines = {Key("Number of samples", "3"), Key("Unit", unit)};
        lines.insert(lines.end(), data.begin(), data.end());
        return Lines(lines);
    };
    const std::string before = channelFile(c.unitBefore, c.before);
    const std::string after = channelFile(c.unitAfter, c.after);
    ASSERT_EQ(before.size(), after.size());
    const std::string file = set.WriteData("set.001", before);

    Driver d;
    ASSERT_EQ(d.Open(set.File("set.chn")), EBODRIV_OK);
    ASSERT_EQ(SequenceValues(d, 0, 1, 3).size(), 3u);  // learns the line offsets
    const auto written = std::filesystem::last_write_time(file);
    set.WriteData("set.001", after);
    std::filesystem::last_write_time(
        file, c.keepWriteTime ? written : written + std::chrono::seconds(10));

    Driver fresh;
    ASSERT_EQ(fresh.Open(set.File("set.chn")), EBODRIV_OK);
    const std::vector<double> now = SequenceValues(fresh, 0, 1, 3);
    ASSERT_EQ(now.size(), 3u);
    int32_t code = -1;
    const std::vector<double> got = SequenceValues(d, 0, 1, 3, &code);
    if (code == EBODRIV_NO_VALUE) {
        EXPECT_TRUE(got.empty());
    } else {
        EXPECT_EQ(code, EBODRIV_OK);
        EXPECT_EQ(got, now);
    }
    EXPECT_EQ(SequenceValues(d, 0, 2, 2), std::vector<double>(now.begin() + 1, now.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Rewrites, MmeRewriteTest,
    ::testing::Values(
        // The old first sample's offset falls inside the new second line.
        RewriteCase{
            "offset_inside_a_line", "gggggg", "", {"1", "2", "3"}, {"1.5", "2.5", "3.5"}, true},
        // It falls on the start of the new second line: only the time shows it.
        RewriteCase{
            "offset_on_another_line", "ggg", "", {"1", "2", "3"}, {"1", "2", "3333"}, false}),
    [](const auto &info) { return std::string(info.param.what); });

// ---- time channels of many timings ----------------------------------------

// One time channel per distinct (sample count, start, interval), in the order
// of first use, however many channels and timings the list has: channels
// sharing a timing share its time channel, also when their files write its
// numbers differently (a start of -0 equals one of 0).
TEST_F(BoundaryTest, ManyTimingsGetOneTimeChannelEach) {
    constexpr int kListed = 120;
    constexpr int kTimings = 37;  // channel i has timing i % kTimings
    ScratchMeasurement set;
    std::vector<std::string> list = {Key("Number of channels", std::to_string(kListed + 2))};
    auto writeChannel = [&](int number, const std::string &count, const std::string &start,
                            const std::string &interval) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%03d", number);
        list.push_back(Key(std::string("Name of channel ") + suffix, "c" + std::to_string(number)));
        set.WriteData(std::string("set.") + suffix,
                      Lines({Key("Number of samples", count), Key("Time of first sample", start),
                             Key("Sampling interval", interval), "1", "2"}));
    };
    for (int i = 0; i < kListed; ++i) {
        const int t = i % kTimings;
        writeChannel(i + 1, std::to_string(2 + t % 3), std::to_string(t), "0.5");
    }
    // The timing of channel 0, written otherwise.
    writeChannel(kListed + 1, "2", "-0", "0.5");
    writeChannel(kListed + 2, "2.9", "0.0e0", "5D-1");
    set.WriteData("set.chn", Lines(list));

    Driver d;
    ASSERT_EQ(d.Open(set.File("set.chn")), EBODRIV_OK);
    const int listed = kListed + 2;
    ASSERT_EQ(ChannelCount(d), listed + kTimings);
    for (int t = 0; t < kTimings; ++t) {
        SCOPED_TRACE("timing " + std::to_string(t));
        const int time = listed + t;
        EXPECT_EQ(TextOf(d, "EBOChannel", time, "name"),
                  "Time,Start:" + std::to_string(t) + ",SampleRate=0.5");
        EXPECT_EQ(LongOf(d, "EBOChannel", time, "no_of_values"), 2 + t % 3);
        EXPECT_EQ(SequenceValues(d, time, 2, 1), std::vector<double>{t + 0.5});
    }
    // The listed channels keep their values; their timing moved to the time
    // channels.
    EXPECT_EQ(SequenceValues(d, kListed, 1, 2), (std::vector<double>{1.0, 2.0}));
}

}  // namespace
}  // namespace ebotest
