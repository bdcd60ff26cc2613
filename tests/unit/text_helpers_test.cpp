/*
 * Checks the EboFile text helpers for numbers, fields, trimming and file lookup, mostly from
 * tables whose rows pair an input with its expected result. ParseDouble and ParseLong judge the
 * whole text and refuse it on a foreign character, while the two prefix converters read a leading
 * number and report where they stopped or whether it overflowed. Outputs are preset before many of
 * the calls, so a result that was wrongly written, or not written, shows up.
 */
#include "files/text_helpers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using EboFile::ConvertDoublePrefix;
using EboFile::ConvertLongPrefix;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct DoubleCase {
    std::string text;
    bool ok;
    double value;  // expected when ok; the output stays 42.0 otherwise
    friend std::ostream &operator<<(std::ostream &os, const DoubleCase &c) {
        return os << '"' << c.text << '"';
    }
};

class ParseDoubleTest : public ::testing::TestWithParam<DoubleCase> {};

// The preset 42.0 serves both outcomes: an accepted text has to replace it, and a refused one has
// to leave it alone.
TEST_P(ParseDoubleTest, AcceptsNumberCharactersOnly) {
    const DoubleCase &c = GetParam();
    double value = 42.0;
    EXPECT_EQ(EboFile::ParseDouble(c.text, value), c.ok);
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : 42.0);
}

// Acceptance depends on the characters, not on the grammar: 1.5.3 passes and gives its leading
// number 1.5, and e5 passes and gives 0. A blank is allowed but a tab is not, and the letters in
// 12abc refuse the whole text instead of giving 12.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDoubleTest,
    ::testing::Values(DoubleCase{"", true, 0.0}, DoubleCase{"1.5D3", true, 1500.0},
                      DoubleCase{"1e-3", true, 0.001}, DoubleCase{"-1.5d-2", true, -0.015},
                      DoubleCase{"  2.5 ", true, 2.5}, DoubleCase{"+.5", true, 0.5},
                      DoubleCase{"1.5.3", true, 1.5}, DoubleCase{"1e", true, 1.0},
                      DoubleCase{"e5", true, 0.0}, DoubleCase{"1,5", false, 0},
                      DoubleCase{"12abc", false, 0}, DoubleCase{"1.5\t", false, 0},
                      DoubleCase{"inf", false, 0}, DoubleCase{"0x10", false, 0}));

struct LongCase {
    std::string text;
    bool ok;
    int32_t value;
    friend std::ostream &operator<<(std::ostream &os, const LongCase &c) {
        return os << '"' << c.text << '"';
    }
};

class ParseLongTest : public ::testing::TestWithParam<LongCase> {};

TEST_P(ParseLongTest, AcceptsDigitsSignsAndBlanksOnly) {
    const LongCase &c = GetParam();
    int32_t value = 42;
    EXPECT_EQ(EboFile::ParseLong(c.text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 42);
}

// As with doubles, 5-3 passes on its characters and gives the leading 5. Numbers beyond 32 bits
// are accepted and saturate, but a point or an exponent letter refuses the text.
INSTANTIATE_TEST_SUITE_P(Texts, ParseLongTest,
                         ::testing::Values(LongCase{"", true, 0}, LongCase{"42", true, 42},
                                           LongCase{" -17 ", true, -17}, LongCase{"+5", true, 5},
                                           LongCase{"5-3", true, 5},
                                           LongCase{"99999999999", true, INT32_MAX},
                                           LongCase{"-99999999999", true, INT32_MIN},
                                           LongCase{"1.5", false, 0}, LongCase{"12a", false, 0},
                                           LongCase{"1e3", false, 0}));

// ConvertDoublePrefix reads what strtod reads, in every locale.
struct PrefixCase {
    std::string text;
    double value;
    size_t consumed;
    friend std::ostream &operator<<(std::ostream &os, const PrefixCase &c) {
        return os << '"' << c.text.substr(0, 40) << '"';
    }
};

class ConvertDoublePrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(ConvertDoublePrefixTest, ReadsTheLeadingNumber) {
    const PrefixCase &c = GetParam();
    // No row expects 99, so a count left unwritten fails the check below.
    size_t consumed = 99;
    double value = ConvertDoublePrefix(c.text, &consumed);
    // EXPECT_DOUBLE_EQ tolerates 4 units in the last place, which would let DBL_MAX pass for
    // infinity and the smallest subnormals pass for zero, so these two are compared exactly.
    if (std::isinf(c.value) || c.value == 0.0)
        EXPECT_EQ(value, c.value);
    else
        EXPECT_DOUBLE_EQ(value, c.value);
    EXPECT_EQ(consumed, c.consumed);
}

// The count includes skipped leading blanks: two blanks and 12.5 make 6. An exponent without
// digits is not taken, so 1.5e+ stops after 3 characters. The last row is 1e-401 times 1e800,
// which is 1e399 and above the double range; its length is 2 + 400 + 1 + 5 = 408.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertDoublePrefixTest,
    ::testing::Values(PrefixCase{"  12.5abc", 12.5, 6}, PrefixCase{"1D2", 100.0, 3},
                      PrefixCase{"-7.25d+1,x", -72.5, 8}, PrefixCase{"5.", 5.0, 2},
                      PrefixCase{"1.5e+", 1.5, 3}, PrefixCase{".", 0.0, 0}, PrefixCase{"-", 0.0, 0},
                      PrefixCase{"abc", 0.0, 0}, PrefixCase{"1e999", kInf, 5},
                      PrefixCase{"-1e999", -kInf, 6}, PrefixCase{"1e-999", 0.0, 6},
                      PrefixCase{"-Infinity", -kInf, 9}, PrefixCase{"inf", kInf, 3},
                      // Out of range without an exponent: the magnitude decides.
                      PrefixCase{"1" + std::string(400, '0'), kInf, 401},
                      PrefixCase{"0." + std::string(400, '0') + "1", 0.0, 403},
                      PrefixCase{"0." + std::string(400, '0') + "1e+800", kInf, 408}));

