// Value counting for the application entities. (Placeholder until it lands:
// every attribute counts 0.)
#include "driver/meas_file_driver.h"
#include "plugin/status.h"

namespace driver {

void ToMeasFileDriver::ApplicationValuesCount(ToInstExIdDa *, const std::string &, int32_t *count,
                                              DriverStatus *status) {
    if (count != nullptr) *count = 0;
    plugin::SetCode(status, EBODRIV_OK);
}

}  // namespace driver
