// Debug output of the module: a handful of fixed texts for whoever watches the
// platform's debug channel (OutputDebugStringA on Windows, stderr on Linux when
// EBODRIV_DEBUG is set). Tests redirect it to observe the texts.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

using TextSink = std::function<void(std::string_view)>;

// Writes text as one call, without adding a line end.
void DebugOutput(std::string_view text);

// Replaces the debug sink; an empty sink restores the platform's own output.
// Returns the sink that was in place.
TextSink SetDebugSink(TextSink sink);

}  // namespace platform
