/*
 * Routes the Windows loader's process notifications to the module's handlers.
 */
#ifdef _WIN32
#include "platform/module_entry.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return platform::OnModuleAttach() ? TRUE : FALSE;
    // Also arrives after an attach that answered FALSE.
    case DLL_PROCESS_DETACH:
        platform::OnModuleDetach();
        return TRUE;
    default:
        return TRUE;
    }
}
#endif
