// Model loading and no-value defaults. (Placeholder until the model lands.)
#include "driver/meas_file_driver.h"

#include "plugin/status.h"

namespace driver {

void ToMeasFileDriver::ModelLoad(char **, int32_t, DriverStatus *status) {
    plugin::SetCode(status, EBODRIV_NOT_SUPPORTED);
}

void ToMeasFileDriver::SetDefaults(ToValueDa *records, int32_t n, DriverStatus *status) {
    ToDriverExDa::SetDefaults(records, n, status);
}

}  // namespace driver
