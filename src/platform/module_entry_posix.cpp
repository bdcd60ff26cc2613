#ifndef _WIN32
#include "platform/module_entry.h"

// Process-wide objects with static storage (such as the model file writer)
// are destroyed after the destructor below has run, as at a DLL's detach.
__attribute__((constructor)) static void EboDrivModuleAttach() {
    platform::OnModuleAttach();
}
__attribute__((destructor)) static void EboDrivModuleDetach() { platform::OnModuleDetach(); }
#endif
