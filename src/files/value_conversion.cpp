#include "files/value_conversion.h"

#include <algorithm>
#include <cmath>

#include "files/channel_header.h"

namespace EboFile {

namespace {

constexpr double kRelativeTolerance = 0.00001;

// How a value is tested against a marker, chosen once per run: a NaN marker
// matches NaN; a marker with tolerance 0 (0, infinite, or so small that the
// tolerance underflows) matches exactly; any other marker matches within the
// tolerance, which includes the exact match.
enum class MarkerTest { NaN, Exact, Near };

MarkerTest TestFor(double marker, double tolerance) {
    if (std::isnan(marker)) return MarkerTest::NaN;
    return tolerance > 0.0 ? MarkerTest::Near : MarkerTest::Exact;
}

// The marker test in a form the compiler can turn into vector code.
template <MarkerTest T>
inline bool Matches(double v, double marker, double tolerance) {
    if constexpr (T == MarkerTest::NaN) return v != v;
    if constexpr (T == MarkerTest::Exact) return v == marker;
    return std::fabs(v - marker) < tolerance;
}

template <bool Raw, bool Scale, MarkerTest T>
void ConvertLoop(double *values, size_t n, const ValueConversion &c, double tolerance) {
    const double factor = c.factor, offset = c.offset;
    const double marker = c.channelNoValue, replacement = c.fileNoValue;
    auto convert = [&](double v) {
        if constexpr (Raw) {
            bool noValue = Matches<T>(v, marker, tolerance);
            if constexpr (Scale) v = v * factor + offset;
            return noValue ? replacement : v;
        } else {
            if constexpr (Scale) v = v * factor + offset;
            return Matches<T>(v, marker, tolerance) ? replacement : v;
        }
    };
    // Groups of a fixed size, so that the compiler turns each group into
    // vector code at the default optimisation level too.
    constexpr size_t kGroup = 8;
    size_t i = 0;
    for (; i + kGroup <= n; i += kGroup)
        for (size_t j = 0; j < kGroup; ++j) values[i + j] = convert(values[i + j]);
    for (; i < n; ++i) values[i] = convert(values[i]);
}

void ScaleLoop(double *values, size_t n, double factor, double offset) {
    constexpr size_t kGroup = 8;
    size_t i = 0;
    for (; i + kGroup <= n; i += kGroup)
        for (size_t j = 0; j < kGroup; ++j) values[i + j] = values[i + j] * factor + offset;
    for (; i < n; ++i) values[i] = values[i] * factor + offset;
}

template <bool Raw, bool Scale>
void ConvertChoosingTest(double *values, size_t n, const ValueConversion &c, double tolerance) {
    switch (TestFor(c.channelNoValue, tolerance)) {
        case MarkerTest::NaN:
            ConvertLoop<Raw, Scale, MarkerTest::NaN>(values, n, c, tolerance);
            break;
        case MarkerTest::Exact:
            ConvertLoop<Raw, Scale, MarkerTest::Exact>(values, n, c, tolerance);
            break;
        case MarkerTest::Near:
            ConvertLoop<Raw, Scale, MarkerTest::Near>(values, n, c, tolerance);
            break;
    }
}

}  // namespace

double NoValueTolerance(double marker) {
    return std::isfinite(marker) ? kRelativeTolerance * std::fabs(marker) : 0.0;
}

bool MatchesNoValue(double v, double marker) {
    double tolerance = NoValueTolerance(marker);
    switch (TestFor(marker, tolerance)) {
        case MarkerTest::NaN:
            return Matches<MarkerTest::NaN>(v, marker, tolerance);
        case MarkerTest::Exact:
            return Matches<MarkerTest::Exact>(v, marker, tolerance);
        default:
            return Matches<MarkerTest::Near>(v, marker, tolerance);
    }
}

ValueConversion ConversionOf(const ChannelHeader &channel, double fileNoValue) {
    ValueConversion c;
    c.factor = channel.incrementOrFactor;
    c.offset = channel.startOrOffset;
    c.scale = c.factor != 1.0 || c.offset != 0.0;
    c.noValueIsRaw = channel.noValueIsRaw;
    c.channelNoValue = channel.noValue;
    c.fileNoValue = fileNoValue;
    return c;
}

void RestrictToDecodedRange(ValueConversion &c, double lo, double hi) {
    double a = lo, b = hi;
    if (!c.noValueIsRaw && c.scale) {
        if (!std::isfinite(c.factor) || !std::isfinite(c.offset)) return;
        // Rounding is monotone, so every scaled number lies between the
        // scaled ends.
        a = std::fmin(lo * c.factor + c.offset, hi * c.factor + c.offset);
        b = std::fmax(lo * c.factor + c.offset, hi * c.factor + c.offset);
    }
    if (!std::isfinite(a) || !std::isfinite(b)) return;
    const double m = c.channelNoValue;
    // Finite numbers match neither a NaN nor an infinite marker.
    if (!std::isfinite(m)) {
        c.markerCanMatch = false;
        return;
    }
    // A generous margin over the tolerance covers the rounding of the test.
    double slack =
        NoValueTolerance(m) * 2 + 1e-9 * (std::fabs(m) + std::fmax(std::fabs(a), std::fabs(b)));
    if (m + slack < a || m - slack > b) c.markerCanMatch = false;
}

bool PlanIntegerConversion(const ValueConversion &c, double lo, double hi, DecodeSteps &steps) {
    steps = DecodeSteps{};
    steps.scale = c.scale;
    steps.factor = c.factor;
    steps.offset = c.offset;
    ValueConversion narrowed = c;
    RestrictToDecodedRange(narrowed, lo, hi);
    if (!narrowed.markerCanMatch) return true;

    // The test of the general conversion, on one decoded integer.
    const bool compareScaled = c.scale && !c.noValueIsRaw;
    auto matches = [&](double d) {
        return MatchesNoValue(compareScaled ? d * c.factor + c.offset : d, c.channelNoValue);
    };
    double guess = compareScaled ? (c.channelNoValue - c.offset) / c.factor : c.channelNoValue;
    if (!std::isfinite(guess)) return false;
    guess = std::clamp(std::round(guess), lo, hi);
    // An integer next to the marker's preimage that matches; when none does,
    // the general conversion decides each value.
    double inside = 0.0;
    bool found = false;
    for (double d = std::max(lo, guess - 2); d <= std::min(hi, guess + 2) && !found; d += 1.0)
        if (matches(d)) inside = d, found = true;
    if (!found) return false;
    // The ends of the interval of matching integers around it.
    double a = lo, b = inside;  // first match in lo ... inside
    while (a < b) {
        double mid = std::floor(a + (b - a) / 2);
        if (matches(mid))
            b = mid;
        else
            a = mid + 1;
    }
    steps.markLow = a;
    a = inside, b = hi;  // last match in inside ... hi
    while (a < b) {
        double mid = std::ceil(a + (b - a) / 2);
        if (matches(mid))
            a = mid;
        else
            b = mid - 1;
    }
    steps.markHigh = a;
    steps.mark = true;
    steps.markReplacement = c.fileNoValue;
    return true;
}

void ConvertValues(double *values, size_t n, const ValueConversion &c) {
    if (!c.markerCanMatch) {
        if (c.scale) ScaleLoop(values, n, c.factor, c.offset);
        return;
    }
    double tolerance = NoValueTolerance(c.channelNoValue);
    if (c.noValueIsRaw) {
        if (c.scale)
            ConvertChoosingTest<true, true>(values, n, c, tolerance);
        else
            ConvertChoosingTest<true, false>(values, n, c, tolerance);
    } else {
        if (c.scale)
            ConvertChoosingTest<false, true>(values, n, c, tolerance);
        else
            ConvertChoosingTest<false, false>(values, n, c, tolerance);
    }
}

ExtentAccumulator::ExtentAccumulator(double channelNoValue, double fileNoValue)
    : channelNoValue_(channelNoValue),
      fileNoValue_(fileNoValue),
      fileTolerance_(NoValueTolerance(fileNoValue)) {}

void ExtentAccumulator::Add(const double *values, size_t n) {
    double vMin = values_.minimum, vMax = values_.maximum;
    double sMin = scan_.minimum, sMax = scan_.maximum;
    const double channelMarker = channelNoValue_, fileMarker = fileNoValue_;
    const double tolerance = fileTolerance_;
    for (size_t i = 0; i < n; ++i) {
        double v = values[i];
        // A NaN value never takes the minimum or maximum: the comparisons are false.
        bool nearFileMarker = (v == fileMarker) | (std::fabs(v - fileMarker) <= tolerance);
        if (!nearFileMarker) {
            vMin = v <= vMin ? v : vMin;
            vMax = v >= vMax ? v : vMax;
        }
        if (!((v == fileMarker) | (v == channelMarker))) {
            sMin = v <= sMin ? v : sMin;
            sMax = v >= sMax ? v : sMax;
        }
    }
    values_.minimum = vMin;
    values_.maximum = vMax;
    scan_.minimum = sMin;
    scan_.maximum = sMax;
}

}  // namespace EboFile
