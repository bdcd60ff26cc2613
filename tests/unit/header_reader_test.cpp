// The header-file reader through its measurement-matrix interface: the
// fixture headers of tests/fixtures (see make_fixtures.py) and small headers
// written per test.
#include "files/header_reader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../common/scratch_dir.h"
#include "comma_locale.h"
#include "platform/message_box.h"

namespace {

using EboFile::TOEBOMatrix;
using EboFile::TOMeasMatrix;
using testing_support::ScratchDir;

// The slash at the end belongs to the constant, so a file name is appended directly. The expected
// data file paths in the tests are built from it in the same way.
const std::string kFixtures = EBODRIV_FIXTURES_DIR "/";

// A reader made by the factory, as the driver makes it, with its header loaded.
std::unique_ptr<TOEBOMatrix> Open(const std::string &path) {
    // The factory hands over ownership through a pointer to the base type, but Field below needs a
    // TOEBOMatrix. A path that gave another kind of reader would end in a null result here.
    std::unique_ptr<TOMeasMatrix> reader(EboFile::CreateMeasMatrix(path));
    auto *header = dynamic_cast<TOEBOMatrix *>(reader.get());
    if (header == nullptr) return nullptr;
    // Two owners of one object would delete it twice, so the first pointer gives it up before the
    // second takes it. Up to this point an early return still frees the reader through the first
    // one.
    reader.release();
    std::unique_ptr<TOEBOMatrix> result(header);
    // A failed load is answered with null and the reader is destroyed, so the tests assert on the
    // pointer before they use it. A test that looks at a reader after a failed first load has to
    // call the factory itself.
    if (!result->LoadFile(true)) return nullptr;
    return result;
}

std::string Text(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

std::string Comment(TOMeasMatrix &m, int i) {
    std::string text;
    return m.GetDataSetComment(i, text) ? text : "<none>";
}

std::string CommentName(TOMeasMatrix &m, int i) {
    std::string text;
    return m.GetDataSetCommentName(i, text) ? text : "<none>";
}

std::string GlobalText(TOMeasMatrix &m, int number) {
    std::string text;
    return m.GetGlobalText(number, text) ? text : "<none>";
}

// This asks through the reader's interface, whereas "min/max" in Field takes the two numbers
// straight from the header. The tests use both for the same channel to show that they agree.
std::string Extent(TOMeasMatrix &m, int ch) {
    double min = 0, max = 0;
    if (!m.GetChannelExtend(ch, min, max, -1, -1)) return "<none>";
    return Text(min) + ".." + Text(max);
}

// Every property of channel ch by a short name, as text.
std::string Field(TOEBOMatrix &m, int ch, const std::string &name) {
    const EboFile::ChannelHeader &c = m.Header().channels.at(ch);
    // Each entry is a function, so only the requested property is read and no other getter runs on
    // the way. The functions hold references to the parameters and to c, which is sound because
    // the map does not outlive the call.
    const std::map<std::string, std::function<std::string()>> fields = {
        {"name", [&] { return m.GetChannelName(ch); }},
        {"comment", [&] { return m.GetChannelComment(ch); }},
        {"unit", [&] { return m.GetUnitName(ch); }},
        {"type", [&] { return m.GetChannelType(ch); }},
        {"implicit", [&] { return std::to_string(c.isImplicit); }},
        {"dataType", [&] { return m.GetChannelDataType(ch); }},
        {"code/width",
         [&] { return std::to_string(c.dataTypeCode) + "/" + std::to_string(c.valueWidth); }},
        {"display", [&] { return std::to_string(m.GetChannelDisplayType(ch)); }},
        {"dataFile", [&] { return m.GetChannelDatFile(ch); }},
        {"count", [&] { return std::to_string(m.GetValueCount(ch)); }},
        {"maxCount", [&] { return std::to_string(m.GetMaxValueCount()); }},
        {"first", [&] { return std::to_string(m.GetFileChnPointer1stValue(ch)); }},
        {"blockOffset", [&] { return std::to_string(m.GetFileChnOffsetForBlock(ch)); }},
        {"localAscii", [&] { return std::to_string(m.GetFileChnLocalAsciiPointer(ch)); }},
        {"bitMask", [&] { return std::to_string(m.GetFileChnBitmask(ch)); }},
        {"storage", [&] { return m.GetFileChnStorageMode(ch); }},
        {"channelStorage", [&] { return std::to_string(c.isChannelStorage); }},
        {"separator", [&] { return m.GetFileChnSeperatorSymbol(ch); }},
        {"decimal", [&] { return m.GetFileChnDecimalSymbol(ch); }},
        {"exponent", [&] { return m.GetFileChnExponentSymbol(ch); }},
        {"start", [&] { return Text(c.startOrOffset); }},
        {"increment", [&] { return Text(c.incrementOrFactor); }},
        {"min/max", [&] { return Text(c.minimum) + ".." + Text(c.maximum); }},
        {"noValue", [&] { return Text(m.GetChannelNoValue(ch)); }},
        {"raw", [&] { return std::to_string(c.noValueIsRaw); }},
        {"noValues", [&] { return m.GetFileChnKeywordForNoValues(ch); }},
        {"monotony", [&] { return m.GetFileChnMomoKey(ch); }},
        {"regVars",
         [&] {
             // Numbers 0 to 5 are the valid ones and belong to the keys 270 to 275. A number
             // outside that range would add a message box, so the loop must not run further.
             std::string s;
             for (int k = 0; k < 6; ++k) s += (k ? "," : "") + Text(m.GetRegVar(ch, k));
             return s;
         }},
        {"attrInts",
         [&] {
             // Five numbers here, 0 to 4, filled by the keys 280 to 284. One that was not given
             // reads as 0, unlike the values above, which fall back to the file's no-value.
             std::string s;
             for (int k = 0; k < 5; ++k)
                 s += (k ? "," : "") + std::to_string(m.GetFileChnAttrInt(ch, k));
             return s;
         }},
        {"attrTexts",
         [&] { return m.GetFileChnAttrTxt(ch, 0) + "|" + m.GetFileChnAttrTxt(ch, 1); }},
    };
    // A name that is not in the map throws std::out_of_range, so a misspelt field in a test table
    // fails the test and is not passed over.
    return fields.at(name)();
}

// Collects what the reader shows in message boxes.
class MessageBoxes {
public:
    // The sink keeps the address of this object, so the object must stay in place until its
    // destructor has run. Moving or copying it would leave the sink pointing at the wrong list.
    MessageBoxes() {
        // The view is copied into a string at once, since the text behind it need not last longer
        // than the call.
        previous_ = platform::SetMessageBoxSink(
            [this](std::string_view text) { texts.emplace_back(text); });
    }
    // Puts back the sink that was active before, so collectors that overlap must end in the
    // reverse order of their creation.
    ~MessageBoxes() { platform::SetMessageBoxSink(previous_); }
    std::vector<std::string> texts;

private:
    platform::TextSink previous_;
};

// ---- the fixture headers ---------------------------------------------------

TEST(GermanHeader, GlobalProperties) {
    auto m = Open(kFixtures + "german.dat");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetOriginKeyword(), "WINDOWS 386");
    EXPECT_EQ(m->GetRevisionNumber(), "2.1");
    EXPECT_EQ(m->GetTimeFormat(), "dd.mm.yyyy hh:nn:ss");
    EXPECT_EQ(m->GetNoValue(), -999.5);
    // The text is kept as written and the flag is derived from it. "High -> Low" leaves swapBytes
    // false; the texts in these tests that begin with "Low", in either case, set it.
    EXPECT_EQ(m->GetByteOrder(), "High -> Low");
    EXPECT_FALSE(m->Header().swapBytes);
    EXPECT_FALSE(m->Header().isEnglish);
    EXPECT_EQ(m->GetFontName(), "Courier");
    EXPECT_EQ(m->GetFontSize(), 10);
    EXPECT_EQ(m->GetPropFontName(), "Arial");
    EXPECT_EQ(m->GetPropFontSize(), 12);
    // Additional texts are numbered from 1, fed by the keys 130 to 133, so 4 is the last valid
    // number and 5 answers an empty text.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(m->GetAddText(n), "Zusatz " + std::to_string(n));
    int outside = 5;
    EXPECT_EQ(m->GetAddText(outside), "");

    // Global text n comes from key 100 + n, so "Versuch 17" at index 1 is key 101. Indexes 2 and 6
    // keep the two blanks of an unset text because keys 102 and 106 feed the lists of comments and
    // names instead.
    const std::vector<std::string> globalTexts = {"  ",         "Versuch 17", "  ", "M. Muster",
                                                  "05.03.2024", "14:30:00",   "  "};
    for (int n = 0; n < static_cast<int>(globalTexts.size()); ++n)
        EXPECT_EQ(GlobalText(*m, n), globalTexts[n]) << n;
    EXPECT_EQ(GlobalText(*m, 19), "  ");
    // Twenty numbers are valid, 0 to 19. Just outside them the getter returns false, while 19
    // still answers the default.
    EXPECT_EQ(GlobalText(*m, 20), "<none>");
    EXPECT_EQ(GlobalText(*m, -1), "<none>");
}

TEST(GermanHeader, CommentsAndNamesCountApart) {
    auto m = Open(kFixtures + "german.dat");
    ASSERT_TRUE(m);
    // Keys 102 and 106 fill two separate lists, each counted from 0, so three comments and one
    // name can stand side by side. Only the first comma of a line separates key and text, which is
    // why the second comment keeps its own comma.
    EXPECT_EQ(m->GetDataSetCommentCount(), 3);
    EXPECT_EQ(Comment(*m, 0), "Erster Kommentar");
    EXPECT_EQ(Comment(*m, 1), "Zweiter Kommentar, mit Komma");
    EXPECT_EQ(Comment(*m, 2), "Dritter Kommentar");
    EXPECT_EQ(Comment(*m, 3), "<none>");
    EXPECT_EQ(CommentName(*m, 0), "Erster Name");
    EXPECT_EQ(CommentName(*m, 1), "<none>");
}

TEST(GermanHeader, ChannelsWithAsciiSectionLeftOut) {
    auto m = Open(kFixtures + "german.dat");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetChannelCount(), 3);
    EXPECT_EQ(m->GetChannelName(1), "Drehzahl");  // the ASCII section before it is gone
    EXPECT_EQ(m->GetMaxValueCount(), 5000);       // ... but its value count counts

