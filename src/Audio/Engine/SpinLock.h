#pragma once

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vorn {

// A tiny non-recursive lock for sections of a few instructions shared with a
// real-time thread. It never parks the thread in the kernel and never allocates;
// the audio side uses try_lock wherever it may not wait at all.
class SpinLock {
public:
    void lock() noexcept {
        while (flag.test_and_set(std::memory_order_acquire)) {
            while (flag.test(std::memory_order_relaxed)) pause();
        }
    }
    bool try_lock() noexcept { return !flag.test_and_set(std::memory_order_acquire); }
    void unlock() noexcept { flag.clear(std::memory_order_release); }

private:
    static void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }
    std::atomic_flag flag = ATOMIC_FLAG_INIT;
};

} // namespace vorn
