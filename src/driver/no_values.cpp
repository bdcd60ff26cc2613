#include "driver/no_values.h"

#include <cmath>

namespace driver {

namespace {

bool Matches(double v, double marker) {
    return v == marker || (std::isnan(marker) && std::isnan(v));
}

}  // namespace

bool IsNoValue(double v, const NoValueMarkers &markers) {
    return Matches(v, markers.channel) || Matches(v, markers.loaded);
}

void ReplaceNoValues(double *values, int64_t n, const NoValueMarkers &markers, double replacement) {
    if (values == nullptr) return;
    const bool nanMarker = std::isnan(markers.channel) || std::isnan(markers.loaded);
    if (!nanMarker) {
        // The common case in one tight loop: two exact comparisons per value.
        const double a = markers.channel, b = markers.loaded;
        for (int64_t i = 0; i < n; ++i)
            if (values[i] == a || values[i] == b) values[i] = replacement;
        return;
    }
    for (int64_t i = 0; i < n; ++i)
        if (IsNoValue(values[i], markers)) values[i] = replacement;
}

}  // namespace driver
