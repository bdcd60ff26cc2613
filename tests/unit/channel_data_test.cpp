// Channel values of the header-file reader, on headers and data files written
// by each test into a scratch directory: every number format, channel and
// block layouts (rows of any length), no-values, the extent and its cache,
// ranged reads, and the failures that must give the neutral answers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../common/scratch_dir.h"
#include "files/header_reader.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using EboFile::TOEBOMatrix;
using testing_support::ScratchDir;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFileNoValue = -999999.0;

// Seventeen significant digits let a double survive the trip through text and back, so the same
// text serves as header key value and as comparison value. Whole numbers print without a point
// (7.0 gives "7"), which is why extents can be expected as literals such as "2..9". The longest
// result is about 24 characters, so 40 bytes suffice.
std::string Num(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// A header of the given global key lines and channel sections (each a list
// of key lines), English keywords.
std::string HeaderText(const std::vector<std::string> &globals,
                       const std::vector<std::vector<std::string>> &channels) {
    // Builds the header in file order: language mark, one global section, then one channel section
    // per list. A channel's index in the tests is the position of its section here. Lines end in
    // CR LF, so callers pass bare "key,value" text.
    std::string text = "EBOEXTENDED{@:ENGLISH}\r\n#BEGINGLOBALHEADER\r\n1,WIN-Test\r\n";
    for (const std::string &line : globals) text += line + "\r\n";
    text += "#ENDGLOBALHEADER\r\n";
    for (const auto &section : channels) {
        text += "#BEGINCHANNELHEADER\r\n";
        for (const std::string &line : section) text += line + "\r\n";
        text += "#ENDCHANNELHEADER\r\n";
    }
    return text;
}

// Writes the header as test.dat beside the data files and opens it with LoadFile(true), which
// leaves channel values unread; the tests that check what is loaded depend on this. A refused name
// or header gives a null pointer, so callers assert on the result before using it.
std::unique_ptr<TOEBOMatrix> OpenHeader(const ScratchDir &dir, const std::string &text) {
    std::string path = dir.Write("test.dat", text);
    auto m = std::make_unique<TOEBOMatrix>();
    if (!m->SetFileName(path) || !m->LoadFile(true)) return nullptr;
    return m;
}

// Little-endian bytes of a number of a given type.
template <class T>
std::string Bytes(T v) {
    // memcpy copies the host's own representation, so the result is little-endian on a
    // little-endian machine, which these tests presuppose. The size follows the argument's type:
    // integer literals need the explicit template argument, as in Bytes<int16_t>(1), or they would
    // become four bytes.
    std::string out(sizeof v, '\0');
    std::memcpy(out.data(), &v, sizeof v);
    return out;
}

// Turns one value's little-endian bytes into big-endian ones. It has to be applied value by value,
// because reversing a whole data string would also reverse the order of the values.
std::string Reversed(std::string s) {
    return std::string(s.rbegin(), s.rend());
}

// NaN compares unequal to itself, so a plain equality check would fail for a NaN no-value that was
// read correctly. Two NaNs count as the same here, whatever their bits.
bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Gives the extent as one text, so a single comparison covers both ends and the success flag. The
// defaults of -1 ask for the whole channel; otherwise first and last are both inclusive.
std::string Extent(TOEBOMatrix &m, int ch, int first = -1, int last = -1) {
    double min = 1, max = 2;
    if (!m.GetChannelExtend(ch, min, max, first, last)) return "<false>";
    return Num(min) + ".." + Num(max);
}

// The answer when no value counts: the minimum still at its start of DBL_MAX and the maximum at
// -DBL_MAX, so min is greater than max.
const std::string kEmptyExtent = Num(DBL_MAX) + ".." + Num(-DBL_MAX);

// ---- every format, both byte orders ------------------------------------------

struct FormatCase {
    // Goes into key 214 as it stands and also becomes part of the test's name, so it may hold just
    // letters, digits and underscores.
    const char *type;
    // All entries of one case must have the same length, because the test sizes its leading filler
    // from the first one. Entry i decodes to expected[i].
    std::vector<std::string> stored;  // each value's little-endian bytes
    std::vector<double> expected;
};

// gtest prints a parameter with this operator when a test fails; without it the message would show
// the raw bytes of the struct.
std::ostream &operator<<(std::ostream &os, const FormatCase &c) {
    return os << c.type;
}

std::vector<FormatCase> FormatCases() {
    // Strings that contain zero bytes are given with an explicit length, since construction from a
    // plain literal would stop at the first zero.
    const std::string pi = Bytes(3.141592653589793);
    // REAL48 has its exponent in the first byte, biased by 129, and the sign in the top bit of the
    // last: 81..40 is 1.5, 82..80 is -2, and exponent 0 is zero whatever follows. TWOC12 is a
    // 12-bit two's complement number plus 2048: 0x7FF gives 2047 + 2048 = 4095, 0x800 gives 0,
    // 0xFFF gives 2047. TWOC16 is the unsigned value less 32768, so 0x8000 gives 0.
    return {
        {"INT16",
         {"\xFE\xFF", Bytes<int16_t>(1), Bytes<int16_t>(32767), Bytes<int16_t>(-32768)},
         {-2, 1, 32767, -32768}},
        {"INT32",
         {Bytes<int32_t>(-2), Bytes<int32_t>(INT32_MAX), Bytes<int32_t>(INT32_MIN),
          Bytes<int32_t>(5)},
         {-2, 2147483647.0, -2147483648.0, 5}},
        {"WORD8", {std::string(1, '\0'), "\xFF", "\x07"}, {0, 255, 7}},
        {"WORD16", {"\xFE\xFF", Bytes<uint16_t>(0), Bytes<uint16_t>(1)}, {65534, 0, 1}},
        {"WORD32",
         {Bytes<uint32_t>(0xFFFFFFFFu), Bytes<uint32_t>(0), Bytes<uint32_t>(12345)},
         {4294967295.0, 0, 12345}},
        {"REAL48",
         {std::string("\x81\0\0\0\0\0", 6), std::string("\x82\0\0\0\0\x80", 6),
          std::string("\0\x12\x34\0\0\xFF", 6), std::string("\x81\0\0\0\0\x40", 6)},
         {1.0, -2.0, 0.0, 1.5}},
        {"REAL32", {Bytes(1.0f), Bytes(-3.0f), Bytes(0.5f)}, {1.0, -3.0, 0.5}},
        {"REAL64", {pi, Bytes(-2.0), Bytes(1e-300)}, {3.141592653589793, -2.0, 1e-300}},
        {"TWOC12",
         {"\xFF\x07", std::string("\0\0", 2), std::string("\0\x08", 2), "\xFF\x0F"},
         {4095, 2048, 0, 2047}},
        {"TWOC16",
         {std::string("\0\0", 2), "\xFF\xFF", std::string("\0\x80", 2)},
         {-32768, 32767, 0}},
    };
}

// The parameter pairs a format with the byte order of the data file; true means big-endian.
class EveryFormatTest : public ::testing::TestWithParam<std::tuple<FormatCase, bool>> {};

// Reads the same values by ranged read, extent, whole load and single access. The order matters:
// the ranged read and the first extent must run while nothing is loaded, so that they take their
// values from the file.
TEST_P(EveryFormatTest, ValuesThroughEveryReadPath) {
    const auto &[c, bigEndian] = GetParam();
    ScratchDir dir;
    // Two leading values of another channel's place, then the channel.
    std::string data(2 * c.stored[0].size(), '\x55');
    // Each value is reversed on its own. The filler before it is one repeated byte and looks the
    // same in either order.
    for (const std::string &v : c.stored) data += bigEndian ? Reversed(v) : v;
    dir.Write("values.bin", data);
    const int n = static_cast<int>(c.expected.size());
    std::vector<std::string> globals = {"111," + Num(kFileNoValue)};
    // Without key 112 the data counts as little-endian, so the little-endian runs also cover that
    // default.
    if (bigEndian) globals.push_back("112,Low -> High");
    // Key 221 is the 1-based place of the first value, so 3 skips the two fillers: 4 bytes for
    // INT16, 12 for REAL48. Reading from the wrong place would bring in 0x55 bytes.
    auto m = OpenHeader(dir, HeaderText(globals, {{"200,c", "210,EXPLICIT", "211,values.bin",
                                                   "213,CHANNEL", std::string("214,") + c.type,
                                                   "220," + std::to_string(n), "221,3"}}));
    ASSERT_TRUE(m);

    // A ranged read before any load, and the extent, leave no array behind.
    std::vector<double> ranged(n, -7.0);
    ASSERT_TRUE(m->ReadValues(0, 0, n, ranged.data()));
    double expectedMin = DBL_MAX, expectedMax = -DBL_MAX;
    for (double v : c.expected)
        expectedMin = std::min(expectedMin, v), expectedMax = std::max(expectedMax, v);
    EXPECT_EQ(Extent(*m, 0), Num(expectedMin) + ".." + Num(expectedMax));
    // UnloadChannel returns false when the channel has no loaded array, which makes it a probe for
    // hidden loading. It has to come before GetValues, which loads one.
    EXPECT_FALSE(m->UnloadChannel(0)) << "no value array may have been loaded";

    const double *loaded = m->GetValues(0);
    ASSERT_NE(loaded, nullptr);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Same(loaded[i], c.expected[i])) << loaded[i];
        EXPECT_TRUE(Same(ranged[i], c.expected[i])) << ranged[i];
        EXPECT_TRUE(Same(m->GetValue(0, i), c.expected[i]));
    }
    EXPECT_EQ(Extent(*m, 0), Num(expectedMin) + ".." + Num(expectedMax));
    // A portion inside the channel, from the loaded array.
    double tail[2] = {0, 0};
    // Every format has at least three values, so n - 2 is a valid start and the portion does not
    // begin at the channel's first value.
    ASSERT_TRUE(m->ReadValues(0, n - 2, 2, tail));
    EXPECT_TRUE(Same(tail[0], c.expected[n - 2]) && Same(tail[1], c.expected[n - 1]));
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormatTest,
                         ::testing::Combine(::testing::ValuesIn(FormatCases()), ::testing::Bool()),
                         [](const auto &info) {
                             // gtest accepts just letters, digits and underscores in a test name,
                             // and names must differ; this gives for example INT16_big_endian.
                             return std::string(std::get<0>(info.param).type) +
                                    (std::get<1>(info.param) ? "_big_endian" : "_little_endian");
                         });

