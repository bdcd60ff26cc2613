#include "files/ascii_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "../common/scratch_dir.h"
#include "platform/memory_files.h"

namespace {

using EboFile::LineKind;
using EboFile::TOASCIIFile;
using testing_support::ScratchDir;

std::vector<std::string> AllLines(TOASCIIFile &text) {
    std::vector<std::string> lines;
    std::string line;
    while (text.ReadLine(line)) lines.push_back(line);
    return lines;
}

// UTF-16 LE bytes of an ASCII text.
std::string Utf16(std::string_view ascii) {
    std::string out;
    for (char c : ascii) out += {c, '\0'};
    return out;
}

struct LinesCase {
    std::string bytes;
    std::vector<std::string> lines;
    friend std::ostream &operator<<(std::ostream &os, const LinesCase &c) {
        return os << testing::PrintToString(c.bytes);
    }
};

class LineSplitTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineSplitTest, EveryLineEndEndsALineAndNoLineIsLost) {
    ScratchDir dir;
    TOASCIIFile text;
    ASSERT_TRUE(text.LoadText(dir.Write("t.dat", GetParam().bytes)));
    EXPECT_EQ(AllLines(text), GetParam().lines);
    EXPECT_EQ(text.CurrentLine(), nullptr);
    EXPECT_FALSE(text.NextLine());
    text.Rewind();
    EXPECT_EQ(AllLines(text), GetParam().lines);
}

using Lines = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    Texts, LineSplitTest,
    ::testing::Values(LinesCase{"A\r\n\r\nB\r\n", Lines{"A", "", "B"}},
                      LinesCase{"A\nB", Lines{"A", "B"}}, LinesCase{"A\rB\r", Lines{"A", "B"}},
                      LinesCase{"A\r\nB\nC\rD", Lines{"A", "B", "C", "D"}},
                      LinesCase{"\n\r", Lines{"", ""}}, LinesCase{"\r\n", Lines{""}},
                      // A short last line without a line end is a line too.
                      LinesCase{"x", Lines{"x"}}, LinesCase{"long\r\nab", Lines{"long", "ab"}},
                      LinesCase{"", Lines{}},
                      // A zero byte ends a line's text; the line goes on to its line end.
                      LinesCase{std::string("a\0b\r\nc", 6), Lines{"a", "c"}},
                      LinesCase{std::string("a\r\0b\n\nc\0", 8), Lines{"a", "", "", "c"}},
                      LinesCase{std::string("\0\r\n\r\n", 5), Lines{"", ""}},
                      LinesCase{"\xFF\xFE" + Utf16("#BEGINGLOBALHEADER\r\nab"),
                                Lines{"#BEGINGLOBALHEADER", "ab"}},
                      LinesCase{"\xFF\xFE" + Utf16("x\n") + "\x01", Lines{"x"}},
                      LinesCase{"\xFF\xFE", Lines{}}));

// The lines of a text as a plain loop splits them: a line's text ends at its
// line end (CR LF, CR or LF) or early at a zero byte, whose rest of the line
// is ignored; text after the last line end is a line too.
Lines SplitLines(std::string_view text) {
    Lines lines;
    size_t at = 0;
    const size_t n = text.size();
    while (at < n) {
        size_t end = at;
        while (end < n && text[end] != '\r' && text[end] != '\n' && text[end] != '\0') ++end;
        lines.emplace_back(text.substr(at, end - at));
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        if (end == n) break;
        at = end + (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// Texts whose lines and line ends lie at every offset of the reader's wide
// loads: lines of every length from 0 to 40 with one kind of line end each,
// and mixtures of line ends, zero bytes and '#' in random order.
std::vector<std::string> TextsOfAllShapes() {
    std::vector<std::string> texts;
    const std::string ends[] = {"\r\n", "\n", "\r", std::string("\0hidden\r\n", 9),
                                std::string("\0", 1)};
    for (const std::string &end : ends) {
        std::string text;
        for (size_t length = 0; length <= 40; ++length) {
            text += std::string(length, char('a' + length % 26));
            text += end;
        }
        texts.push_back(text);
        texts.push_back(text + "tail");
    }
    const char alphabet[] = {'a', 'b', '#', ',', '\r', '\n', '\0', '\r', '\n'};
    uint32_t seed = 1;
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int j = int(seed % 70); j > 0; --j) {
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % sizeof alphabet];
        }
        seed = seed * 1103515245u + 12345u;
        texts.push_back(text);
    }
    return texts;
}

class LinesOfAllShapes : public ::testing::Test {
protected:
    platform::MemoryFiles files;
    platform::ScopedFileProvider use{files};
    const std::string path = "shapes/t.dat";
};

