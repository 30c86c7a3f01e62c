#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vorn {

// A view the meter clock drives: brings its drawing up to date with its data source.
class LiveRefreshing {
public:
    virtual ~LiveRefreshing() = default;
    virtual void refresh() = 0;
    // Whether the next beats can change what the view shows (something plays). A view
    // that starts moving again tells the clock (MeterClock::wake), as its owner refreshes it.
    virtual bool moving() const { return true; }
    // Main thread: a repaint the view asked for off the main thread is done now.
    virtual void repaintIfAsked() {}
};

class LayerBarView;

// The one clock of the display-rate views. Two beats:
// - the main beat, a 60 Hz timer on the main thread, refreshes the live fills and live
//   texts of visible windows; it runs only while such a view can be seen and moves;
// - the meter beat, a thread of its own at the primary screen's refresh rate, refreshes
//   every level-bar view without going through the main thread; started by the first
//   level-bar registration, it sleeps while every bar is at rest (MeterActivity) and
//   wakes when a level is published, a bar joins or a bar's provider changes.
//   While the main beat runs, the bars' repaints go with its ticks, so one paint pass
//   a frame draws both; otherwise a bar posts its repaint to the main thread itself.
// Views register themselves when they are shown and unregister when hidden or destroyed;
// nobody else calls add or remove.
class MeterClock : public QObject {
    Q_OBJECT
public:
    static MeterClock& shared();

    // Main thread. A LayerBarView joins the meter set; any other LiveRefreshing widget the
    // main set. Adding a member again changes nothing.
    void add(QWidget* view);
    void remove(QWidget* view);

    bool mainBeatRunning() const { return mainTimer && mainTimer->isActive(); }
    bool meterBeatRunning() const { return meterRunning.load(std::memory_order_acquire); }
    // Any thread: the main beat's next tick does the repaints the level bars ask for.
    bool takesBarRepaints() const { return mainBeating.load(std::memory_order_seq_cst); }
    // The meter thread sleeps: every level bar is at rest.
    static bool meterBeatResting();
    // Main thread: a registered live view moves again.
    void wake();
    // The meter beat's rate: the primary screen's refresh rate, 60 when it reports none.
    static double meterRate();

    // One tick of each beat; the timer and the meter thread call these.
    void mainFrame();  // main thread: every registered live view that can be seen
    // Meter thread: every registered level-bar view. Answers whether all are at rest.
    bool meterFrame();

private:
    MeterClock() = default;
    void startMeterLink();
    static bool windowCanBeSeen(const QWidget& window);
    void stopMainBeat();
    void repaintAskedBars();
    // The level bars' renderers, into `bars` (emptied first).
    void meterRenderers(std::vector<std::shared_ptr<LiveRefreshing>>& bars);

    struct MainEntry {
        QPointer<QWidget> view;
        LiveRefreshing* live; // the same object as `view`, used while `view` lives
        // The view's window when it joined: moved to another parent, a view is hidden
        // first, which takes it out of the set.
        QPointer<QWidget> window;
    };
    std::vector<MainEntry> mainViews;
    struct WindowSight {
        const QWidget* window;
        bool seen;
    };
    // What a main frame walks, kept for their capacity: a frame allocates nothing.
    std::vector<MainEntry> frameViews;
    std::vector<WindowSight> sights;
    std::vector<std::shared_ptr<LiveRefreshing>> askedBars;
    QTimer* mainTimer = nullptr;
    // The level bars are held through what they share with the meter thread, so a bar
    // destroyed on the main thread during a tick is never touched by that tick.
    struct MeterEntry {
        const LayerBarView* view; // identity only, never dereferenced off the main thread
        std::weak_ptr<LiveRefreshing> renderer;
    };
    std::vector<MeterEntry> meterViews;
    std::mutex meterLock;
    std::atomic<bool> meterRunning{false};
    std::atomic<bool> mainBeating{false};
};

} // namespace vorn
