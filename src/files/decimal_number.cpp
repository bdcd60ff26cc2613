#include "files/decimal_number.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace EboFile {

namespace {

// Decimal exponents with a value of their own: below kMinPower, w × 10^q is
// under 2^64 × 10^-343 < 10^-324, less than half the smallest subnormal
// (2.47e-324), so 0; above kMaxPower it is at least 10^309, infinity.
constexpr int kMinPower = -342;
constexpr int kMaxPower = 308;
constexpr int kPowerCount = kMaxPower - kMinPower + 1;

constexpr uint64_t kInfinityBits = 0x7FF0000000000000;

// ---------------------------------------------------------------------------
// The powers of five, computed at compile time.
//
// For every q in kMinPower ... kMaxPower, 5^q = F × 2^(b − 127) with
// b = ⌊log2 5^q⌋ and F in [2^127, 2^128); the table holds T = ⌊F⌋ as two
// 64-bit halves, so 0 ≤ F − T < 1, and T = F exactly for q in 0 ... 55
// (5^55 < 2^128). For q ≥ 0, T is the top 128 bits of 5^q × 2^128; for
// q < 0 the top 128 bits of ⌊2^960 / 5^−q⌋, which repeated division by 5
// gives exactly (⌊⌊x / m⌋ / n⌋ = ⌊x / mn⌋), with at least 166 bits left at
// q = −342, so the truncation to 128 bits is ⌊F⌋.

struct Power128 {
    uint64_t hi = 0, lo = 0;
};

// A non-negative integer in little-endian 32-bit limbs, for the table.
template <size_t N>
struct ConstBig {
    uint32_t limb[N] = {};
    size_t size = 0;

    constexpr void MultiplyBy(uint32_t m) {
        uint64_t carry = 0;
        for (size_t i = 0; i < size; ++i) {
            const uint64_t t = uint64_t(limb[i]) * m + carry;
            limb[i] = uint32_t(t);
            carry = t >> 32;
        }
        if (carry != 0) limb[size++] = uint32_t(carry);  // out of bounds fails to compile
    }
    constexpr void DivideBy(uint32_t d) {
        uint64_t remainder = 0;
        for (size_t i = size; i-- > 0;) {
            const uint64_t t = (remainder << 32) | limb[i];
            limb[i] = uint32_t(t / d);
            remainder = t % d;
        }
        while (size > 0 && limb[size - 1] == 0) --size;
    }
    constexpr int BitLength() const {
        return size == 0 ? 0 : int(32 * (size - 1)) + std::bit_width(limb[size - 1]);
    }
    // Bits pos ... pos + 63.
    constexpr uint64_t Bits64(int pos) const {
        uint64_t bits = 0;
        const int first = pos / 32, offset = pos % 32;
        for (int k = 0; k < 3; ++k) {
            const size_t i = size_t(first + k);
            const uint64_t v = i < size ? limb[i] : 0;
            const int shift = 32 * k - offset;
            if (shift < 0)
                bits |= v >> -shift;
            else if (shift < 64)
                bits |= v << shift;
        }
        return bits;
    }
    // The top 128 bits (the number has at least 128).
    constexpr Power128 Top128() const {
        const int pos = BitLength() - 128;
        return Power128{Bits64(pos + 64), Bits64(pos)};
    }
};

struct PowerTable {
    Power128 power[kPowerCount];
    int binaryExponent[kPowerCount];  // b = ⌊log2 5^q⌋
};

constexpr PowerTable MakePowerTable() {
    PowerTable table{};
    ConstBig<28> up;  // 5^q × 2^128
    up.limb[4] = 1;
    up.size = 5;
    for (int q = 0; q <= kMaxPower; ++q) {
        if (q > 0) up.MultiplyBy(5);
        table.power[q - kMinPower] = up.Top128();
        table.binaryExponent[q - kMinPower] = up.BitLength() - 1 - 128;
    }
    ConstBig<31> down;  // ⌊2^960 / 5^k⌋
    down.limb[30] = 1;
    down.size = 31;
    for (int k = 1; k <= -kMinPower; ++k) {
        down.DivideBy(5);
        table.power[-k - kMinPower] = down.Top128();
        table.binaryExponent[-k - kMinPower] = down.BitLength() - 1 - 960;
    }
    return table;
}

constexpr PowerTable kPowerTable = MakePowerTable();

// ⌊log2 5^q⌋ without the table (152170 / 2^16 ≈ log2 5), checked over the
// whole range here.
constexpr int BinaryExponentOfPowerOfFive(int q) {
    return (q * 152170) >> 16;
}

constexpr bool BinaryExponentsMatchTheTable() {
    for (int q = kMinPower; q <= kMaxPower; ++q)
        if (BinaryExponentOfPowerOfFive(q) != kPowerTable.binaryExponent[q - kMinPower])
            return false;
    return true;
}
static_assert(BinaryExponentsMatchTheTable());
static_assert(kPowerTable.power[0 - kMinPower].hi == uint64_t(1) << 63 &&
              kPowerTable.power[0 - kMinPower].lo == 0);
// 5^-1 = 0.2: 0xCCCC...C over 128 bits, truncated.
static_assert(kPowerTable.power[-1 - kMinPower].hi == 0xCCCCCCCCCCCCCCCC &&
              kPowerTable.power[-1 - kMinPower].lo == 0xCCCCCCCCCCCCCCCC);

// ---------------------------------------------------------------------------
// 64 × 64 → 128-bit products, with the compiler's 128-bit type where it
// has one and from 32-bit halves on the 32-bit targets.

struct Product128 {
    uint64_t hi, lo;
};

inline Product128 Multiply(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Wide;
    const Wide p = Wide(a) * b;
    return {uint64_t(p >> 64), uint64_t(p)};
#else
    const uint64_t aLo = uint32_t(a), aHi = a >> 32, bLo = uint32_t(b), bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const uint64_t middle = (ll >> 32) + uint32_t(lh) + uint32_t(hl);
    return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | uint32_t(ll)};
#endif
}

