// Instance counting, retrieval and id validation. Every request goes to the
// name-mapping environment first; what it declines is answered for the
// application entities (instance_retrieval.cpp).
#include "driver/meas_file_driver.h"

namespace driver {

// Every id is reported valid, also one this driver never made: a stale or
// foreign id is answered for index 0 of its entity rather than refused. The
// environment's own check runs but does not change the answer.
int32_t ToMeasFileDriver::IsInstanceIdValid(ToInstExIdDa *id) {
    nameMappings_.IsMetaInstance(id);
    return 1;
}

void ToMeasFileDriver::InstancesCount(std::string &entity, std::string &second, int32_t number,
                                      int32_t *count, DriverStatus *status) {
    if (nameMappings_.OfferInstancesCount(entity, count, status)) return;
    (void)second;
    (void)number;
    ApplicationInstancesCount(entity, count, status);
}

void ToMeasFileDriver::InstancesGet(std::string &entity, std::string &second, int32_t skip,
                                    int32_t max, int32_t *skipped, uintptr_t *ids, int32_t *n,
                                    DriverStatus *status) {
    if (nameMappings_.OfferInstancesGet(entity, skip, max, skipped, ids, n, status)) return;
    (void)second;
    ApplicationInstancesGet(entity, skip, max, skipped, ids, n, status);
}

}  // namespace driver
