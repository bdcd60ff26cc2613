// The MME line format: chunked line reading and the number of a data line.
#include "files/mme_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "files/line_source.h"
#include "files/text_helpers.h"
#include "platform/ascii.h"
#include "mme_test_files.h"

namespace {

using EboFile::LineSource;
using EboFile::MmeDataLineNumber;
using EboFile::MmeKeyNumber;
using EboFile::SplitMmeKeyLine;

std::vector<std::string> ReadAll(const std::string &path, size_t chunk) {
    LineSource source(chunk);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not compile in
    // a function that returns the lines.
    EXPECT_TRUE(source.Open(path));
    std::vector<std::string> lines;
    std::string_view line;
    while (source.NextLine(line)) lines.emplace_back(line);
    return lines;
}

TEST(LineSource, SplitsAtLfDroppingOneCrBeforeItWhateverTheChunkSize) {
    mme_test::TempDir dir;
    std::string longLine(5000, 'x');
    // Only the one CR directly before an LF goes: "c\rd\r\r\n" keeps its inner CR and one of the
    // last two. The final "last\r" has no LF, yet loses its CR at the end of the file too.
    std::string path = dir.Write("lines", "a\r\nb\n\r\nc\rd\r\r\n\n" + longLine + "\r\nlast\r");
    const std::vector<std::string> expected = {"a", "b", "", "c\rd\r", "", longLine, "last"};
    // The tiny chunks put a boundary between a CR and its LF, and the 5000-character line spans
    // several chunks at every size but the largest.
    for (size_t chunk : {1, 2, 3, 7, 64, 4096, 1 << 20})
        EXPECT_EQ(ReadAll(path, chunk), expected) << chunk;
}

TEST(LineSource, EmptyAndMissingFiles) {
    mme_test::TempDir dir;
    // An empty file has no lines at all, not one empty line.
    EXPECT_TRUE(ReadAll(dir.Write("empty", ""), 16).empty());
    EXPECT_EQ(ReadAll(dir.Write("one", "x"), 16), std::vector<std::string>{"x"});
    LineSource source;
    EXPECT_FALSE(source.Open(dir.File("absent")));
    EXPECT_FALSE(source.Open(dir.File("")));  // a directory is not opened
    std::string_view line;
    EXPECT_FALSE(source.NextLine(line));
}

// A data line's number the slow, general way: its working copy (trimmed,
// lower case, TABs as blanks), then the first comma-separated field of it.
bool SlowNumber(const std::string &line, double &value) {
    // Trimming comes first, then lower case turns a D exponent into d and inner TABs become
    // blanks, so GetFieldDouble sees one uniform form.
    std::string copy(EboFile::TrimmedView(line));
    for (char &c : copy) c = c == '\t' ? ' ' : platform::ToLowerAscii(c);
    const bool has = EboFile::GetFieldDouble(copy, 0, value, ',');
    if (!has) value = 0.0;
    return has;
}

struct NumberCase {
    const char *line;
    bool hasNumber;
    double value;
};

TEST(MmeDataLineNumber, ReadsWhatTheCRunTimeReads) {
    // A number may end at a blank or a comma, so "1 2" and "1,5" both read as 1. A lone sign or
    // point, or an empty first field as in ",5", counts as a number of value 0, while a blank line
    // or a stray character as in "1x" means no number.
    const NumberCase cases[] = {
        {"1.5", true, 1.5},         {"  +2  ", true, 2.0},
        {"\t-3.25\t", true, -3.25}, {"1.5D3", true, 1500.0},
        {"2d-1", true, 0.2},        {"1E2", true, 100.0},
        {"-", true, 0.0},           {".", true, 0.0},
        {"+", true, 0.0},           {"-.", true, 0.0},
        {"1.", true, 1.0},          {".5", true, 0.5},
        {"1e", true, 1.0},          {"1e+", true, 1.0},
        {"1 2", true, 1.0},         {"1,5", true, 1.0},
        {",5", true, 0.0},          {"3e-1,x", true, 0.3},
        {"1e5e3", true, 1e5},       {"--5", true, 0.0},
        {"1e999", true, HUGE_VAL},  {"-1e999", true, -HUGE_VAL},
        {"1e-999", true, 0.0},      {"0", true, 0.0},
        {"", false, 0.0},           {"   ", false, 0.0},
        {"1x", false, 0.0},         {"***", false, 0.0},
        {"1\v2", false, 0.0},       {"#5", false, 0.0},
        {"0x10", false, 0.0},
    };
    for (const NumberCase &c : cases) {
        // No case expects -7, so a value that was never written cannot pass for a result.
        double value = -7.0;
        EXPECT_EQ(MmeDataLineNumber(c.line, value), c.hasNumber) << '"' << c.line << '"';
        if (c.hasNumber) {
            EXPECT_EQ(value, c.value) << '"' << c.line << '"';
        }
        // The slow way has to meet the same table, as the random tests below use it as their
        // measure.
        double slow = -7.0;
        EXPECT_EQ(SlowNumber(c.line, slow), c.hasNumber) << '"' << c.line << '"';
        if (c.hasNumber) {
            EXPECT_EQ(slow, c.value) << '"' << c.line << '"';
        }
    }
    double value = 0.0;
    ASSERT_TRUE(MmeDataLineNumber("-0", value));
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(value));
}

