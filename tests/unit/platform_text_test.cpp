// Text conversions into the ANSI code page. The letters below have the same
// codes in the OEM code pages 437 and 850, so the test holds for either.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <iconv.h>
#endif

namespace {

TEST(OemToAnsi, ConvertsGermanLettersAndKeepsTheLength) {
    // ä ö ü Ä Ö Ü ß in OEM, then in ANSI (1252).
    const std::string oem = "Gr\x94\xE1" "e: \x84\x94\x81\x8E\x99\x9A\xE1 / 7";
    const std::string ansi = "Gr\xF6\xDF" "e: \xE4\xF6\xFC\xC4\xD6\xDC\xDF / 7";
    EXPECT_EQ(platform::OemToAnsi(oem), ansi);
    EXPECT_EQ(platform::OemToAnsi(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(platform::OemToAnsi(""), "");
}

// A whole text at once, in place: ASCII (line ends and zero bytes among it)
// comes out as it is, wherever a run of it starts or ends, and every other
// byte as its conversion alone makes it.
TEST(OemToAnsi, InPlaceKeepsAsciiAndConvertsEveryOtherByteAnywhere) {
    std::string text;
    for (int run = 0; run < 20; ++run) {
        text.append(static_cast<size_t>(run), static_cast<char>('a' + run));
        text += "\r\n";
        text += static_cast<char>(0x80 + run * 6);
        text += '\0';
    }
    for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
    std::string expected;
    for (char c : text)
        expected += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c)
                                                         : platform::OemToAnsi(std::string(1, c));
    std::string converted = text;
    platform::OemToAnsiInPlace(converted.data(), converted.size());
    EXPECT_EQ(converted, expected);
}

struct Utf16Case {
    const char *name;
    std::string utf16le;
    std::string ansi;
};

class Utf16LeToAnsi : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16LeToAnsi, Converts) {
    EXPECT_EQ(platform::Utf16LeToAnsi(GetParam().utf16le), GetParam().ansi);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16LeToAnsi,
    ::testing::Values(
        Utf16Case{"Empty", "", ""},
        Utf16Case{"Ascii", std::string("K\0e\0y\0", 6), "Key"},
        Utf16Case{"LatinLetters", std::string("\xE4\0\xDF\0\xFC\0", 6), "\xE4\xDF\xFC"},
        // Euro sign U+20AC is 0x80 in 1252.
        Utf16Case{"EuroSign", std::string("\xAC\x20", 2), "\x80"},
        // A letter 1252 lacks (U+0100, U+4E2D) is '?', never a look-alike.
        Utf16Case{"Unmappable", std::string("\x00\x01x\0\x2D\x4E", 6), "?x?"},
        // A character outside the basic plane (U+1F600) is one character.
        Utf16Case{"SurrogatePair", std::string("a\0\x3D\xD8\x00\xDE" "b\0", 8), "a?b"},
        Utf16Case{"LoneSurrogate", std::string("a\0\x3D\xD8" "b\0", 6), "a?b"},
        Utf16Case{"LoneLowSurrogate", std::string("\x00\xDE" "b\0", 4), "?b"},
        Utf16Case{"HighSurrogateLast", std::string("a\0\x3D\xD8", 4), "a?"},
        Utf16Case{"TwoHighSurrogatesThenALow",
                  std::string("\x3D\xD8\x3D\xD8\x00\xDE" "b\0", 8), "??b"},
        // A byte-order mark inside the text is no character of the code page.
        Utf16Case{"InnerByteOrderMark", std::string("\xFF\xFE" "a\0", 4), "?a"},
        Utf16Case{"OddLastByteIgnored", std::string("a\0b", 3), "a"},
        Utf16Case{"EmbeddedNul", std::string("a\0\0\0b\0", 6), std::string("a\0b", 3)}),
    [](const auto &info) { return std::string(info.param.name); });

// Garbage goes on being converted behind every unit the code page lacks, so
// each unit gives one character (the result of a restart per bad unit would
// differ in length where a restart swallowed or repeated input).
TEST(Utf16ToAnsi, EveryBadUnitIsOneQuestionMarkAndTheRestFollows) {
    std::u16string garbage;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        const char16_t bad[] = {0x4E2D, 0xDC00, 0xFFFE, 0x0100, 0xD800};
        garbage += bad[i % 5];
        expected += '?';
        garbage += static_cast<char16_t>('a' + i % 26);
        expected += static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(platform::Utf16ToAnsi(garbage), expected);
}

#ifndef _WIN32
// Converts one input with the system's converter, '?' where it refuses.
std::string SystemConversion(const char *from, const std::string &in, size_t unit) {
    iconv_t cd = iconv_open("CP1252", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no converter>";
    char out[8];
    char *src = const_cast<char *>(in.data()), *dst = out;
    size_t srcLeft = in.size(), dstLeft = sizeof out;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || srcLeft != 0) return std::string(in.size() / unit, '?');
    return std::string(out, dst);
}

// The tables of code pages 850 and 1252 agree with the system's converter for
// every OEM byte and every character of the basic plane.
TEST(CodePageTables, AgreeWithTheSystemConverter) {
    for (int b = 0; b < 256; ++b) {
        const std::string oem(1, static_cast<char>(b));
        ASSERT_EQ(platform::OemToAnsi(oem), SystemConversion("CP850", oem, 1)) << "OEM byte " << b;
    }
    for (unsigned u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;  // surrogates: cases above
        const std::string le{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        ASSERT_EQ(platform::Utf16LeToAnsi(le), SystemConversion("UTF-16LE", le, 2))
            << "U+" << std::hex << u;
    }
}
#endif

struct Utf8Case {
    const char *name;
    std::string utf8;
    std::string ansi;
};

class Utf8ToAnsi : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToAnsi, Converts) {
    EXPECT_EQ(platform::Utf8ToAnsi(GetParam().utf8), GetParam().ansi);
}

// Every byte that starts no well-formed sequence is one '?', and what follows
// it is read again, so one bad byte never swallows a good character.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToAnsi,
    ::testing::Values(Utf8Case{"Empty", "", ""}, Utf8Case{"Ascii", "Key,7", "Key,7"},
                      Utf8Case{"LatinLetters", "\xC3\xA4\xC3\x9F\xC3\xBC", "\xE4\xDF\xFC"},
                      Utf8Case{"EuroSign", "\xE2\x82\xAC", "\x80"},
                      Utf8Case{"Unmappable", "\xCE\xA9x\xE4\xB8\xAD", "?x?"},
                      Utf8Case{"FourByteCharacter",
                               "a\xF0\x9F\x98\x80"
                               "b",
                               "a?b"},
                      Utf8Case{"StrayContinuationByte",
                               "a\x80"
                               "b",
                               "a?b"},
                      Utf8Case{"SequenceCutShortByAscii",
                               "a\xC3"
                               "b",
                               "a?b"},
                      Utf8Case{"SequenceCutShortAtTheEnd", "a\xE2\x82", "a??"},
                      Utf8Case{"OverlongForm",
                               "\xC0\xAF"
                               "a",
                               "??a"},
                      Utf8Case{"EncodedSurrogate",
                               "\xED\xA0\x80"
                               "a",
                               "???a"},
                      Utf8Case{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80", "????"},
                      Utf8Case{"EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3)},
                      // Runs of ASCII longer than a machine word, with
                      // characters beyond it between, before and after them.
                      Utf8Case{"LongAsciiRunsAroundOtherCharacters",
                               "\xC2\xB0"
                               "Temperature, sensor 1: \xC3\xA4\xC3\xB6 and 2:\xE2\x82\xAC"
                               "0123456789abcdefg\x80"
                               "end of text \xC3",
                               "\xB0Temperature, sensor 1: \xE4\xF6 and 2:\x80"
                               "0123456789abcdefg?end of text ?"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
