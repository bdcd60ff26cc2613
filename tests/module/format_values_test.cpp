// Every stored number format and layout through the exports: a measurement
// with data files of known bytes is written per case, and the values of its
// channel's value sequence are what a host receives through IndGetValues,
// no-values as the host's double no-value default.
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include "boundary.h"
#include "scratch_measurement.h"
#include "value_access.h"

namespace ebotest {
namespace {

constexpr double NV = kDoubleNoValue;

std::string Raw(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

std::string Real32(const std::vector<float> &v) {
    return LittleEndian(v);
}
std::string Real64(const std::vector<double> &v) {
    return LittleEndian(v);
}

struct FormatCase {
    const char *label;
    const char *dataType;
    std::string bytes;                          // the data file
    std::vector<double> expected;               // the values the host receives
    std::vector<std::string> channelKeys = {};  // after the standard keys
    std::vector<std::string> globalKeys = {};
};

std::ostream &operator<<(std::ostream &os, const FormatCase &c) {
    return os << c.label;
}

class FormatValuesTest : public BoundaryTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatValuesTest, HostReceivesTheDecodedValues) {
    const FormatCase &c = GetParam();
    ScratchMeasurement m;
    m.WriteData("values.bin", c.bytes);
    const int32_t count = static_cast<int32_t>(c.expected.size());
    Driver d;
    ASSERT_EQ(d.Open(m.WriteHeader(c.globalKeys,
                                   {Channel("c", c.dataType, count, "values.bin", c.channelKeys)})),
              EBODRIV_OK);
    int32_t code = -1;
    const std::vector<double> values = SequenceValues(d, 0, 1, count, &code);
    EXPECT_EQ(code, EBODRIV_OK);
    ASSERT_EQ(values.size(), c.expected.size());
    // The host never receives NaN as data.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], c.expected[i]) << "value " << i;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatValuesTest,
    ::testing::Values(
        FormatCase{
            "int16", "INT16", Raw({0xFE, 0xFF, 1, 0, 0, 0x80, 0xFF, 0x7F}), {-2, 1, -32768, 32767}},
        FormatCase{"int32",
                   "INT32",
                   LittleEndian<int32_t>({-5, 70000, INT32_MIN}),
                   {-5, 70000, -2147483648.0}},
        FormatCase{"word8", "WORD8", Raw({0, 200, 255}), {0, 200, 255}},
        FormatCase{"word16", "WORD16", Raw({0xFE, 0xFF, 0, 0}), {65534, 0}},
        FormatCase{"word32", "WORD32", LittleEndian<uint32_t>({0xFFFFFFFFu, 7}), {4294967295.0, 7}},
        FormatCase{"real48",
                   "REAL48",
                   Raw({0x81, 0, 0, 0, 0, 0, 0x82, 0, 0, 0, 0, 0x80, 0, 9, 9, 9, 9, 9}),
                   {1.0, -2.0, 0.0}},
        FormatCase{"real32",
                   "REAL32",
                   Real32({1.5f, -0.25f, 3e10f}),
                   {1.5, -0.25, static_cast<double>(3e10f)}},
        FormatCase{
            "real64", "REAL64", Real64({0.1, -1e-300, 12345.678}), {0.1, -1e-300, 12345.678}},
        FormatCase{"twoc12",
                   "TWOC12",
                   Raw({0xFF, 0x07, 0, 0, 0, 0x08, 0xFF, 0x0F}),
                   {4095, 2048, 0, 2047}},
        FormatCase{"twoc16", "TWOC16", Raw({0, 0, 0xFF, 0xFF, 0, 0x80}), {-32768, 32767, 0}},
        // Stored big-endian.
        FormatCase{
            "int16_swapped", "INT16", Raw({0, 1, 0xFF, 0xFE}), {1, -2}, {}, {"112,Low -> High"}},
        FormatCase{
            "real32_swapped", "REAL32", Raw({0x3F, 0xC0, 0, 0}), {1.5}, {}, {"112,Low -> High"}},
        FormatCase{"int16_mask", "INT16", Raw({0xFE, 0xFF}), {254}, {"215,255"}},
        FormatCase{"word16_mask", "WORD16", Raw({0xFE, 0xFF}), {254}, {"215,255"}},
        // value * factor + offset.
        FormatCase{"real32_scaled", "REAL32", Real32({3.0f, 0.5f}), {7.0, 2.0}, {"240,1", "241,2"}},
        // The marker compared before scaling, or after it.
        FormatCase{"real32_raw_marker",
                   "REAL32",
                   Real32({3.0f, 0.5f}),
                   {NV, 2.0},
                   {"240,1", "241,2", "254,3", "255,1"}},
        FormatCase{"real32_scaled_marker",
                   "REAL32",
                   Real32({3.0f, 0.5f}),
                   {NV, 2.0},
                   {"240,1", "241,2", "254,7"}},
        // A negative marker within its tolerance (its magnitude times
        // 0.00001) is a no-value.
        FormatCase{"negative_marker",
                   "REAL64",
                   Real64({-5.00001, -5.1, -5.0}),
                   {NV, -5.1, NV},
                   {"254,-5"}},
        // The marker 0 matches 0 exactly and nothing else.
        FormatCase{"zero_marker", "REAL64", Real64({0.0, 1e-9, -0.0}), {NV, 1e-9, NV}, {"254,0"}},
        // A NaN marker matches NaN only.
        FormatCase{"nan_marker",
                   "REAL32",
                   Real32({std::nanf(""), 1.0f, -2.0f}),
                   {NV, 1.0, -2.0},
                   {},
                   {"111,NaN"}},
        // A NaN value is a no-value also where the markers are numbers: it
        // cannot be compared with them. Scaling keeps it NaN.
        FormatCase{"nan_value", "REAL64", Real64({kNaN, 4.0}), {NV, 4.0}, {}, {"111,-999"}},
        FormatCase{"nan_value_channel_marker",
                   "REAL32",
                   Real32({std::nanf(""), 7.0f, 1.0f}),
                   {NV, NV, 3.0},
                   {"241,2", "240,1", "254,15"}},
        // A data file shorter than the header says: the values without
        // bytes are no-values (here the last one has half its bytes).
        FormatCase{"short_file", "REAL32", Real32({1.0f, 2.0f}) + Raw({0, 0}), {1.0, 2.0, NV, NV}},
        // The file's and the channel's markers both reach the host as the
        // default when they differ.
        FormatCase{"both_markers",
                   "REAL64",
                   Real64({-1.0, -999.0, 5.0}),
                   {NV, NV, 5.0},
                   {"254,-1"},
                   {"111,-999"}}));

class BlockLayoutTest : public BoundaryTest {};

// A row of three INT16 channels (row length 6 bytes).
TEST_F(BlockLayoutTest, RowsOfThreeChannels) {
    ScratchMeasurement m;
    m.WriteData("rows.i16", LittleEndian<int16_t>({1, 10, 100, 2, 20, 200, 3, 30, 300}));
    std::vector<std::vector<std::string>> channels;
    for (int place = 1; place <= 3; ++place)
        channels.push_back(Channel("c" + std::to_string(place), "INT16", 3, "rows.i16",
                                   {"213,BLOCK", "221," + std::to_string(place), "222,3"}));
    Driver d;
    ASSERT_EQ(d.Open(m.WriteHeader({}, channels)), EBODRIV_OK);
    EXPECT_EQ(SequenceValues(d, 0, 1, 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(SequenceValues(d, 1, 1, 3), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(SequenceValues(d, 2, 2, 2), (std::vector<double>{200, 300}));
}

// Rows of 600 REAL64 values (4800 bytes, longer than 4096), the first and
// the last place of a row read, portions across the channel's end; a last
// row cut short still gives the values whose bytes are there.
TEST_F(BlockLayoutTest, RowsLongerThan4096Bytes) {
    constexpr int kPlaces = 600, kRows = 9;
    std::vector<double> file;
    for (int row = 0; row < kRows; ++row)
        for (int place = 1; place <= kPlaces; ++place) file.push_back(row * 1000.0 + place);
    file.resize(file.size() - 1);  // the last row lacks its last value
    ScratchMeasurement m;
    m.WriteData("wide.r64", LittleEndian(file));
    Driver d;
    ASSERT_EQ(
        d.Open(m.WriteHeader(
            {},
            {Channel("first", "REAL64", kRows, "wide.r64", {"213,BLOCK", "221,1", "222,600"}),
             Channel("last", "REAL64", kRows, "wide.r64", {"213,BLOCK", "221,600", "222,600"})})),
        EBODRIV_OK);
    std::vector<double> first, last;
    for (int row = 0; row < kRows; ++row) {
        first.push_back(row * 1000.0 + 1);
        last.push_back(row * 1000.0 + kPlaces);
    }
    last.back() = NV;
    EXPECT_EQ(SequenceValues(d, 0, 1, kRows), first);
    std::vector<double> joined;
    for (int start = 1; start <= kRows; start += 4) {
        std::vector<double> part = SequenceValues(d, 1, start, 4);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, last);
}

// A row length below one value, a negative one, or a negative first value
// index cannot be read: the host gets 71.
TEST_F(BlockLayoutTest, ImpossibleLayoutsGive71) {
    ScratchMeasurement m;
    m.WriteData("rows.r32", Real32({1, 2, 3, 4}));
    Driver d;
    ASSERT_EQ(
        d.Open(m.WriteHeader({},
                             {// The row length counts in the width in force: 1 byte.
                              Channel("narrow", "REAL32", 2, "rows.r32",
                                      {"213,BLOCK", "214,WORD8", "222,1", "214,REAL32"}),
                              Channel("negative", "REAL32", 2, "rows.r32", {"213,BLOCK", "222,-1"}),
                              Channel("before", "REAL32", 2, "rows.r32", {"221,-3"})})),
        EBODRIV_OK);
    for (int32_t channel : {0, 1, 2}) {
        int32_t code = -1;
        EXPECT_TRUE(SequenceValues(d, channel, 1, 2, &code).empty());
        EXPECT_EQ(code, EBODRIV_NO_VALUE) << channel;
    }
}

}  // namespace
}  // namespace ebotest
