// HostServices: the eight services the host lends the module, bound by name
// from the host's module by IndDriverInit (mode 0) and shared by every driver
// object of the process. Each wrapper checks that its service is bound and
// does nothing (answering null) when it is not.
#pragma once

#include "plugin/ebodriv.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace plugin {

struct HostServices {
    std::atomic<CreateToInstExIdDaFn> createId{nullptr};
    std::atomic<DeleteToInstExIdDaFn> deleteId{nullptr};
    std::atomic<DaSetStringFn> setString{nullptr};
    std::atomic<DaClearStringFn> clearString{nullptr};
    std::atomic<DaAppendStringFn> appendString{nullptr};
    std::atomic<DaSetStringArrayFn> setStringArray{nullptr};
    std::atomic<DaNewFn> newBlock{nullptr};
    std::atomic<DaDeleteFn> deleteBlock{nullptr};
};

HostServices &Host();

// Looks the eight names up in the host module (every lookup runs) and stores
// them; answers 60 when DaDelete is missing, else 0.
int32_t BindHostServices(void *hostModule);

// Empties the table (used by tests that bind hosts of different shapes).
void UnbindHostServices();

ToInstExIdDa *HostCreateId(const std::string &name, uint32_t key, const std::string &entity,
                           DriverStatus *status);
void HostDeleteId(ToInstExIdDa *id);
// Copies text into the host string target; nothing when target is null or
// the service is not bound.
void HostSetString(char **target, const std::string &text);
void HostSetStringArray(void *block, const char **texts, int32_t n);
void *HostNew(int32_t type, int32_t count);
void HostDelete(int32_t type, void *block);

// The text of a host string: empty for a null host string or one holding null.
std::string TextOf(char *const *hostString);
// A text pointer as a text: empty for null.
std::string TextOf(const char *text);

}  // namespace plugin