    // The header is not marked as English, so its keywords are answered in English. The extent
    // follows from the values: 101 of them from 0 in steps of 0.5 end at 100 * 0.5 = 50. The
    // channel has no no-value of its own, so the file's -999.5 appears there and in all six
    // regVars.
    const std::vector<std::pair<std::string, std::string>> time = {
        {"name", "Zeit"},
        {"comment", "Zeitachse"},
        {"unit", "s"},
        {"type", "IMPLICIT"},
        {"implicit", "1"},
        {"dataType", "REAL64"},
        {"code/width", "7/8"},
        {"display", "1"},
        {"count", "101"},
        {"storage", "CHANNEL"},
        {"channelStorage", "1"},
        {"min/max", "0..50"},
        {"noValue", "-999.5"},
        {"noValues", "not_calculated"},
        {"monotony", "not_calculated"},
        {"bitMask", "-1"},
        {"regVars", "-999.5,-999.5,-999.5,-999.5,-999.5,-999.5"},
        {"attrInts", "0,0,0,0,0"},
        {"attrTexts", "|"},
        {"dataFile", ""}};
    for (const auto &[field, expected] : time) EXPECT_EQ(Field(*m, 0, field), expected) << field;
    EXPECT_EQ(Extent(*m, 0), "0..50");

    // This channel sets nearly everything itself, so its own -1000 replaces the file's no-value of
    // -999.5. Blanks around an attribute text are part of it, as in " erster Text ". The data file
    // is answered with the directory of the header in front.
    const std::vector<std::pair<std::string, std::string>> speed = {
        {"name", "Drehzahl"},
        {"comment", "Motor"},
        {"unit", "1/min"},
        {"type", "EXPLICIT"},
        {"implicit", "0"},
        {"dataType", "INT16"},
        {"code/width", "0/2"},
        {"display", "0"},
        {"dataFile", kFixtures + "german.i16"},
        {"count", "3"},
        {"first", "0"},
        {"blockOffset", "0"},
        {"localAscii", "7"},
        {"bitMask", "4095"},
        {"storage", "CHANNEL"},
        {"channelStorage", "1"},
        {"separator", ";"},
        {"decimal", ","},
        {"exponent", "E"},
        {"start", "1.5"},
        {"increment", "2"},
        {"min/max", "-10..10"},
        {"noValue", "-1000"},
        {"raw", "1"},
        {"noValues", "Yes"},
        {"monotony", "increasing"},
        {"regVars", "1,2,3,4,5,6"},
        {"attrInts", "11,12,13,14,15"},
        {"attrTexts", " erster Text |zweiter Text"}};
    for (const auto &[field, expected] : speed) EXPECT_EQ(Field(*m, 1, field), expected) << field;
    EXPECT_TRUE(m->CheckChannelDatFile(1));

    // The block offset is in bytes: 12 is three values of the four bytes that the type takes. The
    // first value is counted from 0, so 1 means the second value of a row.
    const std::vector<std::pair<std::string, std::string>> pressure = {
        {"storage", "BLOCK"},         {"channelStorage", "0"},
        {"code/width", "6/4"},        {"first", "1"},
        {"blockOffset", "12"},        {"noValues", "not calculated"},
        {"monotony", "not monotone"}, {"dataFile", kFixtures + "fehlt.r32"}};
    for (const auto &[field, expected] : pressure)
        EXPECT_EQ(Field(*m, 2, field), expected) << field;
    // The path is answered although no such file exists; only this check looks for the file.
    EXPECT_FALSE(m->CheckChannelDatFile(2));
}