// ---------------------------------------------------------------------------
// w × 10^q from the product of w and the truncated power of five.
//
// With W = w shifted so that its top bit is set (by s places) and
// X = W × F in [2^190, 2^192), the value is X × 2^(b + q − 127 − s). The
// product Π = W × T is at most X and less than X + 2^64 (W < 2^64,
// F − T < 1); with only the high half of T it is less than X + 2^128. The
// double's 53 bits lie at the top of Π's top word A: below them shift bits
// of A, the next one (the round bit) telling whether X lies past the point
// halfway to the next double. The approximation decides the rounding
// unless a halfway point lies within its error above Π; for q in 0 ... 55
// (T = F) there is no error and ties go to the even mantissa.

constexpr uint64_t kUndecided = ~uint64_t(0);  // a NaN that no rounding gives

// The bits of the double nearest w × 10^q (w ≠ 0, q in kMinPower ...
// kMaxPower), or kUndecided. truncated: the bits of the double Π cut to
// its mantissa gives; the exact value lies at or above it and less than
// half a step of the last place above the next double.
inline uint64_t EiselLemire(uint64_t w, int q, uint64_t &truncated) {
    const Power128 &power = kPowerTable.power[q - kMinPower];
    const int s = std::countl_zero(w);
    const uint64_t W = w << s;
    const Product128 first = Multiply(W, power.hi);
    uint64_t A = first.hi, B = first.lo, C = 0;
    // At least the low 9 bits of A lie below the round bit. With the error
    // of the high half alone (< 2^128), a halfway point can lie within it
    // above Π only when they are all ones (below a round bit of 0), or all
    // zero with B zero (below a round bit of 1); only then the low half is
    // added.
    const bool refined = (A & 0x1FF) == 0x1FF || ((A & 0x1FF) == 0 && B == 0);
    if (refined) {
        const Product128 second = Multiply(W, power.lo);
        C = second.lo;
        B += second.hi;
        A += B < second.hi;  // no overflow: Π ≤ X < 2^192
    }
    // The place of the last mantissa bit in A (shift bits of A lie below
    // it) and the biased exponent, from A's top bit; a subnormal has fewer
    // mantissa bits.
    const int upper = int(A >> 63);
    int shift = 10 + upper;
    int exponent = 1086 + upper + BinaryExponentOfPowerOfFive(q) + q - s;
    if (exponent <= 0) {
        shift += 1 - exponent;
        exponent = 1;
    }
    if (exponent >= 2047) {  // at least 2^1024
        truncated = kInfinityBits;
        return kInfinityBits;
    }
    if (shift > 64) {  // X < 2^192 lies below the halfway point at bit 127 + shift
        truncated = 0;
        return 0;
    }
    const uint64_t kept = shift == 64 ? 0 : A >> shift;
    const bool roundBit = ((A >> (shift - 1)) & 1) != 0;
    const uint64_t belowMask = (uint64_t(1) << (shift - 1)) - 1, below = A & belowMask;
    truncated = (uint64_t(exponent - 1) << 52) + kept;
    // X exceeds Π by less than 2^64 (2^128 unrefined): with the round bit
    // set X lies above the halfway point, without it below, unless the
    // halfway point lies within that much above Π. For q in 0 ... 55 the
    // refined Π is X itself, and a tie goes to the even mantissa.
    bool up = roundBit;
    if (refined) {
        if (q >= 0 && q <= 55) {
            if (up && below == 0 && B == 0 && C == 0) up = (kept & 1) != 0;
        } else if (!up && below == belowMask && B == ~uint64_t(0)) {
            return kUndecided;
        }
    }
    // A carry out of the mantissa moves into the exponent field, up to
    // infinity.
    return std::min(truncated + (up ? 1 : 0), kInfinityBits);
}

