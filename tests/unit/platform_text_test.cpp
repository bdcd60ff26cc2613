// Text conversions into the ANSI code page. The letters below have the same
// codes in the OEM code pages 437 and 850, so the test holds for either.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OemToAnsi, ConvertsGermanLettersAndKeepsTheLength) {
    // ä ö ü Ä Ö Ü ß in OEM, then in ANSI (1252).
    const std::string oem = "Gr\x94\xE1" "e: \x84\x94\x81\x8E\x99\x9A\xE1 / 7";
    const std::string ansi = "Gr\xF6\xDF" "e: \xE4\xF6\xFC\xC4\xD6\xDC\xDF / 7";
    EXPECT_EQ(platform::OemToAnsi(oem), ansi);
    EXPECT_EQ(platform::OemToAnsi(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(platform::OemToAnsi(""), "");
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
        Utf16Case{"OddLastByteIgnored", std::string("a\0b", 3), "a"},
        Utf16Case{"EmbeddedNul", std::string("a\0\0\0b\0", 6), std::string("a\0b", 3)}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
