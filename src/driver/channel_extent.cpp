// The extent (smallest and largest value) of a channel, as its minimum and
// maximum attributes deliver it.
#include <cfloat>

#include "driver/meas_file_driver.h"

namespace driver {

ToMeasFileDriver::Extent ToMeasFileDriver::ChannelExtent(int32_t p) {
    // A reader may leave the outputs as they were (for a channel without
    // values, or one it has no extent for); they then give the answer of a
    // channel without values: the largest finite double and its negative.
    Extent extent{DBL_MAX, -DBL_MAX};
    reader_->GetChannelExtend(p, extent.minimum, extent.maximum, -1, -1);
    return extent;
}

}  // namespace driver
