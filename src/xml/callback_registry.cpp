/*
 * Keeps named callbacks in a map and runs them by name; lookups compare the string_view directly,
 * so a key string is built only for a new name.
 */
#include "xml/callback_registry.h"

namespace xml {

void TOCallbackRegistry::Register(std::string_view name, std::unique_ptr<TOCallback> callback) {
    if (!callback) return;
    auto it = callbacks_.find(name);
    if (it != callbacks_.end())
        it->second = std::move(callback);
    else
        callbacks_.emplace(std::string(name), std::move(callback));
}

bool TOCallbackRegistry::Invoke(std::string_view name, std::string &text, int32_t &code) const {
    auto it = callbacks_.find(name);
    if (it == callbacks_.end()) return false;
    code = it->second->Call(text);
    return true;
}

}  // namespace xml
