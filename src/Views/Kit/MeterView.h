#pragma once

#include "Audio/Buses/BusID.h"

#include <QTimer>
#include <QWidget>
#include <array>

namespace vorn {

class OutputBus;

// The two level bars of one output bus, 14 points wide, empty at −60 dBFS and full at 0.
class MeterView : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        double level = 0; // 0…1
        double hold = -1; // −1: no peak-hold mark
    };

    explicit MeterView(BusID bus, QWidget* parent = nullptr);
    BusID bus() const { return busID; }

    // The station fills the bus table once when it creates its buses; the table is read
    // from the meter clock's thread, so entries are only ever published, never changed.
    static void registerBus(const OutputBus* bus);
    static const OutputBus* busFor(BusID bus);

    // What the bars show now: left then right. Both empty for a bus not in the table.
    static std::array<Entry, 2> levels(BusID bus);
    static double barLevel(double dBFS);

    QSize sizeHint() const override { return {14, 120}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    BusID busID;
    QTimer frameTimer;
};

} // namespace vorn
