// Lookup of exported functions in an already loaded module.
#pragma once

namespace platform {

// hostModule points to the module's handle: HMODULE * on Windows, void *
// holding a dlopen handle on Linux. Null when absent or on a null handle.
void *LookupSymbol(void *hostModule, const char *name);

}  // namespace platform
