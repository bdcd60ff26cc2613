/*
 * Checks the decoding of stored numbers into doubles in two ways: against a table of known bytes
 * and against a formula for Real48. A third test holds the bulk decoder to the scalar one over
 * random bytes. The scalar path expects bytes already in the right order, so SwapBytes comes
 * before DecodeValue, while DecodeValues takes the bytes as stored and a swap flag. Random data
 * comes from generators with fixed seeds, so a failure repeats on the next run.
 */
#include "files/number_decoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using EboFile::NumberFormat;

// As a 32-bit mask, -1 has each bit set and so leaves the value, including its sign, unchanged.
constexpr int32_t kAllBits = -1;

// The decoders take a plain integer code, which lets the tests also pass codes that are no named
// format, such as 42 or -1.
int32_t Code(NumberFormat f) {
    return static_cast<int32_t>(f);
}

struct DecodeCase {
    const char *label;
    NumberFormat format;
    std::vector<unsigned char> bytes;  // as stored in the file
    int32_t mask;
    bool swap;
    double expected;
};

// Lets the test framework print a failing case by its label instead of dumping its raw bytes.
std::ostream &operator<<(std::ostream &os, const DecodeCase &c) {
    return os << c.label;
}

class DecodeVectorTest : public ::testing::TestWithParam<DecodeCase> {};

// Known stored bytes and their doubles; the scalar decoder (with the bytes
// reversed in place first, as loading does) and the bulk decoder must agree
// with them bit for bit.
TEST_P(DecodeVectorTest, DecodesToExpectedDouble) {
    const DecodeCase &c = GetParam();
    // A width larger than the listed bytes would make the decoders read past the end of the
    // vector, so the case stops here.
    ASSERT_EQ(static_cast<size_t>(EboFile::StoredWidth(Code(c.format))), c.bytes.size());

    // SwapBytes works in place, so it gets a copy; the bulk decoder below needs the bytes still in
    // stored order.
    std::vector<unsigned char> scalarBytes = c.bytes;
    if (c.swap) EboFile::SwapBytes(scalarBytes.data(), static_cast<int>(scalarBytes.size()));
    double scalar = EboFile::DecodeValue(scalarBytes.data(), Code(c.format), c.mask);

    // No case expects -1, so a bulk call that writes nothing is noticed.
    double bulk = -1.0;
    EboFile::DecodeValues(c.bytes.data(), static_cast<ptrdiff_t>(c.bytes.size()), 1, Code(c.format),
                          c.mask, c.swap, &bulk);

    // The bit patterns are compared because == would accept -0.0 for 0.0.
    uint64_t expectedBits, scalarBits, bulkBits;
    std::memcpy(&expectedBits, &c.expected, 8);
    std::memcpy(&scalarBits, &scalar, 8);
    std::memcpy(&bulkBits, &bulk, 8);
    EXPECT_EQ(scalarBits, expectedBits) << scalar << " vs " << c.expected;
    EXPECT_EQ(bulkBits, expectedBits) << bulk << " vs " << c.expected;
}

