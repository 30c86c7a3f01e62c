/*
 * Feeds a mutex-guarded deque to one worker thread: async appends and wakes it, and run moves the
 * front task out and calls it with the mutex released, so a task may queue more. sync is async
 * plus a local condition that its task signals when done.
 */
#include "Core/SerialQueue.h"

#include <pthread.h>

namespace vorn {

SerialQueue::SerialQueue(QString label) : queueLabel(std::move(label)) {
    worker = std::thread([this] { run(); });
    // Thread names are limited to 15 bytes; the tail of the label is the informative part.
    const QByteArray name = queueLabel.right(15).toUtf8();
    pthread_setname_np(worker.native_handle(), name.constData());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        stopping = true;
    }
    wake.notify_one();
    worker.join();
}

void SerialQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
    }
    wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& task) {
    if (isCurrent()) {
        task();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        task();
        std::lock_guard lock(doneMutex);
        done = true;
        // Notified with doneMutex still held: the waiter cannot return and destroy these locals
        // before the guard lets go.
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == worker.get_id(); }

void SerialQueue::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !tasks.empty(); });
            // Empty here means stopping, as the wait ends for nothing else.
            if (tasks.empty()) return;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        task();
    }
}

} // namespace vorn
