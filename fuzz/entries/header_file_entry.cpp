// Fuzz entry: a measurement header with its data files, through the
// header-file reader and every operation of the reader interface.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "files/header_reader.h"
#include "files/text_helpers.h"
#include "fuzz_entries.h"
#include "input_parts.h"
#include "matrix_walk.h"
#include "scratch_dir.h"

namespace fuzz {

namespace {

constexpr size_t kMaxParts = 9;
constexpr size_t kMaxDataFiles = 8;

// The data file names the header gives with key 211, as the reader keeps
// them (the text after the last path separator, trimmed), in order of first
// appearance. Only single-byte text is looked at; a UTF-16 header simply
// finds no data files.
std::vector<std::string> DataFileNames(std::string_view text) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < text.size() && names.size() < kMaxDataFiles) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t comma = line.find(',');
        if (comma == std::string_view::npos ||
            EboFile::ConvertLongPrefix(line.substr(0, comma)) != 211)
            continue;
        std::string name(line.substr(comma + 1));
        EboFile::TrimBoth(name);
        size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos) name.erase(0, slash + 1);
        EboFile::TrimBoth(name);
        if (!IsHarmlessFileName(name)) continue;
        bool known = false;
        for (const std::string &n : names) known = known || n == name;
        if (!known) names.push_back(name);
    }
    return names;
}

uint32_t SeedOf(std::string_view input) {
    uint32_t h = 2166136261u;
    for (unsigned char c : input.substr(0, 64)) h = (h ^ c) * 16777619u;
    return h ^ static_cast<uint32_t>(input.size());
}

}  // namespace

int HeaderFile(const uint8_t *data, size_t size) {
    QuietPlatform();
    EmptyScratchDirectory();
    std::string_view input = AsText(data, size);
    std::vector<std::string_view> parts = SplitParts(input, kMaxParts);
    const std::string headerPath = WriteScratchFile("m.dat", parts[0]);
    std::vector<std::string> names = DataFileNames(parts[0]);
    for (size_t i = 0; i < names.size(); ++i) {
        size_t part = parts.size() > 1 ? std::min(i + 1, parts.size() - 1) : 0;
        if (part == 0) break;
        WriteScratchFile(names[i], parts[part]);
    }

    const uint32_t seed = SeedOf(input);
    EboFile::TOEBOMatrix matrix;
    matrix.SetFileName(headerPath);
    if (matrix.LoadFile(true)) WalkMatrix(matrix, seed, size);
    // A refresh that loads every channel at once, then the walk again over the
    // same reader object.
    if (matrix.LoadFile(false)) WalkMatrix(matrix, ~seed, size);
    return 0;
}

}  // namespace fuzz
