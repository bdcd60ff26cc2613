#include "platform/code_page.h"

namespace platform {

// What both targets share: the bytes of little-endian UTF-16 as units.
std::string Utf16LeToAnsi(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return Utf16ToAnsi(units);
}

}  // namespace platform
