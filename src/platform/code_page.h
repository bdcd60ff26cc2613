// Text conversions into the system's single-byte (ANSI) code page. Each takes
// time in proportion to its input, whatever the input holds: a unit the code
// page cannot hold becomes '?' and the conversion goes on behind it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// OEM (code page 850) text to ANSI (code page 1252); same length.
std::string OemToAnsi(std::string_view oem);
// The same conversion over length bytes at text, in place. ASCII bytes (line
// ends and zero bytes among them) come out as they are, so a whole text can
// be converted at once.
void OemToAnsiInPlace(char *text, size_t length);

// UTF-16 code units to ANSI: a character the code page cannot hold becomes
// '?', never a look-alike; a surrogate pair is one character and a surrogate
// without its other half one more. Text decoded from another Unicode form
// reaches the code page through this too.
std::string Utf16ToAnsi(std::u16string_view units);

// UTF-16 little-endian bytes (without byte-order mark) to ANSI, as
// Utf16ToAnsi. An odd last byte is ignored.
std::string Utf16LeToAnsi(std::string_view bytes);

// UTF-8 text (without byte-order mark) to ANSI; a character that the code
// page cannot hold becomes '?', and so does each byte that starts no valid
// UTF-8 sequence.
std::string Utf8ToAnsi(std::string_view text);

}  // namespace platform
