#include "files/value_conversion.h"

#include <cmath>

#include "files/channel_header.h"

namespace EboFile {

namespace {

constexpr double kRelativeTolerance = 0.00001;

// The marker test in a form the compiler can turn into vector code: no
// branches, the NaN case chosen outside the loop.
template <bool NanMarker>
inline bool Matches(double v, double marker, double tolerance) {
    if constexpr (NanMarker) return v != v;
    return (v == marker) | (std::fabs(v - marker) < tolerance);
}

template <bool Raw, bool Scale, bool NanMarker>
void ConvertLoop(double *values, size_t n, const ValueConversion &c, double tolerance) {
    const double factor = c.factor, offset = c.offset;
    const double marker = c.channelNoValue, replacement = c.fileNoValue;
    for (size_t i = 0; i < n; ++i) {
        double v = values[i];
        if constexpr (Raw) {
            bool noValue = Matches<NanMarker>(v, marker, tolerance);
            if constexpr (Scale) v = v * factor + offset;
            values[i] = noValue ? replacement : v;
        } else {
            if constexpr (Scale) v = v * factor + offset;
            values[i] = Matches<NanMarker>(v, marker, tolerance) ? replacement : v;
        }
    }
}

template <bool Raw, bool Scale>
void ConvertChoosingMarker(double *values, size_t n, const ValueConversion &c, double tolerance) {
    if (std::isnan(c.channelNoValue))
        ConvertLoop<Raw, Scale, true>(values, n, c, tolerance);
    else
        ConvertLoop<Raw, Scale, false>(values, n, c, tolerance);
}

}  // namespace

double NoValueTolerance(double marker) {
    return std::isfinite(marker) ? kRelativeTolerance * std::fabs(marker) : 0.0;
}

bool MatchesNoValue(double v, double marker) {
    if (std::isnan(marker)) return std::isnan(v);
    return Matches<false>(v, marker, NoValueTolerance(marker));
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

void ConvertValues(double *values, size_t n, const ValueConversion &c) {
    double tolerance = NoValueTolerance(c.channelNoValue);
    if (c.noValueIsRaw) {
        if (c.scale)
            ConvertChoosingMarker<true, true>(values, n, c, tolerance);
        else
            ConvertChoosingMarker<true, false>(values, n, c, tolerance);
    } else {
        if (c.scale)
            ConvertChoosingMarker<false, true>(values, n, c, tolerance);
        else
            ConvertChoosingMarker<false, false>(values, n, c, tolerance);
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