TEST(GermanHeader, NumbersDoNotDependOnTheProcessLocale) {
    // The comma locale lasts as long as this object. Without it the test could not show that
    // "-999.5" in the header is read with a point whatever the process has set, so a machine that
    // lacks such a locale skips the test.
    unittest::CommaLocale comma;
    SKIP_WITHOUT_COMMA_LOCALE(comma);
    auto m = Open(kFixtures + "german.dat");
    ASSERT_TRUE(m);
    // Compared as a number, because Text would print a decimal comma under this locale. The extent
    // in the next check is made of whole numbers and prints the same in either locale.
    EXPECT_EQ(m->GetNoValue(), -999.5);
    EXPECT_EQ(Extent(*m, 0), "0..50");
    EXPECT_EQ(unittest::CommaLocale::Format(1.5), "1,5");  // the locale is given back
}

TEST(EnglishHeader, KeywordsStayAsWritten) {
    auto m = Open(kFixtures + "english.dat");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->Header().isEnglish);
    EXPECT_TRUE(m->Header().swapBytes);  // "Low -> High": values stored big-endian
    // DBL_MAX is the no-value of a header that names none, and it serves as the default for the
    // channels in turn.
    EXPECT_EQ(m->GetNoValue(), DBL_MAX);
    EXPECT_EQ(GlobalText(*m, 1), "  ");
    EXPECT_EQ(m->GetDataSetCommentCount(), 1);
    EXPECT_EQ(CommentName(*m, 2), "Name three");
    EXPECT_EQ(CommentName(*m, 3), "<none>");

    // The section cut short by the end of the text is dropped, its count kept.
    ASSERT_EQ(m->GetChannelCount(), 2);
    EXPECT_EQ(m->GetMaxValueCount(), 77);

    EXPECT_EQ(Field(*m, 0, "display"), "1");
    EXPECT_EQ(Field(*m, 0, "storage"), "CHANNEL");
    EXPECT_EQ(Field(*m, 0, "noValue"), Text(DBL_MAX));
    // An implicit channel without values has the empty extent.
    EXPECT_EQ(Field(*m, 0, "min/max"), Text(DBL_MAX) + ".." + Text(-DBL_MAX));

    // In an English header a German keyword is not translated, so "KANAL" and "steigend" come back
    // unchanged. The meaning is still recognised: "IMPLIZIT" sets the implicit flag to 1.
    const std::vector<std::pair<std::string, std::string>> german = {
        {"type", "IMPLIZIT"},   {"implicit", "1"},        {"storage", "KANAL"},
        {"noValues", "Ja"},     {"monotony", "steigend"}, {"display", "0"},
        {"dataType", "WORD16"}, {"min/max", "-3.5..1"}};
    for (const auto &[field, expected] : german) EXPECT_EQ(Field(*m, 1, field), expected) << field;
}

TEST(OemHeader, ConvertedOnceAndReadAgainWithoutDuplicates) {
    // Key 1 without "WIN" marks DOS text, which is converted and then read from the start again.
    // What was collected before key 1 must be thrown away at that point, or the comment in front
    // of it would appear twice and the count below would be 3.
    auto m = Open(kFixtures + "oem.dat");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetOriginKeyword(), "DOS-WRITER");
    // The literal is split because a hex escape takes in every hex digit that follows it: "\xFCf"
    // would be read as one escape with three digits. The same holds for the "e" and "C" after
    // other escapes below.
    EXPECT_EQ(GlobalText(*m, 1),
              "Pr\xFC"
              "fung");
    // The comment before key 1 is read once, converted.
    ASSERT_EQ(m->GetDataSetCommentCount(), 2);
    EXPECT_EQ(Comment(*m, 0), "Vor Schl\xFCssel 1");
    EXPECT_EQ(Comment(*m, 1),
              "Gr\xF6\xDF"
              "e");
    ASSERT_EQ(m->GetChannelCount(), 1);
    EXPECT_EQ(m->GetChannelName(0), "Temperatur \xD6l");
    EXPECT_EQ(m->GetUnitName(0),
              "\xB0"
              "C");
}

TEST(Utf16Header, ReadsLikeAnsiTextAndIsNotConvertedAgain) {
    auto m = Open(kFixtures + "utf16.dat");
    ASSERT_TRUE(m);
    // Key 1 without "WIN" must not run the DOS conversion over the text.
    EXPECT_EQ(m->GetOriginKeyword(), "DOS-WRITER");
    // The text arrives as one byte per character, with 0xFC for the umlaut. A DOS conversion on
    // top would turn that byte into a different character, so this line would fail if key 1
    // started one.
    EXPECT_EQ(GlobalText(*m, 1), "M\xFCller ?");
    ASSERT_EQ(m->GetChannelCount(), 1);
    EXPECT_EQ(m->GetChannelName(0), "Kanal \xE4");
    EXPECT_EQ(m->GetUnitName(0),
              "\xB0"
              "C");
    EXPECT_EQ(m->GetChannelDataType(0), "REAL64");
}

TEST(MixedLineEnds, EveryLineIsRead) {
    auto m = Open(kFixtures + "line_ends.dat");
    ASSERT_TRUE(m);
    EXPECT_EQ(GlobalText(*m, 1), "Titel");
    ASSERT_EQ(m->GetChannelCount(), 2);  // the last section ends without a line end
    EXPECT_EQ(m->GetChannelName(0), "A");
    EXPECT_EQ(m->GetChannelDataType(0), "INT16");
    EXPECT_EQ(m->GetChannelName(1), "B");
    EXPECT_EQ(m->GetUnitName(1), "V");
}

TEST(SectionMarkers, CountOnlyAsTheFirstCharactersOfALine) {
    ScratchDir dir;
    using namespace std::string_literals;
    // A marker behind other text, or behind a zero byte that ends a line's
    // text early, begins no section; one after each kind of line end does.
    const std::string text =
        "#BEGINGLOBALHEADER\r\n1,WIN\r\n#ENDGLOBALHEADER\r\n"
        "x#BEGINCHANNELHEADER\r\n200,behind text\r\n#ENDCHANNELHEADER\r\n"
        "200,zero\0#BEGINCHANNELHEADER\r\n200,behind a zero\r\n#ENDCHANNELHEADER\r\n"
        "#BEGINCHANNELHEADER\r200,A\n#ENDCHANNELHEADER\n"
        "\0\n#BEGINCHANNELHEADER\r\n200,B\r\n#ENDCHANNELHEADER"s;
    // Neither "behind text" nor "behind a zero" may become a channel: their markers do not start a
    // line, so their 200 lines stand outside any section and are ignored. The text has to be a
    // std::string literal, since a plain character pointer would end at the first zero byte.
    auto m = Open(dir.Write("markers.dat", text));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetChannelCount(), 2);
    EXPECT_EQ(m->GetChannelName(0), "A");
    EXPECT_EQ(m->GetChannelName(1), "B");
}

