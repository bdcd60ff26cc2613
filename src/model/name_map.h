// NameMapEnvironment: the driver's name-mapping tables and the meta entities
// that describe them.
#pragma once

namespace model {

class NameMapEnvironment {
public:
    void Clear() {}
};

}  // namespace model
