#include "engine/PixelBuffer.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace eng {

#if defined(__linux__)
namespace {

// From this size on a buffer is a mapping of its own: fresh pages are zero
// by definition and the system only provides those that get touched. (A
// calloc'd block may come from reused heap memory, which calloc clears in
// full.)
constexpr std::size_t kOwnMapping = std::size_t{256} << 10;

}  // namespace

void* allocateZeroed(std::size_t bytes) {
    if (bytes < kOwnMapping) return std::calloc(bytes == 0 ? 1 : bytes, 1);
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void releaseZeroed(void* p, std::size_t bytes) {
    if (!p) return;
    if (bytes < kOwnMapping) {
        std::free(p);
        return;
    }
    ::munmap(p, bytes);
}

#else

void* allocateZeroed(std::size_t bytes) { return std::calloc(bytes == 0 ? 1 : bytes, 1); }
void releaseZeroed(void* p, std::size_t) { std::free(p); }

#endif

}  // namespace eng