// Short decimals take a path of their own; they must round exactly as
// from_chars does, bit for bit, on both sides of the 15 digits that path
// takes, and stop where from_chars stops.
TEST(ConvertDoublePrefix, ShortDecimalsRoundAsFromChars) {
    const char *const texts[] = {"0.1", "0.3", "2.675", "1.005", "0.00125", "-40.96",
                                 "123456789012345", "1234567890123456", "9007199254740993",
                                 "12345678.9012345", "1234567.89012345678", "0.000000000000001",
                                 "99999999999999.9", "4.35,", "7.1 x", "3.14159265358979",
                                 "0.30000000000000004"};
    for (const char *text : texts) {
        std::string_view view(text);
        // The minus is stepped over for from_chars and put back by negation. result.ptr still
        // points into text, so the length compared below includes the sign: -40.96 gives 6.
        size_t start = view[0] == '-' ? 1 : 0;
        double expected = 0.0;
        auto result = std::from_chars(text + start, text + view.size(), expected);
        ASSERT_EQ(result.ec, std::errc()) << text;
        if (start == 1) expected = -expected;
        size_t consumed = 0;
        const double value = ConvertDoublePrefix(view, &consumed);
        // memcmp asks for identical bits, where EXPECT_DOUBLE_EQ would hide a result that is off
        // by one unit in the last place.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
        EXPECT_EQ(consumed, size_t(result.ptr - text)) << text;
    }
}

