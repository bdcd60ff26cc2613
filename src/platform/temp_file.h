// Unique temporary files whose names begin with a given prefix (the model file).
#pragma once

#include <string>

namespace platform {

// Creates a new, empty, uniquely named file in the temporary directory, its
// name starting with prefix (Windows: GetTempFileNameA, so "<prefix>XXXX.tmp";
// Linux: mkstemps in $TMPDIR or /tmp, "<prefix>XXXXXX.tmp", mode 0600).
// Answers false and leaves path empty when no file could be created.
bool CreateTempFile(const char *prefix, std::string &path);

// Deletes a file; answers whether it was deleted.
bool RemoveFile(const std::string &path);

}  // namespace platform
