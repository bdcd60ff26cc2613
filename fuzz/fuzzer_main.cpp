// The libFuzzer target of one entry, chosen at compile time by
// EBODRIV_FUZZ_ENTRY (an entry function of fuzz_entries.h).
#include "entries/fuzz_entries.h"

#ifndef EBODRIV_FUZZ_ENTRY
#error "EBODRIV_FUZZ_ENTRY must name the entry function of the target"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::EBODRIV_FUZZ_ENTRY(data, size);
}
