/*
 * Turns XML text into a name-ordered map of elements and back. Load clears the map, has Parse feed
 * each scanned element to AddElement, then puts the cursor on the first. NextName advances that
 * cursor, while GetText looks contents up without moving it.
 */
#include "xml/xml_document.h"

#include "xml/xml_scanner.h"

namespace xml {

TOXmlDocument::TOXmlDocument(std::string_view text) : cursor_(elements_.end()) {
    TOXmlDocument::Load(text);
}

TOXmlDocument::~TOXmlDocument() = default;

bool TOXmlDocument::Parse(std::string_view text) {
    if (text.empty()) return true;
    if (!CheckText(text)) return false;
    TOXmlScanner scanner(text);
    std::string name, content, attributeText;
    while (scanner.Next(name, content, attributeText)) AddElement(name, content, attributeText);
    return true;
}

bool TOXmlDocument::Load(std::string_view text) {
    Clear();
    bool ok = Parse(text);
    // Clear left the cursor at the end and insertions do not move it, so without this NextName
    // would answer empty after a load.
    cursor_ = elements_.begin();
    return ok;
}

void TOXmlDocument::Clear() {
    elements_.clear();
    cursor_ = elements_.end();
}

bool TOXmlDocument::AddElement(std::string_view name, std::string_view content,
                               std::string_view attributeText) {
    // A duplicate also answers true, so the result does not tell whether the element was added.
    if (elements_.find(name) != elements_.end()) return true;
    Element element;
    element.content.assign(content);
    if (!attributeText.empty())
        element.attributes = std::make_unique<TOAttributeMap>(ParseAttributes(attributeText));
    elements_.emplace(std::string(name), std::move(element));
    return true;
}

std::string TOXmlDocument::GetText(std::string_view name) const {
    auto it = elements_.find(name);
    return it == elements_.end() ? std::string() : it->second.content;
}

std::string TOXmlDocument::NextName() {
    if (cursor_ == elements_.end()) return std::string();
    return (cursor_++)->first;
}

std::string TOXmlDocument::Serialize() const {
    std::string out;
    for (const auto &[name, element] : elements_) {
        out += '<';
        out += name;
        // The test is for null, not for emptiness: an attribute text of one blank makes an empty
        // map, and the name is still followed by a blank.
        if (element.attributes) {
            out += ' ';
            out += SerializeAttributes(*element.attributes);
        }
        out += '>';
        out += element.content;
        out += "</";
        out += name;
        out += '>';
    }
    return out;
}

}  // namespace xml
