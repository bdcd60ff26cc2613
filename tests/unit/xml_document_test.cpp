/*
 * Checks a small XML reader from the outside in: whole documents that are loaded, walked by cursor
 * and written back, then the attribute parser, the bracket check and the scanner on their own.
 * Tables of texts with expected results drive the document and attribute tests, while the later
 * tests make several calls in a row to check what one call leaves behind for the next. Many
 * expected values record how the reader treats malformed or unusual text, so a changed result here
 * means changed behaviour for callers.
 */
#include "xml/xml_document.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "xml/attribute_map.h"
#include "xml/xml_scanner.h"

namespace {

using Elements = std::vector<std::pair<std::string, std::string>>;

// Every element of the document in cursor order, with its content.
Elements ElementsOf(xml::TOXmlDocument &document) {
    Elements out;
    // An empty name marks the end of the walk, so an element with an empty name would also stop
    // it. The walk moves the document's cursor and starts wherever that stands, which is the first
    // element only right after a load.
    for (std::string name = document.NextName(); !name.empty(); name = document.NextName())
        out.emplace_back(name, document.GetText(name));
    return out;
}

// The load result and the elements are separate expectations because a text can load and still
// yield nothing, as "<a>" does. The label becomes part of the test name, so it must be unique
// within the table and use only characters that GoogleTest accepts there.
struct LoadCase {
    const char *label;
    std::string text;
    bool loads;
    Elements elements;
};

class XmlLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(XmlLoadTest, GivesTopLevelElementsInNameOrder) {
    const LoadCase &c = GetParam();
    xml::TOXmlDocument document;
    EXPECT_EQ(document.Load(c.text), c.loads);
    // Also runs when the load is expected to fail, so those rows prove that a refused text leaves
    // no elements.
    EXPECT_EQ(ElementsOf(document), c.elements);
}

// Content ends at the first matching closing tag, so "<a><a>x</a></a>" gives "<a>x", and the scan
// still goes on to b. An element with no matching closing tag ends the scan: "<b/>" hides the c
// after it but keeps the a before it. Trimming covers blanks and tabs and stops at a line break,
// so "\n x\r\n\t" loses just its final tab. Names sort by unsigned byte value: B, a, ab, b, and
// 0xe4 after z.
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlLoadTest,
    ::testing::Values(
        LoadCase{"Request",
                 "<method><FileNameGet></FileNameGet></method>",
                 true,
                 {{"method", "<FileNameGet></FileNameGet>"}}},
        LoadCase{"TwoElementsReordered",
                 "<b y='2' x=\"1 2\">t</b><a>u</a>",
                 true,
                 {{"a", "u"}, {"b", "t"}}},
        LoadCase{"UpperCaseBeforeLowerCase",
                 "<b>1</b><a>2</a><B>3</B><ab>4</ab>",
                 true,
                 {{"B", "3"}, {"a", "2"}, {"ab", "4"}, {"b", "1"}}},
        LoadCase{"EmptyText", "", true, {}}, LoadCase{"NoBrackets", "plain text", false, {}},
        LoadCase{"NoClosingBracket", "x <a", false, {}},
        LoadCase{"ClosingBracketFirst", "a > b <c>d</c>", false, {}},
        LoadCase{"TagsWithoutElement", "<a>", true, {}},
        LoadCase{"Declaration", "<?xml version=\"1.0\"?><method>x</method>", true, {}},
        LoadCase{"Comment", "<!-- note --><a>x</a>", true, {}},
        LoadCase{"EmptyElementTag", "<a>1</a><b/><c>3</c>", true, {{"a", "1"}}},
        LoadCase{"NestedSameName", "<a><a>x</a></a><b>y</b>", true, {{"a", "<a>x"}}},
        LoadCase{"MissingClosingTag", "<a>1</a><b>2<c>3</c>", true, {{"a", "1"}}},
        LoadCase{"ClosingTagInOtherCase", "<a>1</A><b>2</b>", true, {}},
        LoadCase{
            "TextBetweenElements", "pre<a>1</a> mid <b>2</b>post", true, {{"a", "1"}, {"b", "2"}}},
        LoadCase{"FirstOfSameNameStays", "<a>1</a><a>2</a>", true, {{"a", "1"}}},
        LoadCase{"BracketInQuotedValue", "<a x='>'>y</a>", true, {{"a", "'>y"}}},
        LoadCase{"BlanksAndTabsTrimmed", "<a> \t x y\t </a>", true, {{"a", "x y"}}},
        LoadCase{"LineBreaksKept", "<a>\n x\r\n\t</a>", true, {{"a", "\n x\r\n"}}},
        LoadCase{"OnlyBlanksGiveEmptyContent", "<a> \t </a><b></b>", true, {{"a", ""}, {"b", ""}}},
        LoadCase{"NameEndsAtLineBreak", "<a\nx='1'>v</a>", true, {{"a", "v"}}},
        LoadCase{
            "BytesAbove127", "<\xe4>\xfc</\xe4><z>1</z>", true, {{"z", "1"}, {"\xe4", "\xfc"}}}),
    [](const auto &info) { return std::string(info.param.label); });

