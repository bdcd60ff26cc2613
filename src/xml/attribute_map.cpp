#include "xml/attribute_map.h"

#include "platform/ascii.h"
#include "xml/tokenizer.h"

namespace xml {

namespace {

constexpr std::string_view kWhite = " \n\r\t";
constexpr std::string_view kQuotes = "\"'";

// Character sets of the three kinds of token in an attribute text.
constexpr std::string_view kNameSkip = " \t";
constexpr std::string_view kNameEnd = "=\r\n";
constexpr std::string_view kValueSkip = " =\t\n\r";
constexpr std::string_view kValueEnd = " \t\n\r";

// A value token that opens a quote without closing it was cut at a blank; the
// rest of the quoted value runs up to the closing quote.
void ReadRestOfQuote(TOTokenizer &tokenizer, std::string &value, char quote) {
    if (value.empty() || value.front() != quote) return;
    if (value.size() != 1 && value.back() == quote) return;
    const char delimiter[] = {quote, '\0'};
    if (tokenizer.NextToken("", delimiter)) value += " " + tokenizer.Token();
}

}  // namespace

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(platform::ToLowerAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(platform::ToLowerAscii(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

TOAttributeMap ParseAttributes(std::string_view text) {
    TOAttributeMap attributes;
    TOTokenizer tokenizer(text);
    while (tokenizer.NextToken(kNameSkip, kNameEnd)) {
        std::string name = TrimChars(tokenizer.Token(), kWhite);
        if (!tokenizer.NextToken(kValueSkip, kValueEnd)) {
            attributes[name] = std::string();
            continue;
        }
        std::string value = tokenizer.Token();
        ReadRestOfQuote(tokenizer, value, '"');
        ReadRestOfQuote(tokenizer, value, '\'');
        attributes[name] = TrimChars(TrimChars(value, kWhite), kQuotes);
    }
    return attributes;
}

std::string SerializeAttributes(const TOAttributeMap &attributes) {
    std::string out;
    for (const auto &[name, value] : attributes) {
        if (!out.empty()) out += ' ';
        out += name;
        out += "=\"";
        out += value;
        out += '"';
    }
    return out;
}

}  // namespace xml
