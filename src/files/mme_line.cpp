#include "files/mme_line.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "files/decimal_number.h"
#include "files/meas_matrix.h"
#include "files/text_helpers.h"
#include "platform/ascii.h"

namespace EboFile {

namespace {

// Byte kinds of a data line's number field: the characters ParseDouble lets
// through (after the working copy turned TABs into blanks and lower-cased the
// letters), the comma that ends the field, and everything else.
enum : unsigned char { kForeignByte = 0, kNumberByte = 1, kCommaByte = 2 };

constexpr std::array<unsigned char, 256> MakeByteKinds() {
    std::array<unsigned char, 256> kinds{};
    for (char c : std::string_view("0123456789eEdD+-. \t"))
        kinds[static_cast<unsigned char>(c)] = kNumberByte;
    kinds[static_cast<unsigned char>(',')] = kCommaByte;
    return kinds;
}
constexpr std::array<unsigned char, 256> kByteKinds = MakeByteKinds();

bool IsExponentMark(char c) {
    return c == 'e' || c == 'E' || c == 'd' || c == 'D';
}

constexpr std::string_view kCommentsWord = "comments";

}  // namespace

bool IsMmeKeyLine(std::string_view line) {
    return !line.empty() && platform::IsLetterAscii(line[0]);
}

MmeKeyParts SplitMmeKeyLine(std::string_view line) {
    MmeKeyParts parts;
    parts.key = TrimmedView(line.substr(0, kMmeKeyWidth));
    if (line.size() > kMmeValueColumn) parts.raw = line.substr(kMmeValueColumn);
    parts.value = TrimmedView(parts.raw);
    return parts;
}

bool MmeKeyNumber(const MmeKeyParts &parts, double &number) {
    return GetFieldDouble(parts.raw, 0, number, ',');
}

bool IsMmeCommentDataLine(std::string_view line) {
    if (IsMmeKeyLine(line)) return false;
    size_t i = 0;
    while (i < line.size() && platform::IsSpaceAscii(line[i])) ++i;
    if (line.size() - i < kCommentsWord.size()) return false;
    return platform::EqualsNoCase(line.substr(i, kCommentsWord.size()), kCommentsWord);
}

namespace {

// The common form of a sample, read in the same pass that checks the field:
// an optional sign, at most 19 digits with an optional point, an optional
// exponent of at most four digits after E, e, D or d; the digits as a whole
// number and the power of ten go to the exact conversion. Answers 1 (a
// number, in value), 0 (no number: a foreign character before the first
// comma) or -1 (another form: the general way decides). With stop given, the rest of the field is not looked at: the
// number's text ends at *stop, and the answer holds for a field ending there.
int ReadCommonNumber(const char *p, const char *end, double &value,
                     const char **stop = nullptr) {
    const char *q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    uint64_t mantissa = 0;
    int digits = 0, scale = 0;
    while (q < end && platform::IsDigitAscii(*q)) {
        mantissa = mantissa * 10 + uint64_t(*q++ - '0');
        ++digits;
    }
    if (q < end && *q == '.') {
        ++q;
        while (q < end && platform::IsDigitAscii(*q)) {
            mantissa = mantissa * 10 + uint64_t(*q++ - '0');
            ++digits;
            --scale;
        }
    }
    if (digits == 0 || digits > 19) return -1;
    if (q < end && IsExponentMark(*q)) {
        const char *e = q + 1;
        bool negativeExponent = false;
        if (e < end && (*e == '+' || *e == '-')) negativeExponent = *e++ == '-';
        int exponent = 0, exponentDigits = 0;
        while (e < end && platform::IsDigitAscii(*e) && exponentDigits <= 4) {
            exponent = exponent * 10 + (*e++ - '0');
            ++exponentDigits;
        }
        if (exponentDigits > 4) return -1;
        if (exponentDigits > 0) {
            scale += negativeExponent ? -exponent : exponent;
            q = e;
        }
    }
    // The rest of the field must hold only what a number may hold.
    if (stop != nullptr) *stop = q;
    for (; stop == nullptr && q < end; ++q) {
        unsigned char kind = kByteKinds[static_cast<unsigned char>(*q)];
        if (kind == kCommaByte) break;
        if (kind != kNumberByte) return 0;
    }
    const double v = DecimalToDouble(mantissa, scale);
    value = negative ? -v : v;
    return 1;
}

}  // namespace

namespace {

// The number of a sample line in another form than the common one, such as
// one of many digits: the whole line up to its end must be one number, as
// the general way reads it then. stop: behind it.
[[gnu::noinline]] bool ReadOtherNumber(const char *p, const char *end, double &value,
                                       const char *&stop) {
    stop = p;
    while (stop < end && kByteKinds[static_cast<unsigned char>(*stop)] == kNumberByte &&
           *stop != ' ' && *stop != '\t')
        ++stop;
    const char *digits = p + (*p == '-' || *p == '+' ? 1 : 0);
    double v;
    if (ReadDecimalNumber(digits, stop, v) != stop || digits == stop) return false;
    value = *p == '-' ? -v : v;
    return true;
}

// One line of a run of ReadMmeSampleLines, kept small so that its loop
// holds it.
inline bool SampleLine(const char *p, const char *end, double &value, const char *&next) {
    // Not a key line, no blank to trim: the line's number starts at p.
    const char c = *p;
    if (!(platform::IsDigitAscii(c) || c == '-' || c == '+' || c == '.')) return false;
    const char *stop = nullptr;
    double v;
    const int common = ReadCommonNumber(p, end, v, &stop);
    if (common == -1) {
        if (!ReadOtherNumber(p, end, v, stop)) return false;
    } else if (common != 1) {
        return false;
    }
    if (stop == end) return false;
    if (*stop == '\n') {
        next = stop + 1;
    } else if (*stop == '\r' && end - stop >= 2 && stop[1] == '\n') {
        next = stop + 2;
    } else {
        return false;
    }
    value = v;
    return true;
}

}  // namespace

size_t ReadMmeSampleLines(const char *p, const char *end, size_t room, double *values,
                          const char *&next) {
    size_t n = 0;
    next = p;
    double v;
    while (n < room && next < end && SampleLine(next, end, v, next)) values[n++] = v;
    return n;
}

bool MmeDataLineNumber(std::string_view line, double &value) {
    const char *p = line.data();
    const char *end = p + line.size();
    // The working copy's trim; TABs count as blanks either way.
    while (p < end && platform::IsSpaceAscii(*p)) ++p;
    while (end > p && platform::IsSpaceAscii(end[-1])) --end;
    if (p == end) return false;  // an empty value holds no number
    if (int common = ReadCommonNumber(p, end, value); common >= 0) return common == 1;
    const char *fieldEnd = end;
    for (const char *q = p; q < end; ++q) {
        unsigned char kind = kByteKinds[static_cast<unsigned char>(*q)];
        if (kind == kNumberByte) continue;
        if (kind != kCommaByte) return false;
        fieldEnd = q;
        break;
    }

    // The field is now blanks, signs, digits, points and exponent marks only;
    // read its leading number as the C run-time does.
    const char *q = p;
    while (q < fieldEnd && (*q == ' ' || *q == '\t')) ++q;
    bool negative = false;
    if (q < fieldEnd && (*q == '+' || *q == '-')) negative = *q++ == '-';
    double parsed = 0.0;
    if (ReadDecimalNumber(q, fieldEnd, parsed) == q) {
        value = 0.0;  // a lone sign, a point without digits, nothing before the comma
        return true;
    }
    value = negative ? -parsed : parsed;
    return true;
}

}  // namespace EboFile
