// What the module does when the platform loads and unloads it.
#include "platform/debug_output.h"
#include "platform/extension_module.h"
#include "platform/module_entry.h"

namespace platform {

bool OnModuleAttach() {
    DebugOutput("Vaultline plugin attached!\n");
    return RegisterExtensionModule();
}

void OnModuleDetach() {
    DebugOutput("Vaultline plugin detached!\n");
    ReleaseExtensionModule();
}

}  // namespace platform
