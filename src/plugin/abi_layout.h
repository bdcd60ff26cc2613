// The host's records have fixed offsets on the 32-bit platform the host runs
// on; a field that moves there breaks every host. Checked at compile time
// wherever a pointer is 4 bytes wide (the 32-bit Windows module).
#pragma once

#include "plugin/ebodriv.h"

#include <cstddef>

namespace plugin::abi {

inline constexpr bool kHostLayout = sizeof(void *) == 4;

static_assert(!kHostLayout || offsetof(DriverStatus, code) == 0);
static_assert(!kHostLayout || offsetof(DriverStatus, message) == 4);
static_assert(!kHostLayout || sizeof(DriverStatus) == 8);

static_assert(!kHostLayout || offsetof(ToInstExIdDa, entity) == 4);
static_assert(!kHostLayout || offsetof(ToInstExIdDa, key) == 8);

static_assert(!kHostLayout || offsetof(ToValueDa, data) == 0);
static_assert(!kHostLayout || offsetof(ToValueDa, flags) == 4);
static_assert(!kHostLayout || offsetof(ToValueDa, type) == 8);
static_assert(!kHostLayout || offsetof(ToValueDa, count) == 12);
static_assert(!kHostLayout || offsetof(ToValueDa, start) == 16);
static_assert(!kHostLayout || offsetof(ToValueDa, requested) == 20);
static_assert(!kHostLayout || offsetof(ToValueDa, attribute) == 24);
static_assert(!kHostLayout || sizeof(ToValueDa) == 28);

// The value blocks hold these elements (a DT_DATE block: two 64-bit reals).
static_assert(sizeof(DateValue) == 16);

}  // namespace plugin::abi
