#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>

namespace vorn {

// A serial queue with an event loop of its own: tasks run one at a time in the order
// they were queued, on one thread, which also runs the timers and sockets those tasks
// make (parented to, or connected through, context()). `sync` waits for its task and
// so for everything queued before it; called on the queue's own thread it runs the
// task at once.
class EventQueue {
public:
    explicit EventQueue(const QString& label, QThread::Priority priority = QThread::InheritPriority);
    ~EventQueue(); // runs what is queued, then ends the thread; the context goes with it
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    void async(std::function<void()> task);
    void sync(const std::function<void()>& task);
    bool isCurrent() const;
    QObject* context() const { return receiver; }

private:
    QThread thread;
    QObject* receiver;
};

} // namespace vorn
