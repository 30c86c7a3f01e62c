#pragma once

#include <atomic>

// Counts the allocations and frees made on threads that a test marks as audio
// threads, by every allocator: operator new and delete, and the whole malloc
// family (malloc, calloc, realloc, the aligned ones, free), which FFmpeg, soxr
// and Rubber Band use. A test program that links AllocationCounter.cpp has these
// functions replaced by counting ones that hand on to the system's (found with
// dlsym(RTLD_NEXT, …), so a sanitizer's allocator still sees every block); link
// it only into programs of their own.
namespace vorn::test {

extern thread_local bool onAudioThread;
extern std::atomic<int> audioAllocations;
extern std::atomic<int> audioFrees;

} // namespace vorn::test
