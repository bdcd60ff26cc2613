// Instance index, counting and retrieval. (Placeholder until the instance
// index lands: no instances are known.)
#include "driver/meas_file_driver.h"

namespace driver {

void ToMeasFileDriver::RebuildCommentTable() { comments_.clear(); }

int32_t ToMeasFileDriver::IsInstanceIdValid(ToInstExIdDa *) { return 1; }

void ToMeasFileDriver::InstancesCount(std::string &entity, std::string &second, int32_t number,
                                      int32_t *count, DriverStatus *status) {
    ToDriverExDa::InstancesCount(entity, second, number, count, status);
}

void ToMeasFileDriver::InstancesGet(std::string &entity, std::string &second, int32_t skip,
                                    int32_t max, int32_t *skipped, uintptr_t *ids, int32_t *n,
                                    DriverStatus *status) {
    ToDriverExDa::InstancesGet(entity, second, skip, max, skipped, ids, n, status);
}

}  // namespace driver
