// Instance index, counting and retrieval. (Placeholder until the instance
// index lands: no instances are known.)
#include "driver/meas_file_driver.h"

namespace driver {

void ToMeasFileDriver::RebuildCommentTable() { comments_.clear(); }

// Every id is reported valid; the environment's own check runs but does not
// change the answer.
int32_t ToMeasFileDriver::IsInstanceIdValid(ToInstExIdDa *id) {
    nameMappings_.IsMetaInstance(id);
    return 1;
}

void ToMeasFileDriver::InstancesCount(std::string &entity, std::string &second, int32_t number,
                                      int32_t *count, DriverStatus *status) {
    if (nameMappings_.OfferInstancesCount(entity, count, status)) return;
    ToDriverExDa::InstancesCount(entity, second, number, count, status);
}

void ToMeasFileDriver::InstancesGet(std::string &entity, std::string &second, int32_t skip,
                                    int32_t max, int32_t *skipped, uintptr_t *ids, int32_t *n,
                                    DriverStatus *status) {
    if (nameMappings_.OfferInstancesGet(entity, skip, max, skipped, ids, n, status)) return;
    ToDriverExDa::InstancesGet(entity, second, skip, max, skipped, ids, n, status);
}

}  // namespace driver
