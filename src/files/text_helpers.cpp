/*
 * Turns pieces of text lines into trimmed strings, fields and numbers. The strict parsers first
 * check every character against a small allowed set, then hand the text to the prefix converters,
 * which skip white space, take one sign and read as far as the number goes. Field access finds the
 * field as a view into the line, so the numeric form parses it without making a string. No state
 * is kept between calls.
 */
#include "files/text_helpers.h"

#include <cstdint>
#include <limits>

#include "files/decimal_number.h"
#include "platform/ascii.h"
#include "platform/file_io.h"

namespace EboFile {

using platform::IsDigitAscii;
using platform::IsSpaceAscii;

bool FileExists(const std::string &path) {
    platform::FileStatus status;
    return platform::QueryFileStatus(path, status);
}

std::string_view TrimmedView(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpaceAscii(text[begin])) ++begin;
    while (end > begin && IsSpaceAscii(text[end - 1])) --end;
    // For all-blank text this is an empty view at the end of text, so its data pointer still lies
    // inside text, as TrimBoth's subtraction needs.
    return text.substr(begin, end - begin);
}

void TrimBoth(std::string &text) {
    const std::string_view kept = TrimmedView(text);
    const size_t begin = size_t(kept.data() - text.data());
    // The tail goes first, while begin still counts from the old start: "  ab " has begin 2 and
    // size 2, is cut at 4, then loses its first 2.
    text.erase(begin + kept.size()).erase(0, begin);  // in place, no new text
}

double ConvertDoublePrefix(std::string_view text, size_t *consumed) {
    size_t i = 0, n = text.size();
    if (consumed) *consumed = 0;
    while (i < n && IsSpaceAscii(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    const char *const begin = text.data() + i, *const end = text.data() + n;
    double value = 0.0;
    if (const char *stop = ReadDecimalNumber(begin, end, value); stop != begin) {
        if (consumed) *consumed = size_t(stop - text.data());
        return negative ? -value : value;
    }

    // Compares from i, after white space and sign, ignoring case; word must be lower case.
    auto matchWord = [&](std::string_view word) {
        if (n - i < word.size()) return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (platform::ToLowerAscii(text[i + k]) != word[k]) return false;
        return true;
    };
    if (matchWord("inf")) {
        // The longer word is tried first, so "infinity" consumes 8 characters, while "infinit"
        // consumes just 3.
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
    return 0.0;  // no number: nothing consumed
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
            // One past the maximum is let through because -2147483648 needs it; unsigned
            // 2147483648 is caught after the loop. Once over is set, value stops growing, so a
            // long run of digits cannot overflow 64 bits.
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
        // Letters of "inf" and "nan" fail here, as do tabs. Order is not checked: "1-2" passes and
        // gives 1.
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

namespace {

// Field n of line, as a view into it; false as GetField.
bool FieldOf(std::string_view line, int n, std::string_view &field, char separator) {
    field = {};
    if (line.empty() || n < 0) return false;
    size_t start = 0;
    for (int k = 0; k < n; ++k) {
        size_t sep = line.find(separator, start);
        if (sep == std::string_view::npos) return false;
        start = sep + 1;
    }
    // A separator at the end opens one last empty field: in "a;" with separator ';', field 1 is
    // found and empty, field 2 is not found.
    if (start >= line.size()) return true;
    size_t end = line.find(separator, start);
    if (end == std::string_view::npos) end = line.size();
    field = line.substr(start, end - start);
    return true;
}

}  // namespace

bool GetField(std::string_view line, int n, std::string &field, char separator) {
    std::string_view view;
    const bool found = FieldOf(line, n, view, separator);
    field.assign(view);
    return found;
}

bool GetFieldDouble(std::string_view line, int n, double &value, char separator) {
    std::string_view field;
    // A missing field leaves value unchanged, whereas an empty one sets it to 0 and succeeds.
    if (!FieldOf(line, n, field, separator)) return false;
    return ParseDouble(field, value);
}

}  // namespace EboFile