TEST(LoadFile, FailsWithoutAPathOrAGlobalSection) {
    // The factory makes a reader even if the file does not exist, with the extension in capitals
    // as well, but leaves its file name empty. The load then fails for want of a path. Open is no
    // help here, as it answers null after a failed load.
    std::unique_ptr<TOMeasMatrix> missing(EboFile::CreateMeasMatrix(kFixtures + "nothing.DAT"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetFileName(), "");
    EXPECT_FALSE(missing->LoadFile(true));

    std::unique_ptr<TOMeasMatrix> text(EboFile::CreateMeasMatrix(kFixtures + "no_global.dat"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetFileName(), kFixtures + "no_global.dat");
    // The file exists, so the name is kept, yet without a global section nothing is taken over.
    // Even a global text in range then answers false, where a loaded header would give its two
    // blanks.
    EXPECT_FALSE(text->LoadFile(true));
    EXPECT_EQ(text->GetChannelCount(), 0);
    EXPECT_EQ(GlobalText(*text, 1), "<none>");
}

// ---- key lines -------------------------------------------------------------

// A header with one channel section holding the given lines.
std::string ChannelHeaderText(const std::string &globalLines, const std::string &channelLines) {
    // Key 1 contains "WIN", so the DOS conversion stays off and the lines are read byte for byte.
    // Both arguments must end their lines themselves, or the end marker would not start a line.
    // Empty channel lines still give one channel, with every field at its default.
    return "#BEGINGLOBALHEADER\r\n1,WINDOWS\r\n" + globalLines + "#ENDGLOBALHEADER\r\n" +
           "#BEGINCHANNELHEADER\r\n" + channelLines + "#ENDCHANNELHEADER\r\n";
}

// Comment texts are kept one after the other in pieces that grow: texts of
// every length, empty ones and one longer than any piece among them, each
// comes back whole and in order, and the names apart from them.
TEST(Comments, EveryTextWholeInOrderAcrossThePiecesTheyAreKeptIn) {
    std::vector<std::string> comments;
    std::string lines;
    // The lengths run from 0 to 52 letters plus the number i, which makes each text different, so
    // a text that moved by one place is noticed. Text 7001 alone has 3 * 2^19 = 1572864
    // characters.
    for (size_t i = 0; i < 20000; ++i) {
        std::string text = i == 7001 ? std::string(size_t(3) << 19, 'L')
                                     : std::string(i % 53, char('a' + i % 26)) + std::to_string(i);
        // Index 999, 1999 and so on up to 19999 become empty, twenty in all. An empty comment has
        // to keep its place in the list, or every later one would answer to the wrong index.
        if (i % 1000 == 999) text.clear();
        comments.push_back(text);
        lines += "102," + text + "\r\n";
        // Names are added at 0, 5000, 10000 and 15000, between the comments. That makes four, so
        // index 3 is "name 15000" and index 4 does not exist.
        if (i % 5000 == 0) lines += "106,name " + std::to_string(i) + "\r\n";
    }
    ScratchDir dir;
    auto m = Open(dir.Write("comments.dat", ChannelHeaderText(lines, "")));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetDataSetCommentCount(), int(comments.size()));
    for (size_t i = 0; i < comments.size(); ++i) ASSERT_EQ(Comment(*m, int(i)), comments[i]) << i;
    EXPECT_EQ(CommentName(*m, 3), "name 15000");
    EXPECT_EQ(CommentName(*m, 4), "<none>");
}

struct KeyCase {
    const char *lines;  // channel key lines, each ended by CR LF
    const char *field;
    const char *expected;  // "$DIR/" stands for the header's directory
    // GoogleTest would print a struct it does not know as raw bytes. PrintToString escapes the
    // line ends, which keeps the description of a failed case on one line.
    friend std::ostream &operator<<(std::ostream &os, const KeyCase &c) {
        return os << testing::PrintToString(std::string(c.lines)) << " " << c.field;
    }
};

class ChannelKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ChannelKeyTest, SetsTheField) {
    const KeyCase &c = GetParam();
    ScratchDir dir;
    // A fresh file with a single section for each case, so no value can come from an earlier case
    // or a neighbouring channel.
    auto m = Open(dir.Write("k.dat", ChannelHeaderText("", c.lines)));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetChannelCount(), 1);
    std::string expected = c.expected;
    // The scratch directory is known only at run time, so the table holds a mark in its place. All
    // five characters of the mark are cut, the slash included, because the directory path brings
    // its own.
    if (expected.rfind("$DIR/", 0) == 0) expected = dir.Path() + expected.substr(5);
    EXPECT_EQ(Field(*m, 0, c.field), expected);
}