// Reads the first n lines zero-terminated (which marks their line ends in the
// text) and compares them with expected.
void ReadZeroTerminated(TOASCIIFile &text, size_t n, const Lines &expected) {
    for (size_t i = 0; i < n && i < expected.size(); ++i) {
        ASSERT_NE(text.CurrentLine(), nullptr) << "line " << i;
        EXPECT_EQ(text.CurrentLine(), expected[i]) << "line " << i;
        text.NextLine();
    }
}

TEST_F(LinesOfAllShapes, ReadLikeAPlainSplitWithAndWithoutTheirEndsMarked) {
    for (const std::string &bytes : TextsOfAllShapes()) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const Lines expected = SplitLines(bytes);
        files.Put(path, bytes);
        // Some lines marked by reading them zero-terminated, then all read
        // from the start as views and zero-terminated.
        for (size_t marked : {size_t(0), size_t(1), size_t(2), expected.size() / 2}) {
            SCOPED_TRACE(marked);
            TOASCIIFile text;
            ASSERT_TRUE(text.LoadText(path));
            ReadZeroTerminated(text, marked, expected);
            text.Rewind();
            EXPECT_EQ(AllLines(text), expected);
            text.Rewind();
            ReadZeroTerminated(text, expected.size(), expected);
            EXPECT_EQ(text.CurrentLine(), nullptr);
        }
        // The texts of key lines stay zero-terminated while the reader reads on.
        TOASCIIFile text;
        ASSERT_TRUE(text.LoadText(path));
        Lines views;
        std::vector<const char *> pointers;
        LineKind kind;
        int32_t key;
        std::string_view view;
        while (text.ReadKeyLineText(kind, key, view))
            if (kind == LineKind::Key) views.emplace_back(view);
        text.Rewind();
        double value;
        const char *pointer = nullptr;
        while (text.ReadKeyLine(kind, key, value, pointer))
            if (kind == LineKind::Key) pointers.push_back(pointer);
        EXPECT_EQ(Lines(pointers.begin(), pointers.end()), views);
    }
}

TEST_F(LinesOfAllShapes, SkippingToMarkedLinesFindsTheLinesASplitStartsWithIt) {
    for (const std::string &bytes : TextsOfAllShapes()) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const Lines all = SplitLines(bytes);
        Lines expected;  // each line starting with '#' and the one after it
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].empty() || all[i][0] != '#') continue;
            expected.push_back(all[i]);
            if (i + 1 < all.size()) expected.push_back(all[i + 1]);
            ++i;
        }
        files.Put(path, bytes);
        // Through text whose line ends are not marked, are marked in part and
        // are marked whole.
        for (size_t marked : {size_t(0), all.size() / 2, all.size()}) {
            SCOPED_TRACE(marked);
            TOASCIIFile text;
            ASSERT_TRUE(text.LoadText(path));
            ReadZeroTerminated(text, marked, all);
            text.Rewind();
            Lines found;
            std::string_view line;
            while (text.SkipToLineStartingWith('#') && text.TakeLine(line)) {
                found.emplace_back(line);
                if (text.TakeLine(line)) found.emplace_back(line);
            }
            EXPECT_EQ(found, expected);
            EXPECT_EQ(text.CurrentLine(), nullptr);
            text.Rewind();
            EXPECT_EQ(AllLines(text), all);
        }
    }
}

TEST(LoadText, UnicodeTextBecomesAnsi) {
    ScratchDir dir;
    TOASCIIFile text;
    // u-umlaut, the degree sign and an Omega, which the ANSI code page lacks.
    std::string bytes = "\xFF\xFE" + Utf16("M") + std::string("\xFC\x00\xB0\x00\xA9\x03", 6);
    ASSERT_TRUE(text.LoadText(dir.Write("u.dat", bytes)));
    EXPECT_STREQ(text.CurrentLine(), "M\xFC\xB0?");
    EXPECT_TRUE(text.OemConverted());
}

TEST(LoadText, AMissingFileKeepsThePreviousTextAnUnreadableOneLeavesNone) {
    ScratchDir dir;
    TOASCIIFile text;
    EXPECT_FALSE(text.LoadText(dir.File("missing.dat")));
    EXPECT_EQ(text.CurrentLine(), nullptr);

    ASSERT_TRUE(text.LoadText(dir.Write("a.dat", "first\r\nsecond\r\n")));
    EXPECT_FALSE(text.LoadText(dir.File("missing.dat")));
    EXPECT_STREQ(text.CurrentLine(), "first");

    // A directory exists but cannot be read as a text.
    EXPECT_FALSE(text.LoadText(dir.Path()));
    EXPECT_EQ(text.CurrentLine(), nullptr);
    EXPECT_EQ(text.TextLength(), 0);
}

