/*
 * Finds one resource of a Windows module and copies its bytes out before the module is let go; on
 * other platforms it only answers with an error.
 */
#include "module_resource.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace testing_support {

bool ReadModuleResource(const std::string &path, const char *type, int id, int primaryLanguage,
                        int subLanguage, std::string &bytes, std::string &error) {
    // Cleared first, so a failed call leaves no bytes of an earlier one.
    bytes.clear();
#ifdef _WIN32
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    bool found = false;
    WORD language = MAKELANGID(static_cast<WORD>(primaryLanguage), static_cast<WORD>(subLanguage));
    HRSRC resource = FindResourceExA(module, type, MAKEINTRESOURCEA(id), language);
    HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    // A null from the find or load step is passed on, so one test of data covers all three steps.
    const char *data =
        loaded != nullptr ? static_cast<const char *>(LockResource(loaded)) : nullptr;
    if (data != nullptr) {
        // The copy must come before FreeLibrary, because data points into the loaded module.
        bytes.assign(data, SizeofResource(module, resource));
        found = true;
    } else {
        error = "no resource " + std::string(type) + " " + std::to_string(id) + " in " + path +
                " (error " + std::to_string(GetLastError()) + ")";
    }
    FreeLibrary(module);
    return found;
#else
    (void)path, (void)type, (void)id, (void)primaryLanguage, (void)subLanguage;
    error = "modules carry resources on Windows only";
    return false;
#endif
}

}  // namespace testing_support
