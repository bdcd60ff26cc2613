/*
 * Checks how stored numbers turn into file values: recognising a no-value marker, scaling,
 * replacing the marker and collecting extents. Conversion builds the parameters and Convert runs
 * ConvertValues on a copy. That pair is also the reference for two integer shortcuts, which narrow
 * the marker test to the decoded range or fold the conversion into decoding. Both are compared
 * with it over the whole INT16 range and a grid of markers, factors and offsets.
 */
#include "files/value_conversion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using EboFile::ValueConversion;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct MatchCase {
    double value;
    double marker;
    bool matches;
};

class NoValueMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(NoValueMatchTest, UsesMagnitudeToleranceExactMatchAndNaNOnlyForNaN) {
    const MatchCase &c = GetParam();
    EXPECT_EQ(EboFile::MatchesNoValue(c.value, c.marker), c.matches)
        << c.value << " against " << c.marker;
}

INSTANTIATE_TEST_SUITE_P(
    Markers, NoValueMatchTest,
    ::testing::Values(MatchCase{1e300, 1e300, true}, MatchCase{1.000009e300, 1e300, true},
                      MatchCase{1.00002e300, 1e300, false},
                      // Negative markers are recognised (the tolerance is a magnitude).
                      MatchCase{-999.0, -999.0, true}, MatchCase{-999.005, -999.0, true},
                      MatchCase{-999.02, -999.0, false},
                      // The marker 0 matches exactly 0 and nothing else.
                      MatchCase{0.0, 0.0, true}, MatchCase{-0.0, 0.0, true},
                      MatchCase{1e-300, 0.0, false},
                      // A NaN marker matches NaN only; NaN values match no other marker.
                      MatchCase{kNaN, kNaN, true}, MatchCase{1.0, kNaN, false},
                      MatchCase{kNaN, 1.0, false},
                      // Infinite markers match only themselves.
                      MatchCase{kInf, kInf, true}, MatchCase{DBL_MAX, kInf, false},
                      MatchCase{-kInf, kInf, false}));

ValueConversion Conversion(double factor, double offset, bool raw, double channelNoValue,
                           double fileNoValue) {
    ValueConversion c;
    c.factor = factor;
    c.offset = offset;
    c.scale = factor != 1.0 || offset != 0.0;
    c.noValueIsRaw = raw;
    c.channelNoValue = channelNoValue;
    c.fileNoValue = fileNoValue;
    return c;
}

// Takes the values by copy because ConvertValues overwrites its array; a caller can so reuse one
// input for several conversions.
std::vector<double> Convert(std::vector<double> values, const ValueConversion &c) {
    EboFile::ConvertValues(values.data(), values.size(), c);
    return values;
}

TEST(ConvertValues, ScalesAndComparesTheMarkerAfterScaling) {
    // Stored 3 with factor 2 and offset 1 gives 7; the channel's marker 3 is
    // compared with 7, and 7 only, when the marker is not raw.
    EXPECT_EQ(Convert({3.0, 0.0}, Conversion(2, 1, false, 3.0, -1.0)),
              (std::vector<double>{7.0, 1.0}));
    // The stored 1 scales to 1 * 2 + 1 = 3, which is the marker, so the file's no-value -1 takes
    // its place.
    EXPECT_EQ(Convert({3.0, 1.0}, Conversion(2, 1, false, 3.0, -1.0)),
              (std::vector<double>{7.0, -1.0}));
}

// Here the stored 3 is the marker and becomes -1. The stored 1 also scales to 3, but it stays,
// since the comparison was made on the unscaled number.
TEST(ConvertValues, RawMarkerIsComparedBeforeScalingAndReplacedUnscaled) {
    EXPECT_EQ(Convert({3.0, 1.0}, Conversion(2, 1, true, 3.0, -1.0)),
              (std::vector<double>{-1.0, 3.0}));
}

