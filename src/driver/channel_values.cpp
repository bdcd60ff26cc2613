// Channel attribute values. (Placeholder until the channel attributes land:
// nothing is delivered.)
#include "driver/meas_file_driver.h"

namespace driver {

void ToMeasFileDriver::ChannelValuesGet(int32_t, ToValueDa *, DriverStatus *) {}

}  // namespace driver
