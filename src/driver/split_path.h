// SplitPath: a file path in the parts the parameter methods answer with.
#pragma once

#include <string>

namespace driver {

struct PathParts {
    std::string drive;      // up to and including the first ':'
    std::string directory;  // after the drive, up to and including the last separator
    std::string name;       // the file name without extension
    std::string extension;  // from the last '.' of the file name, the point included
};

// Splits path; '\' and '/' both separate directories. A '.' counts only after
// the drive and the last separator; without a separator the name follows the
// drive. Example: C:\data\test.dat gives C:, \data\, test and .dat.
// drive + directory + name + extension is always the whole path.
PathParts SplitPath(const std::string &path);

}  // namespace driver
