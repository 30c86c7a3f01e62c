#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vorn {

// One worker thread running tasks one at a time in the order they were queued.
// `sync` waits for its task (and so for everything queued before it); called
// from the queue's own thread it runs the task at once instead of deadlocking.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue(); // runs what is queued, then joins
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> task);
    void sync(const std::function<void()>& task);
    bool isCurrent() const;
    const QString& label() const { return queueLabel; }

private:
    void run();

    QString queueLabel;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::thread worker;
};

} // namespace vorn
