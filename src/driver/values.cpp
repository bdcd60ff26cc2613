// Attribute values and value counting. (Placeholder until the attribute
// values land: nothing is delivered.)
#include "driver/meas_file_driver.h"

#include "plugin/status.h"

namespace driver {

void ToMeasFileDriver::ValuesGet(ToInstExIdDa *, ToValueDa *, DriverStatus *status) {
    plugin::SetCode(status, EBODRIV_OK);
}

void ToMeasFileDriver::ValuesCount(ToInstExIdDa *, std::string &, int32_t *count,
                                   DriverStatus *status) {
    if (count != nullptr) *count = 0;
    plugin::SetCode(status, EBODRIV_OK);
}

}  // namespace driver
