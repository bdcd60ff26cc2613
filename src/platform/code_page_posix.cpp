// Code pages on POSIX systems: tables of code pages 850 (OEM) and 1252
// (ANSI), as Windows defines them, so a conversion is one pass over the text.
#ifndef _WIN32

#include <array>
#include <cstdint>

#include "platform/ascii.h"
#include "platform/code_page.h"

namespace platform {

namespace {

// Code page 1252 bytes 0x80-0x9F as Unicode; 0 where the code page has no
// character. Every other byte is the Unicode character of its number.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// Code page 850 bytes 0x80-0xFF as Unicode; below 0x80 it is ASCII.
constexpr char16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The highest character code page 1252 holds (U+2122, the trade mark sign).
constexpr char16_t kLastAnsiCharacter = 0x2122;

// Code page 1252 byte of each character up to kLastAnsiCharacter; 0 for
// none, except for U+0000 itself.
constexpr std::array<unsigned char, kLastAnsiCharacter + 1> MakeAnsiOf() {
    std::array<unsigned char, kLastAnsiCharacter + 1> table{};
    for (unsigned c = 0; c < 0x80; ++c) table[c] = static_cast<unsigned char>(c);
    for (unsigned c = 0xA0; c < 0x100; ++c) table[c] = static_cast<unsigned char>(c);
    for (unsigned b = 0; b < 32; ++b)
        if (kAnsiHigh[b] != 0) table[kAnsiHigh[b]] = static_cast<unsigned char>(0x80 + b);
    return table;
}
constexpr auto kAnsiOf = MakeAnsiOf();

constexpr char AnsiOf(char16_t c) {
    if (c == 0) return '\0';
    if (c > kLastAnsiCharacter || kAnsiOf[c] == 0) return '?';
    return static_cast<char>(kAnsiOf[c]);
}

constexpr std::array<char, 256> MakeOemToAnsi() {
    std::array<char, 256> table{};
    for (unsigned b = 0; b < 0x80; ++b) table[b] = static_cast<char>(b);
    for (unsigned b = 0x80; b < 0x100; ++b) table[b] = AnsiOf(kOemHigh[b - 0x80]);
    return table;
}
constexpr auto kOemToAnsi = MakeOemToAnsi();

constexpr bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string OemToAnsi(std::string_view oem) {
    std::string out(oem);
    OemToAnsiInPlace(out.data(), out.size());
    return out;
}

void OemToAnsiInPlace(char *text, size_t length) {
    // Runs of ASCII, which the table leaves as they are, are passed over.
    const std::string_view all(text, length);
    for (size_t i = AsciiRunEnd(all, 0); i < length; i = AsciiRunEnd(all, i + 1))
        text[i] = kOemToAnsi[static_cast<unsigned char>(text[i])];
}

std::string Utf16ToAnsi(std::u16string_view units) {
    std::string out(units.size(), '\0');
    size_t n = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // No character outside the basic plane is in the code page: a pair
        // is one '?', as is a surrogate without its other half.
        if (IsHighSurrogate(u) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) ++i;
        out[n++] = AnsiOf(u);
    }
    out.resize(n);
    return out;
}

}  // namespace platform

#endif  // !_WIN32
