// Submatrix, local column and value sequence attribute values. (Placeholder
// until they land: nothing is delivered.)
#include "driver/meas_file_driver.h"

namespace driver {

void ToMeasFileDriver::SubmatrixValuesGet(int32_t, ToValueDa *, DriverStatus *) {}

void ToMeasFileDriver::LocalColumnValuesGet(int32_t, ToValueDa *, DriverStatus *) {}

void ToMeasFileDriver::DoubleSequenceValuesGet(int32_t, ToValueDa *, DriverStatus *) {}

}  // namespace driver