TEST(SetOemMode, ConvertsOnceAndNeverBack) {
    ScratchDir dir;
    TOASCIIFile text;
    // Code page 850: 0x81 is u-umlaut (0xFC in ANSI), 0xE1 sharp s (0xDF).
    ASSERT_TRUE(text.LoadText(dir.Write("o.dat", "Gr\x81\xE1\r\nx\x81\r\n")));
    text.NextLine();
    text.SetOemMode(true);
    EXPECT_STREQ(text.CurrentLine(), "Gr\xFC\xDF");  // rewound by the conversion
    text.SetOemMode(true);                           // converting again would turn 0xFC into 0xB3
    text.SetOemMode(false);
    EXPECT_FALSE(text.OemMode());
    EXPECT_EQ(AllLines(text), (Lines{"Gr\xFC\xDF", "x\xFC"}));

    // A new text starts unconverted.
    ASSERT_TRUE(text.LoadText(dir.File("o.dat")));
    EXPECT_FALSE(text.OemConverted());
    EXPECT_STREQ(text.CurrentLine(), "Gr\x81\xE1");
}

TEST(SetOemMode, LeavesUnicodeTextAlone) {
    ScratchDir dir;
    TOASCIIFile text;
    ASSERT_TRUE(text.LoadText(dir.Write("u.dat", "\xFF\xFE" + std::string("\xFC\x00", 2))));
    text.SetOemMode(true);
    EXPECT_STREQ(text.CurrentLine(), "\xFC");
}

struct KeyLineCase {
    std::string line;
    LineKind kind;
    int32_t key;
    double value;
    const char *text;  // null: the text output is not touched
    friend std::ostream &operator<<(std::ostream &os, const KeyLineCase &c) {
        return os << '"' << c.line << '"';
    }
};

class ReadKeyLineTest : public ::testing::TestWithParam<KeyLineCase> {};

TEST_P(ReadKeyLineTest, ClassifiesAndSplitsTheLine) {
    const KeyLineCase &c = GetParam();
    ScratchDir dir;
    TOASCIIFile text;
    ASSERT_TRUE(text.LoadText(dir.Write("k.dat", c.line + "\r\nnext\r\n")));
    LineKind kind = LineKind::Key;
    int32_t key = -1;
    double value = -1.0;
    const char *untouched = "untouched";
    const char *p = untouched;
    ASSERT_TRUE(text.ReadKeyLine(kind, key, value, p));
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(key, c.key);
    EXPECT_DOUBLE_EQ(value, c.value);
    EXPECT_STREQ(p, c.text ? c.text : untouched);
    EXPECT_STREQ(text.CurrentLine(), "next");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadKeyLineTest,
    ::testing::Values(
        KeyLineCase{"215,abc", LineKind::Key, 215, 0.0, "abc"},
        KeyLineCase{"220,512", LineKind::Key, 220, 512.0, "512"},
        KeyLineCase{"214,512", LineKind::Key, 214, 0.0, "512"},  // below 215: no number
        KeyLineCase{"240,1.5D3", LineKind::Key, 240, 1500.0, "1.5D3"},
        KeyLineCase{"240, -2.5e1x,y", LineKind::Key, 240, -25.0, " -2.5e1x,y"},
        KeyLineCase{"241,", LineKind::Key, 241, 0.0, ""},
        KeyLineCase{"abc,def", LineKind::Key, 0, 0.0, "def"},
        KeyLineCase{"220", LineKind::Other, 220, 0.0, nullptr},
        KeyLineCase{"", LineKind::Other, 0, 0.0, nullptr},
        KeyLineCase{"  #ENDCHANNELHEADER", LineKind::Other, 0, 0.0, nullptr},
        KeyLineCase{"#ENDCHANNELHEADER x", LineKind::ChannelEnd, 0, 0.0, nullptr},
        KeyLineCase{"#BEGINCHANNELHEADER", LineKind::ChannelBegin, 0, 0.0, nullptr},
        KeyLineCase{"# #BEGINGLOBALHEADER", LineKind::GlobalBegin, 0, 0.0, nullptr},
        KeyLineCase{"#ENDGLOBALHEADER", LineKind::GlobalEnd, 0, 0.0, nullptr},
        KeyLineCase{"#ENDGLOBALHEADER#BEGINCHANNELHEADER", LineKind::ChannelBegin, 0, 0.0, nullptr},
        KeyLineCase{"#220,5", LineKind::Key, 0, 0.0, "5"}));

TEST(ReadKeyLine, FalseWhenTheLinesRunOut) {
    TOASCIIFile text;
    LineKind kind;
    int32_t key;
    double value;
    const char *p = nullptr;
    EXPECT_FALSE(text.ReadKeyLine(kind, key, value, p));
    std::string line;
    EXPECT_FALSE(text.ReadLine(line));
}

}  // namespace
