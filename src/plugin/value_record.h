// Value records: type codes, the fill operations that put typed values into
// the host's ToValueDa records through its allocator, and the per-type
// no-value defaults that the host sets through IndSetDefaults.
#pragma once

#include "plugin/ebodriv.h"

#include <cstdint>
#include <string>

namespace plugin {

// Per-type no-value markers of a driver object; only the double entry is
// consulted when values are delivered.
struct NoValueDefaults {
    uint8_t byteValue = 0;
    int16_t shortValue = -32767;
    int32_t longValue = -1234567890;
    int64_t longLongValue = -1234567890;
    float floatValue = 1.111111e30f;
    double doubleValue = 1.1111111e300;
    DateValue dateValue{0.0, 0.0};
    std::string stringValue = ";;;;;";
    uint32_t instanceValue = 0;
};

}  // namespace plugin
