// A measurement header written by a test into the temporary directory, for
// cases that need a header of their own shape or one that changes while a
// driver has it open. Lines are written with CR LF, as header files are.
#pragma once

#include <string>
#include <vector>

namespace ebotest {

class ScratchHeader {
public:
    explicit ScratchHeader(const std::vector<std::string> &lines);
    ~ScratchHeader();
    ScratchHeader(const ScratchHeader &) = delete;
    ScratchHeader &operator=(const ScratchHeader &) = delete;

    const std::string &path() const { return path_; }
    // Replaces the file's text.
    void Write(const std::vector<std::string> &lines);

private:
    std::string path_;
};

// The lines of a header: an English language line, the global section with
// globalLines, and one implicit channel section (100 values from 0 in steps
// of 0.5) per channel name.
std::vector<std::string> ScratchHeaderLines(const std::vector<std::string> &globalLines,
                                            const std::vector<std::string> &channelNames);

}  // namespace ebotest
