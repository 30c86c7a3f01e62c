#pragma once

#include <QObject>
#include <functional>

namespace vorn {

// Gathers a burst of change signals into one call of `work` on the next turn of the
// event loop, on the owner's thread. A view holds one as a member: once the view is gone,
// nothing runs. The station signals before it changes, so the work also reads the new state.
class OncePerPass {
public:
    OncePerPass(QObject* owner, std::function<void()> work) : owner(owner), work(std::move(work)) {}
    OncePerPass(const OncePerPass&) = delete;
    OncePerPass& operator=(const OncePerPass&) = delete;

    void request() {
        if (waiting) return;
        waiting = true;
        QMetaObject::invokeMethod(
            owner,
            [this] {
                waiting = false;
                work();
            },
            Qt::QueuedConnection);
    }
    bool pending() const { return waiting; }

private:
    QObject* owner;
    std::function<void()> work;
    bool waiting = false;
};

} // namespace vorn
