// Which channel values reach the host as the double no-value default.
//
// Two numbers mark a no-value among the values a reader hands out: the
// channel's own no-value, and the number the reader's loading put at the
// positions it found to be no-values (for a header file the file's no-value,
// which differs from the channel's when the header gives the channel a marker
// of its own). A value is a no-value when it equals either of them, or when
// it is not a number: a NaN cannot be compared with any marker, and hosts
// never receive NaN as data. A NaN marker thus matches NaN values only, so
// that it does not turn every value into the default. Every other value
// reaches the host as read.
#pragma once

#include <cstdint>

namespace driver {

struct NoValueMarkers {
    double channel = 0.0;  // the channel's no-value
    double loaded = 0.0;   // what loading put at the no-value positions
};

// v is one of the two markers (see above).
bool IsNoValue(double v, const NoValueMarkers &markers);

// Replaces, in place, each of the n values that is a no-value by replacement.
void ReplaceNoValues(double *values, int64_t n, const NoValueMarkers &markers, double replacement);

}  // namespace driver
