// Numbers, dates and tables as ebohost writes them: exact and short, the same
// in every locale, and dates in ISO 8601.
#include "value_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ebohost {
namespace {

TEST(ValueFormat, NumbersAreShortAndReadBackExactly) {
    const struct {
        double value;
        const char *text;
    } cases[] = {{1.5, "1.5"},     {-0.005, "-0.005"},      {1e300, "1e+300"},
                 {0.1 + 0.2, "0.30000000000000004"},          {-9999, "-9999"},
                 {0.0, "0"}};
    for (const auto &c : cases) {
        EXPECT_EQ(FormatDouble(c.value), c.text);
        EXPECT_EQ(std::strtod(FormatDouble(c.value).c_str(), nullptr), c.value);
    }
    // A REAL32 sample as the float it is, not as the 17 digits of its double.
    EXPECT_EQ(FormatFloat(1.5157053f), "1.5157053");
    EXPECT_EQ(FormatDouble(static_cast<double>(1.5157053f)), "1.5157053470611572");
}

TEST(ValueFormat, ComputedValuesHideTheRoundingOfTheirSum) {
    const double t = -0.005 + 3550 * 0.0001;  // 0.35000000000000003
    ASSERT_NE(t, 0.35);
    EXPECT_EQ(FormatComputed(t), "0.35");
    EXPECT_EQ(FormatComputed(509.5), "509.5");
    EXPECT_EQ(FormatComputed(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(FormatComputed(-0.0299 - -0.03, 10), "0.0001");  // a step between two of them
}

TEST(ValueFormat, DatesAreIso8601) {
    const struct {
        DateValue value;
        const char *text;
    } cases[] = {
        {{63244281600.0, 0.0}, "2004-02-19T00:00:00"},
        {{62167132800.0, 0.0}, "1970-01-01T00:00:00"},
        {{31536000.0, 0.0}, "0001-01-01T00:00:00"},
        {{63882950400.0 + 34200.0, 0.0}, "2024-05-16T09:30:00"},
        {{45296.0, 0.0}, "12:34:56"},  // a time of day alone
        {{45296.0, 0.25}, "12:34:56.25"},
        {{63244281600.0 + 86399.0, 0.9999999999}, "2004-02-20T00:00:00"},  // rounded up
        {{1e300, 0.0}, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(FormatDate(c.value), c.text) << c.value.seconds;

    // The measurement's date and its time of day make one date-time.
    EXPECT_EQ(FormatDateTime({63882950400.0, 0.0}, {34200.0, 0.0}), "2024-05-16T09:30:00");
    EXPECT_EQ(FormatDateTime({63882950400.0, 0.0}, {0.0, 0.0}), "2024-05-16T00:00:00");
    EXPECT_EQ(FormatDateTime({0.0, 0.0}, {34200.0, 0.0}), "00:00:00");
}

TEST(ValueFormat, PlaceholdersAreRecognised) {
    EXPECT_TRUE(IsNoValue(1.1111111e300));
    EXPECT_FALSE(IsNoValue(1.1111111e299));
    EXPECT_TRUE(IsEmptyExtent(DBL_MAX));
    EXPECT_TRUE(IsEmptyExtent(-DBL_MAX));
    EXPECT_FALSE(IsEmptyExtent(0.0));
}

std::string Printed(const TextTable &table, size_t indent = 0) {
    std::FILE *f = std::tmpfile();
    table.Print(f, indent);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

TEST(TextTable, ColumnsAlignByCharactersNotBytes) {
    TextTable table({{"index", TextTable::kRight}, {"name"}, {"unit"}});
    table.AddRow({"0", "Öldruck", "bar"});
    table.AddRow({"10", "Zeit", "°C"});
    table.AddRow({"2", "Drehzahl"});  // a missing cell is empty
    EXPECT_EQ(Printed(table, 2),
              "  index  name      unit\n"
              "      0  Öldruck   bar\n"
              "     10  Zeit      °C\n"
              "      2  Drehzahl\n");
}

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(CsvField("Speed [1/min]"), "Speed [1/min]");
    EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(CsvField("a,b", ';'), "a,b");
    EXPECT_EQ(CsvField("a;b", ';'), "\"a;b\"");
}

}  // namespace
}  // namespace ebohost
