// The platform's load and unload notifications of the module (DllMain on
// Windows, constructor and destructor of the shared object on Linux). The
// entry is compiled into the module only; the module defines the two
// handlers, as a program defines main.
#pragma once

namespace platform {

// Called at process attach; answering false fails the load.
bool OnModuleAttach();
// Called at process detach.
void OnModuleDetach();

}  // namespace platform