struct SerializeCase {
    const char *label;
    const char *text;
    const char *serialized;
};

class XmlSerializeTest : public ::testing::TestWithParam<SerializeCase> {};

// The load result is not checked here; only the written text counts.
TEST_P(XmlSerializeTest, WritesCompactUnescapedText) {
    const SerializeCase &c = GetParam();
    xml::TOXmlDocument document;
    document.Load(c.text);
    EXPECT_EQ(document.Serialize(), c.serialized);
}

// Attributes start after the first blank in the tag. "<a\nx='1'>" has no blank and loses them,
// while "<a\n x='1'>" keeps them. "<a  >" yields an empty attribute map, written as "<a >", unlike
// a tag with no map, written as "<a>". A tag ends at the first closing bracket even inside quotes,
// so "<a x='>'>y</a>" leaves x empty and moves "'>y" into the content. Values come back in double
// quotes, whatever quotes they had.
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlSerializeTest,
    ::testing::Values(
        SerializeCase{"RequestUnchanged", "<method><FileNameGet></FileNameGet></method>",
                      "<method><FileNameGet></FileNameGet></method>"},
        SerializeCase{"ReordersAndQuotes", "<b y='2' x=\"1 2\">t</b><a>u</a>",
                      "<a>u</a><b x=\"1 2\" y=\"2\">t</b>"},
        SerializeCase{"EmptyDocument", "", ""},
        SerializeCase{"NothingEscaped", "<a x='&amp;'>1 < 2 &amp; \"q\"</a>",
                      "<a x=\"&amp;\">1 < 2 &amp; \"q\"</a>"},
        SerializeCase{"OnlyBlanksGiveEmptyMap", "<a  >x</a>", "<a >x</a>"},
        SerializeCase{"TabAloneGivesNoMap", "<a\t>x</a>", "<a>x</a>"},
        SerializeCase{"LineBreakAfterNameLosesAttributes", "<a\nx='1'>v</a>", "<a>v</a>"},
        SerializeCase{"BlankAfterLineBreakKeepsThem", "<a\n x='1'>v</a>", "<a x=\"1\">v</a>"},
        SerializeCase{"AttributesIgnoringCase", "<a z=1 Y=2 x=3>v</a>",
                      "<a x=\"3\" Y=\"2\" z=\"1\">v</a>"},
        SerializeCase{"FirstSpellingLastValue", "<a X='1' x='2'>v</a>", "<a X=\"2\">v</a>"},
        SerializeCase{"NoEqualsSign", "<a x>v</a>", "<a x=\"\">v</a>"},
        SerializeCase{"WordJoinsNextName", "<e a b='1'>v</e>", "<e a b=\"1\">v</e>"},
        SerializeCase{"BlanksAroundEquals", "<a x = 1>v</a>", "<a x=\"1\">v</a>"},
        SerializeCase{"RunOfBlanksKept", "<a x=\"1  2\">v</a>", "<a x=\"1  2\">v</a>"},
        SerializeCase{"SeveralBlanksInQuotes", "<a x='1 2 3' y=\"4 5\">v</a>",
                      "<a x=\"1 2 3\" y=\"4 5\">v</a>"},
        SerializeCase{"EmptyQuotes", "<a x=\"\" y=''>v</a>", "<a x=\"\" y=\"\">v</a>"},
        SerializeCase{"AllEndQuotesDropped", "<a x=\"'q'\">v</a>", "<a x=\"q\">v</a>"},
        SerializeCase{"UnterminatedQuote", "<a x=\"open>v</a>", "<a x=\"open\">v</a>"},
        SerializeCase{"QuoteCutByBracket", "<a x='>'>y</a>", "<a x=\"\">'>y</a>"}),
    [](const auto &info) { return std::string(info.param.label); });

