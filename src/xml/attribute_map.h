// TOAttributeMap: the attributes of one element, name -> value, with names
// compared without regard to letter case. A name keeps the spelling of its
// first insertion; inserting it again in another spelling replaces the value.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace xml {

// Orders names byte by byte after lower-casing each character; a name that
// is a prefix of another comes first.
struct NoCaseLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};

using TOAttributeMap = std::map<std::string, std::string, NoCaseLess>;

// Reads the attributes of an opening tag (the text after the element name).
// Values may be quoted with double or single quotes and then hold blanks;
// every quote character at either end of a value is dropped. A word without
// "=" gets an empty value. Never fails: what it cannot read it skips.
TOAttributeMap ParseAttributes(std::string_view text);

// name="value" for every attribute in map order, separated by one blank.
// Nothing is escaped: the protocol's readers expect values as stored.
std::string SerializeAttributes(const TOAttributeMap &attributes);

}  // namespace xml
