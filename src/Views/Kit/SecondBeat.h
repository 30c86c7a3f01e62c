#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace vorn {

// The beat of the display clocks that show whole seconds of the wall clock (the clock,
// backtiming, count-downs): one timer for all of them, firing just after each second of
// Clock::now() begins, and only while one of them is shown. A view follows it with
// follow(): from then on its tick runs when the view is shown and at every second while
// it stays shown; show and hide events are watched, also the window system's own (a
// minimised or unmapped window), so a hidden window costs no wake-ups. A view that is
// destroyed leaves by itself. Main thread.
class SecondBeat : public QObject {
    Q_OBJECT
public:
    static SecondBeat& shared();

    void follow(QWidget* view, std::function<void()> tick);
    bool running() const { return timer.isActive(); }
    // The next beat is this long after `now`: just past the next whole second.
    static int millisecondsToNextBeat(const QDateTime& now);

    void beat(); // every shown follower's tick, then the timer is set for the next second

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SecondBeat();
    void arm();

    struct Follower {
        QPointer<QWidget> view;
        std::function<void()> tick;
        bool shown = false;
    };
    std::vector<Follower> followers;
    QTimer timer;
};

} // namespace vorn
