/*
 * Lets callers set or read the host's status record without a null test; TextOf turns a null
 * message into an empty text before HostSetString.
 */
#include "plugin/status.h"

#include "plugin/host_services.h"

namespace plugin {

int32_t SetCode(DriverStatus *status, int32_t code) {
    if (status != nullptr) status->code = code;
    return code;
}

void SetCodeAndMessage(DriverStatus *status, int32_t code, const char *message) {
    if (status == nullptr) return;
    status->code = code;
    HostSetString(&status->message, TextOf(message));
}

int32_t GetCode(const DriverStatus *status) { return status == nullptr ? 0 : status->code; }

}  // namespace plugin
