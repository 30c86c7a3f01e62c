/*
 * Counts the allocations and frees of threads that set onAudioThread, in one of two ways chosen at
 * compile time. Under AddressSanitizer two hooks do the counting. Otherwise the malloc family is
 * defined here: each function counts and then calls the system's own, which allocators() looks up
 * on first use, and operator new and delete are built on top. While that lookup runs, malloc,
 * calloc and realloc serve the looking thread from a small static arena.
 */
#include "support/AllocationCounter.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace vorn::test {

// One flag per thread, so marking the audio thread leaves the test's other threads uncounted.
thread_local bool onAudioThread = false;
// Atomic because several marked threads may count at once; relaxed order is enough for a plain
// tally.
std::atomic<int> audioAllocations{0};
std::atomic<int> audioFrees{0};

} // namespace vorn::test

#ifdef __SANITIZE_ADDRESS__

// Under AddressSanitizer every allocator (the malloc family and operator new)
// is its own, and it tells of every block through these hooks; the system's
// functions cannot be replaced beside it.
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
void countMalloc(const volatile void*, size_t) {
    if (vorn::test::onAudioThread) vorn::test::audioAllocations.fetch_add(1, std::memory_order_relaxed);
}
void countFree(const volatile void* p) {
    // Freeing null releases nothing and is not counted, as in free() below.
    if (p && vorn::test::onAudioThread) vorn::test::audioFrees.fetch_add(1, std::memory_order_relaxed);
}
// The initialiser installs the hooks before main() starts.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(&countMalloc, &countFree);
} // namespace

#else

namespace {

using vorn::test::audioAllocations;
using vorn::test::audioFrees;
using vorn::test::onAudioThread;

struct System {
    void* (*malloc)(size_t);
    void (*free)(void*);
    void* (*calloc)(size_t, size_t);
    void* (*realloc)(void*, size_t);
    int (*posix_memalign)(void**, size_t, size_t);
    void* (*aligned_alloc)(size_t, size_t);
    void* (*memalign)(size_t, size_t);
    void* (*valloc)(size_t);
    void* (*pvalloc)(size_t);
};

// dlsym itself may allocate while the system's functions are being found: those
// few blocks come from here and are never freed.
alignas(64) unsigned char bootstrap[64 * 1024];
std::atomic<size_t> bootstrapUsed{0};
// Per thread, so only the thread doing the lookup gets arena blocks; another one waits in
// allocators() until the table is ready.
thread_local bool resolving = false;

// Hands out the next piece of the arena, with the size stored in the 16 bytes before the block. A
// request of 100 takes (100 + 16 + 15) / 16 * 16 = 128 bytes, so every block stays aligned to 16.
void* fromBootstrap(size_t size) {
    const size_t header = 16;
    const size_t need = (size + header + 15) / 16 * 16;
    const size_t at = bootstrapUsed.fetch_add(need);
    // The counter has already moved past the end, so once one request fails, later ones do too.
    if (at + need > sizeof(bootstrap)) return nullptr;
    std::memcpy(bootstrap + at, &size, sizeof(size));
    return bootstrap + at + header;
}
bool isBootstrap(const void* p) {
    return p >= static_cast<const void*>(bootstrap) && p < static_cast<const void*>(bootstrap + sizeof(bootstrap));
}
// Only for blocks from fromBootstrap(), as it reads the size stored 16 bytes before them.
size_t bootstrapSize(const void* p) {
    size_t size = 0;
    std::memcpy(&size, static_cast<const unsigned char*>(p) - 16, sizeof(size));
    return size;
}

// RTLD_NEXT skips the definitions in this program, which would otherwise call themselves without
// end.
template <typename Function> Function find(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The table is filled once, on first use. An allocation by dlsym comes back into malloc() here,
// and resolving keeps it from entering this unfinished initialisation again.
const System& allocators() {
    static const System functions = [] {
        resolving = true;
        // The entries must stay in the order of System's members.
        System s{find<decltype(System::malloc)>("malloc"),
                 find<decltype(System::free)>("free"),
                 find<decltype(System::calloc)>("calloc"),
                 find<decltype(System::realloc)>("realloc"),
                 find<decltype(System::posix_memalign)>("posix_memalign"),
                 find<decltype(System::aligned_alloc)>("aligned_alloc"),
                 find<decltype(System::memalign)>("memalign"),
                 find<decltype(System::valloc)>("valloc"),
                 find<decltype(System::pvalloc)>("pvalloc")};
        resolving = false;
        return s;
    }();
    return functions;
}

void countAllocation() {
    if (onAudioThread) audioAllocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

extern "C" {

void* malloc(size_t size) {
    // Comes before the count, so blocks for the lookup itself are never counted.
    if (resolving) return fromBootstrap(size);
    countAllocation();
    return allocators().malloc(size);
}

void free(void* p) {
    // The system's free() does not know arena blocks, so they stay where they are.
    if (!p || isBootstrap(p)) return;
    if (onAudioThread) audioFrees.fetch_add(1, std::memory_order_relaxed);
    allocators().free(p);
}

void* calloc(size_t count, size_t size) {
    if (resolving) {
        // count * size may wrap around; the division finds that out beforehand and gives null.
        void* p = count && size > SIZE_MAX / count ? nullptr : fromBootstrap(count * size);
        if (p) std::memset(p, 0, count * size);
        return p;
    }
    countAllocation();
    return allocators().calloc(count, size);
}

// Counts as one allocation and no free, even where the block moves.
void* realloc(void* p, size_t size) {
    if (resolving) {
        void* moved = fromBootstrap(size);
        if (moved && p) std::memcpy(moved, p, std::min(size, bootstrapSize(p)));
        return moved;
    }
    countAllocation();
    // The system cannot resize an arena block, so its content moves to a new one. That comes
    // straight from the system's malloc, so it is not counted twice.
    if (isBootstrap(p)) {
        void* moved = allocators().malloc(size);
        if (moved) std::memcpy(moved, p, std::min(size, bootstrapSize(p)));
        return moved;
    }
    return allocators().realloc(p, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    countAllocation();
    return allocators().posix_memalign(out, alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    countAllocation();
    return allocators().aligned_alloc(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
    countAllocation();
    return allocators().memalign(alignment, size);
}

void* valloc(size_t size) {
    countAllocation();
    return allocators().valloc(size);
}

void* pvalloc(size_t size) {
    countAllocation();
    return allocators().pvalloc(size);
}

} // extern "C"

// operator new and delete go through the counted functions above (a sanitizer
// would otherwise serve them from its own allocator without calling malloc).
namespace {
void* allocate(std::size_t size, std::size_t alignment = 0) {
    // aligned_alloc gets a multiple of the alignment: 100 bytes at 64 become 128. Zero bytes
    // become one, because malloc(0) may return null, which would be taken for a failure here.
    void* p = alignment ? aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment) : malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
// Gives null instead of throwing, as the nothrow forms require.
void* allocateOrNull(std::size_t size) noexcept { return malloc(size ? size : 1); }
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
// Blocks from aligned_alloc are released with plain free(), so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free(p); }

#endif
