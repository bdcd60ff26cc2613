/*
 * Turns binary numbers stored at a fixed stride into doubles, optionally reversing bytes, masking,
 * scaling and replacing values in a marked interval. DecodeValues picks the format from a runtime
 * code, and the helpers below it turn the swap, scale and mark flags into template arguments one
 * after another. The decoding loop therefore tests none of them per value. Inside it, DecodeOne
 * loads a value and Apply runs the steps on it. Nothing is kept between calls, so calls may come
 * in any order.
 */
#include "files/number_decoding.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace EboFile {

// Stored values are read with plain loads; both targets are little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

// Copying through memcpy lets p have any alignment; a stride may place values at odd addresses,
// where dereferencing a cast pointer would be undefined behaviour.
template <class U>
inline U Load(const unsigned char *p) {
    U u;
    std::memcpy(&u, p, sizeof u);
    return u;
}

inline uint16_t Reverse(uint16_t u) {
    // The shifts work on a promoted int, so the cast is needed to drop what moved above bit 15:
    // 0x1234 gives 0x12 | 0x123400, cut to 0x3412.
    return static_cast<uint16_t>((u >> 8) | (u << 8));
}

inline uint32_t Reverse(uint32_t u) {
    return (u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24);
}

// Each half is reversed on its own and the halves change places, which together reverses all eight
// bytes.
inline uint64_t Reverse(uint64_t u) {
    return (static_cast<uint64_t>(Reverse(static_cast<uint32_t>(u))) << 32) |
           Reverse(static_cast<uint32_t>(u >> 32));
}

template <class U, bool Swap>
inline U LoadStored(const unsigned char *p) {
    U u = Load<U>(p);
    if constexpr (Swap && sizeof(U) > 1) u = Reverse(u);
    return u;
}

// b0 is the exponent byte, the top bit of b5 the sign, and the other 39 bits the fraction with b1
// lowest. An exponent of 0 means zero whatever the other bytes hold. For 1.0, b0 is 129 and the
// fraction 0: 129 + 894 = 1023, the double's exponent for 1.0. The largest sum, 255 + 894 = 1149,
// stays below 2047, so no input yields an infinity or NaN.
inline double Real48FromBytes(unsigned b0, unsigned b1, unsigned b2, unsigned b3, unsigned b4,
                              unsigned b5) {
    if (b0 == 0) return 0.0;
    uint64_t fraction = static_cast<uint64_t>(b1) | (static_cast<uint64_t>(b2) << 8) |
                        (static_cast<uint64_t>(b3) << 16) | (static_cast<uint64_t>(b4) << 24) |
                        (static_cast<uint64_t>(b5 & 0x7Fu) << 32);
    // Same sign, exponent rebased from bias 129 to the double's 1023, and the
    // 39 fraction bits at the top of the double's 52.
    uint64_t bits = (static_cast<uint64_t>(b5 & 0x80u) << 56) |
                    (static_cast<uint64_t>(b0 + 894u) << 52) | (fraction << 13);
    return std::bit_cast<double>(bits);
}

template <bool Swap>
inline double LoadReal48(const unsigned char *p) {
    if constexpr (Swap) return Real48FromBytes(p[5], p[4], p[3], p[2], p[1], p[0]);
    return Real48FromBytes(p[0], p[1], p[2], p[3], p[4], p[5]);
}

// For a word within 12 bits this flips bit 11: 0x0000 becomes 2048, 0x0800 becomes 0 and 0x0FFF
// becomes 2047.
inline uint16_t TwoC12(uint16_t u) {
    return (u & 0x0800u) ? static_cast<uint16_t>(u & 0x07FFu) : static_cast<uint16_t>(u | 0x0800u);
}

// Flips bit 15, which turns offset binary into two's complement: read as int16_t afterwards,
// 0x0000 is -32768, 0x8000 is 0 and 0xFFFF is 32767.
inline uint16_t TwoC16(uint16_t u) {
    return (u & 0x8000u) ? static_cast<uint16_t>(u & 0x7FFFu) : static_cast<uint16_t>(u | 0x8000u);
}

