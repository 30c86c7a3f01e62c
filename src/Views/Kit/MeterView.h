#pragma once

#include "Audio/Buses/BusID.h"
#include "Views/Kit/LayerMeters.h"

#include <array>

namespace vorn {

class OutputBus;

// The two level bars of one output bus (left, right), 14 points wide, empty at −60 dBFS and
// full at 0, drawn as level bars of the bus style from the meter clock's meter beat.
class MeterView : public LayerBarView {
    Q_OBJECT
public:
    using Entry = LayerBarView::Pair;

    explicit MeterView(BusID bus, QWidget* parent = nullptr);
    BusID bus() const { return busID; }

    // Start-up fills the bus table once with the station's buses; the table is read from
    // the meter thread, so entries are only ever published, never changed.
    static void registerBus(const OutputBus* bus);
    static const OutputBus* busFor(BusID bus);

    // What the bars show now: left then right. Both empty for a bus not in the table.
    // Any thread.
    static std::array<Entry, 2> levels(BusID bus);
    static double barLevel(double dBFS);

    QSize sizeHint() const override { return {14, 120}; }

private:
    BusID busID;
};

} // namespace vorn
