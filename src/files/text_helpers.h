// Text and number helpers shared by the readers. Number conversions never
// depend on the process locale: the full stop is the decimal separator, and
// D or d introduce an exponent as E and e do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace EboFile {

// The platform's file-status query for path succeeds.
bool FileExists(const std::string &path);

// Removes leading and trailing blanks, tabs, CR, LF, VT and FF in place.
void TrimBoth(std::string &text);
// The part of text that TrimBoth keeps.
std::string_view TrimmedView(std::string_view text);

// Strict conversions: an empty text gives 0 and true; a text with a character
// that cannot belong to a number gives false and leaves value unchanged;
// otherwise the number at the start of the text is converted (0 when there
// is none) and the answer is true.
bool ParseDouble(std::string_view text, double &value);
bool ParseLong(std::string_view text, int32_t &value);

// Field n (0-based) of a line whose fields are separated by separator.
bool GetField(std::string_view line, int n, std::string &field, char separator);
bool GetFieldDouble(std::string_view line, int n, double &value, char separator);

// The number at the start of text, as the C run-time's text-to-double
// conversion reads it: leading white space, optional sign, digits with an
// optional full stop, an optional exponent (E, e, D or d), "inf" and "nan";
// reading stops at the first character that does not fit. Correctly
// rounded, the same to the bit on every target; beyond the double range
// infinity, below half the smallest subnormal 0. 0.0 when there is no
// number. consumed (if given) receives the number of characters read.
double ConvertDoublePrefix(std::string_view text, size_t *consumed = nullptr);

// The whole number at the start of text (leading white space, optional sign,
// digits), saturated to the 32-bit range; 0 when there is none. overflow (if
// given) is set when the digits did not fit 32 bits.
int32_t ConvertLongPrefix(std::string_view text, bool *overflow = nullptr);

// number truncated toward zero fits 32 bits; false for NaN and the
// infinities, so that a field read from it keeps its value instead of a
// wrapped one.
inline bool TruncatesToInt32(double number) {
    return number > -2147483649.0 && number < 2147483648.0;
}

}  // namespace EboFile
