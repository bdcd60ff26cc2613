// Asks a loaded measurement reader everything its interface offers: every
// global property and comment, and for every channel (and for indexes just
// outside the channel list) every property, values at the ends and in the
// middle, the whole value array, the extent over several ranges, unloading
// and loading again, and (when the seed says so) the setters with the values
// walked again after them. A channel of more than a thousand values is walked
// in windows at its ends, and only the first such channel has its values
// loaded. Checks what must hold for any file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace EboFile {
class TOMeasMatrix;
}

namespace fuzz {

// seed varies the value ranges asked for, and its lowest bit chooses the
// setters, so that an input costs less on average and half of the inputs
// still change the records under their values. fileBytes is the size of all the
// reader's files together: no channel list and no value array may be longer
// than that, or than 65536 entries for small files (the readers' rule, so
// that counts in a file alone never make them allocate).
void WalkMatrix(EboFile::TOMeasMatrix &matrix, uint32_t seed, size_t fileBytes);

}  // namespace fuzz
