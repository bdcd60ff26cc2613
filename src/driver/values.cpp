// Attribute values and value counting. Every request goes to the
// name-mapping environment first; what it declines is answered for the
// application entities (value_dispatch.cpp, value_counting.cpp).
#include "driver/meas_file_driver.h"

namespace driver {

void ToMeasFileDriver::ValuesGet(ToInstExIdDa *id, ToValueDa *value, DriverStatus *status) {
    if (nameMappings_.OfferValuesGet(id, value, status)) return;
    ApplicationValuesGet(id, value, status);
}

void ToMeasFileDriver::ValuesCount(ToInstExIdDa *id, std::string &attribute, int32_t *count,
                                   DriverStatus *status) {
    if (nameMappings_.OfferValuesCount(id, attribute, count, status)) return;
    ApplicationValuesCount(id, attribute, count, status);
}

}  // namespace driver
