// The replacement of no-values in a run of channel values: what counts as a
// no-value, at every position of runs of every length (the pass works on two
// values at a time and finishes one by one).
#include "driver/no_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using driver::NoValueMarkers;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDefault = 1.1111111e300;

TEST(ReplaceNoValues, EachMarkerAndEveryNaNAtEveryPositionOfEveryLength) {
    const struct {
        const char *what;
        NoValueMarkers markers;
        double value;
        bool replaced;
    } cases[] = {
        {"channel marker", {-999.0, 1e300}, -999.0, true},
        {"loaded marker", {-999.0, 1e300}, 1e300, true},
        {"near a marker", {-999.0, 1e300}, -999.0000001, false},
        {"NaN under numeric markers", {-999.0, 1e300}, kNaN, true},
        {"NaN under a NaN marker", {kNaN, 1e300}, kNaN, true},
        {"number under a NaN marker", {kNaN, 1e300}, 5.0, false},
        {"minus zero under the marker 0", {0.0, 1e300}, -0.0, true},
        {"infinite marker", {-kInf, 1e300}, -kInf, true},
        {"the other infinity", {-kInf, 1e300}, kInf, false},
    };
    for (const auto &c : cases) {
        for (int n = 1; n <= 7; ++n) {
            for (int at = 0; at < n; ++at) {
                SCOPED_TRACE(testing::Message() << c.what << ", " << n << " values, at " << at);
                std::vector<double> values(size_t(n), 3.25);
                values[size_t(at)] = c.value;
                driver::ReplaceNoValues(values.data(), n, c.markers, kDefault);
                for (int k = 0; k < n; ++k) {
                    const double expected = k != at ? 3.25 : c.replaced ? kDefault : c.value;
                    EXPECT_EQ(std::memcmp(&values[size_t(k)], &expected, sizeof(double)), 0)
                        << "position " << k << ": " << values[size_t(k)];
                }
            }
        }
    }
}

}  // namespace
