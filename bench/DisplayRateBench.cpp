// One tick of the display-rate views of a full main window: 40 two-bar level meters,
// 30 live texts and 10 live fills, with steady values (nothing to draw) and with values
// that change at every tick (each view posts its repaint, which is then painted).
#include "QtBenchMain.h"

#include "Core/Clock.h"
#include "Views/Kit/LayerMeters.h"
#include "Views/Kit/LiveViews.h"
#include "Views/Kit/MeterClock.h"

#include <QApplication>
#include <QGridLayout>
#include <QWidget>
#include <atomic>
#include <memory>

namespace {

using namespace vorn;

// Every view in the window reads its value through a small provider function from this one
// counter. A tick advances the counter if asked and then runs the meter clock's two frame steps by
// hand, so no real timer is involved. Painting waits until events are processed, which lets the
// three benchmarks time a tick with steady values, one with changing values, and one with its
// painting.
std::atomic<int> beat{0};   // what the providers show; steady while it stays
// Read by tick() alone. Each benchmark sets it before its timed loop, so their order does not
// matter.
bool changing = false;

// Built outside the timed loops. The layout makes every view a child of root, which deletes them
// all with the window.
struct Window {
    Window() {
        auto* grid = new QGridLayout(&root);
        for (int i = 0; i < 40; ++i) {
            auto* bars = new LayerBarView(MeterStyle::bus(), 2, [i] {
                // Offsetting by the index gives the meters different levels: with beat at 95,
                // meter 10 shows 105 % 100, or 0.05.
                const double level = ((beat.load(std::memory_order_relaxed) + i) % 100) / 100.0;
                return std::vector<LayerBarView::Pair>{{level, -1}, {level * 0.9, -1}};
            });
            bars->setFixedSize(14, 120);
            grid->addWidget(bars, 0, i);
        }
        // Three rows of ten, each text four of the 40 columns wide: text 23 lands in row 3 at
        // column 12.
        for (int i = 0; i < 30; ++i)
            grid->addWidget(new LiveTextView(15, QFont::DemiBold, Qt::white, Qt::AlignRight,
                                             [] { return QString::number(beat.load(std::memory_order_relaxed) % 1000); }),
                            1 + i / 10, (i % 10) * 4, 1, 4);
        for (int i = 0; i < 10; ++i) {
            grid->addWidget(new LiveFillView(Qt::blue, 3, [] {
                                return DeckPlayer::LiveProgress{(beat.load(std::memory_order_relaxed) % 100) / 100.0, 0};
                            }),
                            4 + i, 0, 1, 40);
        }
        root.resize(1200, 700);
        root.show();
        // Showing and first painting are handled here, before any timing.
        QApplication::processEvents();
    }
    QWidget root;
};

// The counter moves first, so both frame steps of this tick already see the new value.
void tick() {
    if (changing) beat.fetch_add(1, std::memory_order_relaxed);
    MeterClock::shared().meterFrame();
    MeterClock::shared().mainFrame();
}

void BM_TickSteadyValues(benchmark::State& state) {
    Window window;
    changing = false;
    // An untimed tick and its painting let the views take up the current value, so the timed ticks
    // find nothing new.
    tick();
    QApplication::processEvents();
    for (auto _ : state) tick();
    state.SetLabel("40 meters, 30 texts, 10 fills; no repaint posted");
}
BENCHMARK(BM_TickSteadyValues)->Unit(benchmark::kMicrosecond);

void BM_TickChangingValues(benchmark::State& state) {
    Window window;
    changing = true;
    // No events are handled inside the loop, which keeps painting out of the time; what is still
    // pending is handled after it.
    for (auto _ : state) tick();
    changing = false;
    QApplication::processEvents();
    state.SetLabel("every view posts a repaint (not painted)");
}
BENCHMARK(BM_TickChangingValues)->Unit(benchmark::kMicrosecond);

void BM_TickChangingValuesPainted(benchmark::State& state) {
    Window window;
    changing = true;
    for (auto _ : state) {
        tick();
        QApplication::processEvents(); // the repaint of the offscreen window
    }
    changing = false;
    state.SetLabel("every view repainted through the offscreen backing store");
}
BENCHMARK(BM_TickChangingValuesPainted)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object exists, as Qt reads the variable when that is
    // created. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return vorn::bench::runInPrivateHome<QApplication>(argc, argv);
}
