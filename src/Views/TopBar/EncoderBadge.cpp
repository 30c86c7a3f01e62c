/*
 * Turns the encoder's phase into a coloured pill, or hides it when the encoder is off; shown()
 * decides and follow() applies it at the start and at each change of phase or language.
 */
#include "Views/TopBar/EncoderBadge.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/Theme.h"

namespace vorn {

namespace {

StatusPill::Look badgeLook() {
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::Black);
    return {font, Qt::white, Theme::warn(), Qt::transparent, 4, {6, 2, 6, 2}, {}};
}

} // namespace

std::optional<EncoderBadge::Shown> EncoderBadge::shown(const ServiceHooks::EncoderPhase& phase) {
    using Kind = ServiceHooks::EncoderPhase::Kind;
    // Has no default case, so a compiler that checks enum switches can point out a phase that is
    // not handled.
    switch (phase.kind) {
    case Kind::off:
        return std::nullopt;
    case Kind::connecting:
        return Shown{QString::fromUtf8("STREAM…"), Theme::warn(), L("Streaming-encoder maakt verbinding")};
    case Kind::live:
        return Shown{QStringLiteral("STREAM"), Theme::onAir(), L("Streaming-encoder is live")};
    case Kind::waiting:
        return Shown{L("STREAM ✕"), Theme::warn(), phase.reason};
    }
    return std::nullopt;
}

EncoderBadge::EncoderBadge(QWidget* parent) : StatusPill(badgeLook(), parent) {
    setObjectName(QStringLiteral("encoderBadge"));
    connect(&ServiceHooks::shared(), &ServiceHooks::encoderChanged, this, &EncoderBadge::follow);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &EncoderBadge::follow);
    follow();
}

void EncoderBadge::follow() {
    const auto now = shown(ServiceHooks::shared().encoderPhase());
    setVisible(now.has_value());
    if (!now) return;
    // The this-> is needed: the new variable already hides the function of the same name here.
    // Copying the present look changes the fill alone.
    Look look = this->look();
    look.fill = now->color;
    setLook(look);
    setText(now->text);
    setToolTip(plainToolTip(now->help));
    updateGeometry();
}

} // namespace vorn
