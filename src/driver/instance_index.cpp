// The instance index: instance keys per (entity name, index), the ids made
// for them through the host, and the comment table of the open file.
#include "driver/instance_index.h"

#include "driver/application_entity.h"
#include "driver/meas_file_driver.h"
#include "plugin/host_services.h"
#include "plugin/status.h"

#include <new>

namespace driver {

std::atomic<uint32_t> NextInstanceKey{1};

uint32_t DrawInstanceKey() {
    uint32_t key = NextInstanceKey.fetch_add(1);
    // After 2^32 keys the counter wraps; 0 stands for "no key" and is skipped.
    while (key == 0) key = NextInstanceKey.fetch_add(1);
    return key;
}

ToInstExIdDa *ToMeasFileDriver::MakeInstanceId(const std::string &name, int32_t index,
                                               const std::string &entity, DriverStatus *status) {
    uint32_t key = 0;
    try {
        std::unique_ptr<std::map<int32_t, uint32_t>> &inner = entityKeys_[entity];
        if (!inner) inner = std::make_unique<std::map<int32_t, uint32_t>>();
        // The entry is made (holding 0, "no key") before a key is drawn, and
        // gets its key only once the key is recorded in the key index too,
        // so that lack of memory on the way leaves no half-recorded key.
        uint32_t &recorded = inner->try_emplace(index, 0).first->second;
        key = recorded;
        if (key == 0) {
            key = DrawInstanceKey();
            keyIndex_[key] = index;
            recorded = key;
        }
    } catch (const std::bad_alloc &) {
        plugin::SetCode(status, EBODRIV_NO_MEMORY);
        return nullptr;
    }
    return plugin::HostCreateId(name, key, entity, status);
}

int32_t ToMeasFileDriver::IndexOfKey(uint32_t key) const {
    auto found = keyIndex_.find(key);
    return found == keyIndex_.end() ? 0 : found->second;
}

int32_t ToMeasFileDriver::IndexOfId(const ToInstExIdDa *id) const {
    return id == nullptr ? 0 : IndexOfKey(id->key);
}

uint32_t ToMeasFileDriver::KeyOf(int32_t index, const std::string &entity) const {
    auto inner = entityKeys_.find(entity);
    if (inner == entityKeys_.end() || !inner->second) return 0;
    auto found = inner->second->find(index);
    return found == inner->second->end() ? 0 : found->second;
}

CommentTable ReadCommentTable(EboFile::TOMeasMatrix &reader) {
    CommentTable comments;
    const int n = reader.GetDataSetCommentCount();
    for (int i = 0; i < n; ++i) {
        std::string name, text;
        if (!reader.GetDataSetCommentName(i, name)) name.clear();
        if (!reader.GetDataSetComment(i, text)) text.clear();
        if (!name.empty() || !text.empty()) comments[i] = {std::move(name), std::move(text)};
    }
    return comments;
}

}  // namespace driver
