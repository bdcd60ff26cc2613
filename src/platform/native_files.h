// The file system's own file status, behind QueryFileStatus; implemented in
// posix_platform.cpp and win32_platform.cpp.
#pragma once

#include <string>

#include "platform/file_io.h"

namespace platform::native {

bool QueryFileStatus(const std::string &path, FileStatus &status);

}  // namespace platform::native
