// Character classification and case mapping on ASCII only, never dependent on
// the process locale; bytes above 127 are left as they are.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

inline bool IsSpaceAscii(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r');
}
inline bool IsLetterAscii(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
inline bool IsDigitAscii(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= '0' && u <= '9';
}
inline char ToLowerAscii(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<char>(u + 32) : c;
}
inline char ToUpperAscii(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<char>(u - 32) : c;
}

inline std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char &c : out) c = ToLowerAscii(c);
    return out;
}
inline std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    for (char &c : out) c = ToUpperAscii(c);
    return out;
}

// Equality without regard to ASCII letter case.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    return true;
}

// The end of the run of ASCII bytes of text that starts at i (i itself when
// text[i] is none), eight bytes at a time: the converters of text pass over
// such runs, which every code page leaves as they are.
inline size_t AsciiRunEnd(std::string_view text, size_t i) {
    uint64_t word;
    while (text.size() - i >= 8 &&
           (std::memcpy(&word, text.data() + i, 8), (word & 0x8080808080808080u) == 0))
        i += 8;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

}  // namespace platform
