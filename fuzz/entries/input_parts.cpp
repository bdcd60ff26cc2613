/*
 * Cuts the input at separators into views of its bytes, which must outlive them.
 */
#include "input_parts.h"

namespace fuzz {

std::vector<std::string_view> SplitParts(std::string_view input, size_t maxParts) {
    std::vector<std::string_view> parts;
    parts.reserve(maxParts);
    // Leaves room for the rest: with maxParts 2, a#@FILE@#b#@FILE@#c gives a and b#@FILE@#c.
    while (parts.size() + 1 < maxParts) {
        size_t at = input.find(kPartSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + kPartSeparator.size());
    }
    parts.push_back(input);
    return parts;
}

}  // namespace fuzz