// An implicit extent is put in order: start 10, step -2 and 6 values end at 10 + 5 * -2 = 0, which
// gives 0..10. Key 221 counts from 1, so 5 becomes 4. Key 222 is multiplied by the value width: 4
// values of REAL32 are 16 bytes, but 0 if the type comes later, and 0 if the product does not fit,
// as with 2147483647 * 8. An unreadable count keeps the one before it (7, then "x"), whereas one
// out of range gives 0. "D" counts as an exponent, so 1.5D1 is 15.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChannelKeyTest,
    ::testing::Values(
        KeyCase{"200,  Name \t\r\n", "name", "  Name"}, KeyCase{"201,a,b\r\n", "comment", "a,b"},
        KeyCase{"210, explizit \r\n", "type", "EXPLICIT"},
        KeyCase{"210,Implizit\r\n240,0\r\n241,0.5\r\n220,101\r\n", "min/max", "0..50"},
        KeyCase{"210,IMPLICIT\r\n240,10\r\n241,-2\r\n220,6\r\n", "min/max", "0..10"},
        KeyCase{"210,IMPLICIT\r\n240,3\r\n220,1\r\n", "min/max", "3..3"},
        KeyCase{"210,SOMETHING\r\n", "implicit", "0"},
        // Only the file name counts: the data file lies beside the header.
        KeyCase{"211,C:\\OTHER\\DATA.R32\r\n", "dataFile", "$DIR/DATA.R32"},
        KeyCase{"211,../up/x.bin\r\n", "dataFile", "$DIR/x.bin"},
        KeyCase{"211,  name.r64  \r\n", "dataFile", "$DIR/name.r64"},
        KeyCase{"213,Block\r\n", "channelStorage", "0"},
        KeyCase{"213, block \r\n", "storage", "BLOCK"},
        KeyCase{"213,KANAL\r\n", "storage", "CHANNEL"},
        KeyCase{"213,KANAL\r\n", "channelStorage", "1"},
        KeyCase{"213,Blockweise\r\n", "channelStorage", "1"},
        KeyCase{"214, int32 \r\n", "dataType", "INT32"},
        KeyCase{"214,XYZ\r\n", "code/width", "5/0"}, KeyCase{"215,0\r\n", "bitMask", "-1"},
        KeyCase{"215,4095\r\n", "bitMask", "4095"}, KeyCase{"220,12.9\r\n", "count", "12"},
        // Whole numbers that are negative, out of range or no number.
        KeyCase{"220,-5\r\n", "count", "0"}, KeyCase{"220,-5\r\n", "maxCount", "0"},
        KeyCase{"220,3000000000\r\n", "count", "0"}, KeyCase{"220,abc\r\n", "count", "0"},
        KeyCase{"220,7\r\n220,x\r\n", "count", "7"}, KeyCase{"221,1\r\n", "first", "0"},
        KeyCase{"221,abc\r\n", "first", "0"}, KeyCase{"221,1e10\r\n", "first", "0"},
        KeyCase{"221,-2147483648\r\n", "first", "0"}, KeyCase{"221,5\r\n", "first", "4"},
        // 222 counts in values of the width known when it is read.
        KeyCase{"222,4\r\n214,REAL32\r\n", "blockOffset", "0"},
        KeyCase{"214,REAL32\r\n222,4\r\n", "blockOffset", "16"},
        KeyCase{"214,REAL64\r\n222,2147483647\r\n", "blockOffset", "0"},
        KeyCase{"223,7.9\r\n", "localAscii", "7"},
        KeyCase{"230, ; \r\n231,.\r\n", "separator", " ; "},
        KeyCase{"240,abc\r\n241,1.5D1\r\n", "start", "0"},
        KeyCase{"241,1.5D1\r\n", "increment", "15"},
        KeyCase{"250,-1e3\r\n251, 7\r\n", "min/max", "-1000..7"},
        KeyCase{"252,Nein\r\n", "noValues", "No"},
        KeyCase{"253,  FALLEND \r\n", "monotony", "decreasing"},
        KeyCase{"253,unbekannt\r\n", "monotony", "unbekannt"},
        KeyCase{"254,-1.5d2\r\n", "noValue", "-150"}, KeyCase{"255,1\r\n", "raw", "1"},
        KeyCase{"255,0.5\r\n", "raw", "0"}, KeyCase{"255,Yes\r\n", "raw", "0"},
        KeyCase{"260,zeit\r\n", "display", "1"}, KeyCase{"260, TIME \r\n", "display", "1"},
        KeyCase{"260,Numerisch\r\n", "display", "0"},
        KeyCase{"270,7\r\n275,-1\r\n", "regVars",
                "7,1.7976931348623157e+308,1.7976931348623157e+308,1.7976931348623157e+308,"
                "1.7976931348623157e+308,-1"},
        KeyCase{"280,-2147483648\r\n281,2147483648\r\n284,3\r\n", "attrInts",
                "-2147483648,0,0,0,3"},
        KeyCase{"300, a \r\n301,b,c\r\n", "attrTexts", " a |b,c"},
        KeyCase{"299,ignored\r\n199,ignored\r\nno comma\r\n#BEGINCHANNELHEADER\r\n200,x\r\n",
                "name", "x"}));

// Sections that repeat one another's values and sections that differ, in
// one header: each channel answers its own lines, whether its texts are kept
// once for several channels or not, and the fields few sections carry belong
// to the channel that has them only, also around a text channel left out.
TEST(ChannelSections, EachChannelAnswersItsOwnLinesAmongRepeatedOnes) {
    // Six sections give four channels: the text channel and the one cut short fall out. The
    // dropped 271,9 must not slip to the next channel, which is why "b" expects -7 in every
    // regVar. The unit "V " loses its trailing blank and so equals the "V" of the others.
    const std::string sections =
        "#BEGINCHANNELHEADER\r\n200,a\r\n202,V\r\n210,EXPLIZIT\r\n213,KANAL\r\n214,INT16\r\n"
        "253,steigend\r\n260,Zeit\r\n270,1\r\n300,ta\r\n#ENDCHANNELHEADER\r\n"
        // A text channel with fields of the side table, then dropped.
        "#BEGINCHANNELHEADER\r\n200,text\r\n214,ASCII\r\n271,9\r\n230,#\r\n#ENDCHANNELHEADER\r\n"
        "#BEGINCHANNELHEADER\r\n200,b\r\n202,V\r\n210,EXPLIZIT\r\n213,KANAL\r\n214,XYZ\r\n"
        "253,steigend\r\n260,Zeit\r\n#ENDCHANNELHEADER\r\n"
        "#BEGINCHANNELHEADER\r\n200,c\r\n202,V \r\n210,Implizit\r\n213,Block\r\n214,XYZ\r\n"
        "253,fallend\r\n260,Numerisch\r\n231,.\r\n#ENDCHANNELHEADER\r\n"
        "#BEGINCHANNELHEADER\r\n214,REAL32\r\n214,XYZ\r\n#ENDCHANNELHEADER\r\n"
        // Cut short by the end of the text: dropped with its side fields.
        "#BEGINCHANNELHEADER\r\n200,cut\r\n272,5\r\n";
    ScratchDir dir;
    // The file's no-value of -7 occurs nowhere in the sections, so in the expected rows it can
    // only be the default, never a value taken from a neighbour.
    auto m = Open(dir.Write("s.dat", "#BEGINGLOBALHEADER\r\n111,-7\r\n#ENDGLOBALHEADER\r\n" +
                                         sections));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetChannelCount(), 4);
    const char *kFields[] = {"name",      "unit",     "type",    "implicit", "storage",
                             "dataType",  "code/width", "monotony", "display", "regVars",
                             "attrTexts", "separator", "decimal", "noValues"};
    // Rows follow the channels that are kept and columns follow kFields, so a field added there
    // needs an entry in every row. The type "XYZ" is answered as text, with 5/0 where no known
    // type came before it in the same section.
    const std::vector<std::vector<std::string>> expected = {
        {"a", "V", "EXPLICIT", "0", "CHANNEL", "INT16", "0/2", "increasing", "1",
         "1,-7,-7,-7,-7,-7", "ta|", "", "", "not_calculated"},
        {"b", "V", "EXPLICIT", "0", "CHANNEL", "XYZ", "5/0", "increasing", "1",
         "-7,-7,-7,-7,-7,-7", "|", "", "", "not_calculated"},
        {"c", "V", "IMPLICIT", "1", "BLOCK", "XYZ", "5/0", "decreasing", "0",
         "-7,-7,-7,-7,-7,-7", "|", "", ".", "not_calculated"},
        // A name outside the table keeps the code and width of the one before it.
        {"", "", "", "0", "", "XYZ", "6/4", "not_calculated", "0", "-7,-7,-7,-7,-7,-7", "|", "",
         "", "not_calculated"}};
    for (int ch = 0; ch < 4; ++ch)
        for (size_t f = 0; f < std::size(kFields); ++f)
            EXPECT_EQ(Field(*m, ch, kFields[f]), expected[size_t(ch)][f])
                << "channel " << ch << " " << kFields[f];

    // A setter gives its channel a text of its own; the channels that had the
    // same text keep it.
    EXPECT_TRUE(m->SetUnitName(0, "mV"));
    EXPECT_TRUE(m->SetChannelType(1, "OTHER"));
    EXPECT_EQ(m->GetUnitName(0) + "," + m->GetUnitName(1) + "," + m->GetUnitName(2), "mV,V,V");
    EXPECT_EQ(m->GetChannelType(0) + "," + m->GetChannelType(1), "EXPLICIT,OTHER");

    // A channel without numbered fields still checks the number.
    MessageBoxes boxes;
    EXPECT_EQ(m->GetRegVar(3, 6), 0.0);
    EXPECT_EQ(m->GetFileChnAttrInt(3, -1), 0);
    EXPECT_EQ(m->GetFileChnAttrTxt(3, 2), "");
    // One message for each of the three calls. Their numbers 6, -1 and 2 lie just outside 0 to 5,
    // 0 to 4 and 0 to 1.
    EXPECT_EQ(boxes.texts.size(), 3u);
}

