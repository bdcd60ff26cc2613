// The plot command: channels drawn over their time base into an SVG or PNG
// picture (cairo), with axes, tick labels, axis titles with units and a
// legend. Each channel is reduced to the minimum, maximum, first and last
// value per pixel column while its values stream past, so a channel of any
// length plots in time proportional to its values and memory proportional
// to the picture's width.
#pragma once

#include "ebohost_commands.h"

namespace ebohost {

int RunPlot(CommandContext &ctx, const std::vector<std::string> &args);
// -o, --from, --to, --width, --height.
void PlotOptions(CLI::App &command);

}  // namespace ebohost