TEST(ConvertValues, WithoutScalingOnlyMarkersChange) {
    EXPECT_EQ(Convert({5.0, -999.0, -998.99999}, Conversion(1, 0, false, -999.0, 1e300)),
              (std::vector<double>{5.0, 1e300, 1e300}));
    // A NaN marker turns NaN values into the file's no-value and keeps the rest.
    std::vector<double> nan = Convert({kNaN, 2.0}, Conversion(1, 0, false, kNaN, 7.0));
    // Vector comparison uses ==, under which a NaN left in place would differ even from NaN, so
    // equality shows that it was replaced.
    EXPECT_EQ(nan, (std::vector<double>{7.0, 2.0}));
    // Marker 0: exactly 0 only.
    EXPECT_EQ(Convert({0.0, 1e-310}, Conversion(1, 0, true, 0.0, 9.0)),
              (std::vector<double>{9.0, 1e-310}));
}

TEST(ExtentAccumulator, LeavesOutNoValuesAndKeepsTheScanExtentSeparately) {
    // Channel marker 5 differs from the file's marker 1e300: loading has put
    // 1e300 where the channel said 5; a real 5 left (raw marker, scaled) is
    // data for the record extent but skipped by the scan.
    EboFile::ExtentAccumulator extent(5.0, 1e300);
    const double values[] = {1e300, 5.0, -3.0, 2.0, 1.0000001e300, kNaN};
    extent.Add(values, 6);
    // 1.0000001e300 is within the tolerance of the file marker, so the record extent leaves it out
    // along with 1e300 and NaN. The scan extent counts it, and it becomes the maximum there.
    EXPECT_EQ(extent.Values().minimum, -3.0);
    EXPECT_EQ(extent.Values().maximum, 5.0);
    EXPECT_EQ(extent.Scan().minimum, -3.0);
    EXPECT_EQ(extent.Scan().maximum, 1.0000001e300);
}

TEST(ExtentAccumulator, AllNoValuesGiveTheEmptyExtent) {
    EboFile::ExtentAccumulator extent(-1.0, -1.0);
    const double values[] = {-1.0, -1.0};
    extent.Add(values, 2);
    EXPECT_TRUE(extent.Values().IsEmpty());
    // The empty extent is reversed, minimum above maximum, so its bounds must not be read as a
    // range without asking IsEmpty first.
    EXPECT_EQ(extent.Values().minimum, DBL_MAX);
    EXPECT_EQ(extent.Values().maximum, -DBL_MAX);
    EXPECT_TRUE(extent.Scan().IsEmpty());
}

TEST(ExtentAccumulator, NonFiniteFileMarkersLeaveOutOnlyThemselves) {
    EboFile::ExtentAccumulator nanMarker(kNaN, kNaN);
    const double a[] = {kNaN, 4.0, -2.0};
    nanMarker.Add(a, 3);
    EXPECT_EQ(nanMarker.Values().minimum, -2.0);
    EXPECT_EQ(nanMarker.Values().maximum, 4.0);

    // A tolerance in proportion to an infinite marker would itself be infinite and swallow finite
    // values; DBL_MAX as the maximum shows that this does not happen.
    EboFile::ExtentAccumulator infMarker(kInf, kInf);
    const double b[] = {kInf, 4.0, DBL_MAX};
    infMarker.Add(b, 3);
    EXPECT_EQ(infMarker.Values().minimum, 4.0);
    EXPECT_EQ(infMarker.Values().maximum, DBL_MAX);
}

}  // namespace

namespace {

// Narrowing to an integer format's range only skips tests that cannot
// match: every conversion gives what the unnarrowed one gives.
TEST(RestrictToDecodedRange, NeverChangesAConversionResult) {
    // The markers lie inside the range, on its ends, just past them and far away. Lying far away
    // does not rule out a match: with factor 1e300 the stored 1 scales to the marker 1e300.
    const double markers[] = {1e300,    -1e300, 0.0,  32767.0, 32767.4, 32768.5, -32768.0,
                              -40000.0, 1e-320, kNaN, kInf,    -kInf,   33.0,    4294967295.0};
    const double factors[] = {1.0, 0.5, -2.0, 1e-3, 1e300};
    const double offsets[] = {0.0, 7.0, -3.0e4};
    std::vector<double> decoded;
    for (double v = -32768.0; v <= 32767.0; v += 1.0) decoded.push_back(v);
    for (double marker : markers)
        for (double factor : factors)
            for (double offset : offsets)
                for (bool raw : {false, true}) {
                    ValueConversion full = Conversion(factor, offset, raw, marker, -5.5);
                    ValueConversion narrowed = full;
                    EboFile::RestrictToDecodedRange(narrowed, -32768.0, 32767.0);
                    std::vector<double> a = Convert(decoded, full), b = Convert(decoded, narrowed);
                    for (size_t i = 0; i < a.size(); ++i)
                        ASSERT_TRUE(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))
                            << "marker " << marker << " factor " << factor << " offset " << offset
                            << " raw " << raw << " value " << decoded[i];
                }
}

