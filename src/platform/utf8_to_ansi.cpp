// UTF-8 to ANSI on both targets: the text is decoded into UTF-16 here and
// handed to the platform's UTF-16 conversion, so a UTF-8 header and a UTF-16
// one of the same characters read alike. ASCII is the same in every ANSI code
// page and in UTF-8, so runs of it are copied as they are and only the text
// between them takes the way through UTF-16.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/code_page.h"

namespace platform {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;  // no code page holds it: becomes '?'

void AppendCodePoint(std::u16string &out, uint32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
}

// The code point of the sequence at text[i], stepping i behind it; a byte
// that starts no well-formed sequence (a stray continuation byte, a sequence
// cut short, an overlong form, a surrogate, beyond U+10FFFF) is one
// replacement character and i steps over that byte alone.
uint32_t Decode(std::string_view text, size_t &i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length = 0;
    uint32_t cp = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (text.size() - i < length) {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return cp;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::u16string units;
    for (size_t i = 0; i < text.size();) {
        const size_t ascii = AsciiRunEnd(text, i);
        out.append(text.data() + i, ascii - i);
        i = ascii;
        if (i == text.size()) break;
        // A run of characters beyond ASCII (and of bytes that start no
        // sequence); it ends before the next ASCII byte, which no sequence
        // holds.
        units.clear();
        while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80)
            AppendCodePoint(units, Decode(text, i));
        out += Utf16ToAnsi(units);
    }
    return out;
}

}  // namespace platform
