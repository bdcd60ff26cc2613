// Puts the files of an MME input (the channel list, then channel file 1, 2,
// ... as parts of the input) among the input's files: the list as m.chn, the
// channel files as m.001, m.002, ... A list claiming more channels than
// kMaxFuzzChannels is given that many instead: the walk would spend its time
// on records no file backs, and the hostile-input tests cover huge claims.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input_files.h"

namespace fuzz {

inline constexpr int kMaxFuzzChannels = 64;

// The most parts an MME input is split into: the list and 8 channel files.
inline constexpr size_t kMmeParts = 9;

// Answers the list's path.
std::string PutMmeFiles(InputFiles &files, const std::vector<std::string_view> &parts);

// The list with every channel count above kMaxFuzzChannels lowered to it:
// list itself when it claims no more, otherwise the lowered copy made in room.
std::string_view CapChannelCounts(std::string_view list, std::string &room);

}  // namespace fuzz
