// The driver's index of the instances it has handed out: one instance key
// per (entity name, position), drawn the first time an id for that instance
// is made, and the position each key was drawn for.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "plugin/ebodriv.h"

namespace driver {

// NextInstanceKey: the one source of instance keys for the whole process,
// shared by every driver object, so that keys stay unique across driver
// objects (also when a host drives several of them from several threads).
// Starts at 1; 0 means "no key" and is never handed out.
extern std::atomic<uint32_t> NextInstanceKey;

// Takes the next key from NextInstanceKey.
uint32_t DrawInstanceKey();

// The value of an instance's id attribute: the key's 32-bit pattern as the
// host's signed 64-bit number.
inline int64_t IdAttributeValue(uint32_t key) {
    return static_cast<int32_t>(key);
}

// Keys are kept under the entity name exactly as the request spelled it, so
// "EBOChannel" and "ebochannel" give the same position different keys. Ids
// are made only through MakeId and turned back into positions only through
// PositionOf; a key this index never drew stands for position 0.
class InstanceIndex {
public:
    // A host id for position of entity under name. Its key is the one
    // recorded for (entity, position), drawn and recorded on first use. Lack
    // of memory sets code 81 and gives null, and leaves no half-recorded key.
    ToInstExIdDa *MakeId(const std::string &name, int32_t position, const std::string &entity,
                         DriverStatus *status);
    // The position key was drawn for; 0 for a key of no instance.
    int32_t PositionOfKey(uint32_t key) const;
    // The position of id's key; 0 for a null id.
    int32_t PositionOf(const ToInstExIdDa *id) const;
    // The key recorded for position of entity; 0 when none is.
    uint32_t KeyOf(int32_t position, const std::string &entity) const;
    // Forgets every key.
    void Clear();

private:
    // entity name -> (position -> key)
    std::map<std::string, std::unique_ptr<std::map<int32_t, uint32_t>>> keysByEntity_;
    // key -> position
    std::map<uint32_t, int32_t> positions_;
};

}  // namespace driver
