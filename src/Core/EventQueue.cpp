#include "Core/EventQueue.h"

namespace vorn {

EventQueue::EventQueue(const QString& label, QThread::Priority priority) : receiver(new QObject) {
    thread.setObjectName(label); // the thread's name, as the system's tools show it
    receiver->moveToThread(&thread);
    // Deleted on its own thread when the loop has ended, with every timer and socket under it.
    QObject::connect(&thread, &QThread::finished, receiver, &QObject::deleteLater);
    thread.start(priority);
}

EventQueue::~EventQueue() {
    sync([] {});
    thread.quit();
    thread.wait();
}

void EventQueue::async(std::function<void()> task) {
    QMetaObject::invokeMethod(receiver, std::move(task), Qt::QueuedConnection);
}

void EventQueue::sync(const std::function<void()>& task) {
    if (isCurrent()) {
        task();
        return;
    }
    QMetaObject::invokeMethod(receiver, task, Qt::BlockingQueuedConnection);
}

bool EventQueue::isCurrent() const { return QThread::currentThread() == &thread; }

} // namespace vorn
