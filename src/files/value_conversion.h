// From decoded numbers to channel values: the channel's linear scaling and
// its no-value marking, and the extent of the values that are not no-values.
//
// A value matches a no-value marker when it equals the marker exactly or lies
// within 0.00001 times the marker's magnitude of it (so negative markers and
// the marker 0 work); a NaN marker matches only NaN, and an infinite marker
// only itself. Values that match the channel's marker are replaced by the
// file's no-value, so after conversion every no-value position holds the
// file's no-value.
#pragma once

#include <cfloat>
#include <cstddef>

#include "files/number_decoding.h"

namespace EboFile {

struct ChannelHeader;

// The tolerance of a marker: 0.00001 times its magnitude; 0 for markers that
// are not finite.
double NoValueTolerance(double marker);

// v matches the no-value marker (see above).
bool MatchesNoValue(double v, double marker);

struct ValueConversion {
    // The scaling v * factor + offset applies unless factor is 1 and offset
    // is 0 (compared exactly).
    bool scale = false;
    double factor = 1.0;
    double offset = 0.0;
    // The channel's marker is compared with the decoded number before scaling
    // instead of with the scaled value.
    bool noValueIsRaw = false;
    double channelNoValue = 0.0;
    double fileNoValue = 0.0;
    // False when no value can match the channel's marker, so conversion is
    // the scaling alone (see RestrictToDecodedRange).
    bool markerCanMatch = true;
};

// The conversion of an explicit channel's values.
ValueConversion ConversionOf(const ChannelHeader &channel, double fileNoValue);

// Narrows conversion to decoded numbers that lie in lo ... hi (the range of
// an integer format): when no number of that range, scaled as the conversion
// says, can match the channel's marker, markerCanMatch becomes false and the
// per-value marker test is skipped. The result of a conversion is unchanged.
void RestrictToDecodedRange(ValueConversion &conversion, double lo, double hi);

// The conversion of decoded integers from lo ... hi (an integer format's
// range) as steps of the decode loop: the scaling, and the marking as the
// interval of those integers that match the channel's marker (the integers
// that match form one interval, as the scaled values are monotone). False
// when that interval cannot be pinned down; the conversion then takes
// ConvertValues. Either way the values come out the same.
bool PlanIntegerConversion(const ValueConversion &conversion, double lo, double hi,
                           DecodeSteps &steps);

// Converts n decoded numbers in place.
void ConvertValues(double *values, size_t n, const ValueConversion &conversion);

struct ValueExtent {
    double minimum = DBL_MAX;
    double maximum = -DBL_MAX;
    bool IsEmpty() const { return !(maximum >= minimum); }
};

// Accumulates two extents of converted values in one pass, each in value
// order with "v <= min takes the minimum, v >= max takes the maximum":
// - values: leaves out the values that match the file's no-value, with the
//   boundary of the tolerance included (so every no-value position is left
//   out); the extent a channel's record keeps.
// - scan: leaves out the values exactly equal to the channel's or the file's
//   no-value; the answer when the first extent is not a real interval.
class ExtentAccumulator {
public:
    ExtentAccumulator(double channelNoValue, double fileNoValue);
    void Add(const double *values, size_t n);

    const ValueExtent &Values() const { return values_; }
    const ValueExtent &Scan() const { return scan_; }

private:
    double channelNoValue_;
    double fileNoValue_;
    double fileTolerance_;
    ValueExtent values_;
    ValueExtent scan_;
};

// Work a caller wants done on the values of a read while they are still in
// the cache: a reader hands each piece of the range to Finish as soon as the
// piece is in the caller's array, in order, before it reads the next.
class ValuePieceFinisher {
public:
    virtual void Finish(double *values, size_t n) = 0;

protected:
    ~ValuePieceFinisher() = default;
};

}  // namespace EboFile
