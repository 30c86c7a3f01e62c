#pragma once

// Thread set-up for tests and benchmarks that play the audio thread's part: a
// FIFO priority as a JACK process thread has, and a fixed CPU, so a second
// thread can be put on the same one.
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <cstdint>

namespace vorn::test {

// False where the system refuses real-time scheduling (an unprivileged user
// without an rtprio limit); the thread then runs at its normal priority.
inline bool makeCurrentThreadRealtime(int priority = 70) {
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

inline bool pinCurrentThread(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof(set), &set) == 0;
}

// A CPU this process may run on (the last one), for tests that pin several threads to one.
inline int lastAllowedCPU() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) last = cpu;
    return last;
}

inline uint64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1'000'000'000u + uint64_t(now.tv_nsec);
}

// Sleeps until the monotonic clock reads `deadline` (nanoseconds).
inline void sleepUntil(uint64_t deadline) {
    timespec at{};
    at.tv_sec = time_t(deadline / 1'000'000'000u);
    at.tv_nsec = long(deadline % 1'000'000'000u);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

} // namespace vorn::test
