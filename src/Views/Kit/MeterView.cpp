#include "Views/Kit/MeterView.h"

#include "Audio/Engine/HostClock.h"
#include "Audio/Buses/OutputBus.h"
#include "Views/Kit/Theme.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace vorn {

namespace {

std::array<std::atomic<const OutputBus*>, 8> busTable{};

size_t slot(BusID bus) { return size_t(bus); }

} // namespace

MeterView::MeterView(BusID bus, QWidget* parent) : QWidget(parent), busID(bus) {
    setFixedWidth(14);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Plain bars redrawn at display rate until the meter views' level bars replace them.
    frameTimer.setInterval(16);
    connect(&frameTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void MeterView::registerBus(const OutputBus* bus) {
    if (bus && slot(bus->id()) < busTable.size()) busTable[slot(bus->id())].store(bus, std::memory_order_release);
}

const OutputBus* MeterView::busFor(BusID bus) {
    return slot(bus) < busTable.size() ? busTable[slot(bus)].load(std::memory_order_acquire) : nullptr;
}

double MeterView::barLevel(double dBFS) {
    if (std::isnan(dBFS)) return 0;
    return std::clamp((dBFS + 60.0) / 60.0, 0.0, 1.0);
}

std::array<MeterView::Entry, 2> MeterView::levels(BusID bus) {
    const OutputBus* output = busFor(bus);
    if (!output) return {Entry{0, -1}, Entry{0, -1}};
    const OutputBus::Levels read = output->meterLevels(HostClock::mediaTime());
    return {Entry{barLevel(read.left), -1}, Entry{barLevel(read.right), -1}};
}

void MeterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto entries = levels(busID);
    const double barWidth = (width() - 2) / 2.0;
    for (int i = 0; i < 2; ++i) {
        const QRectF track(i * (barWidth + 2), 0, barWidth, height());
        painter.fillRect(track, grey(0.05));
        const double h = track.height() * entries[size_t(i)].level;
        const QColor colour = entries[size_t(i)].level > 0.95  ? Theme::onAir()
                              : entries[size_t(i)].level > 0.8 ? Theme::warn()
                                                               : Theme::ready();
        painter.fillRect(QRectF(track.left(), track.bottom() - h, barWidth, h), colour);
    }
}

void MeterView::showEvent(QShowEvent*) { frameTimer.start(); }
void MeterView::hideEvent(QHideEvent*) { frameTimer.stop(); }

} // namespace vorn