struct AttributeCase {
    const char *text;
    std::vector<std::pair<std::string, std::string>> attributes;
};

class ParseAttributesTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(ParseAttributesTest, ReadsNamesAndValues) {
    const AttributeCase &c = GetParam();
    xml::TOAttributeMap map = xml::ParseAttributes(c.text);
    // Copying into a vector of pairs makes the comparison depend on order and exact spelling, so
    // it shows which spelling of a name the map kept.
    std::vector<std::pair<std::string, std::string>> got(map.begin(), map.end());
    EXPECT_EQ(got, c.attributes);
}

// Names that differ only in case share one entry, which keeps the first spelling and the last
// value: "Name=1 NAME=2 name=3" gives Name with 3. A quote inside a value does not end it, so
// x="a"b" reads as a"b. There is no name generator, so tests are numbered by position and
// inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseAttributesTest,
    ::testing::Values(AttributeCase{"", {}}, AttributeCase{"   \t ", {}},
                      AttributeCase{"y='2' x=\"1 2\"", {{"x", "1 2"}, {"y", "2"}}},
                      AttributeCase{"a b='1'", {{"a b", "1"}}},
                      AttributeCase{"flag", {{"flag", ""}}},
                      AttributeCase{"x=1\ny=2", {{"x", "1"}, {"y", "2"}}},
                      // Only the CR ends the value; the LF then ends an empty name, and
                      // the rest up to the next blank is its value.
                      AttributeCase{"x=1\r\n\ty=2", {{"", "y=2"}, {"x", "1"}}},
                      AttributeCase{"Name=1 NAME=2 name=3", {{"Name", "3"}}},
                      AttributeCase{"x=\"a\"b\" y=1", {{"x", "a\"b"}, {"y", "1"}}}));

// What counts is the first bracket of each kind: "a>b<c>" fails despite the good pair later on.
// Empty text fails here although a document loads it successfully.
TEST(CheckText, NeedsOpeningBracketBeforeClosingBracket) {
    EXPECT_TRUE(xml::CheckText("<>"));
    EXPECT_TRUE(xml::CheckText("x<y>z>"));
    EXPECT_FALSE(xml::CheckText(""));
    EXPECT_FALSE(xml::CheckText("<<"));
    EXPECT_FALSE(xml::CheckText(">>"));
    EXPECT_FALSE(xml::CheckText("a>b<c>"));
}

