#include "driver/date_text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using driver::DateFields;

TEST(SplitFormatRunsTest, CutsIntoRunsOfOneCharacter) {
    EXPECT_EQ(
        driver::SplitFormatRuns("dd.mm.yyyy hh:nn:ss"),
        (std::vector<std::string>{"dd", ".", "mm", ".", "yyyy", " ", "hh", ":", "nn", ":", "ss"}));
    EXPECT_EQ(driver::SplitFormatRuns("hh::nn"), (std::vector<std::string>{"hh", "::", "nn"}));
    EXPECT_TRUE(driver::SplitFormatRuns("").empty());
}

struct DateCase {
    const char *format;
    const char *text;
    DateFields expected;
};

std::ostream &operator<<(std::ostream &os, const DateCase &c) {
    return os << '"' << c.format << "\" / \"" << c.text << '"';
}

class ParseDateTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ParseDateTextTest, FillsTheFieldsOfTheRuns) {
    const DateCase &c = GetParam();
    const DateFields f = driver::ParseDateText(driver::SplitFormatRuns(c.format), c.text);
    EXPECT_EQ(f.year, c.expected.year);
    EXPECT_EQ(f.month, c.expected.month);
    EXPECT_EQ(f.day, c.expected.day);
    EXPECT_EQ(f.hour, c.expected.hour);
    EXPECT_EQ(f.minute, c.expected.minute);
    EXPECT_EQ(f.second, c.expected.second);
}

// Fields: year, month, day, hour, minute, second; defaults 0, 1, 1, 0, 0, 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, ParseDateTextTest,
    ::testing::Values(
        DateCase{"dd.mm.yyyy hh:nn:ss", "19.02.2004", {2004, 2, 19, 0, 0, 0}},
        // A time text alone moves past the date runs to the runs after ':'.
        DateCase{"dd.mm.yyyy hh:nn:ss", "12:34:56", {0, 1, 1, 12, 34, 56}},
        DateCase{"dd.mm.yyyy hh:nn:ss", "19.02.2004 12:34:56", {2004, 2, 19, 12, 34, 56}},
        DateCase{"dd.mm.yyyy hh:nn:ss", " 10:20:30", {0, 1, 1, 10, 20, 30}},
        DateCase{"yyyy-mm-dd hh:nn:ss", "2004-02-19", {2004, 2, 19, 0, 0, 0}},
        DateCase{"yyyy-mm-dd hh:nn:ss", "08:15:00", {0, 1, 1, 8, 15, 0}},
        DateCase{"mm/dd/yyyy", "02/19/2004", {2004, 2, 19, 0, 0, 0}},
        DateCase{"hh:nn:ss dd.mm.yyyy", "07:05:09 01.12.1999", {1999, 12, 1, 7, 5, 9}},
        // Separators the format lacks keep their place: numbers go by position.
        DateCase{"dd.mm.yyyy", "19/02/2004", {2004, 2, 19, 0, 0, 0}},
        DateCase{"ddmmyyyy", "19.02.2004", {2, 1, 19, 0, 0, 0}},
        // Each format separator is used once; later ones fall back to position.
        DateCase{"dd.mm.yyyy", "1.2.3.4", {3, 2, 1, 0, 0, 0}},
        // Upper-case letters select no field.
        DateCase{"DD.MM.YYYY", "19.02.2004", {0, 1, 1, 0, 0, 0}},
        // No digits, no text, no format: the defaults.
        DateCase{"dd.mm.yyyy hh:nn:ss", "  ", {0, 1, 1, 0, 0, 0}},
        DateCase{"dd.mm.yyyy hh:nn:ss", "", {0, 1, 1, 0, 0, 0}},
        DateCase{"", "19.02.2004", {0, 1, 1, 0, 0, 0}}));

}  // namespace
