// Parameter requests and persistent instance keys. (Placeholder until the
// parameter protocol lands: the base answers apply.)
#include "driver/meas_file_driver.h"

namespace driver {

void ToMeasFileDriver::RegisterParameterMethods() {}

void ToMeasFileDriver::ParameterGet(std::string &text, DriverStatus *status) {
    ToDriverExDa::ParameterGet(text, status);
}

void ToMeasFileDriver::GetPersistentInstanceKey(ToInstExIdDa *id, std::string &key,
                                                DriverStatus *status) {
    ToDriverExDa::GetPersistentInstanceKey(id, key, status);
}

void ToMeasFileDriver::GetInstanceByPersistentInstanceKey(std::string &key,
                                                          ToInstExIdDa **idOut,
                                                          DriverStatus *status) {
    ToDriverExDa::GetInstanceByPersistentInstanceKey(key, idOut, status);
}

}  // namespace driver
