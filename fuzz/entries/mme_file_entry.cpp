// Fuzz entry: an MME channel list with its channel files, through the MME
// reader and every operation of the reader interface.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "files/mme_reader.h"
#include "fuzz_entries.h"
#include "input_parts.h"
#include "matrix_walk.h"
#include "scratch_files.h"

namespace fuzz {

namespace {

constexpr size_t kMaxParts = 9;

uint32_t SeedOf(std::string_view input) {
    uint32_t h = 2166136261u;
    for (unsigned char c : input.substr(input.size() > 64 ? input.size() - 64 : 0))
        h = (h ^ c) * 16777619u;
    return h ^ static_cast<uint32_t>(input.size());
}

}  // namespace

int MmeFile(const uint8_t *data, size_t size) {
    QuietPlatform();
    EmptyScratchDirectory();
    std::string_view input = AsText(data, size);
    std::vector<std::string_view> parts = SplitParts(input, kMaxParts);
    const std::string listPath = WriteScratchFile("m.chn", parts[0]);
    for (size_t n = 1; n < parts.size(); ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "m.%03zu", n);
        WriteScratchFile(name, parts[n]);
    }

    const uint32_t seed = SeedOf(input);
    EboFile::TOMMEMatrix matrix;
    if (!matrix.SetFileName(listPath)) return 0;
    if (matrix.LoadFile(true)) WalkMatrix(matrix, seed, size);
    // A refresh rebuilds the channel list; the walk again over the same object.
    if (matrix.LoadFile(false)) WalkMatrix(matrix, ~seed, size);
    return 0;
}

}  // namespace fuzz