TEST(MmeDataLineNumber, AgreesWithTheLineReaderOnRandomLines) {
    // Lines over the alphabet that matters, starting with a non-letter.
    const char alphabet[] = "0123456789012345678901234567890123456789+-.eEdD ,\t\vxX";
    std::mt19937 random(12345);
    // sizeof counts the terminating NUL as well, so the last character of the alphabet is at
    // sizeof - 2.
    std::uniform_int_distribution<size_t> pick(0, sizeof(alphabet) - 2);
    std::uniform_int_distribution<int> length(1, 40);
    for (int n = 0; n < 200000; ++n) {
        std::string line;
        for (int k = length(random); k > 0; --k) line += alphabet[pick(random)];
        // Key lines are not data lines, so they are skipped and fewer than 200000 comparisons may
        // be made.
        if (EboFile::IsMmeKeyLine(line)) continue;
        double fast = 0.0, slow = 0.0;
        bool fastHas = MmeDataLineNumber(line, fast);
        bool slowHas = SlowNumber(line, slow);
        ASSERT_EQ(fastHas, slowHas) << '"' << line << '"';
        if (fastHas) {
            // Comparing the bytes is stricter than ==, which would let 0.0 pass for -0.0.
            ASSERT_EQ(std::memcmp(&fast, &slow, sizeof(double)), 0)
                << '"' << line << "\" " << fast << " " << slow;
        }
    }
    // Long digit runs take the slow path inside and still agree.
    std::string digits(300, '7');
    // 300 sevens are about 7.8e299, still below the largest double of about 1.8e308, so none of
    // these overflows and the comparison is between finite values.
    for (const std::string &line :
         {digits, "0." + digits, digits + "e-280", "-" + digits + "d-5"}) {
        double fast = 0.0, slow = 0.0;
        ASSERT_TRUE(MmeDataLineNumber(line, fast));
        ASSERT_TRUE(SlowNumber(line, slow));
        EXPECT_EQ(fast, slow) << line;
    }
}

