// Operations on the host's status record. A null record is never written.
#pragma once

#include "plugin/ebodriv.h"

#include <cstdint>

namespace plugin {

// Writes code; the message stays as it was. Answers code.
int32_t SetCode(DriverStatus *status, int32_t code);
// Writes code, then the message through the host's DaSetString.
void SetCodeAndMessage(DriverStatus *status, int32_t code, const char *message);
// The code, or 0 for a null record.
int32_t GetCode(const DriverStatus *status);

}  // namespace plugin
