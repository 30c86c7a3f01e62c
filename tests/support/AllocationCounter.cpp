#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace vorn::test {

thread_local bool onAudioThread = false;
std::atomic<int> audioAllocations{0};
std::atomic<int> audioFrees{0};

} // namespace vorn::test

namespace {

using vorn::test::audioAllocations;
using vorn::test::audioFrees;
using vorn::test::onAudioThread;

void* allocate(std::size_t size, std::size_t alignment = 0) {
    if (onAudioThread) audioAllocations.fetch_add(1);
    void* p = alignment ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                        : std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void* allocateOrNull(std::size_t size) noexcept {
    if (onAudioThread) audioAllocations.fetch_add(1);
    return std::malloc(size ? size : 1);
}
void release(void* p) noexcept {
    if (p && onAudioThread) audioFrees.fetch_add(1);
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
