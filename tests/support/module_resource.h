// Resources of a Windows module as a host reads them: the module loaded by
// path, the resource found by type, numeric id and language.
#pragma once

#include <string>

namespace testing_support {

// Loads the module at path and copies the bytes of the resource of the named
// type with the numeric id, in the language given by its primary and sub
// language codes. Answers false with a reason in error when the module or the
// resource is missing, and everywhere but on Windows.
bool ReadModuleResource(const std::string &path, const char *type, int id, int primaryLanguage,
                        int subLanguage, std::string &bytes, std::string &error);

}  // namespace testing_support
