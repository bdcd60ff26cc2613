/*
 * Replaces the host's string, block and id services while a FakeHost lives. Its constructor saves
 * the entries of plugin::Host() and installs the local functions, and its destructor restores
 * them. The services are plain functions without a context argument, so their strings and counters
 * are shared at file level, and only one FakeHost may live at a time. DebugCapture works
 * separately and collects debug texts through the platform's sink.
 */
#include "fake_host.h"

#include "platform/debug_output.h"
#include "plugin/host_services.h"

#include <cstdlib>
#include <deque>
#include <mutex>

namespace unittest {
namespace {

std::mutex fakeMutex;
// A deque does not move its elements when it grows at the end, so character pointers already
// handed out stay valid.
std::deque<std::string> *strings = nullptr;  // owned by the live FakeHost
int setStringCalls = 0;
int liveBlocks = 0;

// Counts the call before looking at the target, so a call with a null target counts too. A null
// text at either level is stored as an empty string.
void FakeSetString(char **target, const char **text) {
    std::lock_guard<std::mutex> lock(fakeMutex);
    ++setStringCalls;
    if (target == nullptr || strings == nullptr) return;
    strings->emplace_back(text != nullptr && *text != nullptr ? *text : "");
    *target = strings->back().data();
}

// Takes no lock itself, since FakeSetString locks the non-recursive mutex for each element. An
// array of 3 raises the call count by 3.
void FakeSetStringArray(void *block, const char **texts, int32_t n) {
    for (int32_t i = 0; i < n; ++i) FakeSetString(static_cast<char **>(block) + i, &texts[i]);
}

// Gives 16 zeroed bytes per element whatever the first argument is: a count of 3 yields 48 bytes,
// a count of 0 or less yields 16.
void *FakeNew(int32_t, int32_t count) {
    std::lock_guard<std::mutex> lock(fakeMutex);
    ++liveBlocks;
    return std::calloc(static_cast<size_t>(count > 0 ? count : 1), 16);
}

void FakeDelete(int32_t, void *block) {
    std::lock_guard<std::mutex> lock(fakeMutex);
    --liveBlocks;
    std::free(block);
}

ToInstExIdDa *FakeCreateId(const char **, uint32_t key, const char **entity, DriverStatus *) {
    std::lock_guard<std::mutex> lock(fakeMutex);
    auto *id = static_cast<ToInstExIdDa *>(std::calloc(1, sizeof(ToInstExIdDa)));
    strings->emplace_back(entity != nullptr && *entity != nullptr ? *entity : "");
    // Points into the shared store, so the entity text lasts until the FakeHost ends, and
    // FakeDeleteId frees just the record.
    id->entity = strings->back().c_str();
    id->key = key;
    return id;
}

void FakeDeleteId(ToInstExIdDa *id) { std::free(id); }

struct SavedTable {
    CreateToInstExIdDaFn createId;
    DeleteToInstExIdDaFn deleteId;
    DaSetStringFn setString;
    DaSetStringArrayFn setStringArray;
    DaNewFn newBlock;
    DaDeleteFn deleteBlock;
};
SavedTable saved;

}  // namespace

FakeHost::FakeHost() {
    plugin::HostServices &h = plugin::Host();
    saved = {h.createId, h.deleteId, h.setString, h.setStringArray, h.newBlock, h.deleteBlock};
    {
        std::lock_guard<std::mutex> lock(fakeMutex);
        strings = new std::deque<std::string>;
        setStringCalls = 0;
        liveBlocks = 0;
    }
    h.createId = &FakeCreateId;
    h.deleteId = &FakeDeleteId;
    h.setString = &FakeSetString;
    h.setStringArray = &FakeSetStringArray;
    h.newBlock = &FakeNew;
    h.deleteBlock = &FakeDelete;
}

FakeHost::~FakeHost() {
    plugin::HostServices &h = plugin::Host();
    h.createId = saved.createId;
    h.deleteId = saved.deleteId;
    h.setString = saved.setString;
    h.setStringArray = saved.setStringArray;
    h.newBlock = saved.newBlock;
    h.deleteBlock = saved.deleteBlock;
    std::lock_guard<std::mutex> lock(fakeMutex);
    // Ends the life of all strings handed out, so messages and entity texts must be read before
    // this.
    delete strings;
    strings = nullptr;
}

int FakeHost::set_string_calls() const {
    std::lock_guard<std::mutex> lock(fakeMutex);
    return setStringCalls;
}

int FakeHost::live_blocks() const {
    std::lock_guard<std::mutex> lock(fakeMutex);
    return liveBlocks;
}

DebugCapture::DebugCapture() {
    // The sink holds this object's address, so the destructor has to remove it. The view is copied
    // into a string of its own.
    platform::SetDebugSink([this](std::string_view text) { texts_.emplace_back(text); });
}

DebugCapture::~DebugCapture() { platform::SetDebugSink(nullptr); }

}  // namespace unittest