// One value of format F at p, bytes reversed first when Swap.
template <NumberFormat F, bool Swap>
inline double DecodeOne(const unsigned char *p, uint32_t mask) {
    // The mask applies after the byte swap and before the sign is taken, so a mask that clears the
    // top bit makes signed formats non-negative: 0xF123 with mask 0x0FFF is 291. The real formats
    // ignore the mask, and Word8 has no bytes to swap.
    if constexpr (F == NumberFormat::Int16) {
        return static_cast<int16_t>(LoadStored<uint16_t, Swap>(p) & static_cast<uint16_t>(mask));
    } else if constexpr (F == NumberFormat::Int32) {
        return static_cast<int32_t>(LoadStored<uint32_t, Swap>(p) & mask);
    } else if constexpr (F == NumberFormat::Word8) {
        return static_cast<uint8_t>(p[0] & static_cast<uint8_t>(mask));
    } else if constexpr (F == NumberFormat::Word16) {
        return static_cast<uint16_t>(LoadStored<uint16_t, Swap>(p) & static_cast<uint16_t>(mask));
    } else if constexpr (F == NumberFormat::Word32) {
        return LoadStored<uint32_t, Swap>(p) & mask;
    } else if constexpr (F == NumberFormat::Real48) {
        return LoadReal48<Swap>(p);
    } else if constexpr (F == NumberFormat::Real32) {
        return std::bit_cast<float>(LoadStored<uint32_t, Swap>(p));
    } else if constexpr (F == NumberFormat::Real64) {
        return std::bit_cast<double>(LoadStored<uint64_t, Swap>(p));
    } else if constexpr (F == NumberFormat::TwoC12) {
        return static_cast<int16_t>(
            TwoC12(LoadStored<uint16_t, Swap>(p) & static_cast<uint16_t>(mask)));
    } else if constexpr (F == NumberFormat::TwoC16) {
        return static_cast<int16_t>(
            TwoC16(LoadStored<uint16_t, Swap>(p) & static_cast<uint16_t>(mask)));
    } else {
        return 0.0;
    }
}

template <NumberFormat F>
constexpr ptrdiff_t kWidth = FormatWidth(F);

// The steps in the form the loops use: the marked interval as its middle
// and half width, so that marking is one comparison, exact for decoded
// integers and a form the compiler vectorises.
struct LoopSteps {
    double factor, offset, center, halfWidth, replacement;
    // An interval of 10 to 20 becomes center 15 and half width 5; both ends count as marked, since
    // |10 - 15| and |20 - 15| equal 5.
    explicit LoopSteps(const DecodeSteps &s)
        : factor(s.factor),
          offset(s.offset),
          center((s.markLow + s.markHigh) * 0.5),
          halfWidth((s.markHigh - s.markLow) * 0.5),
          replacement(s.markReplacement) {}
};

// One decoded number through the steps: marked when it lies in the marked
// interval (tested before scaling), scaled, and replaced when marked.
template <bool Scale, bool Mark>
inline double Apply(double d, const LoopSteps &s) {
    double v = d;
    if constexpr (Scale) v = v * s.factor + s.offset;
    // The test uses d, not the scaled v, and the replacement goes out unscaled. A NaN fails the
    // comparison and so is never marked.
    if constexpr (Mark) v = std::fabs(d - s.center) <= s.halfWidth ? s.replacement : v;
    return v;
}

// The tight loop of one format, with the steps folded in. The contiguous
// case is a separate loop with a constant stride so that the compiler can
// vectorise it.
template <NumberFormat F, bool Swap, bool Scale, bool Mark>
void DecodeLoop(const unsigned char *__restrict src, ptrdiff_t stride, size_t n, uint32_t mask,
                const DecodeSteps &steps, double *__restrict out) {
    const LoopSteps s(steps);
    // Both branches give the same numbers. With n = 20 the grouped loop handles 0 to 15 and the
    // one after it 16 to 19. Because of __restrict, src and out must not overlap.
    if (stride == kWidth<F>) {
        // Groups of a fixed size, so that the compiler turns each group into
        // vector code at the default optimisation level too.
        constexpr size_t kGroup = 8;
        size_t k = 0;
        for (; k + kGroup <= n; k += kGroup)
            for (size_t j = 0; j < kGroup; ++j)
                out[k + j] =
                    Apply<Scale, Mark>(DecodeOne<F, Swap>(src + (k + j) * kWidth<F>, mask), s);
        for (; k < n; ++k)
            out[k] = Apply<Scale, Mark>(DecodeOne<F, Swap>(src + k * kWidth<F>, mask), s);
    } else {
        // The index is made signed before the multiplication, so a negative stride walks backwards
        // from src.
        for (size_t k = 0; k < n; ++k)
            out[k] = Apply<Scale, Mark>(
                DecodeOne<F, Swap>(src + static_cast<ptrdiff_t>(k) * stride, mask), s);
    }
}

template <NumberFormat F, bool Swap>
void DecodeWithSteps(const unsigned char *src, ptrdiff_t stride, size_t n, uint32_t mask,
                     const DecodeSteps &steps, double *out) {
    // The flags are tested once per call here, at the price of four loops for each format and byte
    // order.
    if (steps.scale) {
        if (steps.mark)
            DecodeLoop<F, Swap, true, true>(src, stride, n, mask, steps, out);
        else
            DecodeLoop<F, Swap, true, false>(src, stride, n, mask, steps, out);
    } else {
        if (steps.mark)
            DecodeLoop<F, Swap, false, true>(src, stride, n, mask, steps, out);
        else
            DecodeLoop<F, Swap, false, false>(src, stride, n, mask, steps, out);
    }
}

