#include "files/mme_line.h"

#include <charconv>
#include <cstring>

#include "files/meas_matrix.h"
#include "files/text_helpers.h"
#include "platform/ascii.h"

namespace EboFile {

namespace {

bool IsLetterAscii(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Characters ParseDouble lets through, after the working copy turned TABs
// into blanks and lower-cased the letters.
bool IsNumberCharacter(char c) {
    return platform::IsDigitAscii(c) || c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == '+' ||
           c == '-' || c == '.' || c == ' ' || c == '\t';
}

bool IsExponentMark(char c) {
    return c == 'e' || c == 'E' || c == 'd' || c == 'D';
}

constexpr std::string_view kCommentsWord = "comments";

}  // namespace

bool IsMmeKeyLine(std::string_view line) {
    return !line.empty() && IsLetterAscii(line[0]);
}

void SplitMmeLine(std::string_view line, MmeLine &out) {
    out.number = 0.0;
    out.hasNumber = false;
    if (!IsMmeKeyLine(line)) {
        out.kind = MmeLineKind::Data;
        out.key.clear();
        out.value = platform::ToLowerAscii(line);
        ReplaceChar(out.value, '\t', ' ');
        TrimBoth(out.value);
        out.hasNumber = GetFieldDouble(out.value, 0, out.number, ',');
        if (!out.hasNumber) out.number = 0.0;
        return;
    }
    out.kind = MmeLineKind::Key;
    out.key.assign(line.substr(0, kMmeKeyWidth));
    std::string_view raw =
        line.size() > kMmeValueColumn ? line.substr(kMmeValueColumn) : std::string_view();
    out.hasNumber = GetFieldDouble(raw, 0, out.number, ',');
    if (!out.hasNumber) out.number = 0.0;
    TrimBoth(out.key);
    out.value.assign(raw);
    TrimBoth(out.value);
}

bool IsMmeCommentDataLine(std::string_view line) {
    if (IsMmeKeyLine(line)) return false;
    size_t i = 0;
    while (i < line.size() && platform::IsSpaceAscii(line[i])) ++i;
    if (line.size() - i < kCommentsWord.size()) return false;
    return platform::EqualsNoCase(line.substr(i, kCommentsWord.size()), kCommentsWord);
}

bool ReadMmeLine(LineSource &source, MmeLine &out) {
    std::string_view line;
    while (source.NextLine(line)) {
        if (line.empty() || IsMmeCommentDataLine(line)) continue;
        SplitMmeLine(line, out);
        return true;
    }
    return false;
}

bool MmeDataLineNumber(std::string_view line, double &value) {
    const char *p = line.data();
    const char *end = p + line.size();
    // The working copy's trim; TABs count as blanks either way.
    while (p < end && platform::IsSpaceAscii(*p)) ++p;
    while (end > p && platform::IsSpaceAscii(end[-1])) --end;
    if (p == end) return false;  // an empty value holds no number
    const char *comma = static_cast<const char *>(std::memchr(p, ',', size_t(end - p)));
    const char *fieldEnd = comma != nullptr ? comma : end;
    for (const char *q = p; q < fieldEnd; ++q)
        if (!IsNumberCharacter(*q)) return false;

    // The field is now blanks, signs, digits, points and exponent marks only;
    // read its leading number as the C run-time does.
    const char *q = p;
    while (q < fieldEnd && (*q == ' ' || *q == '\t')) ++q;
    bool negative = false;
    if (q < fieldEnd && (*q == '+' || *q == '-')) negative = *q++ == '-';

    char normal[80];
    size_t n = 0, digits = 0;
    constexpr size_t kRoom = sizeof(normal) - 16;  // keeps room for the exponent
    while (q < fieldEnd && platform::IsDigitAscii(*q) && n < kRoom) normal[n++] = *q++, ++digits;
    if (q < fieldEnd && *q == '.' && n < kRoom) {
        normal[n++] = *q++;
        while (q < fieldEnd && platform::IsDigitAscii(*q) && n < kRoom)
            normal[n++] = *q++, ++digits;
    }
    bool fits = n < kRoom;
    if (digits == 0 && fits) {
        value = 0.0;  // a lone sign or point, or nothing before the comma
        return true;
    }
    if (fits && q < fieldEnd && IsExponentMark(*q)) {
        const char *e = q + 1;
        char sign = 0;
        if (e < fieldEnd && (*e == '+' || *e == '-')) sign = *e++;
        const char *expDigits = e;
        while (e < fieldEnd && platform::IsDigitAscii(*e)) ++e;
        size_t expCount = size_t(e - expDigits);
        if (expCount > 0) {
            if (expCount > 8) {
                fits = false;  // an exponent this long over- or underflows: the slow path decides
            } else {
                normal[n++] = 'e';
                if (sign != 0) normal[n++] = sign;
                std::memcpy(normal + n, expDigits, expCount);
                n += expCount;
            }
        }
    }
    if (fits) {
        double parsed = 0.0;
        auto result = std::from_chars(normal, normal + n, parsed, std::chars_format::general);
        if (result.ec == std::errc()) {
            value = negative ? -parsed : parsed;
            return true;
        }
    }
    // Very long digit runs and results out of the double range: the shared
    // conversion gives what the C run-time gives there.
    value = ConvertDoublePrefix(std::string_view(p, size_t(fieldEnd - p)));
    return true;
}

}  // namespace EboFile
