/*
 * Shows the shared on-air state and switches it on a click. The click only asks OnAir to toggle;
 * the button changes its look when isOnChanged reaches follow(), so it also follows switches made
 * elsewhere.
 */
#include "Views/TopBar/OnAirButton.h"

#include "Core/AppLanguage.h"
#include "Core/OnAir.h"
#include "Views/Kit/Theme.h"

namespace vorn {

StatusPill::Look OnAirButton::lookFor(bool on) {
    QFont font;
    font.setPixelSize(15);
    font.setWeight(QFont::Black);
    QColor rim = grey(0.55);
    rim.setAlphaF(0.5f);
    // Off air the pill has grey text, a faint fill and a half transparent rim; on air the rim is
    // fully transparent.
    return {font,
            on ? QColor(Qt::white) : grey(0.55),
            on ? Theme::onAir() : QColor::fromRgbF(1, 1, 1, 0.08f),
            on ? QColor(Qt::transparent) : rim,
            6,
            {0, 0, 0, 0},
            {}};
}

QString OnAirButton::help(bool on) {
    return on ? L("ON AIR: wat speelt telt als uitgezonden (speellijst, now playing, stiltealarm, tijdgestuurde "
                  "acties). Klik voor OFF AIR.")
              : L("OFF AIR: niets telt als uitgezonden (bijv. productie of testen). Klik voor ON AIR.");
}

// The look for on is only a starting value, which follow() replaces with the actual state before
// the constructor ends.
OnAirButton::OnAirButton(QWidget* parent) : StatusPill(lookFor(true), parent) {
    setObjectName(QStringLiteral("onAirButton"));
    setFixedFace({96, 34});
    connect(this, &QAbstractButton::clicked, this, [] { OnAir::shared().toggleFromUI(); });
    connect(&OnAir::shared(), &OnAir::isOnChanged, this, &OnAirButton::follow);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &OnAirButton::follow);
    follow();
}

void OnAirButton::follow() {
    const bool on = OnAir::shared().isOn();
    setLook(lookFor(on));
    setText(on ? QStringLiteral("ON AIR") : QStringLiteral("OFF AIR"));
    setToolTip(help(on));
}

} // namespace vorn
