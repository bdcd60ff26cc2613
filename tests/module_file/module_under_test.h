// The module file these tests read: the one built beside them, or the file
// named by EBODRIV_MODULE_FILE (the installed, stripped module a user ships).
#pragma once

#include <cstdlib>
#include <string>

namespace module_file {

inline std::string ModuleUnderTest() {
    const char *chosen = std::getenv("EBODRIV_MODULE_FILE");
    return chosen != nullptr && *chosen != '\0' ? chosen : EBODRIV_MODULE_PATH;
}

}  // namespace module_file
