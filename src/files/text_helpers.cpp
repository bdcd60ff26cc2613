#include "files/text_helpers.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>

#include "platform/ascii.h"
#include "platform/file_io.h"

namespace EboFile {

using platform::IsDigitAscii;
using platform::IsSpaceAscii;

bool FileExists(const std::string &path) {
    platform::FileStatus status;
    return platform::QueryFileStatus(path, status);
}

void TrimBoth(std::string &text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpaceAscii(text[begin])) ++begin;
    while (end > begin && IsSpaceAscii(text[end - 1])) --end;
    if (begin > 0 || end < text.size()) text = text.substr(begin, end - begin);
}

double ConvertDoublePrefix(std::string_view text, size_t *consumed) {
    size_t i = 0, n = text.size();
    if (consumed) *consumed = 0;
    while (i < n && IsSpaceAscii(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    // Header numbers are mostly short decimals: digits, perhaps a point and
    // more digits, no exponent. With at most 15 digits in all and a power of
    // ten a double holds exactly, one division rounds once, giving the
    // correctly rounded value from_chars gives too.
    if (i < n && IsDigitAscii(text[i])) {
        static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        size_t j = i;
        uint64_t mantissa = 0;
        while (j < n && j - i < 16 && IsDigitAscii(text[j]))
            mantissa = mantissa * 10 + uint64_t(text[j++] - '0');
        size_t digits = j - i, fraction = 0;
        if (j + 1 < n && text[j] == '.' && IsDigitAscii(text[j + 1])) {
            ++j;
            while (j < n && digits + fraction < 16 && IsDigitAscii(text[j])) {
                mantissa = mantissa * 10 + uint64_t(text[j++] - '0');
                ++fraction;
            }
        }
        const char next = j < n ? text[j] : ' ';
        if (digits + fraction <= 15 && !IsDigitAscii(next) && next != '.' && next != 'e' &&
            next != 'E' && next != 'd' && next != 'D') {
            if (consumed) *consumed = j;
            const double whole = double(mantissa);
            const double value = fraction == 0 ? whole : whole / kPowersOfTen[fraction];
            return negative ? -value : value;
        }
    }

    auto matchWord = [&](std::string_view word) {
        if (n - i < word.size()) return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (platform::ToLowerAscii(text[i + k]) != word[k]) return false;
        return true;
    };
    if (matchWord("inf")) {
        i += matchWord("infinity") ? 8 : 3;
        if (consumed) *consumed = i;
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    if (matchWord("nan")) {
        i += 3;
        if (consumed) *consumed = i;
        return std::numeric_limits<double>::quiet_NaN();
    }

    // Most other numbers are in the form from_chars reads as it stands: no
    // exponent mark D or d, within the double range.
    if (i < n && (IsDigitAscii(text[i]) || text[i] == '.')) {
        double value = 0.0;
        auto result = std::from_chars(text.data() + i, text.data() + n, value,
                                      std::chars_format::general);
        if (result.ec == std::errc() && (result.ptr == text.data() + n ||
                                         (*result.ptr != 'd' && *result.ptr != 'D'))) {
            if (consumed) *consumed = size_t(result.ptr - text.data());
            return negative ? -value : value;
        }
    }

    // Gather the mantissa and exponent into a normalised text for from_chars.
    std::string normal;
    normal.reserve(n - i + 2);
    size_t digits = 0;
    while (i < n && IsDigitAscii(text[i])) normal += text[i++], ++digits;
    if (i < n && text[i] == '.') {
        normal += text[i++];
        while (i < n && IsDigitAscii(text[i])) normal += text[i++], ++digits;
    }
    if (digits == 0) return 0.0;  // no number: nothing consumed
    size_t end = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        size_t expDigits = 0;
        while (j < n && IsDigitAscii(text[j])) exponent += text[j++], ++expDigits;
        if (expDigits > 0) {
            normal += exponent;
            end = j;
        }
    }
    double value = 0.0;
    auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value,
                                  std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Like strtod: overflow gives infinity, underflow gives zero. Which one
        // it is follows from the decimal exponent of the first significant digit.
        size_t e = normal.find('e');
        std::string_view mantissa = std::string_view(normal).substr(0, e);
        size_t point = mantissa.find('.');
        if (point == std::string_view::npos) point = mantissa.size();
        size_t first = mantissa.find_first_of("123456789");
        int64_t magnitude = 0;
        if (first != std::string_view::npos)
            magnitude = first < point ? int64_t(point - first) - 1 : -int64_t(first - point);
        int64_t exponent = 0;
        if (e != std::string::npos) {
            size_t k = e + 1;
            bool negativeExponent = normal[k] == '-';
            if (normal[k] == '+' || normal[k] == '-') ++k;
            for (; k < normal.size() && exponent < 1000000000; ++k)
                exponent = exponent * 10 + (normal[k] - '0');
            if (negativeExponent) exponent = -exponent;
        }
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (consumed) *consumed = end;
    return negative ? -value : value;
}

int32_t ConvertLongPrefix(std::string_view text, bool *overflow) {
    size_t i = 0, n = text.size();
    if (overflow) *overflow = false;
    while (i < n && IsSpaceAscii(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    bool over = false;
    while (i < n && IsDigitAscii(text[i])) {
        if (!over) {
            value = value * 10 + (text[i] - '0');
            if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) over = true;
        }
        ++i;
    }
    if (negative) value = -value;
    if (over || value > std::numeric_limits<int32_t>::max() ||
        value < std::numeric_limits<int32_t>::min()) {
        if (overflow) *overflow = true;
        return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

bool ParseDouble(std::string_view text, double &value) {
    if (text.empty()) {
        value = 0.0;
        return true;
    }
    for (char c : text) {
        bool ok = IsDigitAscii(c) || c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == '+' ||
                  c == '-' || c == '.' || c == ' ';
        if (!ok) return false;
    }
    value = ConvertDoublePrefix(text);
    return true;
}

bool ParseLong(std::string_view text, int32_t &value) {
    if (text.empty()) {
        value = 0;
        return true;
    }
    for (char c : text)
        if (!(IsDigitAscii(c) || c == '+' || c == '-' || c == ' ')) return false;
    value = ConvertLongPrefix(text);
    return true;
}

bool GetField(std::string_view line, int n, std::string &field, char separator) {
    field.clear();
    if (line.empty() || n < 0) return false;
    size_t start = 0;
    for (int k = 0; k < n; ++k) {
        size_t sep = line.find(separator, start);
        if (sep == std::string_view::npos) return false;
        start = sep + 1;
    }
    if (start >= line.size()) return true;
    size_t end = line.find(separator, start);
    if (end == std::string_view::npos) end = line.size();
    field.assign(line.substr(start, end - start));
    return true;
}

bool GetFieldDouble(std::string_view line, int n, double &value, char separator) {
    std::string field;
    if (!GetField(line, n, field, separator)) return false;
    return ParseDouble(field, value);
}

}  // namespace EboFile
