#pragma once

#include <atomic>

// Counts the allocations and frees made on threads that a test marks as audio threads.
// A test program that links AllocationCounter.cpp has its global operator new and
// delete replaced by counting ones; link it only into programs of their own.
namespace vorn::test {

extern thread_local bool onAudioThread;
extern std::atomic<int> audioAllocations;
extern std::atomic<int> audioFrees;

} // namespace vorn::test
