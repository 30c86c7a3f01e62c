#include "Library/UtilityTask.h"

#include "Core/MainThread.h"

#include <QCoreApplication>
#include <future>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace vorn::UtilityTask {

void start(std::function<void()> work) {
    std::thread([work = std::move(work)] {
        // On Linux a nice value set for the calling thread's id applies to that thread alone.
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), 10);
        work();
    }).detach();
}

void onMainAndWait(const std::function<void()>& step) {
    if (MainThread::isCurrent()) {
        step();
        return;
    }
    if (!QCoreApplication::instance()) return;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    MainThread::post([step, done] {
        step();
        done->set_value();
    });
    // A posted task that the quitting application never runs is dropped with its
    // promise, which ends this wait as well.
    try {
        finished.get();
    } catch (const std::future_error&) {
    }
}

} // namespace vorn::UtilityTask
