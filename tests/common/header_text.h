// Measurement header texts as the tests, benchmarks and fuzz entries write
// them: an optional preamble (the language line, or text the reader passes
// over), the global section and one section per channel, each line ended by
// CR LF as header files are.
#pragma once

#include <string>
#include <vector>

#include "mme_lines.h"

namespace ebotest {

// The language line that makes a header English.
inline const std::string kEnglishLine = "EBOEXTENDED {@:ENGLISH}";

struct HeaderShape {
    std::vector<std::string> preamble = {};               // lines before the global section
    std::vector<std::string> global = {};                 // inside the global section
    std::vector<std::vector<std::string>> channels = {};  // inside each channel section
};

inline std::vector<std::string> HeaderLines(const HeaderShape &shape) {
    std::vector<std::string> lines = shape.preamble;
    lines.push_back("#BEGINGLOBALHEADER");
    lines.insert(lines.end(), shape.global.begin(), shape.global.end());
    lines.push_back("#ENDGLOBALHEADER");
    for (const std::vector<std::string> &channel : shape.channels) {
        lines.push_back("#BEGINCHANNELHEADER");
        lines.insert(lines.end(), channel.begin(), channel.end());
        lines.push_back("#ENDCHANNELHEADER");
    }
    return lines;
}

inline std::string HeaderText(const HeaderShape &shape) {
    return mme_test::Lines(HeaderLines(shape));
}

// The lines of an implicit REAL64 channel: count values from start in steps
// of step (the numbers as they are to stand in the file).
inline std::vector<std::string> ImplicitChannel(const std::string &name, const std::string &count,
                                                const std::string &start, const std::string &step) {
    return {"200," + name,  "210,IMPLICIT", "214,REAL64",
            "220," + count, "240," + start, "241," + step};
}

}  // namespace ebotest
