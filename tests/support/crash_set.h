// The channels of the MME fixture tests/fixtures/mme/crash.chn as the driver
// lists them: the four listed channels (the fourth has no channel file),
// then one time channel per timing, in the order the timings first occur.
// Channels 1 and 2 share a timing, channel 3 has one of its own (a negative
// interval) and the missing channel has the empty timing.
#pragma once

#include <cstdint>

namespace ebotest {

enum CrashChannel {
    kHeadX = 0,
    kHeadY = 1,
    kChest = 2,
    kMissing = 3,
    kTimeHead = 4,
    kTimeChest = 5,
    kTimeMissing = 6
};
inline constexpr int32_t kCrashChannels = 7;

}  // namespace ebotest
