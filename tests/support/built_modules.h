// The driver module and the reference host module built with the program,
// loaded into a host session: shared by the module tests and the benchmarks
// that go through the exports.
#pragma once

#include "host_session.h"

#include <string>

namespace ebotest {

// The paths of the modules, from a source the build writes for each program
// (cmake/built_modules.cmake).
const char *DriverModulePath();
const char *HostModulePath();

// Loads both modules into session; false, with error saying why, when one
// cannot be loaded.
inline bool LoadBuiltModules(ebohost::HostSession &session, std::string &error) {
    return session.Load(HostModulePath(), DriverModulePath(), error);
}

}  // namespace ebotest