// Both channels read the bytes FE FF, which is 0xFFFE. The mask 255 of key 215 leaves 0x00FE, so
// the signed and the unsigned format both give 254 instead of -2 and 65534.
TEST(BitMask, AppliesToIntegerFormatsBeforeDecoding) {
    ScratchDir dir;
    dir.Write("v.bin", std::string("\xFE\xFF\xFE\xFF", 4));
    auto m =
        OpenHeader(dir, HeaderText({}, {{"200,a", "211,v.bin", "214,INT16", "215,255", "220,2"},
                                        {"200,b", "211,v.bin", "214,WORD16", "215,255", "220,2"}}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetValue(0, 1), 254.0);
    EXPECT_EQ(m->GetValue(1, 0), 254.0);
}

// ---- block storage -------------------------------------------------------------

struct BlockCase {
    const char *label;
    const char *type;
    // Bytes per value. It must fit the type named above, since the test uses it to choose how
    // values are written.
    int width;
    // Counted in values and not in bytes: 2500 INT16 values make a row of 5000 bytes.
    int rowValues;  // key 222: the row length in values of the channel's width
    int place;      // key 221: 1-based place within the row
    int rows;
};

std::ostream &operator<<(std::ostream &os, const BlockCase &c) {
    return os << c.label;
}

class BlockLayoutTest : public ::testing::TestWithParam<BlockCase> {};

// Row k holds, at the channel's place, a value of k (other bytes are filled
// with a pattern the channel must never see).
TEST_P(BlockLayoutTest, ReadsTheChannelsPlaceInEveryRow) {
    const BlockCase &c = GetParam();
    ScratchDir dir;
    // Row length in bytes, held in 64 bits so that the offsets computed from it below are 64-bit
    // as well.
    const int64_t row = int64_t(c.rowValues) * c.width;
    std::string data(static_cast<size_t>(row * c.rows), '\x7F');
    // Values run from -1000 to 28997 and repeat after 10000 rows, so they fit an INT16 even with
    // 300000 rows, and each is exact as a float. That allows comparison without a tolerance.
    auto valueAt = [](int k) { return (k % 10000) * 3.0 - 1000.0; };
    double min = DBL_MAX, max = -DBL_MAX;
    for (int k = 0; k < c.rows; ++k) {
        min = std::min(min, valueAt(k));
        max = std::max(max, valueAt(k));
        // The width alone picks the stored type: 2 for INT16, 4 for REAL32, anything else for
        // REAL64. A case with a new type of one of these widths needs a branch of its own.
        std::string v = c.width == 2   ? Bytes<int16_t>(static_cast<int16_t>(valueAt(k)))
                        : c.width == 4 ? Bytes(static_cast<float>(valueAt(k)))
                                       : Bytes(valueAt(k));
        // The place is 1-based, hence the minus one. For rows of three INT16 and place 2, row 1
        // starts at byte 6 and its value at byte 8.
        data.replace(static_cast<size_t>(k * row + int64_t(c.place - 1) * c.width), v.size(), v);
    }
    dir.Write("rows.bin", data);
    std::vector<std::string> section = {"200,c",
                                        "211,rows.bin",
                                        "213,BLOCK",
                                        std::string("214,") + c.type,
                                        "220," + std::to_string(c.rows),
                                        "221," + std::to_string(c.place),
                                        "222," + std::to_string(c.rowValues)};
    // The no-value 1e300 lies far outside the pattern, so no row is left out of the extent by
    // chance.
    auto m = OpenHeader(dir, HeaderText({"111,1e300"}, {section}));
    ASSERT_TRUE(m);
    // The reader reports the row length in bytes, although key 222 gives it in values.
    EXPECT_EQ(m->GetFileChnOffsetForBlock(0), row);

    // The extent streams the file, the ranged read takes a middle portion,
    // and the load reads it all; all three agree with the pattern.
    EXPECT_EQ(Extent(*m, 0), Num(min) + ".." + Num(max));
    // The portion starts after the first row and ends before the last: for 100 rows it covers rows
    // 33 to 82, for 4 rows it covers rows 1 and 2.
    const int from = c.rows / 3, count = c.rows / 2;
    std::vector<double> portion(count);
    ASSERT_TRUE(m->ReadValues(0, from, count, portion.data()));
    // ASSERT ends the test at the first wrong row; with 300000 rows EXPECT could print a message
    // for each of them.
    for (int k = 0; k < count; ++k) ASSERT_EQ(portion[k], valueAt(from + k)) << k;
    const double *all = m->GetValues(0);
    ASSERT_NE(all, nullptr);
    for (int k = 0; k < c.rows; ++k) ASSERT_EQ(all[k], valueAt(k)) << k;
}

// Row sizes grow from 6 bytes to 140000 * 8 = 1120000 bytes. The value sits at different places:
// byte 12 of a 16-byte row, byte 2468 of 5000, byte 39992 of 40000, so a reader that handles just
// the start of long rows fails.
INSTANTIATE_TEST_SUITE_P(
    Rows, BlockLayoutTest,
    ::testing::Values(BlockCase{"three_int16_second", "INT16", 2, 3, 2, 100},
                      BlockCase{"real32_last_of_four", "REAL32", 4, 4, 4, 50},
                      // Enough rows to span several read buffers.
                      BlockCase{"many_rows", "INT16", 2, 5, 3, 300000},
                      // Rows longer than 4096 bytes.
                      BlockCase{"row_5000_bytes", "INT16", 2, 2500, 1235, 40},
                      BlockCase{"row_40000_bytes", "REAL32", 4, 10000, 9999, 30},
                      // A row longer than a whole read buffer.
                      BlockCase{"row_over_1MiB", "REAL64", 8, 140000, 70000, 4}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(BlockStorage, MixedWidthsInOneRow) {
    // Row of 16 bytes: REAL64 at byte 0, REAL32 at byte 8, INT16 at byte 12.
    ScratchDir dir;
    std::string data;
    for (int k = 0; k < 10; ++k)
        data += Bytes(k + 0.5) + Bytes(static_cast<float>(-k)) + Bytes<int16_t>(int16_t(k * 7)) +
                std::string(2, '\0');
    dir.Write("rows.bin", data);
    // Keys 221 and 222 count in each channel's own width, so the same 16-byte row is 2, 4 or 8
    // values long. The byte offsets follow as (1-1)*8 = 0, (3-1)*4 = 8 and (7-1)*2 = 12.
    auto m = OpenHeader(
        dir,
        HeaderText(
            {}, {{"200,d", "211,rows.bin", "213,BLOCK", "214,REAL64", "220,10", "221,1", "222,2"},
                 {"200,f", "211,rows.bin", "213,BLOCK", "214,REAL32", "220,10", "221,3", "222,4"},
                 {"200,i", "211,rows.bin", "213,BLOCK", "214,INT16", "220,10", "221,7", "222,8"}}));
    ASSERT_TRUE(m);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(m->GetValue(0, k), k + 0.5);
        EXPECT_EQ(m->GetValue(1, k), -k);
        EXPECT_EQ(m->GetValue(2, k), k * 7);
    }
}

TEST(BlockStorage, AMissingRowLengthIsComputedFromTheFileSizeAndKept) {
    ScratchDir dir;
    std::string data;
    for (int k = 0; k < 100; ++k)
        data += Bytes<int16_t>(1) + Bytes<int16_t>(int16_t(k)) + Bytes<int16_t>(3);
    dir.Write("rows.bin", data);
    // Key 222 is left out on purpose. The file has 600 bytes for 100 values, which gives a row of
    // 6 bytes; place 2 then finds k between the constant neighbours 1 and 3.
    std::vector<std::string> section = {"200,b",     "211,rows.bin", "213,BLOCK",
                                        "214,INT16", "220,100",      "221,2"};
    // The extent, a ranged read and a load each compute it and keep it.
    for (int path = 0; path < 3; ++path) {
        SCOPED_TRACE(path);
        // A new reader for every path, because a row length kept by one path would otherwise serve
        // the next one.
        auto m = OpenHeader(dir, HeaderText({}, {section}));
        ASSERT_TRUE(m);
        // Zero means that the row length is not known yet; opening the header does not compute it.
        EXPECT_EQ(m->GetFileChnOffsetForBlock(0), 0);
        double v = -1;
        if (path == 0) {
            EXPECT_EQ(Extent(*m, 0), "0..99");
        }
        if (path == 1) {
            ASSERT_TRUE(m->ReadValues(0, 42, 1, &v));
            EXPECT_EQ(v, 42.0);
        }
        if (path == 2) {
            EXPECT_EQ(m->GetValue(0, 42), 42.0);
        }
        EXPECT_EQ(m->GetFileChnOffsetForBlock(0), 6);
    }
}

TEST(BlockStorage, AShortLastRowStillYieldsAValueWhoseBytesArePresent) {
    ScratchDir dir;
    std::string data;
    for (int k = 0; k < 3; ++k)
        data += Bytes<int16_t>(int16_t(10 + k)) + Bytes<int16_t>(int16_t(20 + k)) +
                Bytes<int16_t>(int16_t(30 + k));
    // 18 bytes become 15, so the last row starts at byte 12 and has three bytes. Channel a needs
    // bytes 12 and 13, which exist; channel b needs 14 and 15, and 15 is gone.
    data.resize(data.size() - 3);  // the last row keeps its first value and one byte of the second
    dir.Write("rows.bin", data);
    auto m = OpenHeader(
        dir, HeaderText(
                 {"111,-5"},
                 {{"200,a", "211,rows.bin", "213,BLOCK", "214,INT16", "220,3", "221,1", "222,3"},
                  {"200,b", "211,rows.bin", "213,BLOCK", "214,INT16", "220,3", "221,2", "222,3"}}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetValue(0, 2), 12.0);
    EXPECT_EQ(m->GetValue(1, 1), 21.0);
    EXPECT_EQ(m->GetValue(1, 2), -5.0);  // no bytes: the file's no-value
    // The missing value reads as -5, which is the no-value and therefore does not become the
    // minimum.
    EXPECT_EQ(Extent(*m, 1), "20..21");
}

struct BadLayoutCase {
    const char *label;
    std::vector<std::string> keys;  // besides name, file and type
    int fileBytes;
};

std::ostream &operator<<(std::ostream &os, const BadLayoutCase &c) {
    return os << c.label;
}

class BadLayoutTest : public ::testing::TestWithParam<BadLayoutCase> {};

// A layout that cannot be read fails the load: the neutral answers, and the
// extent of the header's keys 250/251.
TEST_P(BadLayoutTest, LoadingFails) {
    const BadLayoutCase &c = GetParam();
    ScratchDir dir;
    dir.Write("v.bin", std::string(static_cast<size_t>(c.fileBytes), '\x01'));
    // Keys 250 and 251 give an extent that the 0x01 bytes of the file could not produce, so the
    // answer -1..1 shows that it comes from the header.
    std::vector<std::string> section = {"200,x", "211,v.bin", "250,-1", "251,1"};
    // The keys of the case come last, so a case can add a type, a layout and a count to the common
    // part but need not repeat the file name.
    section.insert(section.end(), c.keys.begin(), c.keys.end());
    auto m = OpenHeader(dir, HeaderText({}, {section}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetValues(0), nullptr);
    EXPECT_EQ(m->GetValue(0, 0), 0.0);
    // A value other than 0 shows that a refused read leaves the caller's buffer untouched instead
    // of clearing it.
    double v = 5;
    EXPECT_FALSE(m->ReadValues(0, 0, 1, &v));
    EXPECT_EQ(v, 5.0);
    EXPECT_EQ(Extent(*m, 0), "-1..1");
    EXPECT_FALSE(m->LoadChannelValues(0));
}

// The 64-byte files are large enough for four INT32 values, so in those cases the layout and not
// the size is at fault. Place 0 would start at (0-1)*4 = -4 bytes and place -3 at -16, both before
// the data. In the first case 150 / 100 is cut to 1.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BadLayoutTest,
    ::testing::Values(
        // 150 bytes for 100 values: a computed row of 1 byte cannot hold an INT32.
        BadLayoutCase{
            "computed_row_shorter_than_value", {"214,INT32", "213,BLOCK", "220,100"}, 150},
        BadLayoutCase{"negative_row_length", {"214,INT32", "213,BLOCK", "220,4", "222,-2"}, 64},
        BadLayoutCase{
            "negative_place_block", {"214,INT32", "213,BLOCK", "220,4", "221,0", "222,2"}, 64},
        BadLayoutCase{
            "negative_place_channel", {"214,INT32", "213,CHANNEL", "220,4", "221,-3"}, 64},
        BadLayoutCase{"type_without_width", {"220,4", "214,MSREAL32"}, 64}),
    [](const auto &info) { return std::string(info.param.label); });

// ---- no-values -----------------------------------------------------------------

TEST(NoValues, AShortDataFileGivesNoValuesForTheMissingValues) {
    ScratchDir dir;
    std::string data;
    // Stores -3 to 3. With the extra byte the file has 15 bytes for 10 announced values, and the
    // odd byte must not be read as an eighth value.
    for (int k = 0; k < 7; ++k) data += Bytes<int16_t>(int16_t(k - 3));
    data += "\x01";  // half a value
    dir.Write("v.bin", data);
    auto m = OpenHeader(
        dir, HeaderText({"111,-32768.5"}, {{"200,s", "211,v.bin", "214,INT16", "220,10"}}));
    ASSERT_TRUE(m);
    EXPECT_EQ(Extent(*m, 0), "-3..3");
    // A portion across the end of the file's values.
    double portion[5];
    // Indexes 5 to 9: two values from the file, then three beyond it. The no-value -32768.5 cannot
    // be an INT16, so it can only have been filled in by the reader.
    ASSERT_TRUE(m->ReadValues(0, 5, 5, portion));
    EXPECT_EQ(portion[0], 2.0);
    EXPECT_EQ(portion[1], 3.0);
    for (int k = 2; k < 5; ++k) EXPECT_EQ(portion[k], -32768.5);
    const double *all = m->GetValues(0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all[6], 3.0);
    EXPECT_EQ(all[7], -32768.5);
    EXPECT_EQ(all[9], -32768.5);
}

TEST(NoValues, AHeaderCountFarBeyondTheFileAllocatesNothingForIt) {
    ScratchDir dir;
    dir.Write("v.bin", Bytes(1.5f) + Bytes(-2.5f));
    auto m = OpenHeader(
        dir, HeaderText({"111,-1"}, {{"200,big", "211,v.bin", "214,REAL32", "220,2000000000"}}));
    ASSERT_TRUE(m);
    // The whole array would need 16 GB for 8 bytes of file: refused.
    EXPECT_EQ(m->GetValues(0), nullptr);
    // Ranged reads and the extent need no such array.
    double head[3], tail[2];
    ASSERT_TRUE(m->ReadValues(0, 0, 3, head));
    EXPECT_EQ(head[0], 1.5);
    EXPECT_EQ(head[1], -2.5);
    EXPECT_EQ(head[2], -1.0);
    // Start plus count is exactly the announced 2000000000, so the range is valid although it lies
    // entirely beyond the file. It must succeed and give no-values, not fail.
    ASSERT_TRUE(m->ReadValues(0, 1999999998, 2, tail));
    EXPECT_EQ(tail[0], -1.0);
    EXPECT_EQ(Extent(*m, 0), "-2.5..1.5");
    // The range begins after both stored values, so nothing in it counts.
    EXPECT_EQ(Extent(*m, 0, 1000, 1999999999), kEmptyExtent);
}

struct MarkerCase {
    const char *label;
    std::vector<std::string> globals;
    std::vector<std::string> channelKeys;
    std::vector<float> stored;
    // Expected from the ranged read as well as from the loaded array. No-values appear here as the
    // file's marker, not as the channel's.
    std::vector<double> expected;  // after loading
    std::string extent;
};

std::ostream &operator<<(std::ostream &os, const MarkerCase &c) {
    return os << c.label;
}

class MarkerTest : public ::testing::TestWithParam<MarkerCase> {};

// Asks for the extent once before anything is loaded and once after GetValue has loaded the
// channel; both must give the same text. The ranged read runs before the load too, so it is taken
// from the file.
TEST_P(MarkerTest, MarksExactlyTheNoValuesAndLeavesThemOutOfTheExtent) {
    const MarkerCase &c = GetParam();
    ScratchDir dir;
    std::string data;
    for (float v : c.stored) data += Bytes(v);
    dir.Write("v.bin", data);
    std::vector<std::string> section = {"200,m", "211,v.bin", "214,REAL32",
                                        "220," + std::to_string(c.stored.size())};
    section.insert(section.end(), c.channelKeys.begin(), c.channelKeys.end());
    auto m = OpenHeader(dir, HeaderText(c.globals, {section}));
    ASSERT_TRUE(m);
    EXPECT_EQ(Extent(*m, 0), c.extent) << "streamed";
    std::vector<double> ranged(c.stored.size());
    ASSERT_TRUE(m->ReadValues(0, 0, static_cast<int>(ranged.size()), ranged.data()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_TRUE(Same(m->GetValue(0, static_cast<int>(i)), c.expected[i]))
            << i << ": " << m->GetValue(0, static_cast<int>(i));
        EXPECT_TRUE(Same(ranged[i], c.expected[i])) << i;
    }
    EXPECT_EQ(Extent(*m, 0), c.extent) << "loaded";
}

// Keys 240 and 241 are offset and factor. In the first case 3 becomes 1 + 2*3 = 7 and stays, while
// 1 becomes 3, equals the marker of key 254 and turns into -1. With key 255 the raw 3 is the
// marker instead and the raw 1 becomes a real 3. The tolerance case takes -999.005 as -999 but
// keeps -998; a marker of 0 has no tolerance, so 1e-30 stays a value.
INSTANTIATE_TEST_SUITE_P(Markers, MarkerTest,
                         ::testing::Values(MarkerCase{"scaled_value_compared_after_scaling",
                                                      {"111,-1"},
                                                      {"240,1", "241,2", "254,3"},
                                                      {3.0f, 1.0f},
                                                      {7.0, -1.0},
                                                      "7..7"},
                                           MarkerCase{
                                               "raw_marker_compared_before_scaling",
                                               {"111,-1"},
                                               {"240,1", "241,2", "254,3", "255,1"},
                                               {3.0f, 1.0f},
                                               {-1.0, 3.0},
                                               // The one real value equals the channel's marker
                                               // after scaling: the scan leaves it out as well.
                                               kEmptyExtent},
                                           MarkerCase{"negative_marker_within_tolerance",
                                                      {"111,-999"},
                                                      {},
                                                      {-999.0f, -999.005f, 4.0f, -998.0f},
                                                      {-999.0, -999.0, 4.0, -998.0},
                                                      "-998..4"},
                                           MarkerCase{"marker_zero_matches_exact_zero_only",
                                                      {"111,0"},
                                                      {},
                                                      {0.0f, 1e-30f, -2.0f},
                                                      {0.0, double(1e-30f), -2.0},
                                                      "-2.." + Num(double(1e-30f))},
                                           MarkerCase{"nan_marker_matches_only_nan",
                                                      {"111,NaN"},
                                                      {},
                                                      {kNaN, 1.0f, -4.0f},
                                                      {kNaN, 1.0, -4.0},
                                                      "-4..1"},
                                           // Keys 254 and 111 differ: the channel's marker becomes
                                           // the file's, and neither counts for the extent.
                                           MarkerCase{"channel_and_file_markers_differ",
                                                      {"111,1e300"},
                                                      {"254,5"},
                                                      {5.0f, 6.0f, -1.0f},
                                                      {1e300, 6.0, -1.0},
                                                      "-1..6"},
                                           MarkerCase{"all_values_are_no_values",
                                                      {"111,-1"},
                                                      {},
                                                      {-1.0f, -1.0f},
                                                      {-1.0, -1.0},
                                                      kEmptyExtent}),
                         [](const auto &info) { return std::string(info.param.label); });

// ---- the extent ----------------------------------------------------------------

TEST(Extent, SubRangesAndEmptyRanges) {
    ScratchDir dir;
    std::string data;
    // The marker is 0, so index 5 is a no-value. It lies between real values, so a scan has to
    // skip it and go on.
    const float stored[] = {5, -1, 8, 2, 7, 0, 3};
    for (float v : stored) data += Bytes(v);
    dir.Write("v.bin", data);
    auto m =
        OpenHeader(dir, HeaderText({"111,0"}, {{"200,e", "211,v.bin", "214,REAL32", "220,7"}}));
    ASSERT_TRUE(m);
    // Both ends are inclusive: indexes 2, 3 and 4 hold 8, 2 and 7.
    EXPECT_EQ(Extent(*m, 0, 2, 4), "2..8");
    // A first index above the last is an empty range, not an error: the call succeeds with the
    // empty extent. A wrong channel index, checked at the end, is what makes it fail.
    EXPECT_EQ(Extent(*m, 0, 5, 2), kEmptyExtent);
    EXPECT_EQ(Extent(*m, 0, 4, 100), "3..7") << "clamped to the last value; 0 is the marker";
    EXPECT_EQ(Extent(*m, 0, 0, 6), "-1..8");
    EXPECT_FALSE(m->UnloadChannel(0)) << "the extent loads no array";
    // Loads the array so that the same sub-range is now answered from memory and can be compared
    // with the answer from the file.
    ASSERT_NE(m->GetValues(0), nullptr);
    EXPECT_EQ(Extent(*m, 0, 2, 4), "2..8");
    EXPECT_EQ(Extent(*m, 7), "<false>");
    EXPECT_EQ(Extent(*m, -1), "<false>");
}

TEST(Extent, IsCachedInTheRecordAndNotReadAgain) {
    ScratchDir dir;
    std::string path = dir.Write("v.bin", Bytes(2.0) + Bytes(9.0));
    auto m = OpenHeader(dir, HeaderText({}, {{"200,e", "211,v.bin", "214,REAL64", "220,2"}}));
    ASSERT_TRUE(m);
    EXPECT_EQ(Extent(*m, 0), "2..9");
    // The file now has a wider range. An extent still at 2..9 therefore comes from the cache,
    // while the value read afterwards is the new one: caching the extent keeps no values.
    dir.Write("v.bin", Bytes(-50.0) + Bytes(50.0));
    EXPECT_EQ(Extent(*m, 0), "2..9");
    EXPECT_EQ(m->GetValue(0, 0), -50.0);
}

TEST(Extent, AConstantChannelAnswersTheScanWithoutReadingAgain) {
    ScratchDir dir;
    // The third value is the no-value -7, so the extent is 4..4. Equal ends are the special case:
    // the next test shows that equal keys 250 and 251 do not spare the scan, so a constant result
    // needs to be remembered in another way.
    dir.Write("v.bin", Bytes(4.0) + Bytes(4.0) + Bytes(-7.0));
    // The second channel has fields the cache of the scan is kept beside.
    auto m = OpenHeader(dir, HeaderText({"111,-7"}, {{"200,e", "211,v.bin", "214,REAL64", "220,3"},
                                                     {"200,f", "211,v.bin", "214,REAL64", "220,3",
                                                      "271,5", "300,t"}}));
    ASSERT_TRUE(m);
    EXPECT_EQ(Extent(*m, 0), "4..4");
    EXPECT_EQ(Extent(*m, 1), "4..4");
    // With the file gone a second scan would read zeros, as the next test shows, and the answer
    // would change to 0..0.
    std::filesystem::remove(dir.File("v.bin"));
    EXPECT_EQ(Extent(*m, 0), "4..4");
    EXPECT_EQ(Extent(*m, 1), "4..4");
    // Keeping the scan changed none of the channels' fields.
    EXPECT_EQ(Num(m->GetRegVar(0, 1)) + " " + Num(m->GetRegVar(1, 1)) + " " +
                  Num(m->GetRegVar(1, 0)) + " " + m->GetFileChnAttrTxt(0, 0) + "|" +
                  m->GetFileChnAttrTxt(1, 0),
              "-7 5 -7 |t");
}

// Three channels on a file that does not exist. Channel a has equal keys 250 and 251, which do not
// count as an extent, so it is scanned and gives zeros. Channel b has 1 < 8 and is answered from
// the header. Channel c is scanned, but its zeros equal its marker.
TEST(Extent, UnreadableValuesReadAsZeroInTheScan) {
    ScratchDir dir;
    auto m = OpenHeader(
        dir, HeaderText({"111,-7"},
                        {{"200,a", "211,absent.bin", "214,REAL64", "220,3", "250,4", "251,4"},
                         {"200,b", "211,absent.bin", "214,REAL64", "220,3", "250,1", "251,8"},
                         {"200,c", "211,absent.bin", "214,REAL64", "220,3", "254,0"}}));
    ASSERT_TRUE(m);
    EXPECT_EQ(Extent(*m, 0), "0..0");
    EXPECT_EQ(Extent(*m, 1), "1..8") << "the header's extent";
    EXPECT_EQ(Extent(*m, 2), kEmptyExtent) << "0.0 is the channel's marker";
}

// Implicit channels: the scan over start + i * increment is computed from
// the ends of the range; it must agree with a scan over every value.
struct ImplicitCase {
    double start, increment;
    int count;
    double noValue;  // key 254; the file's no-value is kFileNoValue
    // Passed on as they are: -1 for both means the whole channel, and a last index beyond the
    // channel is clamped.
    int first, last;
};

class ImplicitExtentTest : public ::testing::TestWithParam<ImplicitCase> {};

// Builds the expected extent with a plain loop over GetValue and compares it with the reader's
// answer. The loop is the reference, so it has to repeat the reader's rules for defaults, clamping
// and whole ranges.
TEST_P(ImplicitExtentTest, AgreesWithAScanOverEveryValue) {
    const ImplicitCase &c = GetParam();
    ScratchDir dir;
    auto m = OpenHeader(dir, HeaderText({"111," + Num(kFileNoValue)},
                                        {{"200,t", "210,IMPLICIT", "214,REAL64",
                                          "220," + std::to_string(c.count), "240," + Num(c.start),
                                          "241," + Num(c.increment), "254," + Num(c.noValue)}}));
    ASSERT_TRUE(m);
    double min = 0, max = 0;
    ASSERT_TRUE(m->GetChannelExtend(0, min, max, c.first, c.last));
    const int lastIndex = c.count - 1;
    // The upper bound is raised to at least 0 because std::clamp requires low <= high; with a
    // count of 0 the last index is -1.
    int from = std::clamp(c.first == -1 ? 0 : c.first, 0, std::max(lastIndex, 0));
    int to = std::clamp(c.last == -1 ? lastIndex : c.last, 0, std::max(lastIndex, 0));
    double eMin = DBL_MAX, eMax = -DBL_MAX;
    // Naming the full range explicitly counts the same as leaving both ends at -1.
    bool whole = (c.first == -1 && c.last == -1) || (c.first == 0 && c.last == lastIndex);
    double rMin = std::min(c.start, c.start + (c.count - 1) * c.increment);
    double rMax = std::max(c.start, c.start + (c.count - 1) * c.increment);
    // A whole range with different ends is answered from those ends without looking at markers:
    // start 10, increment 0.5 and 101 values give 10..60. A constant, single-value or empty
    // channel does not qualify and takes the scan, or no scan at all when the count is 0.
    if (whole && c.count > 0 && rMax > rMin) {
        eMin = rMin, eMax = rMax;
    } else if (lastIndex >= 0) {
        // Does nothing when from is greater than to, as in the case with first 7 and last 2, which
        // leaves the empty extent.
        for (int i = from; i <= to; ++i) {
            double v = m->GetValue(0, i);
            // Both markers are left out, the channel's and the file's. The case that starts at
            // -999999 depends on the second: its range 0 to 3 gives -999998..-999996.
            if (v == c.noValue || v == kFileNoValue) continue;
            if (v <= eMin) eMin = v;
            if (v >= eMax) eMax = v;
        }
    }
    EXPECT_EQ(Num(min) + ".." + Num(max), Num(eMin) + ".." + Num(eMax));
}

// Near 1e16 neighbouring doubles are 2 apart, so with increment 0.25 several indexes in a row
// share one value, and a marker removes the whole run. The last index 998 instead of 999 keeps
// these cases from being whole ranges. With clamping, 90 to 120 over 0, -1, ... ends at index 99,
// whose value -99 is the marker, so the extent is -98..-90.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ImplicitExtentTest,
    ::testing::Values(ImplicitCase{10, 0.5, 101, 0, -1, -1}, ImplicitCase{10, 0, 50, 1, -1, -1},
                      ImplicitCase{10, 0, 50, 10, -1, -1}, ImplicitCase{3, 1, 1, 0, -1, -1},
                      ImplicitCase{3, 1, 0, 0, -1, -1}, ImplicitCase{0, 1, 100, 0, 0, 50},
                      ImplicitCase{0, 1, 100, 50, 40, 50}, ImplicitCase{0, -1, 100, -99, 90, 120},
                      ImplicitCase{0, 1, 100, 5, 5, 5}, ImplicitCase{kFileNoValue, 1, 10, 0, 0, 3},
                      // Large starts: runs of equal values, marker runs at the ends.
                      ImplicitCase{1e16, 1, 1000, 1e16, 0, 998},
                      ImplicitCase{1e16, 0.25, 1000, 1e16, 0, 998},
                      ImplicitCase{1e16, -0.25, 1000, 1e16, 0, 998},
                      ImplicitCase{1e16, -0.25, 1000, 1e16 - 2, 0, 998},
                      ImplicitCase{1e16, 0.25, 1000, 1e16 + 250, 0, 998},
                      ImplicitCase{-5, 1, 11, 5, 3, 10}, ImplicitCase{0, 1, 20, 0, 7, 2}));

TEST(ImplicitChannel, ValuesForAnyIndexWithoutAFile) {
    ScratchDir dir;
    auto m = OpenHeader(dir, HeaderText({}, {{"200,t", "210,IMPLICIT", "211,none.bin", "214,REAL64",
                                              "220,1", "240,10", "241,0.5"}}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetValue(0, 0), 10.0);
    EXPECT_EQ(m->GetValue(0, 1), 10.5)
        << "past the count, so a one-value channel keeps its increment";
    // An implicit channel has no stored array to hand out, so whole loads and ranged reads are
    // refused; its values come one at a time from GetValue.
    EXPECT_EQ(m->GetValues(0), nullptr);
    double v = 0;
    EXPECT_FALSE(m->ReadValues(0, 0, 1, &v));
    EXPECT_EQ(Extent(*m, 0), "10..10");
}

// ---- ranges, indexes, caching ----------------------------------------------------

TEST(ReadValues, PortionsAcrossTheEndsOfAChannel) {
    ScratchDir dir;
    std::string data;
    for (int k = 0; k < 20; ++k) data += Bytes<int32_t>(k * 10);
    dir.Write("v.bin", data);
    auto m = OpenHeader(dir, HeaderText({}, {{"200,r", "211,v.bin", "214,INT32", "220,20"}}));
    ASSERT_TRUE(m);
    double out[25];
    // A fill that no stored value equals, so that later checks can tell written elements from
    // untouched ones.
    std::fill(std::begin(out), std::end(out), -3.0);
    EXPECT_FALSE(m->ReadValues(0, 18, 3, out)) << "one past the last value";
    EXPECT_FALSE(m->ReadValues(0, -1, 2, out));
    EXPECT_FALSE(m->ReadValues(0, 0, 21, out));
    EXPECT_FALSE(m->ReadValues(0, 0, -1, out));
    EXPECT_FALSE(m->ReadValues(1, 0, 1, out));
    EXPECT_FALSE(m->ReadValues(0, 0, 1, nullptr));
    EXPECT_EQ(out[0], -3.0);
    // An empty range directly behind the last value is valid, whereas any range that reaches past
    // the end fails as a whole instead of being shortened.
    EXPECT_TRUE(m->ReadValues(0, 20, 0, out));
    ASSERT_TRUE(m->ReadValues(0, 17, 3, out));
    EXPECT_EQ(out[0], 170.0);
    EXPECT_EQ(out[2], 190.0);
    ASSERT_TRUE(m->ReadValues(0, 0, 20, out));
    EXPECT_EQ(out[19], 190.0);
    // The element behind the requested 20 still has its fill: a read writes no more than count
    // values.
    EXPECT_EQ(out[20], -3.0);
}

// Records the pieces a read hands over and negates their values, so that
// what ends in the array shows that each piece was finished once, after its
// values were in place.
class NegatingFinisher : public EboFile::ValuePieceFinisher {
public:
    // Takes the same array that is passed to ReadValuePieces. Finish subtracts this pointer from
    // the one it receives, which is defined just within one array.
    explicit NegatingFinisher(double *out) : out_(out) {}
    void Finish(double *values, size_t n) override {
        pieces.push_back({values - out_, static_cast<int64_t>(n)});
        // Negation exposes both mistakes: a piece finished twice has its old sign back, and a
        // piece finished before its values arrive is overwritten with positive ones.
        for (size_t k = 0; k < n; ++k) values[k] = -values[k];
    }
    std::vector<std::pair<int64_t, int64_t>> pieces;  // offset in the range, length

private:
    // Not owned; the array must outlive the finisher.
    double *out_;
};

TEST(ReadValuePieces, EveryPieceIsFinishedOnceInOrderWithItsValuesInPlace) {
    ScratchDir dir;
    // 10,000 stored values, 12,000 announced: the last 2,000 are no-values.
    std::string data;
    // Values run from 1 to 3000 and are never 0, because a zero would look the same after
    // negation.
    for (int k = 0; k < 10000; ++k) data += Bytes<int16_t>(static_cast<int16_t>(k % 3000 + 1));
    dir.Write("v.i16", data);
    auto m = OpenHeader(dir, HeaderText({"111," + Num(kFileNoValue)},
                                        {{"200,p", "211,v.i16", "214,INT16", "220,12000"}}));
    ASSERT_TRUE(m);
    const struct {
        int first, count;
        bool loaded;  // read from the loaded array instead of the file
    } ranges[] = {{0, 12000, false}, {9000, 3000, false}, {123, 4567, false},
                  {11990, 10, false}, {0, 12000, true},   {5000, 5001, true}};
    for (const auto &r : ranges) {
        SCOPED_TRACE(testing::Message() << r.first << "+" << r.count << (r.loaded ? " loaded" : ""));
        if (r.loaded) {
            ASSERT_NE(m->GetValues(0), nullptr);
        }
        std::vector<double> plain(size_t(r.count)), finished(size_t(r.count));
        ASSERT_TRUE(m->ReadValues(0, r.first, r.count, plain.data()));
        NegatingFinisher finisher(finished.data());
        ASSERT_TRUE(m->ReadValuePieces(0, r.first, r.count, finished.data(), finisher));
        // Where the next piece has to start. Comparing each offset with it and the final sum with
        // the count rules out gaps, overlaps and a changed order.
        int64_t next = 0;
        for (const auto &[offset, n] : finisher.pieces) {
            EXPECT_EQ(offset, next);
            EXPECT_GT(n, 0);
            next = offset + n;
        }
        EXPECT_EQ(next, r.count);
        // The no-values behind the stored data are compared too, so they have to pass through the
        // finisher like any other value.
        for (int k = 0; k < r.count; ++k) ASSERT_EQ(finished[size_t(k)], -plain[size_t(k)]) << k;
        if (r.first + r.count == 12000) {
            EXPECT_EQ(plain.back(), kFileNoValue);
        }
        // Drops the array so that each range starts unloaded; the result is ignored because there
        // is nothing to drop after a read from the file.
        m->UnloadChannel(0);
    }
}

TEST(ValueIndexes, AreCheckedByEveryOperation) {
    ScratchDir dir;
    dir.Write("v.bin", Bytes<int16_t>(4) + Bytes<int16_t>(5));
    auto m = OpenHeader(dir, HeaderText({}, {{"200,i", "211,v.bin", "214,INT16", "220,2"}}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetValue(0, -1), 0.0);
    EXPECT_EQ(m->GetValue(0, 2), 0.0);
    EXPECT_EQ(m->GetValue(1, 0), 0.0);
    EXPECT_EQ(m->GetValue(-1, 0), 0.0);
    EXPECT_EQ(m->GetValues(1), nullptr);
    EXPECT_FALSE(m->LoadChannelValues(1));
    // The calls above with a wrong index must not have loaded the channel, or this would succeed.
    EXPECT_FALSE(m->SetValue(0, 0, 1.0)) << "not loaded";
    // Loads channel 0, which the SetValue calls below need.
    EXPECT_EQ(m->GetValue(0, 1), 5.0);
    EXPECT_FALSE(m->SetValue(0, 2, 1.0));
    EXPECT_FALSE(m->SetValue(0, -1, 1.0));
    // 1.5 does not fit an INT16, so reading it back shows that the change was made in the loaded
    // array of doubles.
    EXPECT_TRUE(m->SetValue(0, 1, 1.5));
    EXPECT_EQ(m->GetValue(0, 1), 1.5);
    EXPECT_FALSE(m->UnloadChannel(1));
    EXPECT_FALSE(m->UnloadChannel(-1));
}

TEST(Caching, UnloadingReadsTheFileAgainOnNextUse) {
    ScratchDir dir;
    dir.Write("v.bin", Bytes<int16_t>(1) + Bytes<int16_t>(2));
    auto m = OpenHeader(dir, HeaderText({}, {{"200,a", "211,v.bin", "214,INT16", "220,2"},
                                             {"200,b", "211,v.bin", "214,INT16", "220,2"}}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetValue(0, 1), 2.0);
    EXPECT_FALSE(m->UnloadChannel(1)) << "beyond the highest loaded channel";
    // Changes the second value behind the reader's back. The old 2 must still be returned until
    // the channel is unloaded, and the 3 after that.
    dir.Write("v.bin", Bytes<int16_t>(1) + Bytes<int16_t>(3));
    EXPECT_EQ(m->GetValue(0, 1), 2.0) << "cached";
    EXPECT_TRUE(m->UnloadChannel(0));
    EXPECT_EQ(m->GetValue(0, 1), 3.0);
    EXPECT_TRUE(m->UnloadAllChannels());
    EXPECT_FALSE(m->UnloadChannel(1));
}

TEST(Caching, LoadFileWithValuesLoadsEveryChannel) {
    ScratchDir dir;
    dir.Write("v.bin", Bytes<int16_t>(1));
    std::string path =
        dir.Write("test.dat", HeaderText({}, {{"200,a", "211,v.bin", "214,INT16", "220,1"},
                                              {"200,t", "210,IMPLICIT", "220,3"},
                                              {"200,b", "211,v.bin", "214,INT16", "220,1"}}));
    // OpenHeader is not used here because it passes true to LoadFile; false is what loads the
    // values along with the header.
    TOEBOMatrix m;
    ASSERT_TRUE(m.SetFileName(path));
    ASSERT_TRUE(m.LoadFile(false));
    // A true result proves that the channel was loaded, since unloading an unloaded one gives
    // false. Channel 2 comes after the implicit channel 1, so loading must not have stopped there.
    EXPECT_TRUE(m.UnloadChannel(2));
    EXPECT_TRUE(m.UnloadChannel(0));
}

#ifndef _WIN32
TEST(DataFiles, OnlyRegularFilesAreRead) {
    ScratchDir dir;
    // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
    // does so here, so a reader that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(dir.File("fifo.bin").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("dir.bin"));
    auto m = OpenHeader(dir, HeaderText({}, {{"200,f", "211,fifo.bin", "214,INT16", "220,2"},
                                             {"200,d", "211,dir.bin", "214,INT16", "220,2"}}));
    ASSERT_TRUE(m);
    for (int ch = 0; ch < 2; ++ch) {
        double v = 0;
        EXPECT_EQ(m->GetValues(ch), nullptr);  // returns at once: nothing waits for a writer
        EXPECT_FALSE(m->ReadValues(ch, 0, 1, &v));
    }
}
#endif

// A data file larger than 4 GiB (sparse where the file system allows), with
// one value of a block channel in every MiB: offsets past 32 bits.
TEST(DataFiles, OffsetsBeyondFourGiB) {
    ScratchDir dir;
    const int64_t row = int64_t(1) << 20;
    // 4104 rows of 1 MiB: rows from 4096 on start at or beyond 4 GiB, so the last two rows read
    // below need offsets of more than 32 bits.
    const int rows = 4 * 1024 + 8;
    std::string path = dir.File("big.bin");
    {
        std::ofstream out(path, std::ios::binary);
        // Just three rows are written; seeking over the rest leaves gaps that read as zeros. An
        // offset cut to 32 bits would take row 4102 to row 6, which lies in such a gap, and give 0
        // instead of 4102.
        for (int k : {0, rows - 2, rows - 1}) {
            // Byte 8 matches key 221 with place 2 for a REAL64, and key 222 with 131072 values of
            // 8 bytes gives the row of 1 MiB.
            out.seekp(static_cast<std::streamoff>(k * row + 8));
            std::string v = Bytes(static_cast<double>(k));
            out.write(v.data(), 8);
        }
        // Too little disk space or a file size limit is a property of the machine, so the test is
        // skipped rather than failed. The enclosing block closes the stream before the reader
        // opens the file.
        if (!out) GTEST_SKIP() << "cannot write a file of more than 4 GiB here";
    }
    auto m = OpenHeader(
        dir, HeaderText({"111,-1"}, {{"200,b", "211,big.bin", "213,BLOCK", "214,REAL64",
                                      "220," + std::to_string(rows), "221,2", "222,131072"}}));
    ASSERT_TRUE(m);
    double tail[2];
    ASSERT_TRUE(m->ReadValues(0, rows - 2, 2, tail));
    EXPECT_EQ(tail[0], rows - 2.0);
    EXPECT_EQ(tail[1], rows - 1.0);
    // The value of row 0 is 0.0, so the variable starts at -5 to show that the read really wrote
    // it.
    double head = -5;
    ASSERT_TRUE(m->ReadValues(0, 0, 1, &head));
    EXPECT_EQ(head, 0.0);
}

}  // namespace

namespace {

// The example measurement of the repository (see scripts/make-example): a
// scaled INT16 ramp in channel storage and two REAL32 channels sharing rows.
TEST(ExampleMeasurement, ValuesOfItsFourChannels) {
    TOEBOMatrix m;
    ASSERT_TRUE(m.SetFileName(EBODRIV_FIXTURES_DIR "/../../examples/demo.dat"));
    ASSERT_TRUE(m.LoadFile(true));
    ASSERT_EQ(m.GetChannelCount(), 4);
    const double pi = 3.14159265358979323846;
    for (int i : {0, 1, 499, 999}) {
        SCOPED_TRACE(i);
        const double t = i * 0.01;
        EXPECT_DOUBLE_EQ(m.GetValue(0, i), t);
        // The comparison is exact because the stored integer 30 * i is scaled by the same
        // multiplication with 0.1. The largest, 29970 at i = 999, still fits an INT16.
        EXPECT_EQ(m.GetValue(1, i), 30 * i * 0.1);
        // REAL32 storage rounds the values. Between 1 and 2 that costs about 6e-8, but up to about
        // 4e-6 above 64, which the next channel reaches, hence its wider tolerance.
        EXPECT_NEAR(m.GetValue(2, i), 1.5 + 0.5 * std::sin(2 * pi * 0.5 * t), 1e-6);
        EXPECT_NEAR(m.GetValue(3, i), 20.0 + 60.0 * (1.0 - std::exp(-t / 4.0)), 1e-5);
    }
    double min = 0, max = 0;
    ASSERT_TRUE(m.GetChannelExtend(1, min, max, -1, -1));
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(max, 29970 * 0.1);
    ASSERT_TRUE(m.GetChannelExtend(2, min, max, -1, -1));
    // The sine has a period of 2 s and is sampled every 0.01 s, so samples fall on its peaks: 2.0
    // at t = 0.5 and 1.0 at t = 1.5.
    EXPECT_NEAR(min, 1.0, 1e-6);
    EXPECT_NEAR(max, 2.0, 1e-6);
}

}  // namespace
