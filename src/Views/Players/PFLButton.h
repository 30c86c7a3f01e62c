#pragma once

#include "Views/Players/TransportButton.h"

#include <functional>

namespace vorn {

// The pre-fade-listen toggle of the player and cart panels. It holds no state of its own:
// its user says whether PFL is on and what a press does.
class PFLButton : public TransportButton {
    Q_OBJECT
public:
    // Large: "PFL" with the headphones, at least 60 wide; small: the headphones alone.
    PFLButton(bool large, std::function<void()> action, QWidget* parent = nullptr);

    void setActive(bool active);
    bool active() const { return on; }
    void retranslate();

private:
    bool large;
    bool on = false;
};

} // namespace vorn
