// Registration of the module with the class-library run-time on load. Our
// platform layer has no class library to register with, so the step always
// succeeds; it stays so that load and unload run their steps in a fixed order.
#pragma once

namespace platform {

bool RegisterExtensionModule();
void ReleaseExtensionModule();

}  // namespace platform
