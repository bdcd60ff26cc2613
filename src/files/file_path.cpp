#include "files/file_path.h"

#include <algorithm>

namespace EboFile {

PathParts SplitPath(const std::string &path) {
    const size_t none = std::string::npos;
    size_t colon = path.find(':');
    size_t back = path.rfind('\\');
    size_t forward = path.rfind('/');
    size_t slash = back == none ? forward : (forward == none ? back : std::max(back, forward));
    size_t dot = path.rfind('.');
    if (dot != none && ((colon != none && dot < colon) || (slash != none && dot < slash)))
        dot = none;
    // A ':' behind the last separator belongs to the file name, not to a
    // drive; taking it as one would make the drive overlap the name.
    if (colon != none && slash != none && colon > slash) colon = none;

    PathParts parts;
    size_t nameStart = slash != none ? slash + 1 : (colon != none ? colon + 1 : 0);
    size_t nameEnd = dot != none ? dot : path.size();
    size_t directoryStart = colon != none ? colon + 1 : 0;
    parts.name = path.substr(nameStart, nameEnd - nameStart);
    if (dot != none) parts.extension = path.substr(dot);
    if (slash != none) parts.directory = path.substr(directoryStart, slash + 1 - directoryStart);
    if (colon != none) parts.drive = path.substr(0, colon + 1);
    return parts;
}

std::string DirectoryOf(const std::string &path) {
    const PathParts parts = SplitPath(path);
    return parts.directory.empty() ? std::string() : parts.drive + parts.directory;
}

std::string_view FileNameOf(std::string_view path) {
    // DirectoryOf ends at the last separator, whatever drive comes before it.
    size_t start = path.size();
    while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/') --start;
    return path.substr(start);
}

}  // namespace EboFile
