// Fuzz entry: a header's date and time texts read against its time format.
// The input is the format, then the text, as two parts; the fields read go
// on to the date value the host receives.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "driver/date_text.h"
#include "fuzz_entries.h"
#include "input_parts.h"
#include "plugin/value_record.h"

namespace fuzz {

int DateText(const uint8_t *data, size_t size) {
    std::vector<std::string_view> parts = SplitParts(AsText(data, size), 2);
    const std::string_view format = parts[0];
    const std::string_view text = parts.size() > 1 ? parts[1] : parts[0];

    const std::vector<std::string> runs = driver::SplitFormatRuns(format);
    std::string joined;
    for (const std::string &run : runs) {
        Check(!run.empty(), "an empty run");
        Check(run.find_first_not_of(run[0]) == std::string::npos, "a run of two characters");
        joined += run;
    }
    Check(joined == format, "the runs do not make up the format");
    for (size_t i = 1; i < runs.size(); ++i)
        Check(runs[i][0] != runs[i - 1][0], "two runs of one character side by side");

    // The fields as the measurement's date attribute delivers them.
    const driver::DateFields f = driver::ParseDateText(runs, text);
    const DateValue date = plugin::ToDateValue(f.year, f.month, f.day, f.hour, f.minute, f.second);
    Check(std::isfinite(date.seconds) && date.fraction == 0.0, "a date that is no number");
    return 0;
}

}  // namespace fuzz
