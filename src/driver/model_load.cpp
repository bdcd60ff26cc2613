// Model loading and the no-value defaults the host sets.
#include "driver/meas_file_driver.h"

#include "model/model_file_writer.h"
#include "model/model_text.h"
#include "plugin/host_services.h"
#include "plugin/status.h"

namespace driver {

void ToMeasFileDriver::ModelLoad(char **hostString, int32_t mode, DriverStatus *status) {
    if (hostString == nullptr) {
        plugin::SetCode(status, EBODRIV_MISSING_ARGUMENT);
        return;
    }
    if (mode != 1) {
        plugin::SetCode(status, EBODRIV_NOT_SUPPORTED);
        return;
    }
    // Without a model file the host could not read the model: report the
    // failure and leave its string and the mappings as they were, so that a
    // later call can succeed.
    std::string path;
    if (!model::TheModelFileWriter().EnsureWritten(path)) {
        plugin::SetCode(status, EBODRIV_FILE_ERROR);
        return;
    }
    // The answer and the new mappings are made in full, and room for the
    // mappings' joining, before the host sees the one and the driver takes
    // the other, so that lack of memory on the way leaves the host string
    // and the mappings as they were.
    const std::string element = model::ModelFileElement(path);
    model::NameMapEnvironment added;
    model::FillNameMappings(added);
    nameMappings_.ReserveFor(added);
    plugin::HostSetString(hostString, element);
    nameMappings_.Absorb(added);
    plugin::SetCode(status, EBODRIV_OK);
}

void ToMeasFileDriver::SetDefaults(ToValueDa *records, int32_t n, DriverStatus *) {
    if (records == nullptr) return;
    for (int32_t i = 0; i < n; ++i) plugin::StoreNoValueDefault(noValues_, records[i]);
}

}  // namespace driver
