/*
 * Unwraps a request by loading one document twice, runs the named callback on the argument, then
 * wraps the text it leaves by serializing twice.
 */
#include "xml/parameter_request.h"

#include "xml/xml_document.h"

namespace xml {

bool AnswerParameterRequest(const TOCallbackRegistry &methods, std::string &text, int32_t &code) {
    TOXmlDocument document;
    document.Load(text);
    std::string method = document.GetText("method");
    if (method.empty()) return false;

    document.Load(method);
    std::string name = document.NextName();
    text = document.GetText(name);
    if (!methods.Invoke(name, text, code)) return false;

    // Without Clear the argument element would stay and be written beside the response.
    document.Clear();
    document.AddElement("response", text, "");
    std::string response = document.Serialize();
    document.Clear();
    document.AddElement("method", response, "");
    text = document.Serialize();
    return true;
}

}  // namespace xml
