// TOCallbackRegistry: the parameter methods a driver answers through the
// parameter call, registered by name.
#pragma once

namespace xml {

class TOCallbackRegistry {};

}  // namespace xml