// The cases fix the rules of each format. A 16-bit value is masked within its 16 bits: 0xFFFF
// under 0x7FFF0000 gives 0, though the sign-extended value would keep high bits. TwoC12 behaves as
// if bit 0x0800 were flipped, so 0x07FF gives 0x0FFF = 4095 and 0x0800 gives 0; bits above the low
// twelve stay and can make the result negative. TwoC16 flips 0x8000 likewise, so 0x0000 gives
// -32768. The real formats ignore the mask, even a mask of 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeVectorTest,
    ::testing::Values(
        DecodeCase{"int16_minus_two", NumberFormat::Int16, {0xFE, 0xFF}, kAllBits, false, -2.0},
        DecodeCase{
            "word16_same_bytes", NumberFormat::Word16, {0xFE, 0xFF}, kAllBits, false, 65534.0},
        DecodeCase{"int16_mask_255", NumberFormat::Int16, {0xFE, 0xFF}, 255, false, 254.0},
        DecodeCase{"word16_mask_255", NumberFormat::Word16, {0xFE, 0xFF}, 255, false, 254.0},
        DecodeCase{"int16_swapped_one", NumberFormat::Int16, {0x00, 0x01}, kAllBits, true, 1.0},
        DecodeCase{
            "int16_mask_high_bits_only", NumberFormat::Int16, {0xFF, 0xFF}, 0x7FFF0000, false, 0.0},
        DecodeCase{"int32_min",
                   NumberFormat::Int32,
                   {0x00, 0x00, 0x00, 0x80},
                   kAllBits,
                   false,
                   -2147483648.0},
        DecodeCase{"int32_mask_low_byte",
                   NumberFormat::Int32,
                   {0x34, 0x12, 0xFF, 0xFF},
                   0xFF,
                   false,
                   0x34},
        DecodeCase{
            "int32_swapped", NumberFormat::Int32, {0xFF, 0xFF, 0xFF, 0xFE}, kAllBits, true, -2.0},
        DecodeCase{"word8_max", NumberFormat::Word8, {0xFF}, kAllBits, false, 255.0},
        DecodeCase{"word8_mask_low_nibble", NumberFormat::Word8, {0xAB}, 0x0F, false, 11.0},
        DecodeCase{"word8_swap_is_noop", NumberFormat::Word8, {0x80}, kAllBits, true, 128.0},
        DecodeCase{"word32_max",
                   NumberFormat::Word32,
                   {0xFF, 0xFF, 0xFF, 0xFF},
                   kAllBits,
                   false,
                   4294967295.0},
        DecodeCase{"word32_mask_4095",
                   NumberFormat::Word32,
                   {0xFF, 0xFF, 0xFF, 0xFF},
                   4095,
                   false,
                   4095.0},
        DecodeCase{"twoc12_4095", NumberFormat::TwoC12, {0xFF, 0x07}, kAllBits, false, 4095.0},
        DecodeCase{"twoc12_2048", NumberFormat::TwoC12, {0x00, 0x00}, kAllBits, false, 2048.0},
        DecodeCase{"twoc12_0", NumberFormat::TwoC12, {0x00, 0x08}, kAllBits, false, 0.0},
        DecodeCase{"twoc12_2047", NumberFormat::TwoC12, {0xFF, 0x0F}, kAllBits, false, 2047.0},
        DecodeCase{"twoc12_high_bits_kept",
                   NumberFormat::TwoC12,
                   {0x00, 0xF0},
                   kAllBits,
                   false,
                   static_cast<int16_t>(0xF800)},
        DecodeCase{"twoc12_mask_4095", NumberFormat::TwoC12, {0x00, 0xF0}, 4095, false, 2048.0},
        DecodeCase{"twoc16_min", NumberFormat::TwoC16, {0x00, 0x00}, kAllBits, false, -32768.0},
        DecodeCase{"twoc16_max", NumberFormat::TwoC16, {0xFF, 0xFF}, kAllBits, false, 32767.0},
        DecodeCase{"twoc16_zero", NumberFormat::TwoC16, {0x00, 0x80}, kAllBits, false, 0.0},
        DecodeCase{"twoc16_swapped", NumberFormat::TwoC16, {0x80, 0x01}, kAllBits, true, 1.0},
        DecodeCase{"real48_one", NumberFormat::Real48, {0x81, 0, 0, 0, 0, 0}, kAllBits, false, 1.0},
        DecodeCase{"real48_minus_two",
                   NumberFormat::Real48,
                   {0x82, 0, 0, 0, 0, 0x80},
                   kAllBits,
                   false,
                   -2.0},
        DecodeCase{"real48_zero_exponent",
                   NumberFormat::Real48,
                   {0x00, 1, 2, 3, 4, 0xFF},
                   kAllBits,
                   false,
                   0.0},
        DecodeCase{"real48_one_and_half",
                   NumberFormat::Real48,
                   {0x81, 0, 0, 0, 0, 0x40},
                   kAllBits,
                   false,
                   1.5},
        DecodeCase{"real48_lowest_fraction_bit",
                   NumberFormat::Real48,
                   {0x81, 1, 0, 0, 0, 0},
                   kAllBits,
                   false,
                   1.0 + std::ldexp(1.0, -39)},
        DecodeCase{
            "real48_mask_ignored", NumberFormat::Real48, {0x81, 0, 0, 0, 0, 0}, 0, false, 1.0},
        DecodeCase{
            "real48_swapped", NumberFormat::Real48, {0x80, 0, 0, 0, 0, 0x82}, kAllBits, true, -2.0},
        DecodeCase{
            "real32_one", NumberFormat::Real32, {0x00, 0x00, 0x80, 0x3F}, kAllBits, false, 1.0},
        DecodeCase{
            "real32_mask_ignored", NumberFormat::Real32, {0x00, 0x00, 0x40, 0xC0}, 0, false, -3.0},
        DecodeCase{
            "real32_swapped", NumberFormat::Real32, {0x3F, 0x80, 0x00, 0x00}, kAllBits, true, 1.0},
        DecodeCase{"real64_pi",
                   NumberFormat::Real64,
                   {0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40},
                   kAllBits,
                   false,
                   3.141592653589793},
        DecodeCase{"real64_swapped",
                   NumberFormat::Real64,
                   {0xC0, 0x00, 0, 0, 0, 0, 0, 0},
                   kAllBits,
                   true,
                   -2.0}),
    [](const ::testing::TestParamInfo<DecodeCase> &info) { return info.param.label; });

// Codes outside the binary formats have width 0 and decode to 0, so a caller gets a defined value
// and not an error.
TEST(DecodeValue, FormatsWithoutBinaryValuesGiveZero) {
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(EboFile::StoredWidth(Code(NumberFormat::Ascii)), 0);
    EXPECT_EQ(EboFile::DecodeValue(bytes, Code(NumberFormat::Ascii), kAllBits), 0.0);
    EXPECT_EQ(EboFile::StoredWidth(11), 0);
    EXPECT_EQ(EboFile::DecodeValue(bytes, 11, kAllBits), 0.0);
    EXPECT_EQ(EboFile::DecodeValue(bytes, -1, kAllBits), 0.0);
    // Starting from 9 shows that the bulk call writes zeros for an unknown code and doesn't merely
    // leave the output alone.
    double out[3] = {9, 9, 9};
    EboFile::DecodeValues(bytes, 2, 3, 42, kAllBits, true, out);
    EXPECT_EQ(out[0] + out[1] + out[2], 0.0);
}

