// Memory for the lists of many megabytes a reader fills once, such as the
// channel records of a wide header: a block that large is taken from the
// system in whole pages, apart from the heap (backed by huge pages where the
// system offers them and the block is not too large for them to pay), and
// goes back to the system whole when it is freed. Smaller blocks come from
// operator new as usual.
#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace platform {

// Blocks from this size on are taken from the system.
inline constexpr size_t kLargeBlockBytes = size_t(4) << 20;

// A block of at least bytes from the system; null when it has none.
void *AllocateLargeBlock(size_t bytes);
// Gives back a block AllocateLargeBlock gave for the same bytes.
void FreeLargeBlock(void *block, size_t bytes);

template <class T>
class LargeBlockAllocator {
public:
    using value_type = T;

    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U> &) noexcept {}

    T *allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < kLargeBlockBytes) return static_cast<T *>(::operator new(bytes));
        void *block = AllocateLargeBlock(bytes);
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T *>(block);
    }
    void deallocate(T *p, size_t n) noexcept {
        const size_t bytes = n * sizeof(T);
        if (bytes < kLargeBlockBytes)
            ::operator delete(p);
        else
            FreeLargeBlock(p, bytes);
    }

    template <class U>
    bool operator==(const LargeBlockAllocator<U> &) const noexcept {
        return true;
    }
};

}  // namespace platform