// Header key numbers come out the same to the bit on every target, also
// where a run-time's own conversion rounds wrongly (the 32-bit Windows one
// gave ...79998p+107 for the first).
TEST(ConvertDoublePrefix, RoundsCorrectlyOnEveryTarget) {
    // Hexadecimal literals state the expected bits exactly. The last row lies a trace above 2^53 +
    // 1, the midpoint of the neighbouring doubles 2^53 and 2^53 + 2; dropping its far digits would
    // leave a tie that rounds down to 2^53 instead of up.
    const struct {
        const char *text;
        double value;
        size_t consumed;
    } cases[] = {
        {"262227037.3798d+24", 0x1.9db8a82d0c9adp+107, 18},
        {" -1.2E-35 s", -0x1.fe6c6dcc3c5acp-117, 9},
        {"4.9406564584124654e-324", 0x0.0000000000001p-1022, 23},
        {"2.2250738585072011e-308,", 0x0.fffffffffffffp-1022, 23},
        {"1.7976931348623159e308", kInf, 22},
        {"9007199254740993.0000000000000000001", 0x1.0000000000001p+53, 36},
    };
    for (const auto &c : cases) {
        size_t consumed = 0;
        const double value = ConvertDoublePrefix(c.text, &consumed);
        EXPECT_EQ(std::memcmp(&value, &c.value, sizeof value), 0) << c.text << " " << value;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

// 1e-310 lies below the smallest normal double and must not be flushed to zero. NaN needs isnan
// because it compares unequal to itself.
TEST(ConvertDoublePrefix, KeepsSubnormalsAndReadsNan) {
    EXPECT_DOUBLE_EQ(ConvertDoublePrefix("1e-310"), 1e-310);
    EXPECT_TRUE(std::isnan(ConvertDoublePrefix(" nan")));
}

struct LongPrefixCase {
    std::string text;
    int32_t value;
    bool overflow;
    friend std::ostream &operator<<(std::ostream &os, const LongPrefixCase &c) {
        return os << '"' << c.text << '"';
    }
};

class ConvertLongPrefixTest : public ::testing::TestWithParam<LongPrefixCase> {};

TEST_P(ConvertLongPrefixTest, ReadsAndSaturates) {
    const LongPrefixCase &c = GetParam();
    // Preset to the opposite of what is expected, so the converter has to write the flag in both
    // cases, not just on overflow.
    bool overflow = !c.overflow;
    EXPECT_EQ(ConvertLongPrefix(c.text, &overflow), c.value);
    EXPECT_EQ(overflow, c.overflow);
}

// The limits themselves do not count as overflow: -2147483648 still fits, while -2147483649
// saturates to INT32_MIN and sets the flag. Text without a number gives 0 with the flag clear.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertLongPrefixTest,
    ::testing::Values(LongPrefixCase{"  -42x", -42, false}, LongPrefixCase{"+7", 7, false},
                      LongPrefixCase{"abc", 0, false}, LongPrefixCase{"12.9", 12, false},
                      LongPrefixCase{"2147483647", INT32_MAX, false},
                      LongPrefixCase{"2147483648", INT32_MAX, true},
                      LongPrefixCase{"-2147483648", INT32_MIN, false},
                      LongPrefixCase{"-2147483649", INT32_MIN, true},
                      LongPrefixCase{"99999999999999999999999", INT32_MAX, true}));

struct FieldCase {
    std::string line;
    int n;
    bool ok;
    std::string field;
    friend std::ostream &operator<<(std::ostream &os, const FieldCase &c) {
        return os << '"' << c.line << "\" " << c.n;
    }
};

class GetFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GetFieldTest, PicksTheNthField) {
    const FieldCase &c = GetParam();
    // Failing rows expect an empty field, so the preset x proves that GetField clears its output
    // when it finds nothing.
    std::string field = "x";
    EXPECT_EQ(EboFile::GetField(c.line, c.n, field, ';'), c.ok);
    EXPECT_EQ(field, c.field);
}

// A separator at the end opens one more, empty field, so a;b; has a field 2, yet an empty line has
// no field 0. The return value tells an empty field from a missing one.
INSTANTIATE_TEST_SUITE_P(
    Lines, GetFieldTest,
    ::testing::Values(FieldCase{"a;b;c", 0, true, "a"}, FieldCase{"a;b;c", 1, true, "b"},
                      FieldCase{"a;b;c", 2, true, "c"}, FieldCase{"a;b;c", 3, false, ""},
                      FieldCase{"a;;c", 1, true, ""}, FieldCase{"a;b;", 2, true, ""},
                      FieldCase{";b", 0, true, ""}, FieldCase{"", 0, false, ""},
                      FieldCase{"a;b", -1, false, ""}));

// 2.5D1 is 2.5 times 10, so the first call stores 25. The two failing calls, one on the letter x
// and one past the last field, must leave that 25 in place.
TEST(GetFieldDouble, FailsOnAMissingFieldOrAForeignCharacter) {
    double value = 0.0;
    EXPECT_TRUE(EboFile::GetFieldDouble("1;2.5D1;x", 1, value, ';'));
    EXPECT_DOUBLE_EQ(value, 25.0);
    EXPECT_FALSE(EboFile::GetFieldDouble("1;2.5D1;x", 2, value, ';'));
    EXPECT_FALSE(EboFile::GetFieldDouble("1;2", 2, value, ';'));
    EXPECT_DOUBLE_EQ(value, 25.0);
}

TEST(TrimBoth, RemovesWhiteSpaceAtBothEnds) {
    for (auto [text, trimmed] : {std::pair{" \t\r\n\v\fx y \t", "x y"}, std::pair{"", ""},
                                 std::pair{"   ", ""}, std::pair{"x", "x"}}) {
        // TrimBoth works in place, so it gets a string of its own instead of the literal.
        std::string s = text;
        EboFile::TrimBoth(s);
        EXPECT_EQ(s, trimmed) << '"' << text << '"';
    }
}

TEST(FileExists, AsksTheFileSystem) {
    EXPECT_TRUE(EboFile::FileExists(EBODRIV_FIXTURES_DIR "/german.dat"));
    EXPECT_FALSE(EboFile::FileExists(EBODRIV_FIXTURES_DIR "/no-such-file.dat"));
    EXPECT_FALSE(EboFile::FileExists(""));
}

}  // namespace
