// Small MME sets written at test time into a scratch directory.
#pragma once

#include <string>
#include <vector>

#include "../common/mme_lines.h"
#include "../common/scratch_dir.h"

namespace mme_test {

class TempDir : public testing_support::ScratchDir {
public:
    // Writes lines, each ended by eol, and answers the file's path.
    std::string WriteLines(const std::string &name, const std::vector<std::string> &lines,
                           const std::string &eol = "\r\n") const {
        return Write(name, Lines(lines, eol));
    }
};

}  // namespace mme_test
