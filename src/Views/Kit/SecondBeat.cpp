#include "Views/Kit/SecondBeat.h"

#include "Core/Clock.h"

#include <QEvent>
#include <algorithm>

namespace vorn {

namespace {
// After the second begins, so a timer that fires a little early still shows the new second.
constexpr int pastTheSecond = 5;
} // namespace

SecondBeat& SecondBeat::shared() {
    static SecondBeat* beat = new SecondBeat; // for the whole run, like the views it serves
    return *beat;
}

SecondBeat::SecondBeat() {
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &SecondBeat::beat);
}

void SecondBeat::follow(QWidget* view, std::function<void()> tick) {
    if (!view) return;
    followers.push_back({view, std::move(tick), view->isVisible()});
    view->installEventFilter(this);
    connect(view, &QObject::destroyed, this, [this, view] {
        std::erase_if(followers, [view](const Follower& follower) { return follower.view == view || !follower.view; });
        if (std::none_of(followers.begin(), followers.end(), [](const Follower& f) { return f.shown; })) timer.stop();
    });
    arm();
}

int SecondBeat::millisecondsToNextBeat(const QDateTime& now) {
    const int intoSecond = int(now.time().msec());
    return 1000 - intoSecond + pastTheSecond;
}

bool SecondBeat::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
    const bool shown = event->type() == QEvent::Show;
    for (Follower& follower : followers) {
        if (follower.view != watched || follower.shown == shown) continue;
        follower.shown = shown;
        if (shown && follower.tick) follower.tick(); // up to date the moment it shows
    }
    arm();
    return false;
}

void SecondBeat::beat() {
    // A tick may add or remove followers: go through a copy.
    const std::vector<Follower> now = followers;
    for (const Follower& follower : now)
        if (follower.view && follower.shown && follower.tick) follower.tick();
    arm();
}

void SecondBeat::arm() {
    const bool wanted = std::any_of(followers.begin(), followers.end(), [](const Follower& f) { return f.view && f.shown; });
    if (!wanted) {
        timer.stop();
        return;
    }
    if (!timer.isActive()) timer.start(millisecondsToNextBeat(Clock::now()));
}

} // namespace vorn
