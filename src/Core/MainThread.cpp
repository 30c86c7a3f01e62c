#include "Core/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace vorn::MainThread {

bool isCurrent() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void post(std::function<void()> task) {
    auto* app = QCoreApplication::instance();
    if (!app) return; // the application is gone: there is no main loop left to run it
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

} // namespace vorn::MainThread
