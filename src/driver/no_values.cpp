#include "driver/no_values.h"

#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace driver {

bool IsNoValue(double v, const NoValueMarkers &markers) {
    return std::isnan(v) || v == markers.channel || v == markers.loaded;
}

void ReplaceNoValues(double *values, int64_t n, const NoValueMarkers &markers, double replacement) {
    if (values == nullptr) return;
    // The NaN test and two exact comparisons per value, without branches:
    // every value is stored back, replaced or not. Two at a time where the
    // target has SSE2 (both targets build with it), so that the pass costs
    // little more than reading and writing the values.
    const double a = markers.channel, b = markers.loaded;
    int64_t i = 0;
#ifdef __SSE2__
    const __m128d va = _mm_set1_pd(a), vb = _mm_set1_pd(b), vr = _mm_set1_pd(replacement);
    for (; i + 2 <= n; i += 2) {
        const __m128d v = _mm_loadu_pd(values + i);
        const __m128d noValue =
            _mm_or_pd(_mm_cmpunord_pd(v, v), _mm_or_pd(_mm_cmpeq_pd(v, va), _mm_cmpeq_pd(v, vb)));
        _mm_storeu_pd(values + i, _mm_or_pd(_mm_and_pd(noValue, vr), _mm_andnot_pd(noValue, v)));
    }
#endif
    for (; i < n; ++i) {
        const double v = values[i];
        const bool noValue = (v != v) | (v == a) | (v == b);
        values[i] = noValue ? replacement : v;
    }
}

}  // namespace driver
