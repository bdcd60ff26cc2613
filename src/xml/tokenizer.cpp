#include "xml/tokenizer.h"

namespace xml {

bool TOTokenizer::NextToken(std::string_view skip, std::string_view delimiters) {
    size_t s = skip.empty() ? next_ : text_.find_first_not_of(skip, next_);
    if (s == std::string_view::npos || s >= text_.size()) return false;
    size_t e = text_.find_first_of(delimiters, s);
    const bool delimiterFound = e != std::string_view::npos;
    if (!delimiterFound) e = text_.size();
    if (s != e) {
        token_.assign(text_.substr(s, e - s));
        tokenStart_ = s;
        next_ = delimiterFound ? e + 1 : e;
        return true;
    }
    // A delimiter right at the start: an empty token, and the scan moves past
    // it so that the caller always makes progress.
    if (skip == delimiters) return false;
    token_.clear();
    tokenStart_ = s;
    next_ = s + 1;
    return true;
}

std::string TrimChars(std::string_view text, std::string_view chars) {
    size_t first = text.find_first_not_of(chars);
    if (first == std::string_view::npos) return std::string();
    size_t last = text.find_last_not_of(chars);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace xml
