/*
 * Keeps one process-wide table of function pointers into the host and wraps the calls made through
 * it. BindHostServices fills the table by symbol name, and UnbindHostServices sets it back to
 * null. A wrapper loads its slot once into a local, then tests and calls that same copy, so a
 * concurrent unbind cannot turn the pointer null between test and call.
 */
#include "plugin/host_services.h"

#include "platform/module_symbols.h"

namespace plugin {

// The static is built on the first call, with its slots null, so callers do not depend on the
// order in which globals are constructed.
HostServices &Host() {
    static HostServices services;
    return services;
}

namespace {

template <typename Fn>
void Bind(std::atomic<Fn> &slot, void *hostModule, const char *name) {
    slot.store(reinterpret_cast<Fn>(platform::LookupSymbol(hostModule, name)));
}

}  // namespace

int32_t BindHostServices(void *hostModule) {
    HostServices &h = Host();
    Bind(h.createId, hostModule, "CreateToInstExIdDa");
    Bind(h.deleteId, hostModule, "DeleteToInstExIdDa");
    Bind(h.setString, hostModule, "DaSetString");
    Bind(h.clearString, hostModule, "DaClearString");
    Bind(h.appendString, hostModule, "DaAppendString");
    Bind(h.setStringArray, hostModule, "DaSetStringArray");
    Bind(h.newBlock, hostModule, "DaNew");
    Bind(h.deleteBlock, hostModule, "DaDelete");
    // Other slots may be null although the answer is EBODRIV_OK; their wrappers cope with that.
    return h.deleteBlock.load() == nullptr ? EBODRIV_BIND_FAILED : EBODRIV_OK;
}

void UnbindHostServices() {
    HostServices &h = Host();
    h.createId = nullptr;
    h.deleteId = nullptr;
    h.setString = nullptr;
    h.clearString = nullptr;
    h.appendString = nullptr;
    h.setStringArray = nullptr;
    h.newBlock = nullptr;
    h.deleteBlock = nullptr;
}

ToInstExIdDa *HostCreateId(const std::string &name, uint32_t key, const std::string &entity,
                           DriverStatus *status) {
    CreateToInstExIdDaFn fn = Host().createId.load();
    if (fn == nullptr) return nullptr;
    // The service takes the address of a text pointer, hence the locals. They point into name and
    // entity, which outlive the call.
    const char *n = name.c_str();
    const char *e = entity.c_str();
    return fn(&n, key, &e, status);
}

void HostDeleteId(ToInstExIdDa *id) {
    DeleteToInstExIdDaFn fn = Host().deleteId.load();
    if (fn != nullptr && id != nullptr) fn(id);
}

void HostSetString(char **target, const std::string &text) {
    DaSetStringFn fn = Host().setString.load();
    if (fn == nullptr || target == nullptr) return;
    const char *t = text.c_str();
    fn(target, &t);
}

void HostSetStringArray(void *block, const char **texts, int32_t n) {
    DaSetStringArrayFn fn = Host().setStringArray.load();
    if (fn != nullptr && block != nullptr) fn(block, texts, n);
}

void *HostNew(int32_t type, int32_t count) {
    DaNewFn fn = Host().newBlock.load();
    if (fn == nullptr) return nullptr;
    return fn(type, count);
}

void HostDelete(int32_t type, void *block) {
    DaDeleteFn fn = Host().deleteBlock.load();
    if (fn != nullptr && block != nullptr) fn(type, block);
}

std::string TextOf(char *const *hostString) {
    // Both levels are tested because building a std::string from a null pointer is undefined.
    if (hostString == nullptr || *hostString == nullptr) return std::string();
    return std::string(*hostString);
}

std::string TextOf(const char *text) { return text == nullptr ? std::string() : std::string(text); }

}  // namespace plugin
