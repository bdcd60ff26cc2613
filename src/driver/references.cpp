// References from a channel's instances to the instances of the same
// position and to the measurement.
#include "driver/references.h"

#include "driver/application_entity.h"
#include "driver/meas_file_driver.h"
#include "plugin/host_services.h"
#include "plugin/value_record.h"

namespace driver {

void DeliverReference(ToValueDa *value, ToInstExIdDa *handle) {
    if (plugin::FillValue(value, &handle, 1)) return;
    if (handle != nullptr) plugin::HostDeleteId(handle);
}

ToInstExIdDa *ToMeasFileDriver::ChannelReference(int32_t p, const char *entity,
                                                 DriverStatus *status) {
    return MakeInstanceId(reader_->GetChannelName(p), p, entity, status);
}

ToInstExIdDa *ToMeasFileDriver::MeasurementReference(DriverStatus *status) {
    return MakeInstanceId(fileTitle_, 1, kMeasurementEntity, status);
}

}  // namespace driver
