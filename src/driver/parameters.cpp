// Parameter requests: the methods a host can call through IndGetParameter.
#include "driver/meas_file_driver.h"
#include "driver/split_path.h"
#include "plugin/status.h"
#include "xml/parameter_request.h"
#include "xml/xml_document.h"

namespace driver {

namespace {

using MethodCallback = xml::TOMemberCallback<ToMeasFileDriver>;

}  // namespace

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

void ToMeasFileDriver::ParameterGet(std::string &text, DriverStatus *status) {
    plugin::SetCode(status, EBODRIV_OK);
    int32_t code = EBODRIV_OK;
    if (xml::AnswerParameterRequest(parameterMethods_, text, code)) plugin::SetCode(status, code);
}

int32_t ToMeasFileDriver::FileNameGet(std::string &text) {
    PathParts parts = SplitPath(filePath_);
    xml::TOXmlDocument answer;
    answer.AddElement("filename", parts.name + parts.extension, "");
    text = answer.Serialize();
    return EBODRIV_OK;
}

int32_t ToMeasFileDriver::FilePathGet(std::string &text) {
    PathParts parts = SplitPath(filePath_);
    xml::TOXmlDocument answer;
    answer.AddElement("filepath", parts.drive + parts.directory, "");
    text = answer.Serialize();
    return EBODRIV_OK;
}

int32_t ToMeasFileDriver::NiceDescriptionGet(std::string &text) {
    xml::TOXmlDocument answer;
    answer.AddElement("nicename", fileTitle_, "");
    answer.AddElement("nicenamelong", filePath_, "");
    text = answer.Serialize();
    return EBODRIV_OK;
}

}  // namespace driver
