// Fuzz entry: the decimal reader of header key numbers and MME samples,
// against the C library's conversion of the same digits. The input is the
// text; the number at its start must be read to the same bits as strtod
// reads it (with a D exponent mark written as E), and the reader must stop
// exactly where the number ends. The 32-bit Windows run-time does not round
// every digit string correctly, so there only the end is checked.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "check.h"
#include "files/decimal_number.h"
#include "fuzz_entries.h"

namespace fuzz {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where the number at the start of text ends, by the grammar alone: digits
// with at most one point among them and at least one digit, then an
// exponent mark with an optional sign and at least one digit.
size_t NumberEnd(std::string_view text) {
    size_t i = 0, digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            end = j;
        }
    }
    return end;
}

}  // namespace

int DecimalText(const uint8_t *data, size_t size) {
    // Longer texts add digits the reader decides in exact arithmetic; a few
    // thousand are enough to reach every case of it.
    const std::string_view text(reinterpret_cast<const char *>(data), size < 4096 ? size : 4096);
    double value = -1.0;
    const char *first = text.data();
    const char *end = EboFile::ReadDecimalNumber(first, first + text.size(), value);
    Check(size_t(end - first) == NumberEnd(text), "the number ends elsewhere");
    if (end == first) {
        Check(value == -1.0, "a value without a number");
        return 0;
    }
#ifndef _WIN32
    std::string digits(first, end);
    for (char &c : digits)
        if (c == 'd' || c == 'D') c = 'e';
    char *stop = nullptr;
    const double expected = std::strtod(digits.c_str(), &stop);
    Check(stop == digits.c_str() + digits.size(), "strtod reads the digits otherwise");
    uint64_t got = 0, want = 0;
    std::memcpy(&got, &value, sizeof got);
    std::memcpy(&want, &expected, sizeof want);
    Check(got == want, "the value differs from strtod's");
#endif
    return 0;
}

}  // namespace fuzz
