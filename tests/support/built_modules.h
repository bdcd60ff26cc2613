// The driver module and the reference host module built with the program
// (their paths come from the build), loaded into a host session: shared by
// the module tests and the benchmarks that go through the exports.
#pragma once

#include "host_session.h"

#include <string>

#ifndef EBODRIV_MODULE_PATH
#error "EBODRIV_MODULE_PATH must name the built driver module"
#endif
#ifndef EBOHOST_MODULE_PATH
#error "EBOHOST_MODULE_PATH must name the built host module"
#endif

namespace ebotest {

// Loads both modules into session; false, with error saying why, when one
// cannot be loaded.
inline bool LoadBuiltModules(ebohost::HostSession &session, std::string &error) {
    return session.Load(EBOHOST_MODULE_PATH, EBODRIV_MODULE_PATH, error);
}

}  // namespace ebotest
