#include "driver/instance_index.h"

#include <new>

#include "plugin/host_services.h"
#include "plugin/status.h"

namespace driver {

std::atomic<uint32_t> NextInstanceKey{1};

uint32_t DrawInstanceKey() {
    uint32_t key = NextInstanceKey.fetch_add(1);
    // After 2^32 keys the counter wraps; 0 stands for "no key" and is skipped.
    while (key == 0) key = NextInstanceKey.fetch_add(1);
    return key;
}

ToInstExIdDa *InstanceIndex::MakeId(const std::string &name, int32_t position,
                                    const std::string &entity, DriverStatus *status) {
    uint32_t key = 0;
    try {
        std::unique_ptr<std::map<int32_t, uint32_t>> &inner = keysByEntity_[entity];
        if (!inner) inner = std::make_unique<std::map<int32_t, uint32_t>>();
        // The entry is made (holding 0, "no key") before a key is drawn, and
        // gets its key only once the key is recorded with its position too,
        // so that lack of memory on the way leaves no half-recorded key.
        uint32_t &recorded = inner->try_emplace(position, 0).first->second;
        key = recorded;
        if (key == 0) {
            key = DrawInstanceKey();
            positions_[key] = position;
            recorded = key;
        }
    } catch (const std::bad_alloc &) {
        plugin::SetCode(status, EBODRIV_NO_MEMORY);
        return nullptr;
    }
    return plugin::HostCreateId(name, key, entity, status);
}

int32_t InstanceIndex::PositionOfKey(uint32_t key) const {
    auto found = positions_.find(key);
    return found == positions_.end() ? 0 : found->second;
}

int32_t InstanceIndex::PositionOf(const ToInstExIdDa *id) const {
    return id == nullptr ? 0 : PositionOfKey(id->key);
}

uint32_t InstanceIndex::KeyOf(int32_t position, const std::string &entity) const {
    auto inner = keysByEntity_.find(entity);
    if (inner == keysByEntity_.end() || !inner->second) return 0;
    auto found = inner->second->find(position);
    return found == inner->second->end() ? 0 : found->second;
}

void InstanceIndex::Clear() {
    keysByEntity_.clear();
    positions_.clear();
}

}  // namespace driver
