// Parameter requests: the methods a host can call through IndGetParameter.
#include <initializer_list>
#include <string>
#include <utility>

#include "driver/meas_file_driver.h"
#include "files/file_path.h"
#include "plugin/status.h"
#include "xml/parameter_request.h"
#include "xml/xml_document.h"

namespace driver {

namespace {

using MethodCallback = xml::TOMemberCallback<ToMeasFileDriver>;

// A method's answer: one element for each name and content.
std::string Answer(std::initializer_list<std::pair<const char *, std::string>> elements) {
    xml::TOXmlDocument answer;
    for (const auto &[name, content] : elements) answer.AddElement(name, content, "");
    return answer.Serialize();
}

}  // namespace

// Each callback keeps a pointer to this driver object, so the registry must not be used after the
// object is gone. A new method needs an entry here to be found by name.
xml::TOCallbackRegistry ToMeasFileDriver::MakeParameterMethods() {
    xml::TOCallbackRegistry methods;
    methods.Register("FileNameGet",
                     std::make_unique<MethodCallback>(this, &ToMeasFileDriver::FileNameGet));
    methods.Register("FilePathGet",
                     std::make_unique<MethodCallback>(this, &ToMeasFileDriver::FilePathGet));
    methods.Register("NiceDescriptionGet",
                     std::make_unique<MethodCallback>(this, &ToMeasFileDriver::NiceDescriptionGet));
    return methods;
}

// The text carries the request in and the answer out. The status starts as OK and is replaced by
// the method's code only when the request was answered, so one that is declined still ends with
// OK.
void ToMeasFileDriver::ParameterGet(std::string &text, DriverStatus *status) {
    plugin::SetCode(status, EBODRIV_OK);
    int32_t code = EBODRIV_OK;
    if (xml::AnswerParameterRequest(parameterMethods_, text, code)) plugin::SetCode(status, code);
}

int32_t ToMeasFileDriver::FileNameGet(std::string &text) {
    const EboFile::PathParts parts = EboFile::SplitPath(filePath_);
    // The extension brings its own point, so none is added: C:\data\test.dat answers test.dat.
    text = Answer({{"filename", parts.name + parts.extension}});
    return EBODRIV_OK;
}

int32_t ToMeasFileDriver::FilePathGet(std::string &text) {
    const EboFile::PathParts parts = EboFile::SplitPath(filePath_);
    // The directory keeps its last separator, so a host can append a file name directly:
    // C:\data\test.dat answers C:\data\.
    text = Answer({{"filepath", parts.drive + parts.directory}});
    return EBODRIV_OK;
}

int32_t ToMeasFileDriver::NiceDescriptionGet(std::string &text) {
    text = Answer({{"nicename", fileTitle_}, {"nicenamelong", filePath_}});
    return EBODRIV_OK;
}

}  // namespace driver
