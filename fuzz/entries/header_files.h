// Puts the files of a header input (the header text, then the data file
// bytes, as parts of the input) among the input's files: the header as
// m.dat, and the n-th distinct data file name the header gives with key 211
// as part n + 1, or the last part when there are fewer (none when the input
// has only the header).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input_files.h"

namespace fuzz {

// Answers the header's path.
std::string PutHeaderFiles(InputFiles &files, const std::vector<std::string_view> &parts);

// The most parts a header input is split into: the header and 8 data files.
inline constexpr size_t kHeaderParts = 9;

}  // namespace fuzz