TEST(MmeDataLineNumber, NumbersAsWritersPrintThemAreCorrectlyRounded) {
    // Exact expectations, on every target.
    const struct {
        const char *line;
        // Hexadecimal literals give the exact bits, so the expectation does not depend on how the
        // compiler converts decimals.
        double value;
    } pinned[] = {
        {"262227037.3798d+24", 0x1.9db8a82d0c9adp+107},
        {"-4503599627370497.5", -0x1.0000000000002p+52},
        {"0.000000001234567e-13", 0x1.2a7ffefb6e274p-73},
        {"8.98846567431158e21", 0x1.e74404f3daadbp+72},
        {"1e22", 0x1.0f0cf064dd592p+73},
        {"3.0517578125e-5", 0x1.0p-15},
        {"-7.1234567890123456E+19", -0x1.ee4a030a21a0cp+65},
        {"9007199254740992", 0x1.0p+53},
        {"2.2250738585072014E-22", 0x1.0cfeb353a97dbp-72},
    };
    // The second case is a tie: doubles at 2^52 are 1 apart, so 4503599627370497.5 lies midway
    // between ...497 and ...498 and goes to the even one, 2^52 + 2.
    for (const auto &c : pinned) {
        double value = 0.0;
        ASSERT_TRUE(MmeDataLineNumber(c.line, value)) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
#ifndef _WIN32
    // Random ones around where the short way of reading them ends (15 to 20
    // digits, powers of ten near +-22, 2^53) against the general conversion,
    // which rounds correctly here; the 32-bit Windows run-time's does not
    // for every digit string, so the pinned cases stand for it there.
    std::mt19937 random(54321);
    std::uniform_int_distribution<int> digitCount(1, 20), exponentPick(-30, 30);
    std::uniform_int_distribution<int> formPick(0, 3);
    for (int n = 0; n < 200000; ++n) {
        std::string number;
        if (random() % 2) number += random() % 2 ? '-' : '+';
        int count = digitCount(random);
        // point runs from 0 to count. At 0 the number starts with the point; at count the loop
        // never reaches it and the number has none.
        int point = int(random() % unsigned(count + 1));
        for (int k = 0; k < count; ++k) {
            if (k == point) number += '.';
            number += char('0' + random() % 10);
        }
        // Replaces every thousandth number, sign included, by 2^53 plus 0, 1 or 2. A double cannot
        // hold 2^53 + 1 = 9007199254740993, which is a tie and rounds to the even
        // 9007199254740992.
        if (n % 1000 == 0) number = std::to_string((uint64_t(1) << 53) + uint64_t(n % 3)) + ".";
        // The exponent drawn may be negative, so the fixed signs also produce "d+-5" or "e--5".
        // Both ways must still find a number there and agree on it.
        switch (formPick(random)) {
            case 0: break;
            case 1: number += "E" + std::to_string(exponentPick(random)); break;
            case 2: number += "d+" + std::to_string(exponentPick(random)); break;
            default: number += "e-" + std::to_string(exponentPick(random)) + " ,x"; break;
        }
        double fast = 0.0, slow = 0.0;
        ASSERT_TRUE(MmeDataLineNumber(number, fast)) << number;
        ASSERT_TRUE(SlowNumber(number, slow)) << number;
        ASSERT_EQ(std::memcmp(&fast, &slow, sizeof(double)), 0)
            << '"' << number << "\" " << fast << " " << slow;
    }
#endif
}

TEST(SplitMmeKeyLine, KeyAndValueColumns) {
    // The blanks around the value are there to be dropped by the split.
    const std::string interval = mme_test::Key("Sampling interval", " 1.5E-4 ");
    ASSERT_TRUE(EboFile::IsMmeKeyLine(interval));
    EboFile::MmeKeyParts line = SplitMmeKeyLine(interval);
    EXPECT_EQ(line.key, "Sampling interval");
    EXPECT_EQ(line.value, "1.5E-4");
    double number = 0.0;
    EXPECT_TRUE(MmeKeyNumber(line, number));
    EXPECT_EQ(number, 1.5e-4);

    // A key longer than the key columns runs into the separator column.
    line = SplitMmeKeyLine("Name of a very long key that runs on:abc");
    // The split goes by column, not by the colon: "that" ends in column 28, the blank in column 29
    // is dropped, and the value starts in column 30 with its colon kept.
    EXPECT_EQ(line.key, "Name of a very long key that");
    EXPECT_EQ(line.value, "runs on:abc");
    EXPECT_FALSE(MmeKeyNumber(line, number));

    // An indented line is a data line, and this one holds no number.
    EXPECT_FALSE(EboFile::IsMmeKeyLine("  Value  1,2"));
    double value = 0.0;
    EXPECT_FALSE(MmeDataLineNumber("  Value  1,2", value));
    EXPECT_FALSE(SlowNumber("  Value  1,2", value));
}

}  // namespace
