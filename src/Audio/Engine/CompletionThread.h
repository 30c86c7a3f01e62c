#pragma once

namespace vorn {

// Work handed from an audio thread to ordinary code without allocating there: the
// task object is made beforehand (off the audio thread) and only linked in.
struct DeferredTask {
    virtual ~DeferredTask() = default;
    virtual void run() = 0;
    DeferredTask* next = nullptr;
};

// One background thread, shared by all engines, that runs deferred tasks in the
// order they were posted per posting thread, then deletes them.
namespace CompletionThread {

// Starts the thread; called where audio objects are made, so the audio thread
// never has to.
void start();
// Takes ownership of `task`. Real-time safe: a lock-free push and a wake-up.
void post(DeferredTask* task) noexcept;
// Waits until everything posted before the call has run (tests, shutdown).
void drain();

} // namespace CompletionThread

} // namespace vorn
