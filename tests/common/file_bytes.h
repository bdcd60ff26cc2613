// Files as bytes, for the tests that compare what the module wrote or carries
// with what they expect.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace ebotest {

// The whole file; empty when it cannot be read.
inline std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's bytes.
inline void WriteBytes(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline bool Exists(const std::string &path) {
    return std::ifstream(path, std::ios::binary).good();
}

// text as the C run-time's text mode stores it on this platform: every line
// feed preceded by a carriage return on Windows.
inline std::string AsStoredText(const std::string &text) {
#ifdef _WIN32
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
#else
    return text;
#endif
}

}  // namespace ebotest
