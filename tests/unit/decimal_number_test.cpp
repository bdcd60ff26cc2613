// Decimal text to double: correctly rounded over the whole range, the same
// to the bit on both targets, and ending where the number ends.
#include "files/decimal_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using EboFile::ReadDecimalNumber;

constexpr double kInf = std::numeric_limits<double>::infinity();

uint64_t Bits(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The whole text read as one number.
double Read(const std::string &text) {
    double value = -1.0;
    const char *end = ReadDecimalNumber(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return value;
}

// Expected values from an exact conversion, written as hexadecimal literals
// so that no run-time conversion stands between the test and the bits.
TEST(ReadDecimalNumber, PinnedCasesRoundCorrectlyOnEveryTarget) {
    const struct {
        const char *text;
        double value;
    } cases[] = {
        // The 32-bit Windows run-time's from_chars gives ...79998p+107 here.
        {"262227037.3798d+24", 0x1.9db8a82d0c9adp+107},
        {"262227037.3798e24", 0x1.9db8a82d0c9adp+107},
        // Ties between integers above 2^53 go to the even one; a digit past
        // the 19th decides the tie.
        {"9007199254740993", 0x1.0000000000000p+53},
        {"9007199254740995", 0x1.0000000000002p+53},
        {"9007199254740993.0000000000000000001", 0x1.0000000000001p+53},
        {"9007199254740992.9999999999999999999", 0x1.0000000000000p+53},
        {"18446744073709551615", 0x1.0p+64},
        {"12345678901234567891e-5", 0x1.c12218377de6bp+46},
        {"1234567890123456789e300", kInf},
        // Subnormals and the smallest of them, half of it and the normal edge.
        {"4.9406564584124654e-324", 0x0.0000000000001p-1022},
        {"5e-324", 0x0.0000000000001p-1022},
        {"2.4703282292062328e-324", 0x0.0000000000001p-1022},
        {"2.4703282292062327e-324", 0.0},
        {"1e-323", 0x0.0000000000002p-1022},
        {"1d-310", 0x0.012688b70e62bp-1022},
        {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
        {"2.2250738585072012e-308", 0x1.0p-1022},
        {"1e-400", 0.0},
        // The largest double and the way to infinity.
        {"1.7976931348623157e308", DBL_MAX},
        {"1.797693134862315807e308", DBL_MAX},
        {"1.7976931348623159e308", kInf},
        {"8.98846567431158e307", 0x1.0p+1023},
        {"1e400", kInf},
        // Beyond the exact powers of ten, and samples as crash files hold them.
        {"1e22", 0x1.0f0cf064dd592p+73},
        {"1e23", 0x1.52d02c7e14af6p+76},
        {"1.2E-35", 0x1.fe6c6dcc3c5acp-117},
        {"6.012345E-33", 0x1.f37c6fcc2a8dcp-108},
        {"123456789012345678e-40", 0x1.dd99ae89eb84bp-77},
        {"7.2057594037927933e16", 0x1.0p+56},
        {"0.1", 0x1.999999999999ap-4},
        {"2.675", 0x1.5666666666666p+1},
        // Many leading and trailing zeros.
        {"0.000000000000000000000000000000000000000000000000000000001", 0x1.91bc08eac9a41p-190},
        {"1.000000000000000000000000000000000000", 1.0},
        {"0000000000000000000000000000000012.5", 12.5},
        {"0e999999", 0.0},
        {"0.000", 0.0},
    };
    for (const auto &c : cases) EXPECT_EQ(Bits(Read(c.text)), Bits(c.value)) << c.text;
    // 300 zeros after the point, then a 1, times 10^300: 10^-1.
    EXPECT_EQ(Bits(Read("0." + std::string(300, '0') + "1e300")), Bits(0x1.999999999999ap-4));
    EXPECT_EQ(Bits(Read("1" + std::string(308, '0'))), Bits(1e308));
    EXPECT_EQ(Bits(Read("1" + std::string(309, '0'))), Bits(kInf));
}

// Halfway points between two doubles written out with all their digits:
// exactly halfway goes to the even neighbour, any digit more above it goes
// up, one less goes down.
TEST(ReadDecimalNumber, ExactHalfwayPointsGoToTheEvenNeighbour) {
    const struct {
        std::string digits;  // the halfway point: digits × 10^exponent
        int exponent;
        double below, above;  // its neighbours
        bool evenIsAbove;
    } cases[] = {
        // 1 + 2^-53, between 1 and the next double.
        {"100000000000000011102230246251565404236316680908203125", -53, 1.0,
         0x1.0000000000001p+0, false},
        // 2^-1075, half the smallest subnormal.
        {"247032822920623272088284396434110686182529901307162382212792841250337753"
         "635104375932649918180817996189898282347722858865463328355177969898199387"
         "398005390939063150356595155702263922908583924491051844359318028499365361"
         "525003193704576782492193656236698636584807570015857692699037063119282795"
         "585513329278343384093519780155312465972635795746227664652728272200563740"
         "064854999770965994704540208281662262378573934507363390079677619305775067"
         "401763246736009689513405355374585166611342237666786041621596804619144672"
         "918403005300575308490487653917113865916462395249126236538818796362393732"
         "804238910186723484976682350898633885879256283027559956575244555072551893"
         "136908362547791869486679949683240497058210285131854513962138377228261454"
         "37693412532098591327667236328125",
         -1075, 0.0, 0x0.0000000000001p-1022, false},
        // 2^1024 − 2^970, between the largest double (odd) and infinity.
        {"179769313486231580793728971405303415079934132710037826936173778980444968"
         "292764750946649017977587207096330286416692887910946555547851940402630657"
         "488671505820681908902000708383676273854845817711531764475730270069855571"
         "366959622842914819860834936475292719074168444365510704342711559699508093"
         "042880177904174497792",
         0, DBL_MAX, kInf, true},
    };
    for (const auto &c : cases) {
        // d.ddd...e±x, with more digits after the last one; as an integer
        // and as a fraction behind 400 zeros.
        const std::string head = c.digits.substr(0, 1) + "." + c.digits.substr(1);
        const std::string exponent = "e" + std::to_string(c.exponent + int(c.digits.size()) - 1);
        std::string less = head;
        less.back() = char(less.back() - 1);  // every case ends in a nonzero digit
        const double even = c.evenIsAbove ? c.above : c.below;
        EXPECT_EQ(Bits(Read(head + exponent)), Bits(even)) << head.substr(0, 30);
        EXPECT_EQ(Bits(Read(c.digits + "e" + std::to_string(c.exponent))), Bits(even));
        EXPECT_EQ(Bits(Read("0." + std::string(400, '0') + c.digits + "e" +
                            std::to_string(c.exponent + int(c.digits.size()) + 400))),
                  Bits(even));
        EXPECT_EQ(Bits(Read(head + "000000000000000000000001" + exponent)), Bits(c.above))
            << head.substr(0, 30);
        EXPECT_EQ(Bits(Read(less + "9999999999" + exponent)), Bits(c.below)) << head.substr(0, 30);
    }
}

TEST(ReadDecimalNumber, EndsWhereTheNumberEnds) {
    const struct {
        const char *text;
        size_t length;  // 0: no number
        double value;
    } cases[] = {
        {"", 0, 0},          {".", 0, 0},           {"e5", 0, 0},         {"+1", 0, 0},
        {"-1", 0, 0},        {" 1", 0, 0},          {".e1", 0, 0},        {"5.", 2, 5.0},
        {".5", 2, 0.5},      {"1e", 1, 1.0},        {"1e+", 1, 1.0},      {"1E-x", 1, 1.0},
        {"1e5e3", 3, 1e5},   {"1.5.3", 3, 1.5},     {"1d-2,", 4, 0.01},   {"1D2x", 3, 100.0},
        {"2.5 ", 3, 2.5},    {"007", 3, 7.0},       {"12,5", 2, 12.0},    {"1e+05", 5, 1e5},
        {"1e99999999999999999999999", 25, kInf},    {"1e-99999999999999999999", 23, 0.0},
        {"0.0e-99999999999999999999999999", 31, 0.0},
    };
    for (const auto &c : cases) {
        double value = -1.0;
        const char *end = ReadDecimalNumber(c.text, c.text + std::strlen(c.text), value);
        EXPECT_EQ(size_t(end - c.text), c.length) << '"' << c.text << '"';
        EXPECT_EQ(value, c.length == 0 ? -1.0 : c.value) << '"' << c.text << '"';
    }
}

// What the standard library writes (shortest, and with 17 and 25 digits) is
// read back to the same bits, on every target: random bit patterns over the
// whole range, subnormals included.
TEST(ReadDecimalNumber, ReadsBackWhatToCharsWrites) {
    std::mt19937_64 random(2026);
    char text[64];
    for (int n = 0; n < 200000; ++n) {
        uint64_t bits = random() >> 1;
        if (n % 8 == 0) bits >>= 12;  // subnormals
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x)) continue;
        for (int precision : {-1, 16, 24}) {
            auto written = precision < 0
                               ? std::to_chars(text, text + sizeof text, x)
                               : std::to_chars(text, text + sizeof text, x,
                                               std::chars_format::scientific, precision);
            ASSERT_EQ(written.ec, std::errc());
            double back = -1.0;
            ASSERT_EQ(ReadDecimalNumber(text, written.ptr, back), written.ptr)
                << std::string(text, written.ptr);
            ASSERT_EQ(Bits(back), bits) << std::string(text, written.ptr);
        }
    }
}

#ifndef _WIN32
// Against the C run-time of this target, which rounds every digit string
// correctly (the 32-bit Windows one does not: the cases above stand for it
// there). from_chars answers out of range for results of 0 and infinity;
// strtod gives those.
double Reference(const std::string &text) {
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) value = std::strtod(text.c_str(), nullptr);
    return value;
}

