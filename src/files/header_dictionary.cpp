#include <string_view>

#include "files/header_reader.h"
#include "files/text_helpers.h"
#include "platform/ascii.h"

namespace EboFile {

namespace {

struct Translation {
    std::string_view german;
    std::string_view english;
};

// "nicht berechnet" becomes "not calculated" with a blank, unlike the
// "not_calculated" a section without the key reports; hosts see both.
constexpr Translation kDictionary[] = {
    {"IMPLIZIT", "IMPLICIT"},
    {"EXPLIZIT", "EXPLICIT"},
    {"KANAL", "CHANNEL"},
    {"BLOCK", "BLOCK"},
    {"Ja", "Yes"},
    {"Nein", "No"},
    {"nicht monoton", "not monotone"},
    {"nicht berechnet", "not calculated"},
    {"steigend", "increasing"},
    {"fallend", "decreasing"},
    {"Numerisch", "Numeric"},
    {"Zeit", "Time"},
};

}  // namespace

std::string_view TranslateTrimmedKeyword(std::string_view trimmed) {
    for (const Translation &t : kDictionary)
        if (platform::EqualsNoCase(trimmed, t.german)) return t.english;
    return trimmed;
}

std::string TranslateKeyword(const std::string &text) {
    std::string trimmed = text;
    TrimBoth(trimmed);
    std::string_view english = TranslateTrimmedKeyword(trimmed);
    return english.data() == trimmed.data() ? text : std::string(english);
}

}  // namespace EboFile
