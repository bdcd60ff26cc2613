// Silences the message box and the debug output for the whole process, so
// that nothing blocks or floods the fuzzer's output.
#pragma once

namespace fuzz {

void QuietPlatform();

}  // namespace fuzz
