// TOXmlScanner: finds the top-level elements of a text one after the other.
// An element runs from its opening tag to the first closing tag of the same
// name; whatever lies inside, nested elements included, is its content. Text
// between elements is passed over. Declarations, comments and empty-element
// tags are not understood: their closing tag never occurs, which ends the scan.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xml {

// True only if text holds a "<" and a ">" and the first "<" comes first.
bool CheckText(std::string_view text);

class TOXmlScanner {
public:
    explicit TOXmlScanner(std::string_view text) : text_(text) {}

    // Finds the next element from the scan position. name ends at the first
    // blank, TAB, LF, CR or ">" of the opening tag; content is what lies
    // between the tags without blanks and TABs at either end; attributeText is
    // the rest of the opening tag after the first blank or TAB. False when
    // there is none; an element without its closing tag ends the scan for good.
    bool Next(std::string &name, std::string &content, std::string &attributeText);

    // The element found last: the index after its "<", the length of the tag
    // text up to ">", and where its untrimmed content starts and how long it is.
    size_t TagStart() const { return tagStart_; }
    size_t TagLength() const { return tagLength_; }
    size_t ContentStart() const { return contentStart_; }
    size_t ContentLength() const { return contentLength_; }

private:
    std::string_view text_;
    size_t position_ = 0;
    size_t tagStart_ = 0;
    size_t tagLength_ = 0;
    size_t contentStart_ = 0;
    size_t contentLength_ = 0;
};

}  // namespace xml