// Numbers repeated from one section to the next and numbers that differ:
// each channel has the numbers of its own lines, a row length also in the
// value width of its own section.
TEST(ChannelSections, EachChannelHasTheNumbersOfItsOwnLines) {
    // The factors differ from the one before only in their last digit, at
    // lengths of a few bytes, of a word and of more.
    const char *kSections[] = {
        "220,5\r\n221,3\r\n240,1.5\r\n254,-1\r\n241,100000001\r\n",
        "220,5\r\n221,3\r\n240,1.5\r\n254,-1\r\n241,100000002\r\n",
        "220,abc\r\n221,1e10\r\n240,2\r\n254,-1\r\n241,1.25\r\n",
        "220,5\r\n240,abc\r\n241,1.75\r\n",
        "214,REAL32\r\n222,3\r\n241,125\r\n",
        "214,INT16\r\n222,3\r\n241,126\r\n",
    };
    // The sections use -1 as their own no-value, so -7 shows that a channel without key 254 went
    // back to the file's value and did not keep the one of the section before.
    std::string text = "#BEGINGLOBALHEADER\r\n111,-7\r\n#ENDGLOBALHEADER\r\n";
    for (const char *lines : kSections)
        text += std::string("#BEGINCHANNELHEADER\r\n") + lines + "#ENDCHANNELHEADER\r\n";
    ScratchDir dir;
    auto m = Open(dir.Write("n.dat", text));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetChannelCount(), 6);
    const char *kFields[] = {"count", "first", "start", "noValue", "blockOffset", "increment"};
    const std::vector<std::vector<std::string>> expected = {
        {"5", "2", "1.5", "-1", "0", "100000001"}, {"5", "2", "1.5", "-1", "0", "100000002"},
        {"0", "0", "2", "-1", "0", "1.25"},        {"5", "0", "0", "-7", "0", "1.75"},
        {"0", "0", "0", "-7", "12", "125"},        {"0", "0", "0", "-7", "6", "126"}};
    for (int ch = 0; ch < 6; ++ch)
        for (size_t f = 0; f < std::size(kFields); ++f)
            EXPECT_EQ(Field(*m, ch, kFields[f]), expected[size_t(ch)][f])
                << "channel " << ch << " " << kFields[f];
}

// The getter runs on the loaded reader and gives its answer as text. A case that checks two
// members joins them into one text, so one expected value covers both.
struct GlobalCase {
    const char *lines;  // global key lines
    std::function<std::string(TOEBOMatrix &)> get;
    const char *expected;
    // Only the key lines are printed, with their line ends escaped; the function has no readable
    // form.
    friend std::ostream &operator<<(std::ostream &os, const GlobalCase &c) {
        return os << testing::PrintToString(std::string(c.lines));
    }
};

class GlobalKeyTest : public ::testing::TestWithParam<GlobalCase> {};

TEST_P(GlobalKeyTest, SetsTheMember) {
    ScratchDir dir;
    // The channel section is empty, so channel 0 shows purely what the global lines pass on to a
    // channel.
    auto m = Open(dir.Write("g.dat", ChannelHeaderText(GetParam().lines, "")));
    ASSERT_TRUE(m);
    EXPECT_EQ(GetParam().get(*m), GetParam().expected) << GetParam().lines;
}

// Joins the kept text and the flag derived from it, so that a case fails if either is wrong.
std::string SwapBytes(TOEBOMatrix &m) {
    return m.GetByteOrder() + (m.Header().swapBytes ? " swap" : " keep");
}

// Key 2 and the global texts keep the blanks around them, while key 112 loses those in front. A
// font size takes the leading digits, so "12pt" is 12 and "x" is 0. The order of the lines does
// not matter: 105 before 101 still fills numbers 5 and 1. A blank before the key is allowed, but a
// line that begins with the comma has no key and is ignored.
INSTANTIATE_TEST_SUITE_P(
    Keys, GlobalKeyTest,
    ::testing::Values(
        GlobalCase{"111,  -999.5  \r\n", [](TOEBOMatrix &m) { return Text(m.GetNoValue()); },
                   "-999.5"},
        // The file's no-value is the default of every channel's no-value and
        // attribute values.
        GlobalCase{
            "111,-1D3\r\n",
            [](TOEBOMatrix &m) { return Field(m, 0, "noValue") + " " + Text(m.GetRegVar(0, 5)); },
            "-1000 -1000"},
        GlobalCase{"112,Low -> High\r\n", SwapBytes, "Low -> High swap"},
        GlobalCase{"112,  low\r\n", SwapBytes, "low swap"},
        GlobalCase{"112,High -> Low\r\n", SwapBytes, "High -> Low keep"},
        GlobalCase{"2, 1.0 \r\n", [](TOEBOMatrix &m) { return m.GetRevisionNumber(); }, " 1.0 "},
        GlobalCase{"110,hh:nn, dd\r\n", [](TOEBOMatrix &m) { return m.GetTimeFormat(); },
                   "hh:nn, dd"},
        GlobalCase{"121,12pt\r\n123,x\r\n",
                   [](TOEBOMatrix &m) {
                       return std::to_string(m.GetFontSize()) + "," +
                              std::to_string(m.GetPropFontSize());
                   },
                   "12,0"},
        GlobalCase{"105,t\r\n101, T \r\n",
                   [](TOEBOMatrix &m) { return GlobalText(m, 1) + "|" + GlobalText(m, 5); },
                   " T |t"},
        GlobalCase{"133,d\r\n130,a\r\n",
                   [](TOEBOMatrix &m) {
                       int one = 1, four = 4;
                       return m.GetAddText(one) + m.GetAddText(four);
                   },
                   "ad"},
        GlobalCase{"no comma\r\n,102 without key\r\n 102,spaced key\r\n",
                   [](TOEBOMatrix &m) { return Comment(m, 0) + "|" + Comment(m, 1); },
                   "spaced key|<none>"}));

// ---- reloading ---------------------------------------------------------------

