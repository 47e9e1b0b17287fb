#pragma once
// Memory for pixel buffers that arrives already zeroed (transparent black).
// A screen-sized buffer is megabytes; taking it zeroed from the system
// spares the frame that makes it a clearing pass over all of it, and the
// system only provides the pages that get drawn on.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace eng {

// Zeroed bytes, or null when the system has none to give.
void* allocateZeroed(std::size_t bytes);
void releaseZeroed(void* p, std::size_t bytes);

// An allocator whose memory is zero on arrival, so that elements made
// without a value are left as they are (zero) instead of being written.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* p = allocateZeroed(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept { releaseZeroed(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;  // the memory is zero already
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(static_cast<A&&>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }
};

// RGBA bytes of a render texture; resize() on an empty buffer gives zeros.
using PixelBuffer = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

}  // namespace eng
