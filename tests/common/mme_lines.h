// The lines of MME files as the tests and benchmarks write them.
#pragma once

#include <string>
#include <vector>

namespace mme_test {

// A key line: the key padded to 28 characters, the colon in column 29.
inline std::string Key(const std::string &key, const std::string &value) {
    std::string line = key;
    if (line.size() < 28) line.resize(28, ' ');
    return line + ":" + value;
}

// The text of lines, each ended by eol (CR LF, as MME files are written).
inline std::string Lines(const std::vector<std::string> &lines, const std::string &eol = "\r\n") {
    std::string text;
    for (const std::string &line : lines) text += line + eol;
    return text;
}

}  // namespace mme_test
