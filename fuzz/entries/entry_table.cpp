#include "fuzz_entries.h"

namespace fuzz {

std::span<const EntryInfo> Entries() {
    static constexpr EntryInfo kEntries[] = {
        {"header_file", &HeaderFile},
        {"mme_file", &MmeFile},
        {"number_decoding", &NumberDecoding},
        {"xml_request", &XmlRequest},
    };
    return kEntries;
}

}  // namespace fuzz
