// Text conversions into the system's single-byte (ANSI) code page.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// OEM (code page 850) text to ANSI (code page 1252); same length.
std::string OemToAnsi(std::string_view oem);

// UTF-16 little-endian bytes (without byte-order mark) to ANSI; characters
// that the code page cannot hold become '?'. An odd last byte is ignored.
std::string Utf16LeToAnsi(std::string_view bytes);

}  // namespace platform
