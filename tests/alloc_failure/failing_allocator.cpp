// The replacement operator new and delete of EboDrivFailAlloc. Every
// allocation of the module's code (and of the C++ run-time linked into it)
// goes through the counter here, so that a test can make exactly one of them
// fail and see every block come back.
#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#define EBODRIV_TEST_EXPORT extern "C"
#else
#define EBODRIV_TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

std::atomic<int64_t> calls{0};
std::atomic<int64_t> failingCall{0};  // the call number that fails; 0: none
std::atomic<int64_t> injected{0};
std::atomic<int64_t> live{0};

void *Allocate(std::size_t size) noexcept {
    const int64_t call = ++calls;
    int64_t target = failingCall.load();
    if (target != 0 && call >= target && failingCall.compare_exchange_strong(target, 0)) {
        ++injected;
        return nullptr;
    }
    void *block = std::malloc(size != 0 ? size : 1);
    if (block != nullptr) ++live;
    return block;
}

void Release(void *block) noexcept {
    if (block == nullptr) return;
    --live;
    std::free(block);
}

void *AllocateOrThrow(std::size_t size) {
    void *block = Allocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void *operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void *operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    return Allocate(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    return Allocate(size);
}
void operator delete(void *block) noexcept {
    Release(block);
}
void operator delete[](void *block) noexcept {
    Release(block);
}
void operator delete(void *block, std::size_t) noexcept {
    Release(block);
}
void operator delete[](void *block, std::size_t) noexcept {
    Release(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept {
    Release(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept {
    Release(block);
}

EBODRIV_TEST_EXPORT void EboDrivFailAllocationAt(int64_t n) {
    failingCall.store(n > 0 ? calls.load() + n : 0);
}

EBODRIV_TEST_EXPORT int64_t EboDrivInjectedAllocationFailures(void) {
    return injected.load();
}

EBODRIV_TEST_EXPORT int64_t EboDrivLiveAllocations(void) {
    return live.load();
}
