// Data-set comment attribute values. (Placeholder until they land: nothing
// is delivered.)
#include "driver/meas_file_driver.h"

namespace driver {

void ToMeasFileDriver::CommentValuesGet(int32_t, ToValueDa *, DriverStatus *) {}

}  // namespace driver
