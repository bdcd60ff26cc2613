// Decimal text to double, correctly rounded (to nearest, ties to even) over
// the whole double range, the same to the bit on every target and in every
// locale. The C run-times differ here: the 32-bit Windows one does not round
// every digit string correctly, so the readers convert with this one alone.
//
// Three ways, from the cheapest: a decimal of at most 2^53 and a power of
// ten up to 10^22 is one exact multiplication or division (one rounding);
// any other decimal of up to 19 digits is multiplied by a 128-bit
// truncation of its power of five, which decides the rounding unless the
// product lies too near the point halfway between two doubles; those rare
// cases, and decimals of more digits whose first 19 do not decide, are
// compared with that halfway point in exact integer arithmetic.
#pragma once

#include <bit>
#include <cstdint>

namespace EboFile {

// w × 10^q, correctly rounded, for a w that holds every digit of the
// decimal. Below half the smallest subnormal it is 0, from the point halfway
// between the largest double and 2^1024 on it is infinity.
double DecimalToDouble(uint64_t w, int64_t q);

// The cases of DecimalToDouble beyond its one-rounding way.
double WideDecimalToDouble(uint64_t w, int64_t q);

// The unsigned decimal number at the start of [first, last): digits with at
// most one point among them and at least one digit, then an optional
// exponent (E, e, D or d, an optional sign, at least one digit; without its
// digits the mark is no part of the number). Any number of digits, leading
// and trailing zeros, exponents of any size. Answers the end of the number,
// or first when there is none ("", ".", "e5", "+1"); value is set only when
// there is a number.
const char *ReadDecimalNumber(const char *first, const char *last, double &value);

inline double DecimalToDouble(uint64_t w, int64_t q) {
    // The powers of ten a double holds exactly.
    static constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (w <= (uint64_t(1) << 53) && q >= -22 && q <= 22) {
        // w and the power are exact, so the one operation rounds once.
        const double v = static_cast<double>(w);
        return q < 0 ? v / kExactPowers[-q] : v * kExactPowers[q];
    }
    return WideDecimalToDouble(w, q);
}

}  // namespace EboFile