// ---------------------------------------------------------------------------
// Exact comparison with the halfway point, for what the product leaves open.

// A non-negative integer of up to kLimbs 32-bit limbs. The comparison below
// needs about 2700 bits at most: a decimal of up to kMaxDigits + 1 digits
// (< 2^2661) against 2^54 × 5^1124 (its smallest exponent) on the other side.
class BigInteger {
public:
    static constexpr size_t kLimbs = 128;

    void MultiplyAdd(uint32_t m, uint32_t add) {
        uint64_t carry = add;
        for (size_t i = 0; i < size_; ++i) {
            const uint64_t t = uint64_t(limb_[i]) * m + carry;
            limb_[i] = uint32_t(t);
            carry = t >> 32;
        }
        if (carry != 0 && size_ < kLimbs) limb_[size_++] = uint32_t(carry);
    }
    void MultiplyByPowerOfFive(int64_t k) {
        for (; k >= 13; k -= 13) MultiplyAdd(1220703125, 0);  // 5^13
        uint32_t rest = 1;
        for (; k > 0; --k) rest *= 5;
        MultiplyAdd(rest, 0);
    }
    void ShiftLeft(int64_t bits) {
        if (size_ == 0 || bits <= 0) return;
        const size_t words = size_t(bits / 32), offset = size_t(bits % 32);
        size_t newSize = std::min(size_ + words + 1, kLimbs);
        for (size_t i = newSize; i-- > 0;) {
            uint64_t v = 0;
            if (i >= words) {
                const size_t j = i - words;
                const uint64_t hi = j < size_ ? limb_[j] : 0;
                const uint64_t lo = j >= 1 && j - 1 < size_ ? limb_[j - 1] : 0;
                v = ((hi << 32 | lo) << offset) >> 32;
            }
            limb_[i] = uint32_t(v);
        }
        size_ = newSize;
        while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
    }
    friend int Compare(const BigInteger &a, const BigInteger &b) {
        if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
        for (size_t i = a.size_; i-- > 0;)
            if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
        return 0;
    }

private:
    uint32_t limb_[kLimbs] = {};
    size_t size_ = 0;
};

// Significant digits kept for the comparison. A halfway point between two
// doubles has at most 767 significant digits, so a decimal cut after more
// digits than that, with a 5 for the nonzero rest, lies on the same side of
// every halfway point near it as the whole decimal.
constexpr size_t kMaxDigits = 800;

// The double nearest digits × 10^exponent (digits: ASCII, count ≤
// kMaxDigits + 1), given the bits of a double at or below it such that the
// value lies less than half a step above the next double: the nearest is
// the one or the next, told by the halfway point between them.
uint64_t SettleByHalfway(const char *digits, size_t count, int64_t exponent, uint64_t truncated) {
    // The halfway point (2m + 1) × 2^(e − 1) above the truncated double.
    const uint64_t field = truncated >> 52, fraction = truncated & ((uint64_t(1) << 52) - 1);
    const uint64_t m = field == 0 ? fraction : fraction | (uint64_t(1) << 52);
    const int64_t halfExponent = (field == 0 ? -1074 : int64_t(field) - 1075) - 1;
    const uint64_t odd = 2 * m + 1;

    BigInteger decimal, halfway;
    for (size_t i = 0; i < count;) {
        uint32_t chunk = 0, scale = 1;
        for (; i < count && scale < 1000000000; ++i, scale *= 10)
            chunk = chunk * 10 + uint32_t(digits[i] - '0');
        decimal.MultiplyAdd(scale, chunk);
    }
    halfway.MultiplyAdd(1, uint32_t(odd >> 32));
    halfway.ShiftLeft(32);
    halfway.MultiplyAdd(1, uint32_t(odd));
    // decimal × 5^exponent × 2^exponent against odd × 2^halfExponent, the
    // powers of five and two brought to the sides where they are whole.
    if (exponent >= 0)
        decimal.MultiplyByPowerOfFive(exponent);
    else
        halfway.MultiplyByPowerOfFive(-exponent);
    if (exponent >= halfExponent)
        decimal.ShiftLeft(exponent - halfExponent);
    else
        halfway.ShiftLeft(halfExponent - exponent);
    const int order = Compare(decimal, halfway);
    const bool up = order > 0 || (order == 0 && (truncated & 1) != 0);
    return std::min(truncated + (up ? 1 : 0), kInfinityBits);
}

