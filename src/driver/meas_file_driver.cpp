#include "driver/meas_file_driver.h"

#include "platform/numeric_locale.h"
#include "plugin/status.h"

namespace driver {

ToMeasFileDriver::ToMeasFileDriver(int32_t unused, DriverStatus *status)
    : ToDriverExDa(unused, status) {
    plugin::SetCode(status, EBODRIV_OK);
}

ToMeasFileDriver::~ToMeasFileDriver() {
    entityKeys_.clear();
    reader_.reset();
    nameMappings_.Clear();
}

void ToMeasFileDriver::ParameterSet(std::string &text, DriverStatus *status) {
    if (text.empty()) {
        plugin::SetCode(status, EBODRIV_MISSING_ARGUMENT);
        return;
    }
    filePath_ = text;
}

void ToMeasFileDriver::Initialize(DriverStatus *status) {
    if (filePath_.empty()) {
        plugin::SetCode(status, EBODRIV_FILE_ERROR);
    } else {
        reader_.reset(EboFile::CreateMeasMatrix(filePath_));
        if (!reader_) {
            plugin::SetCode(status, EBODRIV_FILE_ERROR);
        } else {
            platform::NumericLocaleGuard guard;
            if (!reader_->LoadFile(true)) {
                plugin::SetCode(status, EBODRIV_FILE_ERROR);
                return;  // parameter methods are not registered after a failed load
            }
            RebuildCommentTable();
            fileTitle_ = FileTitleOf(filePath_);
            plugin::SetCode(status, EBODRIV_OK);
        }
    }
    RegisterParameterMethods();
}

std::string ToMeasFileDriver::FileTitleOf(const std::string &path) {
    const size_t none = std::string::npos;
    size_t colon = path.find(':');
    size_t back = path.rfind('\\');
    size_t slash = path.rfind('/');
    size_t separator = back == none ? slash : (slash == none ? back : std::max(back, slash));
    size_t dot = path.rfind('.');
    if (dot != none && ((colon != none && dot < colon) || (separator != none && dot < separator)))
        dot = none;
    size_t start = separator != none ? separator + 1 : (colon != none ? colon + 1 : 0);
    size_t end = dot != none ? dot : path.size();
    if (end < start) return std::string();
    return path.substr(start, end - start);
}

int32_t ToMeasFileDriver::DetermineSupportedFunctions(int32_t number) {
    return (number == 0 || number == 1 || number == 6) ? 1 : 0;
}

bool ToMeasFileDriver::Refresh() {
    if (!reader_) return false;
    if (!reader_->LoadFile(true)) return false;
    RebuildCommentTable();
    return true;
}

}  // namespace driver
