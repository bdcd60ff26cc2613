// Attribute values and value counting. (Placeholder until the attribute
// values land: nothing is delivered.)
#include "driver/meas_file_driver.h"

#include "plugin/status.h"

namespace driver {

void ToMeasFileDriver::ValuesGet(ToInstExIdDa *id, ToValueDa *value, DriverStatus *status) {
    if (nameMappings_.OfferValuesGet(id, value, status)) return;
    plugin::SetCode(status, EBODRIV_OK);
}

void ToMeasFileDriver::ValuesCount(ToInstExIdDa *id, std::string &attribute, int32_t *count,
                                   DriverStatus *status) {
    if (nameMappings_.OfferValuesCount(id, attribute, count, status)) return;
    if (count != nullptr) *count = 0;
    plugin::SetCode(status, EBODRIV_OK);
}

}  // namespace driver