TEST(DecodeValue, Real48MatchesItsFormulaAcrossExponents) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 2000; ++trial) {
        unsigned char b[6];
        for (unsigned char &x : b) x = static_cast<unsigned char>(random());
        // An exponent byte of 0 means the value 0 whatever the other bytes hold, so the formula
        // below doesn't apply.
        if (b[0] == 0) continue;
        // The fraction has 39 bits, with b[1] lowest and the low seven bits of b[5] highest; the
        // top bit of b[5] is the sign.
        double fraction =
            b[1] + 256.0 * (b[2] + 256.0 * (b[3] + 256.0 * (b[4] + 256.0 * (b[5] & 0x7F))));
        // For the bytes 81 00 00 00 00 40 (hex) the fraction is 64 * 2^32 = 2^38, which scales to
        // 0.5, and the exponent is 129 - 129 = 0, giving 1.5. The result needs at most 40
        // significant bits, so a double holds it exactly and plain equality is fair.
        double expected = std::ldexp(1.0 + std::ldexp(fraction, -39), b[0] - 129);
        if (b[5] & 0x80) expected = -expected;
        EXPECT_EQ(EboFile::DecodeReal48(b), expected);
    }
}

// The bulk loops (contiguous and strided, with and without byte reversal)
// give what the scalar decoder gives for each value on its own.
TEST(DecodeValues, BulkLoopsAgreeWithScalarDecoding) {
    std::mt19937 random(11);
    std::vector<unsigned char> bytes(64 * 40);
    for (unsigned char &b : bytes) b = static_cast<unsigned char>(random());
    // The last mask has bits in both 16-bit halves, so it tells 16-bit and 32-bit masking apart.
    const int32_t masks[] = {kAllBits, 0x0FFF, 0x00FF00F0};
    for (int32_t code = 0; code <= 10; ++code) {
        int width = EboFile::StoredWidth(code);
        if (width == 0) continue;
        // The strides cover values packed without gaps, values three bytes apart, which puts many
        // at odd addresses, and records of a fixed 40 bytes.
        for (ptrdiff_t stride :
             {static_cast<ptrdiff_t>(width), static_cast<ptrdiff_t>(width + 3), ptrdiff_t(40)}) {
            // One whole stride is left unused at the end, so no read passes the buffer: 2560 bytes
            // at stride 40 give 63 values.
            size_t n = bytes.size() / static_cast<size_t>(stride) - 1;
            for (int32_t mask : masks) {
                for (bool swap : {false, true}) {
                    std::vector<double> bulk(n), scaled(n);
                    EboFile::DecodeValues(bytes.data(), stride, n, code, mask, swap, bulk.data());
                    // With these steps each decoded value v becomes v * 0.25 - 3, so 8 would give
                    // -1.
                    EboFile::DecodeSteps steps;
                    steps.scale = true;
                    steps.factor = 0.25;
                    steps.offset = -3.0;
                    EboFile::DecodeValues(bytes.data(), stride, n, code, mask, swap, steps,
                                          scaled.data());
                    for (size_t k = 0; k < n; ++k) {
                        unsigned char value[8];
                        // The value is copied out because the in-place swap would otherwise change
                        // the buffer for later combinations.
                        std::memcpy(value, bytes.data() + k * stride, width);
                        if (swap) EboFile::SwapBytes(value, width);
                        double scalar = EboFile::DecodeValue(value, code, mask);
                        // Random bytes can form a NaN in the real formats, and a NaN never equals
                        // itself, so here both bulk results need only be NaN too.
                        if (std::isnan(scalar)) {
                            EXPECT_TRUE(std::isnan(bulk[k]) && std::isnan(scaled[k]));
                        } else {
                            // ASSERT ends the test at the first difference, since one broken loop
                            // would otherwise report thousands of values.
                            ASSERT_EQ(bulk[k], scalar) << "code " << code << " stride " << stride
                                                       << " value " << k << " swap " << swap;
                            ASSERT_EQ(scaled[k], scalar * 0.25 + -3.0) << "code " << code;
                        }
                    }
                }
            }
        }
    }
}

// An odd length keeps its middle byte in place, and a length of 1 changes nothing, which is why
// swapping has no effect on Word8 values.
TEST(SwapBytes, ReversesInPlace) {
    unsigned char odd[5] = {1, 2, 3, 4, 5};
    EboFile::SwapBytes(odd, 5);
    EXPECT_EQ(std::vector<unsigned char>(odd, odd + 5),
              (std::vector<unsigned char>{5, 4, 3, 2, 1}));
    unsigned char one[1] = {7};
    EboFile::SwapBytes(one, 1);
    EXPECT_EQ(one[0], 7);
}

}  // namespace
