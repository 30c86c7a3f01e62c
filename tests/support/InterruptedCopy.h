#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace vorn::test {

// A destination for a copy that stops in the middle: the buffer's floats from
// `pauseAt` on lie on memory that faults once. The fault runs `action` on a thread
// of its own and holds the copying thread until the action has finished (or 2 s have
// passed, when the action is blocked by the copying thread itself), then lets the
// copy go on. So a test can make another thread act at the one moment a race needs,
// without sleeps: a reset while a reader is copying, a write while a reader holds its
// lock. One at a time per process.
class InterruptedCopy {
public:
    InterruptedCopy(size_t floats, size_t pauseAt, std::function<void()> action);
    ~InterruptedCopy();
    InterruptedCopy(const InterruptedCopy&) = delete;
    InterruptedCopy& operator=(const InterruptedCopy&) = delete;

    float* data() const { return begin; }
    bool paused() const { return faulted.load(); }
    // Whether the action finished while the copying thread was held.
    bool actionFinishedDuringCopy() const { return finishedInTime.load(); }

private:
    static void onFault(int, void* info, void*);

    std::function<void()> act;
    char* mapping = nullptr;
    size_t mappingSize = 0;
    char* guarded = nullptr;
    size_t guardedSize = 0;
    float* begin = nullptr;
    std::atomic<bool> go{false}, done{false}, faulted{false}, finishedInTime{false}, quit{false};
    std::thread helper;
};

} // namespace vorn::test