// Positions count from zero in the whole text, and the tag range leaves out its brackets: "ab
// c='1'" starts at 3 and is 8 long. The content range is untrimmed, so " v " has length 3 at 12
// although the returned content is "v".
TEST(TOXmlScanner, RecordsWhereTheLastElementLies) {
    xml::TOXmlScanner scanner("xx<ab c='1'> v </ab>");
    std::string name, content, attributes;
    ASSERT_TRUE(scanner.Next(name, content, attributes));
    EXPECT_EQ(name, "ab");
    EXPECT_EQ(content, "v");
    EXPECT_EQ(attributes, "c='1'");
    EXPECT_EQ(scanner.TagStart(), 3u);
    EXPECT_EQ(scanner.TagLength(), 8u);
    EXPECT_EQ(scanner.ContentStart(), 12u);
    EXPECT_EQ(scanner.ContentLength(), 3u);
    EXPECT_FALSE(scanner.Next(name, content, attributes));
}

// The repeated call proves that the scanner does not resume at the complete c element after b
// fails. A failed call also leaves the name from the last success in place.
TEST(TOXmlScanner, StopsForGoodAtAnElementWithoutClosingTag) {
    xml::TOXmlScanner scanner("<a>1</a><b>2<c>3</c>");
    std::string name, content, attributes;
    ASSERT_TRUE(scanner.Next(name, content, attributes));
    EXPECT_FALSE(scanner.Next(name, content, attributes));
    EXPECT_FALSE(scanner.Next(name, content, attributes));
    EXPECT_EQ(name, "a");
}

TEST(TOXmlDocument, ElementNamesAreCaseSensitive) {
    xml::TOXmlDocument document("<method>x</method>");
    EXPECT_EQ(document.GetText("method"), "x");
    // An unknown name gives the same empty string as an element without content, so callers cannot
    // tell them apart by the text.
    EXPECT_EQ(document.GetText("Method"), "");
    EXPECT_EQ(document.GetText("missing"), "");
}

// The same bad text goes to both calls: Parse refuses it before touching the stored elements,
// while Load drops the old ones even though it fails.
TEST(TOXmlDocument, FailedLoadLeavesItEmptyFailedParseChangesNothing) {
    xml::TOXmlDocument document("<a>1</a>");
    EXPECT_FALSE(document.Parse("b>c<"));
    EXPECT_EQ(document.Serialize(), "<a>1</a>");
    EXPECT_FALSE(document.Load("b>c<"));
    EXPECT_EQ(document.Serialize(), "");
    EXPECT_EQ(document.NextName(), "");
}

TEST(TOXmlDocument, ParseAddsKeepsFirstAndLeavesCursor) {
    xml::TOXmlDocument document;
    ASSERT_TRUE(document.Load("<b>1</b>"));
    ASSERT_TRUE(document.Parse("<c>2</c><b>3</b><a>4</a>"));
    // The existing b keeps 1 over the later 3, and the new names are sorted in around it.
    EXPECT_EQ(document.Serialize(), "<a>4</a><b>1</b><c>2</c>");
    // The cursor stood on b since the Load; Parse did not move it.
    EXPECT_EQ(document.NextName(), "b");
    // The walk went from b to c, so the a that Parse added ahead of the cursor is not visited.
    EXPECT_EQ(document.NextName(), "c");
    EXPECT_EQ(document.NextName(), "");
}

TEST(TOXmlDocument, AddElementAndClear) {
    xml::TOXmlDocument document;
    EXPECT_TRUE(document.AddElement("r", "<x>1</x>", ""));
    // Adding a name that exists still returns true, but neither the new content nor its attributes
    // are stored.
    EXPECT_TRUE(document.AddElement("r", "other", "k=v"));
    EXPECT_TRUE(document.AddElement("q", "", "K='v w' j"));
    // j comes before K because attribute order ignores case; by byte value K would be first. Empty
    // attribute text gives r a plain tag without a trailing blank.
    EXPECT_EQ(document.Serialize(), "<q j=\"\" K=\"v w\"></q><r><x>1</x></r>");
    document.Clear();
    EXPECT_EQ(document.Serialize(), "");
    EXPECT_EQ(document.NextName(), "");
    // A null pointer loads successfully, just as empty text does.
    EXPECT_TRUE(document.Load(static_cast<const char *>(nullptr)));
}

}  // namespace
