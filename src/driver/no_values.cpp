#include "driver/no_values.h"

#include <cmath>

namespace driver {

bool IsNoValue(double v, const NoValueMarkers &markers) {
    return std::isnan(v) || v == markers.channel || v == markers.loaded;
}

void ReplaceNoValues(double *values, int64_t n, const NoValueMarkers &markers, double replacement) {
    if (values == nullptr) return;
    // One tight loop: the NaN test and two exact comparisons per value.
    const double a = markers.channel, b = markers.loaded;
    for (int64_t i = 0; i < n; ++i) {
        const double v = values[i];
        if (std::isnan(v) || v == a || v == b) values[i] = replacement;
    }
}

}  // namespace driver
