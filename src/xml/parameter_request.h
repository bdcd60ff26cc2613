// The request/response frame of the parameter call. A request is
//   <method><NAME>argument</NAME></method>
// (the method is the first element inside "method" in name order); the
// response that replaces it is
//   <method><response>answer</response></method>
// where the answer is the text the method's callback leaves behind.
#pragma once

#include <cstdint>
#include <string>

#include "xml/callback_registry.h"

namespace xml {

// Answers the request in text through the registry. Without a "method"
// element (or with an empty one) text stays as it was; for a method that is
// not registered text becomes the method's argument text. Both answer false
// and leave code alone. Otherwise code is the callback's answer, text the
// response, and the answer true.
bool AnswerParameterRequest(const TOCallbackRegistry &methods, std::string &text, int32_t &code);

}  // namespace xml