template <NumberFormat F>
void DecodeFormat(const unsigned char *src, ptrdiff_t stride, size_t n, uint32_t mask, bool swap,
                  const DecodeSteps &steps, double *out) {
    if (swap)
        DecodeWithSteps<F, true>(src, stride, n, mask, steps, out);
    else
        DecodeWithSteps<F, false>(src, stride, n, mask, steps, out);
}

}  // namespace

void DecodeValues(const unsigned char *src, ptrdiff_t stride, size_t n, int32_t code, int32_t mask,
                  bool swap, const DecodeSteps &steps, double *out) {
    // A mask of -1 becomes 0xFFFFFFFF and keeps all bits.
    uint32_t m = static_cast<uint32_t>(mask);
    switch (static_cast<NumberFormat>(code)) {
#define EBO_DECODE_CASE(F)                                                  \
    case NumberFormat::F:                                                   \
        DecodeFormat<NumberFormat::F>(src, stride, n, m, swap, steps, out); \
        break;
        EBO_DECODE_CASE(Int16)
        EBO_DECODE_CASE(Int32)
        EBO_DECODE_CASE(Word8)
        EBO_DECODE_CASE(Word16)
        EBO_DECODE_CASE(Word32)
        EBO_DECODE_CASE(Real48)
        EBO_DECODE_CASE(Real32)
        EBO_DECODE_CASE(Real64)
        EBO_DECODE_CASE(TwoC12)
        EBO_DECODE_CASE(TwoC16)
#undef EBO_DECODE_CASE
        default: {
            // ASCII and codes outside the table carry no binary value.
            const LoopSteps s(steps);
            // Zero still passes through the steps, once for all places: with scaling on and an
            // offset of 5, every output is 5. The source is not read.
            double v = steps.scale
                           ? (steps.mark ? Apply<true, true>(0.0, s) : Apply<true, false>(0.0, s))
                           : (steps.mark ? Apply<false, true>(0.0, s) : 0.0);
            for (size_t k = 0; k < n; ++k) out[k] = v;
            break;
        }
    }
}

int32_t StoredWidth(int32_t code) {
    return FormatWidth(static_cast<NumberFormat>(code));
}

// Gives bounds for decoded numbers before any scaling or marking, whatever the mask. False means
// the format has no such bounds, and lo and hi are left untouched.
bool DecodedRange(int32_t code, double &lo, double &hi) {
    switch (static_cast<NumberFormat>(code)) {
        case NumberFormat::Int16:
        // The full int16_t range is needed here too, because bits 12 to 15 may survive: 0xF000
        // becomes 0xF800, which is -2048.
        case NumberFormat::TwoC12:
        case NumberFormat::TwoC16:
            lo = -32768.0, hi = 32767.0;
            return true;
        case NumberFormat::Int32:
            lo = -2147483648.0, hi = 2147483647.0;
            return true;
        case NumberFormat::Word8:
            lo = 0.0, hi = 255.0;
            return true;
        case NumberFormat::Word16:
            lo = 0.0, hi = 65535.0;
            return true;
        case NumberFormat::Word32:
            lo = 0.0, hi = 4294967295.0;
            return true;
        case NumberFormat::Real48:
        case NumberFormat::Real32:
        case NumberFormat::Real64:
            return false;
        default:
            // Matches DecodeValues, which decodes such codes as zero.
            lo = hi = 0.0;
            return true;
    }
}

void SwapBytes(unsigned char *bytes, int n) {
    // The ends are exchanged moving inwards, so six bytes take three exchanges, an odd middle byte
    // stays put, and n below 2 changes nothing.
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        unsigned char t = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = t;
    }
}

double DecodeReal48(const unsigned char *bytes) {
    return LoadReal48<false>(bytes);
}

// Runs the array path with n = 1, so a single value decodes exactly as it would within an array.
// The bytes are taken in stored order, without a swap.
double DecodeValue(const unsigned char *bytes, int32_t code, int32_t mask) {
    double v = 0.0;
    DecodeValues(bytes, StoredWidth(code), 1, code, mask, false, &v);
    return v;
}

void DecodeValues(const unsigned char *src, ptrdiff_t stride, size_t n, int32_t code, int32_t mask,
                  bool swap, double *out) {
    DecodeValues(src, stride, n, code, mask, swap, DecodeSteps{}, out);
}

}  // namespace EboFile
