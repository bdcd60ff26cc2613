// TOXmlDocument: the small XML model of the parameter protocol. A document is
// not a tree but a dictionary of top-level elements, each with a name, its
// content kept as raw text (nested elements stay XML text that a caller loads
// into a document of its own) and optional attributes. Names are unique and
// ordered by plain byte comparison; this order is the order of Serialize and
// NextName. Output is compact and nothing is escaped: the hosts that read the
// responses expect the texts exactly as stored.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "xml/attribute_map.h"

namespace xml {

class TOXmlDocument {
public:
    explicit TOXmlDocument(std::string_view text = {});
    TOXmlDocument(const TOXmlDocument &) = delete;
    TOXmlDocument &operator=(const TOXmlDocument &) = delete;

    // Adds the elements of text to those already present; the cursor stays.
    // False, with nothing changed, for a non-empty text that fails CheckText.
    virtual bool Parse(std::string_view text);
    // Replaces the document by the elements of text and puts the cursor on the
    // first element. False for a non-empty text that fails CheckText.
    virtual bool Load(std::string_view text);
    virtual ~TOXmlDocument();

    // A null text loads as the empty text.
    bool Load(const char *text) { return Load(std::string_view(text ? text : "")); }

    void Clear();
    // Adds an element unless one of that name is present (the first one
    // stays). An empty attribute text gives an element without attributes;
    // any other gives the map ParseAttributes makes of it, maybe empty.
    bool AddElement(std::string_view name, std::string_view content,
                    std::string_view attributeText);
    // The content of the element of that name (letter case significant), or
    // the empty text.
    std::string GetText(std::string_view name) const;
    // The name at the cursor, then the cursor moves on; empty at the end.
    std::string NextName();
    std::string Serialize() const;

private:
    struct Element {
        std::string content;
        std::unique_ptr<TOAttributeMap> attributes;  // null: written without attributes
    };
    using Elements = std::map<std::string, Element, std::less<>>;

    Elements elements_;
    Elements::const_iterator cursor_;
};

}  // namespace xml