double FromBits(uint64_t bits) {
    return std::bit_cast<double>(bits);
}

bool IsDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// The number whose digits start at first, of more than 19 significant
// digits with a nonzero one past the 19th: w holds the first 19 and q their
// exponent, so the value lies strictly between w × 10^q and (w + 1) × 10^q.
// exponent: the number's own exponent (after its mark).
double ReadLongDecimal(const char *first, const char *last, uint64_t w, int64_t q,
                       int64_t exponent) {
    if (q < kMinPower) return 0.0;  // (w + 1) × 10^q ≤ 10^19 × 10^−343 < 10^−324
    if (q > kMaxPower) return FromBits(kInfinityBits);
    uint64_t truncated = 0, unused = 0;
    const uint64_t low = EiselLemire(w, int(q), truncated);
    const uint64_t high = EiselLemire(w + 1, int(q), unused);
    if (low != kUndecided && low == high) return FromBits(low);

    // The significant digits, at most kMaxDigits of them and a 5 for a
    // nonzero rest, with the exponent of the last one kept.
    char digits[kMaxDigits + 1];
    size_t count = 0;
    int64_t fractionDigits = 0, droppedDigits = 0;
    bool inFraction = false, nonzeroDropped = false;
    for (const char *p = first; p < last; ++p) {
        if (*p == '.') {
            if (inFraction) break;
            inFraction = true;
            continue;
        }
        if (!IsDigit(*p)) break;
        if (inFraction) ++fractionDigits;
        if (count == 0 && *p == '0') continue;
        if (count < kMaxDigits) {
            digits[count++] = *p;
        } else {
            ++droppedDigits;
            nonzeroDropped |= *p != '0';
        }
    }
    int64_t digitsExponent = exponent - fractionDigits + droppedDigits;
    if (nonzeroDropped) {
        digits[count++] = '5';
        --digitsExponent;
    }
    return FromBits(SettleByHalfway(digits, count, digitsExponent, truncated));
}

}  // namespace

double WideDecimalToDouble(uint64_t w, int64_t q) {
    if (w == 0 || q < kMinPower) return 0.0;
    if (q > kMaxPower) return FromBits(kInfinityBits);
    uint64_t truncated = 0;
    uint64_t bits = EiselLemire(w, int(q), truncated);
    if (bits == kUndecided) {
        char digits[20];
        const auto written = std::to_chars(digits, digits + sizeof digits, w);
        bits = SettleByHalfway(digits, size_t(written.ptr - digits), q, truncated);
    }
    return FromBits(bits);
}

const char *ReadDecimalNumber(const char *first, const char *last, double &value) {
    // Exponents beyond this are out of every range however many digits
    // precede them; they saturate here.
    constexpr int64_t kExponentCap = int64_t(1) << 50;
    const char *p = first;
    uint64_t w = 0;
    int significant = 0;   // digits in w, leading zeros not counted
    int64_t scale = 0;     // w's exponent from the point and the digits past w
    bool nonzeroDropped = false;
    bool anyDigit = false;
    // The digits from p on: one kept in w lowers the scale in the fraction,
    // one past w's 19 raises it in the whole part.
    auto readDigits = [&](bool fraction) {
        for (; p < last && IsDigit(*p); ++p) {
            anyDigit = true;
            const unsigned digit = unsigned(*p - '0');
            if (significant < 19) {
                w = w * 10 + digit;
                significant += w != 0;
                scale -= fraction ? 1 : 0;
            } else {
                scale += fraction ? 0 : 1;
                nonzeroDropped |= digit != 0;
            }
        }
    };
    readDigits(false);
    if (p < last && *p == '.') {
        ++p;
        readDigits(true);
    }
    if (!anyDigit) return first;  // nothing, or a point alone
    int64_t exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')) {
        const char *e = p + 1;
        bool negative = false;
        if (e < last && (*e == '+' || *e == '-')) negative = *e++ == '-';
        if (e < last && IsDigit(*e)) {
            for (; e < last && IsDigit(*e); ++e)
                if (exponent < kExponentCap) exponent = exponent * 10 + (*e - '0');
            if (negative) exponent = -exponent;
            p = e;
        }
    }
    const int64_t q = scale + exponent;
    if (w == 0)
        value = 0.0;
    else if (!nonzeroDropped)
        value = DecimalToDouble(w, q);
    else
        value = ReadLongDecimal(first, p, w, q, exponent);
    return p;
}

}  // namespace EboFile
