// Small MME sets written at test time into a scratch directory.
#pragma once

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace mme_test {

// A key line: the key padded to 28 characters, the colon in column 29.
inline std::string Key(const std::string &key, const std::string &value) {
    std::string line = key;
    if (line.size() < 28) line.resize(28, ' ');
    return line + ":" + value;
}

class TempDir : public testing_support::ScratchDir {
public:
    // Writes lines, each ended by eol, and answers the file's path.
    std::string WriteLines(const std::string &name, const std::vector<std::string> &lines,
                           const std::string &eol = "\r\n") const {
        std::string bytes;
        for (const std::string &line : lines) bytes += line + eol;
        return Write(name, bytes);
    }
};

}  // namespace mme_test
