// Reading a header's date and time texts with the header's own time format
// (for example dd.mm.yyyy hh:nn:ss): the format is cut into runs of one
// repeated character, and the numbers of the text are matched to the runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace driver {

// Calendar fields read from a date or time text; fields the text does not
// give keep these defaults.
struct DateFields {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The format cut into runs of one repeated character, in order:
// "dd.mm.yyyy" gives "dd", ".", "mm", ".", "yyyy".
std::vector<std::string> SplitFormatRuns(std::string_view format);

// Reads text against the runs of a format. A separator of the text that also
// occurs in the format (after the last one matched) moves the following
// number to the run after it, so "12:34:56" fills the time fields of a
// format that begins with a date. Separators the format lacks keep their
// place, so numbers are then matched to runs by position. A run selects a
// field by its first letter: d day, m month, y year, h hour, n minute,
// s second (lower case only).
DateFields ParseDateText(const std::vector<std::string> &runs, std::string_view text);

}  // namespace driver
