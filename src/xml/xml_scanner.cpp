#include "xml/xml_scanner.h"

#include "xml/tokenizer.h"

namespace xml {

namespace {
constexpr size_t npos = std::string_view::npos;
}

bool CheckText(std::string_view text) {
    size_t lt = text.find('<');
    size_t gt = text.find('>');
    return lt != npos && gt != npos && lt < gt;
}

bool TOXmlScanner::Next(std::string &name, std::string &content, std::string &attributeText) {
    if (position_ >= text_.size()) return false;
    size_t lt = text_.find('<', position_);
    if (lt == npos) return false;
    size_t gt = text_.find('>', lt + 1);
    if (gt == npos) return false;

    size_t nameEnd = text_.find_first_of(" >\t\n\r", lt + 1);
    std::string_view tagName = text_.substr(lt + 1, nameEnd - (lt + 1));

    std::string closing = "</";
    closing += tagName;
    closing += '>';
    size_t ci = text_.find(closing, gt + 1);
    if (ci == npos) return false;  // the position stays, so every later call fails too

    tagStart_ = lt + 1;
    tagLength_ = gt - (lt + 1);
    contentStart_ = gt + 1;
    contentLength_ = ci - (gt + 1);

    name.assign(tagName);
    content = TrimChars(text_.substr(contentStart_, contentLength_), " \t");
    // Only a blank or TAB opens the attributes: after a line break that
    // directly follows the name, the rest of the tag is not read.
    size_t a = text_.find_first_of(" \t>", lt + 1);
    attributeText.assign(text_.substr(a + 1, a < gt ? gt - (a + 1) : 0));
    position_ = ci + closing.size();
    return true;
}

}  // namespace xml