TEST(ReadDecimalNumber, AgreesWithACorrectlyRoundingRunTime) {
    std::mt19937_64 random(1234);
    // Digit strings of 1 to 40 digits with exponents over the whole range.
    for (int n = 0; n < 300000; ++n) {
        std::string text;
        const int digits = 1 + int(random() % (n % 4 == 0 ? 40 : 20));
        const int point = int(random() % unsigned(digits + 1));
        for (int k = 0; k < digits; ++k) {
            if (k == point) text += '.';
            text += char('0' + random() % 10);
        }
        text += "e" + std::to_string(int(random() % 700) - 360);
        ASSERT_EQ(Bits(Read(text)), Bits(Reference(text))) << text;
    }
#if LDBL_MANT_DIG >= 64
    // Near the halfway points: the midpoint of two neighbours (exact in the
    // wider long double) printed with 17 to 40 digits, so that the digits
    // stop just below, at or just above it.
    char text[128];
    for (int n = 0; n < 200000; ++n) {
        uint64_t bits = random() >> 1;
        if (n % 8 == 0) bits >>= 12;
        double x;
        std::memcpy(&x, &bits, sizeof x);
        const double next = std::nextafter(x, kInf);
        if (!std::isfinite(next)) continue;
        const long double middle = (static_cast<long double>(x) + next) / 2;
        std::snprintf(text, sizeof text, "%.*Le", int(16 + random() % 24), middle);
        ASSERT_EQ(Bits(Read(text)), Bits(Reference(text))) << text;
    }
#endif
}
#endif

}  // namespace
