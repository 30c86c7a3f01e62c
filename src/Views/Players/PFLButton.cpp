/*
 * Gives the PFL toggle its on or off look and hands a press to the callback. A press does not
 * touch the flag, so the look changes only when the owner calls setActive afterwards.
 */
#include "Views/Players/PFLButton.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

namespace vorn {

namespace {

BevelButtonStyle pflStyle(bool active, bool large) {
    return {active ? Theme::warn() : grey(0.32), false, true, large ? 30.0 : 20.0};
}

} // namespace

PFLButton::PFLButton(bool isLarge, std::function<void()> action, QWidget* parent)
    : TransportButton(isLarge ? QStringLiteral("PFL") : QString(), pflStyle(false, isLarge), isLarge ? 60 : 0, parent),
      large(isLarge) {
    setIcon(SymbolIcon::icon(QStringLiteral("headphones")));
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        // Calling an empty std::function would throw.
        if (action) action();
    });
    retranslate();
}

void PFLButton::setActive(bool active) {
    // Repeated calls with the same value rebuild neither the style nor the tooltip.
    if (active == on) return;
    on = active;
    setBevelStyle(pflStyle(on, large));
    retranslate();
}

void PFLButton::retranslate() {
    setToolTip(on ? L("PFL uit") : L("PFL: voorbeluisteren (uitgang instelbaar bij Instellingen → Audio)"));
}

} // namespace vorn
