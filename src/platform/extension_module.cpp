/*
 * Keeps no state: registering reports success and releasing does nothing.
 */
#include "platform/extension_module.h"

namespace platform {

bool RegisterExtensionModule() { return true; }
void ReleaseExtensionModule() {}

}  // namespace platform
