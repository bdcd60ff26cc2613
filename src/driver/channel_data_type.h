// The DT_* type of a channel's values, by the name of their stored number
// format: the type a host would use to hold them without loss.
#pragma once

#include <string>

namespace driver {

// "DT_DOUBLE" for "REAL48", "DT_SHORT" for "INT16", ... compared without
// regard to letter case; "DT_UNKNOWN" for a name outside the number formats
// ("MSREAL32" among them).
std::string ChannelDataTypeName(const std::string &formatName);

}  // namespace driver
