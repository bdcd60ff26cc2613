// Reading a range of a channel's values for its value sequence.
#include "driver/meas_file_driver.h"

namespace driver {

bool ToMeasFileDriver::ReadChannelRange(int32_t p, int64_t first, int64_t count, double *out) {
    // The reader reads only the range (or copies it from values it holds),
    // so reading a channel in portions costs about one read of its data.
    if (!reader_->ReadValues(p, static_cast<int>(first), static_cast<int>(count), out))
        return false;
    // As after a load of the whole channel for one request: the channel
    // holds no values afterwards. Whether it held any does not matter here,
    // the values have been delivered.
    reader_->UnloadChannel(p);
    return true;
}

}  // namespace driver
