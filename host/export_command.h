// The export command: channels time-aligned to CSV, HDF5 or MAT files.
#pragma once

#include "ebohost_commands.h"

namespace ebohost {

int RunExport(CommandContext &ctx, const std::vector<std::string> &args);
// -o, --format, --delimiter, --decimal-comma, --precision, --resample, --method.
void ExportOptions(CLI::App &command);

}  // namespace ebohost
