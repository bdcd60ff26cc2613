// Persistent instance keys: an instance named by its entity and position as a
// short text ("EBOChannel 1", "submatrix 0"). Unlike instance keys, which
// depend on the order in which ids were made in one process, such a text
// names the same instance of the same file in any process.
#include <cstdint>
#include <string>

#include "driver/application_entity.h"
#include "driver/meas_file_driver.h"
#include "platform/ascii.h"
#include "plugin/status.h"

namespace driver {

namespace {

// Channel and comment numbers in a key count from 1, every other number is
// the index itself. The entity names are compared exactly: a key follows the
// letter case of the id it was made from.
bool CountsFromOne(const std::string &entity) {
    return entity == kChannelEntity || entity == kCommentEntity;
}

// The largest number a key may carry: the largest index, so that an index
// and the number counted from 1 both stay within 32 bits.
constexpr uint32_t kLargestKeyNumber = INT32_MAX;

// Reads a key text: white space, the entity name (up to the next white space),
// white space, then an unsigned decimal number; what follows the digits is
// not read. Fails when there is no entity name, when no digit follows it (a
// sign is no digit) or when the number exceeds kLargestKeyNumber.
bool ReadKeyText(const std::string &key, std::string &entity, int32_t &number) {
    size_t at = 0;
    const size_t end = key.size();
    while (at < end && platform::IsSpaceAscii(key[at])) ++at;
    const size_t nameStart = at;
    while (at < end && !platform::IsSpaceAscii(key[at])) ++at;
    if (at == nameStart) return false;
    entity.assign(key, nameStart, at - nameStart);
    while (at < end && platform::IsSpaceAscii(key[at])) ++at;
    if (at == end || !platform::IsDigitAscii(key[at])) return false;
    // In 64 bits, stopped as soon as it passes the limit, so it never wraps.
    uint64_t value = 0;
    for (; at < end && platform::IsDigitAscii(key[at]); ++at) {
        value = value * 10 + static_cast<uint64_t>(key[at] - '0');
        if (value > kLargestKeyNumber) return false;
    }
    number = static_cast<int32_t>(value);
    return true;
}

}  // namespace

void ToMeasFileDriver::GetPersistentInstanceKey(ToInstExIdDa *id, std::string &key,
                                                DriverStatus *status) {
    key.clear();
    // An id without an entity name names nothing a key could be read back to.
    const std::string entity = EntityNameOf(id);
    if (entity.empty()) {
        plugin::SetCode(status, EBODRIV_BAD_PERSISTENT_KEY);
        return;
    }
    // In 64 bits: position + 1 of the largest index must not wrap.
    const int64_t p = index_.PositionOf(id);
    key = entity + ' ' + std::to_string(CountsFromOne(entity) ? p + 1 : p);
    plugin::SetCode(status, EBODRIV_OK);
}

void ToMeasFileDriver::GetInstanceByPersistentInstanceKey(std::string &key, ToInstExIdDa **idOut,
                                                          DriverStatus *status) {
    std::string entity;
    int32_t number = 0;
    // Only these four entities can be found again from a key; localcolumn
    // and double_sequence keys are written but not read.
    if (!ReadKeyText(key, entity, number) ||
        (entity != kMeasurementEntity && entity != kSubmatrixEntity && entity != kChannelEntity &&
         entity != kCommentEntity)) {
        plugin::SetCode(status, EBODRIV_BAD_PERSISTENT_KEY);
        return;
    }
    // Without a place for the id, an id made would be lost to the host.
    if (idOut == nullptr) {
        plugin::SetCode(status, EBODRIV_MISSING_ARGUMENT);
        return;
    }

    int32_t index = number;
    std::string name;
    if (entity == kMeasurementEntity || entity == kSubmatrixEntity) {
        name = fileTitle_;
    } else if (entity == kChannelEntity) {
        index = number - 1;
        if (reader_) name = reader_->GetChannelName(index);
    } else {
        index = number - 1;
        std::string text;
        if (reader_) {
            if (!reader_->GetDataSetCommentName(index, name)) name.clear();
            if (!reader_->GetDataSetComment(index, text)) text.clear();
        }
        if (name.empty() && !text.empty()) name = "Comment" + std::to_string(number);
    }

    plugin::SetCode(status, EBODRIV_OK);
    ToInstExIdDa *id = index_.MakeId(name, index, entity, status);
    // The host gave no id and no reason: reported as lack of memory, as
    // elsewhere, rather than as success with an empty handle.
    if (id == nullptr && plugin::GetCode(status) == EBODRIV_OK)
        plugin::SetCode(status, EBODRIV_NO_MEMORY);
    *idOut = id;
}

}  // namespace driver
