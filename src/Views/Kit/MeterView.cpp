/*
 * Feeds a two-bar level view from a table of output buses indexed by bus id. The provider given to
 * the base class captures just the id, so each reading looks the bus up again, takes its levels at
 * the current media time and maps them to bar fractions.
 */
#include "Views/Kit/MeterView.h"

#include "Audio/Buses/OutputBus.h"
#include "Audio/Engine/HostClock.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vorn {

namespace {

std::array<std::atomic<const OutputBus*>, 8> busTable{};

size_t slot(BusID bus) { return size_t(bus); }

} // namespace

MeterView::MeterView(BusID bus, QWidget* parent)
    : LayerBarView(
          MeterStyle::bus(), 2,
          [bus] {
              const auto both = levels(bus);
              return std::vector<Pair>(both.begin(), both.end());
          },
          parent),
      busID(bus) {
    setFixedWidth(14);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void MeterView::registerBus(const OutputBus* bus) {
    // The release store pairs with the acquire load in busFor: a reader that gets the pointer also
    // sees the bus as built before registration.
    if (bus && slot(bus->id()) < busTable.size()) busTable[slot(bus->id())].store(bus, std::memory_order_release);
}

const OutputBus* MeterView::busFor(BusID bus) {
    return slot(bus) < busTable.size() ? busTable[slot(bus)].load(std::memory_order_acquire) : nullptr;
}

double MeterView::barLevel(double dBFS) {
    if (!std::isfinite(dBFS)) return 0; // also +∞, which only broken samples give
    // -15 gives 0.75; 0 and above give 1.
    return std::clamp((dBFS + 60.0) / 60.0, 0.0, 1.0);
}

std::array<MeterView::Entry, 2> MeterView::levels(BusID bus) {
    const OutputBus* output = busFor(bus);
    if (!output) return {Entry{0, -1}, Entry{0, -1}};
    const OutputBus::Levels read = output->meterLevels(HostClock::mediaTime());
    return {Entry{barLevel(read.left), -1}, Entry{barLevel(read.right), -1}};
}

} // namespace vorn
