#include "Core/FreedMemory.h"

#include <malloc.h>
#include <mutex>

namespace vorn::FreedMemory {

// One at a time: under a sanitizer, whose allocator stands in for the C library's, the
// first trim is what sets the C library's allocator up, and two first calls at once
// race on that set-up.
void handBack() {
    static std::mutex trimming;
    std::lock_guard lock(trimming);
    malloc_trim(0);
}

} // namespace vorn::FreedMemory
