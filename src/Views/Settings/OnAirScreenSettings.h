#pragma once

#include <QWidget>

namespace vorn {

class OnAirScreenLink;

// What the on-air screen shows besides the title, as five blocks of the Outputs page while
// the screen is driven: the text lines, the four LEDs, the timers AIR1 to AIR4, the
// warnings and the configuration sent from here. A change of an LED's source or of the
// configuration switch makes the link send its whole state again.
class OnAirScreenSettings : public QWidget {
    Q_OBJECT
public:
    explicit OnAirScreenSettings(OnAirScreenLink& link, QWidget* parent = nullptr);
};

} // namespace vorn