TEST(Refresh, AFailedReloadKeepsTheHeader) {
    ScratchDir dir;
    std::string path =
        dir.Write("r.dat", ChannelHeaderText("102,Kommentar\r\n110,hh\r\n", "200,Kanal\r\n"));
    auto m = Open(path);
    ASSERT_TRUE(m);

    // A file without a section, an empty file and, for the null pointer, no file at all. The cast
    // is needed because a braced list must have one element type and a bare nullptr has its own.
    // The same reader goes through all three, so the header has to survive several failures in a
    // row.
    for (const char *replacement : {"kein Kopf\r\n", "", static_cast<const char *>(nullptr)}) {
        if (replacement)
            dir.Write("r.dat", replacement);
        else
            std::filesystem::remove(path);
        EXPECT_FALSE(m->LoadFile(true));
        // One value of each kind is checked, a channel, a comment and a global text, because a
        // reload that cleared only some of them before it failed would still break the rule.
        EXPECT_EQ(m->GetChannelCount(), 1);
        EXPECT_EQ(m->GetChannelName(0), "Kanal");
        EXPECT_EQ(Comment(*m, 0), "Kommentar");
        EXPECT_EQ(m->GetTimeFormat(), "hh");
    }
}

TEST(Refresh, ANewHeaderStartsFromTheDefaults) {
    ScratchDir dir;
    // Everything checked after the reload is set here to something other than its default, so a
    // member that the reload forgets to reset is noticed. The first line marks the header as
    // English and stands before the global section.
    std::string path = dir.Write(
        "r.dat", "EBOEXTENDED{@:ENGLISH}\r\n" +
                     ChannelHeaderText("101,T\r\n102,C\r\n106,N\r\n110,hh\r\n111,5\r\n"
                                       "112,LOW\r\n120,F\r\n121,9\r\n122,P\r\n123,8\r\n130,A\r\n"
                                       "2,R\r\n",
                                       "213,KANAL\r\n"));
    auto m = Open(path);
    ASSERT_TRUE(m);
    // The English mark leaves "KANAL" as written. The same line in the second header is
    // translated, which shows that the mark does not outlast the reload.
    EXPECT_EQ(m->GetFileChnStorageMode(0), "KANAL");

    dir.Write("r.dat", ChannelHeaderText("", "213,KANAL\r\n"));
    ASSERT_TRUE(m->LoadFile(true));
    int one = 1;
    // Only the global text has a default that is not empty, so the seven answers joined must be
    // exactly its two blanks. Any leftover from the first header would lengthen the result.
    EXPECT_EQ(GlobalText(*m, 1) + m->GetTimeFormat() + m->GetByteOrder() + m->GetFontName() +
                  m->GetPropFontName() + m->GetAddText(one) + m->GetRevisionNumber(),
              "  ");
    EXPECT_EQ(m->GetNoValue(), DBL_MAX);
    // The first header gave 9, 8 and one comment, a sum of 18. A member that was not reset would
    // keep the sum above 0.
    EXPECT_EQ(m->GetFontSize() + m->GetPropFontSize() + m->GetDataSetCommentCount(), 0);
    EXPECT_EQ(CommentName(*m, 0), "<none>");
    EXPECT_FALSE(m->Header().swapBytes);
    EXPECT_FALSE(m->Header().isEnglish);
    EXPECT_EQ(m->GetFileChnStorageMode(0), "CHANNEL");  // German again: translated
}

TEST(CheckChannelDatFile, AMissingFileIsRememberedUntilTheNextLoad) {
    ScratchDir dir;
    // Channel 0 names a data file that is not there yet, and channel 1 is implicit and names none.
    auto m = Open(dir.Write("c.dat", ChannelHeaderText("", "211,values.i16\r\n214,INT16\r\n") +
                                         "#BEGINCHANNELHEADER\r\n210,IMPLIZIT\r\n"
                                         "#ENDCHANNELHEADER\r\n"));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->CheckChannelDatFile(0));
    dir.Write("values.i16", "\x01\x00");
    // The file exists by now, but the failed check above is remembered for the channel. Only a
    // load makes the reader look again, so the order of check, write, check and load is what this
    // test is about.
    EXPECT_FALSE(m->CheckChannelDatFile(0));
    ASSERT_TRUE(m->LoadFile(true));
    EXPECT_TRUE(m->CheckChannelDatFile(0));
    EXPECT_TRUE(m->CheckChannelDatFile(1));  // implicit: no data file needed
    // There are two channels, so index 2 is invalid and answers false like a missing file.
    EXPECT_FALSE(m->CheckChannelDatFile(2));
}

// ---- property operations -------------------------------------------------------

TEST(ChannelIndex, OutsideTheChannelsEveryOperationAnswersItsFailureValue) {
    auto m = Open(kFixtures + "german.dat");
    ASSERT_TRUE(m);
    MessageBoxes boxes;
    // The header has three channels, so -1 and 3 are the nearest invalid indexes on either side.
    for (int ch : {-1, 3, 1000}) {
        SCOPED_TRACE(ch);
        // The texts are joined, so one that is not empty makes the whole comparison fail. The
        // keyword for no-values is left out because its failure value is "not_calculated", checked
        // on its own below.
        EXPECT_EQ(m->GetChannelName(ch) + m->GetChannelComment(ch) + m->GetUnitName(ch) +
                      m->GetChannelType(ch) + m->GetChannelDataType(ch) + m->GetChannelDatFile(ch) +
                      m->GetFileChnAttrTxt(ch, 9) + m->GetFileChnMomoKey(ch) +
                      m->GetFileChnSeperatorSymbol(ch) + m->GetFileChnStorageMode(ch) +
                      m->GetFileChnExponentSymbol(ch) + m->GetFileChnDecimalSymbol(ch),
                  "");
        EXPECT_EQ(m->GetFileChnKeywordForNoValues(ch), "not_calculated");
        EXPECT_EQ(m->GetChannelNoValue(ch), 0.0);
        // The number 9 is invalid as well. The channel has to be checked first, since a check of
        // the number would show a message, and the test expects none at the end.
        EXPECT_EQ(m->GetRegVar(ch, 9), 0.0);
        // The bit mask answers 0 here, which differs from the -1 of a valid channel that has no
        // mask.
        EXPECT_EQ(m->GetChannelDisplayType(ch) + m->GetValueCount(ch) +
                      m->GetFileChnAttrInt(ch, 9) + m->GetFileChnBitmask(ch) +
                      m->GetFileChnPointer1stValue(ch) + m->GetFileChnOffsetForBlock(ch) +
                      m->GetFileChnLocalAsciiPointer(ch),
                  0);
        EXPECT_FALSE(m->CheckChannelDatFile(ch));
        EXPECT_FALSE(m->SetValueCount(ch, 1));
        EXPECT_FALSE(m->SetChannelName(ch, "x"));
        EXPECT_FALSE(m->SetChannelComment(ch, "x"));
        EXPECT_FALSE(m->SetUnitName(ch, "x"));
        EXPECT_FALSE(m->SetChannelType(ch, "x"));
        EXPECT_FALSE(m->SetChannelDataType(ch, "INT32"));
    }
    EXPECT_TRUE(boxes.texts.empty());  // an invalid channel shows no message
    EXPECT_EQ(m->GetChannelReservedValue(0), -1);
    EXPECT_TRUE(m->GetChannelReservedFlag(0));
}

