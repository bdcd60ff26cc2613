#include "header_files.h"

#include <algorithm>

#include "files/text_helpers.h"

namespace fuzz {

namespace {

constexpr size_t kMaxDataFiles = 8;
constexpr size_t npos = std::string_view::npos;

// The data file names the header gives with key 211, as the reader keeps
// them (the text after the last path separator, trimmed), in order of first
// appearance, as views of text: at most kMaxDataFiles, the answer is their
// number. Only single-byte text is looked at; a UTF-16 header simply finds
// no data files. The files are in memory, so any name will do.
size_t DataFileNames(std::string_view text, std::string_view (&names)[kMaxDataFiles]) {
    size_t found = 0;
    size_t pos = 0;
    while (pos < text.size() && found < kMaxDataFiles) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // A key that reads as 211 has those digits in a row; the others are
        // passed over without reading their number.
        size_t comma = line.find(',');
        if (comma == std::string_view::npos || line.substr(0, comma).find("211") == npos ||
            EboFile::ConvertLongPrefix(line.substr(0, comma)) != 211)
            continue;
        std::string_view name = EboFile::TrimmedView(line.substr(comma + 1));
        size_t slash = name.find_last_of("\\/");
        if (slash != std::string_view::npos) name = EboFile::TrimmedView(name.substr(slash + 1));
        if (std::find(names, names + found, name) == names + found) names[found++] = name;
    }
    return found;
}

}  // namespace

std::string PutHeaderFiles(InputFiles &files, const std::vector<std::string_view> &parts) {
    const std::string path = files.Put("m.dat", parts[0]);
    if (parts.size() < 2) return path;
    std::string_view names[kMaxDataFiles];
    const size_t count = DataFileNames(parts[0], names);
    for (size_t i = 0; i < count; ++i)
        files.Put(names[i], parts[std::min(i + 1, parts.size() - 1)]);
    return path;
}

}  // namespace fuzz
