#include "engine/PixelBuffer.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace eng {

#if defined(__linux__)
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;  // where large pages pay off

std::size_t pageSize() {
    static const std::size_t size = [] {
        const long s = ::sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<std::size_t>(s) : std::size_t{4096};
    }();
    return size;
}

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

// Large buffers are fresh anonymous mappings (zero by definition), placed on
// a large-page boundary and offered for large pages; small ones come from
// calloc.
void* allocateZeroed(std::size_t bytes) {
    if (bytes < kLargePage) return std::calloc(bytes == 0 ? 1 : bytes, 1);
    const std::size_t len = roundUp(bytes, pageSize());
    if (len > static_cast<std::size_t>(-1) - kLargePage) return nullptr;
    void* raw = ::mmap(nullptr, len + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    // Keep only the aligned part: unmap what comes before and after it.
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(static_cast<std::uintptr_t>(kLargePage) - 1);
    const std::size_t head = aligned - start, tail = kLargePage - head;
    if (head) ::munmap(raw, head);
    if (tail) ::munmap(reinterpret_cast<void*>(aligned + len), tail);
    void* p = reinterpret_cast<void*>(aligned);
    ::madvise(p, len, MADV_HUGEPAGE);  // a hint: without large pages it is still zeroed memory
    return p;
}

void releaseZeroed(void* p, std::size_t bytes) {
    if (!p) return;
    if (bytes < kLargePage) {
        std::free(p);
        return;
    }
    ::munmap(p, roundUp(bytes, pageSize()));
}

#else

void* allocateZeroed(std::size_t bytes) { return std::calloc(bytes == 0 ? 1 : bytes, 1); }
void releaseZeroed(void* p, std::size_t) { std::free(p); }

#endif

}  // namespace eng
