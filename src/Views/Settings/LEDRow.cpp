/*
 * Makes the controls for one LED number and binds them to that number's own stored keys, so rows
 * for different LEDs do not share values. The constructor does all the work: settings first, then
 * the fields bound to them, and last a follower on the source that decides which fields show.
 * Picking a source also calls resendAll on the link; the other fields are bound without such a
 * call.
 */
#include "Views/Settings/LEDRow.h"

#include "Core/AppLanguage.h"
#include "Surfaces/OnAirScreenLink.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Settings/StoredSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace vorn {

// LED 2 with suffix "text" gives "oas.led2.text". A changed pattern would no longer find the
// values stored under the old keys.
QString LEDRow::key(int led, const char* suffix) {
    return QStringLiteral("oas.led%1.%2").arg(led).arg(QLatin1String(suffix));
}

LEDRow::LEDRow(int led, OnAirScreenLink& link, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("led%1").arg(led));
    const StoredSetting source = StoredSetting::text(key(led, "source"), QStringLiteral("none"));
    const StoredSetting logic = StoredSetting::integer(key(led, "logic"), 0);
    const StoredSetting text = StoredSetting::text(key(led, "text"), QString());
    const StoredSetting flash = StoredSetting::flag(key(led, "flash"), false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* name = new QLabel(QStringLiteral("LED%1").arg(led));
    name->setFixedWidth(40);
    row->addWidget(name);

    auto* picker = wheelGuarded(new QComboBox);
    picker->setObjectName(QStringLiteral("source"));
    picker->setFixedWidth(230);
    // The item data is the source's string form, which is what the setting stores and what
    // ledSourceFromString reads back below. The label is for display alone.
    for (const auto each : OnAirScreenLink::allLEDSources())
        picker->addItem(OnAirScreenLink::label(each), OnAirScreenLink::toString(each));
    source.bind(picker, [&link](const QVariant&) { link.resendAll(); });
    row->addWidget(picker);

    auto* logicField = SettingsForm::wholeNumberField(65535, 60);
    logicField->setObjectName(QStringLiteral("logic"));
    logicField->setToolTip(L("Logic"));
    logic.bind(logicField);
    row->addWidget(logicField);

    auto* textField = new QLineEdit;
    textField->setObjectName(QStringLiteral("text"));
    textField->setFixedWidth(110);
    textField->setToolTip(L("Tekst"));
    text.bind(textField);
    row->addWidget(textField);

    auto* flashBox = new QCheckBox(menuText(L("Knipperen")));
    flashBox->setObjectName(QStringLiteral("flash"));
    flash.bind(flashBox);
    row->addWidget(flashBox);
    row->addStretch(1);

    // A source that is no raw value counts as none: the row shows its label and picker only.
    source.follow(this, [=](const QVariant& value) {
        const auto chosen = OnAirScreenLink::ledSourceFromString(value.toString())
                                .value_or(OnAirScreenLink::LEDSource::none);
        // Three cases: none hides all three fields, dhd shows all three, and another source shows
        // the text and the flash box without the logic number.
        logicField->setVisible(chosen == OnAirScreenLink::LEDSource::dhd);
        textField->setVisible(chosen != OnAirScreenLink::LEDSource::none);
        flashBox->setVisible(chosen != OnAirScreenLink::LEDSource::none);
        const QString own = OnAirScreenLink::defaultText(chosen);
        // For LED 3, a source without a text of its own gives the placeholder "LED3".
        textField->setPlaceholderText(own.isEmpty() ? QStringLiteral("LED%1").arg(led) : own);
    });
}

} // namespace vorn
