#include "fuzz_host.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "plugin/host_services.h"

namespace fuzz {

namespace {

struct HostId {
    ToInstExIdDa id;  // first, so that the driver's pointer is the record's
    char *name;
    char *entity;
};

struct State {
    std::mutex mutex;
    std::unordered_set<char *> strings;
    std::unordered_set<ToInstExIdDa *> ids;
    std::unordered_map<void *, std::pair<int32_t, int32_t>> blocks;  // type, count
    int64_t misuses = 0;
};

State &TheState() {
    static State state;
    return state;
}

char *NewText(const char *text) {
    if (text == nullptr) text = "";
    size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, n);
    std::lock_guard<std::mutex> lock(TheState().mutex);
    TheState().strings.insert(copy);
    return copy;
}

// Frees text when the host made it; a text the host did not make is left
// alone (a host variable may hold a literal of its own).
void FreeText(char *text) {
    if (text == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(TheState().mutex);
        if (TheState().strings.erase(text) == 0) return;
    }
    std::free(text);
}

size_t WidthOf(int32_t type) {
    switch (type) {
        case EBODRIV_DT_BYTE:
            return 1;
        case EBODRIV_DT_SHORT:
            return 2;
        case EBODRIV_DT_LONG:
        case EBODRIV_DT_FLOAT:
            return 4;
        case EBODRIV_DT_LONGLONG:
        case EBODRIV_DT_DOUBLE:
            return 8;
        case EBODRIV_DT_DATE:
            return sizeof(DateValue);
        case EBODRIV_DT_STRING:
            return sizeof(char *);
        case EBODRIV_DT_INSTANCE:
            return sizeof(uintptr_t);
        default:
            return 0;
    }
}

ToInstExIdDa *CreateId(const char **name, uint32_t key, const char **entity, DriverStatus *) {
    auto *id = static_cast<HostId *>(std::calloc(1, sizeof(HostId)));
    if (id == nullptr) return nullptr;
    id->name = NewText(name != nullptr ? *name : nullptr);
    id->entity = NewText(entity != nullptr ? *entity : nullptr);
    id->id.host = id;
    id->id.entity = id->entity;
    id->id.key = key;
    std::lock_guard<std::mutex> lock(TheState().mutex);
    TheState().ids.insert(&id->id);
    return &id->id;
}

void DeleteId(ToInstExIdDa *id) {
    if (id == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(TheState().mutex);
        if (TheState().ids.erase(id) == 0) {
            ++TheState().misuses;
            return;
        }
    }
    auto *record = reinterpret_cast<HostId *>(id);
    FreeText(record->name);
    FreeText(record->entity);
    std::free(record);
}

void SetString(char **target, const char **text) {
    if (target == nullptr) return;
    char *copy = NewText(text != nullptr ? *text : nullptr);
    char *old = *target;
    *target = copy;
    FreeText(old);
}

void ClearString(char **target) {
    if (target == nullptr) return;
    FreeText(*target);
    *target = nullptr;
}

void AppendString(char **target, const char **text) {
    if (target == nullptr) return;
    std::string joined = *target != nullptr ? *target : "";
    joined += text != nullptr && *text != nullptr ? *text : "";
    const char *c = joined.c_str();
    SetString(target, &c);
}

void SetStringArray(void *block, const char **texts, int32_t n) {
    if (block == nullptr || texts == nullptr) return;
    char **slots = static_cast<char **>(block);
    for (int32_t i = 0; i < n; ++i) SetString(&slots[i], &texts[i]);
}

void *NewBlock(int32_t type, int32_t count) {
    size_t width = WidthOf(type);
    if (width == 0 || count < 0) return nullptr;
    void *block = std::calloc(count > 0 ? static_cast<size_t>(count) : 1, width);
    if (block == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(TheState().mutex);
    TheState().blocks.emplace(block, std::make_pair(type, count));
    return block;
}

void DeleteBlock(int32_t type, void *block) {
    if (block == nullptr) return;
    std::pair<int32_t, int32_t> known;
    {
        std::lock_guard<std::mutex> lock(TheState().mutex);
        auto it = TheState().blocks.find(block);
        if (it == TheState().blocks.end() || it->second.first != type) {
            ++TheState().misuses;
            return;
        }
        known = it->second;
        TheState().blocks.erase(it);
    }
    if (known.first == EBODRIV_DT_STRING)
        for (int32_t i = 0; i < known.second; ++i) FreeText(static_cast<char **>(block)[i]);
    std::free(block);
}

}  // namespace

void InstallFuzzHost() {
    static const bool installed = [] {
        plugin::HostServices &h = plugin::Host();
        h.createId = &CreateId;
        h.deleteId = &DeleteId;
        h.setString = &SetString;
        h.clearString = &ClearString;
        h.appendString = &AppendString;
        h.setStringArray = &SetStringArray;
        h.newBlock = &NewBlock;
        h.deleteBlock = &DeleteBlock;
        return true;
    }();
    (void)installed;
}

void ReleaseId(ToInstExIdDa *id) {
    DeleteId(id);
}

void ReleaseRecord(ToValueDa &record) {
    if (record.data != nullptr && (record.flags & EBODRIV_FLAG_BORROWED) == 0) {
        if (record.type == EBODRIV_DT_INSTANCE) {
            const uintptr_t *ids = static_cast<const uintptr_t *>(record.data);
            for (int32_t i = 0; i < record.count; ++i)
                DeleteId(reinterpret_cast<ToInstExIdDa *>(ids[i]));
        }
        DeleteBlock(record.type, record.data);
    }
    record.data = nullptr;
    record.type = EBODRIV_DT_UNKNOWN;
    record.count = 0;
}

void ReleaseStatus(DriverStatus &status) {
    FreeText(status.message);
    status.message = nullptr;
}

void ReleaseText(char *text) {
    FreeText(text);
}

int64_t LiveHostObjects() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    return static_cast<int64_t>(TheState().strings.size() + TheState().ids.size() +
                                TheState().blocks.size());
}

int64_t HostMisuses() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    return TheState().misuses;
}

}  // namespace fuzz
