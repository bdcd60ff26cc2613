// Splitting file paths, the one place that knows which characters separate
// a path's parts: '\' and '/' both separate directories, a ':' ends a drive.
#pragma once

#include <string>
#include <string_view>

namespace EboFile {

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

// The part of path up to and including its last separator; empty when it
// has none (a drive alone is no directory).
std::string DirectoryOf(const std::string &path);

// The part of path after its last separator; the whole path when it has none.
// A view into path.
std::string_view FileNameOf(std::string_view path);

}  // namespace EboFile
