/*
 * Builds the settings blocks for what goes to the on-air screen beside the title, nearly all of it
 * in the constructor. Most controls are created, given an object name and bound to a StoredSetting
 * under an "oas." key, so the page keeps no values of its own. The helpers above the constructor
 * make the bound check boxes, the timer pickers and the row shared by AIR1 and AIR2. Rows that
 * matter only for some choices follow the setting they depend on and are hidden, not removed. The
 * link is handed to the LED rows and is called directly when the configuration switch changes.
 */
#include "Views/Settings/OnAirScreenSettings.h"

#include "Core/AppLanguage.h"
#include "Surfaces/OnAirScreenLink.h"
#include "Views/Events/FormRows.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/LEDRow.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Settings/StoredSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vorn {

namespace {

// The optional callback is passed on to the binding; only the configuration switch gives one, the
// other check boxes just store their value.
QCheckBox* toggle(const QString& label, const StoredSetting& setting, const QString& name,
                  StoredSetting::Changed changed = {}) {
    auto* box = new QCheckBox(menuText(label));
    box->setObjectName(name);
    setting.bind(box, std::move(changed));
    return box;
}

// Works for the cue, radio and stream timer lists alike, because the link overloads label and
// toString for each source type. An item shows the label and carries the toString text as its
// data, so the wording can change apart from that text.
template <typename Source>
QComboBox* timerPicker(const QString& name, const StoredSetting& setting, const QList<Source>& sources) {
    auto* picker = wheelGuarded(new QComboBox);
    picker->setObjectName(name);
    for (const Source each : sources) picker->addItem(OnAirScreenLink::label(each), OnAirScreenLink::toString(each));
    setting.bind(picker);
    return picker;
}

// AIR1 or AIR2: the source, and the console logic only while the stored text is "dhd".
QWidget* cueTimerRow(int timer, const QString& title) {
    // The timer number goes into keys and object names: timer 1 gives "oas.air1.source" and
    // "oas.air1.logic", with widgets named "air1" and "air1Logic". Changing the pattern would lose
    // touch with values already stored.
    const QString prefix = QStringLiteral("oas.air%1.").arg(timer);
    const StoredSetting source = StoredSetting::text(prefix + QStringLiteral("source"), QStringLiteral("none"));
    const StoredSetting logic = StoredSetting::integer(prefix + QStringLiteral("logic"), 0);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QComboBox* picker = timerPicker(QStringLiteral("air%1").arg(timer), source,
                                    OnAirScreenLink::allCueTimerSources());
    // The picker takes all the stretch, so it fills the line when the logic row is hidden.
    line->addWidget(FormRows::labelled(title, picker), 1);
    auto* logicField = SettingsForm::wholeNumberField(65535, 70);
    logicField->setObjectName(QStringLiteral("air%1Logic").arg(timer));
    logic.bind(logicField);
    auto* logicRow = FormRows::labelled(L("Logic"), logicField);
    line->addWidget(logicRow);
    // The whole labelled row is hidden, not just the field, or the word "Logic" would stay behind
    // alone. The stored address is left as it is, so it is back when the source returns to "dhd".
    source.follow(logicRow, [logicRow](const QVariant& value) {
        logicRow->setVisible(value.toString() == QLatin1String("dhd"));
    });
    return row;
}

} // namespace

