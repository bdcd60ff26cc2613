// A modal message with an OK button (MessageBoxA on Windows, stderr on Linux).
// Tests redirect it so that nothing blocks and the text can be observed.
#pragma once

#include "platform/debug_output.h"

#include <string_view>

namespace platform {

void ShowMessageBox(std::string_view caption, std::string_view text);

// Replaces the message sink; the sink receives "caption: text". An empty sink
// restores the platform's own message box. Returns the sink that was in place.
TextSink SetMessageBoxSink(TextSink sink);

}  // namespace platform
