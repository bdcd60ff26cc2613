// TOTokenizer: walks a text token by token, each token found by skipping a set
// of characters and ending at the first of a set of delimiters. The attribute
// parser uses it with different sets for names, values and quoted values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xml {

class TOTokenizer {
public:
    explicit TOTokenizer(std::string_view text) : text_(text) {}

    // Finds the next token from the scan position: it starts at the first
    // character not in skip (with an empty skip set, at the scan position
    // itself) and ends before the first character in delimiters, or at the end
    // of the text. A delimiter right at the start gives an empty token and the
    // scan moves past it, unless skip and delimiters are the same set. False
    // when there is no token; the scan position then stays.
    bool NextToken(std::string_view skip, std::string_view delimiters);

    // The token found last and where it started.
    const std::string &Token() const { return token_; }
    size_t TokenStart() const { return tokenStart_; }
    // Where the next search starts.
    size_t Next() const { return next_; }

private:
    std::string_view text_;
    std::string token_;
    size_t tokenStart_ = 0;
    size_t next_ = 0;
};

// text without any of the characters in chars at its start and at its end.
std::string TrimChars(std::string_view text, std::string_view chars);

}  // namespace xml
