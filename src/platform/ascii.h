// Character classification and case mapping on ASCII only, never dependent on
// the process locale; bytes above 127 are left as they are.
#pragma once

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

}  // namespace platform