TEST(NumberedAttributes, AnInvalidNumberShowsTheMessage) {
    auto m = Open(kFixtures + "german.dat");
    ASSERT_TRUE(m);
    MessageBoxes boxes;
    EXPECT_EQ(m->GetRegVar(1, 6), 0.0);
    EXPECT_EQ(m->GetRegVar(1, -1), 0.0);
    EXPECT_EQ(m->GetFileChnAttrInt(1, 5), 0);
    EXPECT_EQ(m->GetFileChnAttrTxt(1, 2), "");
    EXPECT_EQ(m->GetFileChnAttrTxt(1, 1), "zweiter Text");
    // The same wording is expected from all three getters, so only the number at the end tells the
    // messages apart.
    const std::string text = "TOEBOMatrix::GetRegVar invalid value for Number ";
    // Five calls but four messages: number 1 is valid for the attribute texts and adds none.
    ASSERT_EQ(boxes.texts.size(), 4u);
    // Looks for the text inside the message, so the box may show more around it.
    EXPECT_NE(boxes.texts[0].find(text + "6"), std::string::npos) << boxes.texts[0];
    EXPECT_NE(boxes.texts[1].find(text + "-1"), std::string::npos) << boxes.texts[1];
    EXPECT_NE(boxes.texts[2].find(text + "5"), std::string::npos) << boxes.texts[2];
    EXPECT_NE(boxes.texts[3].find(text + "2"), std::string::npos) << boxes.texts[3];
}

TEST(Setters, ReplaceOneFieldInMemory) {
    auto m = Open(kFixtures + "german.dat");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->SetChannelName(1, "n"));
    EXPECT_TRUE(m->SetChannelComment(1, "c"));
    EXPECT_TRUE(m->SetUnitName(1, "u"));
    EXPECT_TRUE(m->SetChannelType(0, "EXPLICIT"));
    EXPECT_EQ(m->GetChannelName(1) + m->GetChannelComment(1) + m->GetUnitName(1), "ncu");
    // The setter replaces the type text alone. The implicit flag read from the file stays at 1, so
    // the channel still counts as implicit although it answers "EXPLICIT".
    EXPECT_EQ(Field(*m, 0, "type") + Field(*m, 0, "implicit"), "EXPLICIT1");

    // The name is kept in the case it was given, while the lookup of code and width ignores case.
    // An unknown name such as "XYZ" is stored too, but leaves the 1/4 of INT32 in place.
    EXPECT_TRUE(m->SetChannelDataType(1, "int32"));
    EXPECT_EQ(Field(*m, 1, "dataType") + " " + Field(*m, 1, "code/width"), "int32 1/4");
    EXPECT_TRUE(m->SetChannelDataType(1, "XYZ"));
    EXPECT_EQ(Field(*m, 1, "dataType") + " " + Field(*m, 1, "code/width"), "XYZ 1/4");

    // For a valid channel the call answers true, yet the count stays at the 3 from the header. A
    // caller cannot use it to change the number of values.
    EXPECT_TRUE(m->SetValueCount(1, 99));
    EXPECT_EQ(m->GetValueCount(1), 3);
}

TEST(ImplicitChannel, ValuesComeFromStartAndIncrement) {
    auto m = Open(kFixtures + "german.dat");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetValue(0, 0), 0.0);
    // The last of the 101 values: 0 + 100 * 0.5 = 50.
    EXPECT_EQ(m->GetValue(0, 100), 50.0);
    // An implicit channel has no stored values to point to, so a caller must be ready for null and
    // take the values one by one with GetValue.
    EXPECT_EQ(m->GetValues(0), nullptr);
}

TEST(Factory, DatPathsGiveTheHeaderReaderWithThePathAsPassed) {
    std::string path = kFixtures + "german.dat";
    std::unique_ptr<TOMeasMatrix> reader(EboFile::CreateMeasMatrix(path));
    ASSERT_NE(dynamic_cast<TOEBOMatrix *>(reader.get()), nullptr);
    EXPECT_EQ(reader->GetFileName(), path);
    EXPECT_TRUE(reader->LoadFile(true));
    EXPECT_EQ(reader->GetChannelCount(), 3);
    // A path without a file is refused and the old name is cleared as well, so the reader is left
    // without a file name.
    EXPECT_FALSE(reader->SetFileName(kFixtures + "nothing.dat"));
    EXPECT_EQ(reader->GetFileName(), "");
}

}  // namespace

namespace {

// The example measurement of the repository (made by scripts/make-example).
TEST(ExampleMeasurement, HeaderDescribesItsFourChannels) {
    // The examples lie two levels above the fixtures directory, so this path depends on where the
    // two stand in the source tree.
    const std::string examples = EBODRIV_FIXTURES_DIR "/../../examples/";
    auto m = Open(examples + "demo.dat");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetDataSetCommentCount(), 2);
    ASSERT_EQ(m->GetChannelCount(), 4);
    const char *expected[4][6] = {// name, type, data type, storage, first value, row bytes
                                  {"Zeit", "IMPLICIT", "REAL64", "CHANNEL", "0", "0"},
                                  {"Drehzahl", "EXPLICIT", "INT16", "CHANNEL", "0", "0"},
                                  {"Druck", "EXPLICIT", "REAL32", "BLOCK", "0", "8"},
                                  {"Temperatur", "EXPLICIT", "REAL32", "BLOCK", "1", "8"}};
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(Field(*m, ch, "name"), expected[ch][0]);
        EXPECT_EQ(Field(*m, ch, "type"), expected[ch][1]);
        EXPECT_EQ(Field(*m, ch, "dataType"), expected[ch][2]);
        EXPECT_EQ(Field(*m, ch, "storage"), expected[ch][3]);
        EXPECT_EQ(Field(*m, ch, "first"), expected[ch][4]);
        // Pressure and temperature share a row of two REAL32 values, hence 2 * 4 = 8 bytes from
        // one row to the next, with the first values at 0 and 1. The other two channels are not
        // stored in blocks and have 0.
        EXPECT_EQ(Field(*m, ch, "blockOffset"), expected[ch][5]);
        EXPECT_EQ(m->GetValueCount(ch), 1000);
        EXPECT_TRUE(m->CheckChannelDatFile(ch));
    }
    // A thousand values make 999 steps, and 999 * 0.01 = 9.99, printed with all 17 digits.
    EXPECT_EQ(Extent(*m, 0), "0..9.9900000000000002");
    EXPECT_EQ(m->GetChannelDisplayType(0), 1);
}

}  // namespace
