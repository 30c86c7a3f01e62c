#pragma once

#include "Views/TopBar/StatusPill.h"

namespace vorn {

// The ON AIR / OFF AIR lamp, which is also the switch.
class OnAirButton : public StatusPill {
    Q_OBJECT
public:
    explicit OnAirButton(QWidget* parent = nullptr);
    static Look lookFor(bool on);
    static QString help(bool on);

private:
    void follow();
};

} // namespace vorn