OnAirScreenSettings::OnAirScreenSettings(OnAirScreenLink& link, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("onAirScreen"));
    auto* sections = new QVBoxLayout(this);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(12);
    QVBoxLayout* rows = nullptr;

    // Each call to section() points rows at the new block, so the lines that follow land in the
    // block opened last; their order matters.
    sections->addWidget(FormRows::section(L("OnAirScreen: tekstregels"), &rows));
    rows->addWidget(toggle(L("NOW: wat er nu speelt (eerste regel)"), StoredSetting::flag("oas.now", true), "oasNow"));
    rows->addWidget(
        toggle(L("NEXT: het volgende nummer (tweede regel)"), StoredSetting::flag("oas.next", true), "oasNext"));

    sections->addWidget(FormRows::section(L("OnAirScreen: LEDs"), &rows));
    for (int led = 1; led <= 4; ++led) rows->addWidget(new LEDRow(led, link));
    rows->addWidget(SettingsForm::help(
        L("Einde nummer gaat aan in de laatste seconden van Player A of B (Waarschuwing laatste, bij Playout). "
          "DHD-logic: het logic-adres zoals de DHD-monitor het laat zien.")));

    sections->addWidget(FormRows::section(L("OnAirScreen: timers"), &rows));
    rows->addWidget(cueTimerRow(1, L("AIR1 (microfoon)")));
    rows->addWidget(cueTimerRow(2, L("AIR2 (telefoon)")));
    // AIR3 and AIR4 have no logic address, so a bare picker is enough here.
    rows->addWidget(FormRows::labelled(
        L("AIR3 (radiotimer)"), timerPicker("air3", StoredSetting::text("oas.air3.source", "none"),
                                             OnAirScreenLink::allRadioTimerSources())));
    rows->addWidget(FormRows::labelled(
        L("AIR4 (streamtimer)"), timerPicker("air4", StoredSetting::text("oas.air4.source", "none"),
                                              OnAirScreenLink::allStreamTimerSources())));
    rows->addWidget(SettingsForm::help(L("AIR1 en AIR2 starten bij nul als de logic aan gaat en stoppen als hij uit gaat.")));

    sections->addWidget(FormRows::section(L("OnAirScreen: waarschuwingen (WARN)"), &rows));
    // Keys and defaults are matched to allWarnings() by position. A new or moved warning needs the
    // same change in both lists, or a check box would write another warning's key or the index
    // would run past the end.
    const QStringList warningKeys{"oas.warn.silence", "oas.warn.stream", "oas.warn.emptyPlaylist"};
    const QList<bool> warningDefaults{true, false, false};
    for (int i = 0; i < OnAirScreenLink::allWarnings().size(); ++i) {
        const auto warning = OnAirScreenLink::allWarnings()[i];
        rows->addWidget(toggle(OnAirScreenLink::label(warning), StoredSetting::flag(warningKeys[i], warningDefaults[i]),
                               QStringLiteral("warn.") + OnAirScreenLink::toString(warning)));
    }
    rows->addWidget(toggle(L("Met prioriteit (nieuwere OnAirScreen; stilte = hoog)"),
                           StoredSetting::flag("oas.warn.priority", false), "warnPriority"));

    sections->addWidget(FormRows::section(L("OnAirScreen: instellingen vanuit Vorn (CONF)"), &rows));
    const StoredSetting conf = StoredSetting::flag("oas.conf", false);
    // Runs on switching off as well as on. The link is held by reference and must outlive this
    // page.
    rows->addWidget(toggle(L("LED-teksten, knipperen en stationsnaam vanuit Vorn instellen"), conf, "oasConf",
                           [&link](const QVariant&) { link.resendAll(); }));
    auto* names = new QWidget;
    auto* nameRows = new QVBoxLayout(names);
    nameRows->setContentsMargins(0, 0, 0, 0);
    // The setting's key doubles as the field's object name. The default is an empty text, which
    // the placeholder explains as leaving the screen's own value unchanged.
    for (const auto& [label, key] : {std::pair{L("Stationsnaam"), QStringLiteral("oas.stationname")},
                                     std::pair{L("Slogan"), QStringLiteral("oas.slogan")}}) {
        auto* field = new QLineEdit;
        field->setObjectName(key);
        field->setPlaceholderText(L("leeg = niet wijzigen"));
        StoredSetting::text(key, QString()).bind(field);
        nameRows->addWidget(FormRows::labelled(label, field));
    }
    // Hiding the container takes both fields and their labels along, while their texts stay
    // stored.
    conf.follow(names, [names](const QVariant& on) { names->setVisible(on.toBool()); });
    rows->addWidget(names);
    rows->addWidget(
        SettingsForm::help(L("Uit: Vorn laat de instellingen van OnAirScreen zelf met rust en stuurt alleen aan en uit.")));
}

} // namespace vorn