// The conversion folded into the decode loop of an integer format gives
// what decoding and then converting gives, for every stored INT16 value.
TEST(PlanIntegerConversion, FusedDecodingGivesTheSameValues) {
    // Some markers are reached through scaling: 1e7 + 100 is the stored 100 with factor 1 and
    // offset 1e7, and 16.5 is the stored 33 with factor 0.5 and offset 0. Near 1e7 the relative
    // tolerance spans tens of units, so a run of neighbouring stored values matches, not a single
    // one.
    const double markers[] = {1e300,  0.0,  32767.0,   32767.4,     -32768.0, 33.0,
                              1e-320, kNaN, 1e7 + 100, 1e7 - 32768, 16.5,     -7.0};
    const double factors[] = {1.0, 0.5, -2.0, 1e-3, 1e300};
    const double offsets[] = {0.0, 7.0, -3.0e4, 1e7};
    std::string bytes;
    std::vector<double> decoded;
    // The counter is an int because an int16_t could not pass 32767 to end the loop. bytes and
    // decoded are filled in step, so index i means the same stored number in both.
    for (int v = -32768; v <= 32767; ++v) {
        int16_t w = static_cast<int16_t>(v);
        bytes.append(reinterpret_cast<const char *>(&w), 2);
        decoded.push_back(v);
    }
    int fusedMarking = 0;
    for (double marker : markers)
        for (double factor : factors)
            for (double offset : offsets)
                for (bool raw : {false, true}) {
                    ValueConversion c = Conversion(factor, offset, raw, marker, -5.5);
                    EboFile::DecodeSteps steps;
                    // A false return means that this combination is not folded into decoding, so
                    // it is skipped. The count of marking plans checked at the end keeps the test
                    // from passing with nearly everything skipped.
                    if (!EboFile::PlanIntegerConversion(c, -32768.0, 32767.0, steps)) continue;
                    fusedMarking += steps.mark;
                    std::vector<double> fused(decoded.size());
                    EboFile::DecodeValues(reinterpret_cast<const unsigned char *>(bytes.data()), 2,
                                          decoded.size(), 0, -1, false, steps, fused.data());
                    std::vector<double> general = Convert(decoded, c);
                    for (size_t i = 0; i < general.size(); ++i)
                        ASSERT_TRUE(general[i] == fused[i] ||
                                    (std::isnan(general[i]) && std::isnan(fused[i])))
                            << "marker " << marker << " factor " << factor << " offset " << offset
                            << " raw " << raw << " value " << decoded[i] << ": " << general[i]
                            << " vs " << fused[i];
                }
    EXPECT_GT(fusedMarking, 20) << "the marked interval is found in the common cases";
}

TEST(RestrictToDecodedRange, SkipsTheTestForMarkersOutsideTheRange) {
    ValueConversion c = Conversion(1, 0, false, 1e300, 1e300);
    EboFile::RestrictToDecodedRange(c, -32768.0, 32767.0);
    EXPECT_FALSE(c.markerCanMatch);
    // The ends belong to the range: a marker equal to the lowest decodable value can still match,
    // so its test must stay.
    ValueConversion inside = Conversion(1, 0, false, -32768.0, 1e300);
    EboFile::RestrictToDecodedRange(inside, -32768.0, 32767.0);
    EXPECT_TRUE(inside.markerCanMatch);
}

}  // namespace
