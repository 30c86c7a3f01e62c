/*
 * Links posted tasks into a lock-free stack and wakes one worker, which takes the whole stack at
 * once, then runs and deletes the tasks. post() counts tasks in an atomic, the worker counts
 * finished ones under a mutex, and drain() waits for the second count to reach the first. The
 * worker belongs to a function-local static, made on first use.
 */
#include "Audio/Engine/CompletionThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <semaphore>
#include <thread>

namespace vorn::CompletionThread {

namespace {

class Runner {
public:
    Runner() : worker([this] { loop(); }) {}
    ~Runner() {
        quitting.store(true);
        wake.release();
        worker.join();
        // Tasks linked in after the worker's last pass are deleted without being run.
        deleteAll(pending.exchange(nullptr));
    }

    void post(DeferredTask* task) noexcept {
        DeferredTask* top = pending.load(std::memory_order_relaxed);
        // A failed exchange reloads `top`, so `next` is written again on each try.
        do task->next = top;
        while (
            !pending.compare_exchange_weak(top, task, std::memory_order_release, std::memory_order_relaxed));
        posted.fetch_add(1, std::memory_order_relaxed);
        wake.release();
    }

    void drain() {
        const uint64_t target = posted.load();
        std::unique_lock lock(doneMutex);
        // A task can finish before post() has counted it, so `done` may briefly be ahead of
        // `posted`.
        doneChanged.wait(lock, [&] { return done >= target; });
    }

private:
    void loop() {
        while (true) {
            // Three posts may be taken in one pass; the two wake-ups left over then find an empty
            // stack.
            wake.acquire();
            DeferredTask* batch = pending.exchange(nullptr, std::memory_order_acquire);
            // The stack holds the newest first; run in posting order.
            DeferredTask* ordered = nullptr;
            uint64_t count = 0;
            while (batch) {
                DeferredTask* next = batch->next;
                batch->next = ordered;
                ordered = batch;
                batch = next;
                ++count;
            }
            while (ordered) {
                DeferredTask* next = ordered->next;
                ordered->run();
                delete ordered;
                ordered = next;
            }
            if (count) {
                std::lock_guard lock(doneMutex);
                done += count;
                doneChanged.notify_all();
            }
            if (quitting.load()) return;
        }
    }

    static void deleteAll(DeferredTask* task) {
        while (task) {
            DeferredTask* next = task->next;
            delete task;
            task = next;
        }
    }

    std::atomic<DeferredTask*> pending{nullptr};
    std::atomic<uint64_t> posted{0};
    std::atomic<bool> quitting{false};
    std::counting_semaphore<> wake{0};
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    uint64_t done = 0;
    // Declared last, so the thread starts after everything loop() uses is initialised.
    std::thread worker;
};

Runner& runner() {
    static Runner shared;
    return shared;
}

} // namespace

void start() { runner(); }

void post(DeferredTask* task) noexcept {
    if (task) runner().post(task);
}

void drain() { runner().drain(); }

} // namespace vorn::CompletionThread
