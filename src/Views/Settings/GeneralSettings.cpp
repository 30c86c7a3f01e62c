/*
 * Builds the page once, in its constructor: sections for language, traffic, performance meters and
 * version stacked in a scrolling form. The two switches are bound to stored keys through
 * StoredSetting, while the language picker talks to AppLanguage directly in both directions. The
 * traffic key drives more than its own switch: it also decides whether a TrafficSpeechSettings
 * block exists under it, which showTrafficSpeech creates and deletes. The page holds no other
 * state than that block and the layout it goes into.
 */
#include "Views/Settings/GeneralSettings.h"

#include "Core/AppLanguage.h"
#include "Core/Product.h"
#include "Traffic/TrafficInfo.h"
#include "Views/Events/FormRows.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Settings/StoredSetting.h"
#include "Views/Settings/TrafficSpeechSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vorn {

namespace {

const StoredSetting trafficOn = StoredSetting::flag(TrafficInfo::Keys::enabled, false);
const StoredSetting perfShow = StoredSetting::flag(QStringLiteral("perf.show"), false);

} // namespace

QString GeneralSettings::title() { return L("Algemeen"); }

GeneralSettings::GeneralSettings(AppLanguage& language, TrafficInfo& traffic, TrafficSpeech& speech,
                                 Station& station, QWidget* parent)
    : QWidget(parent), speech(speech), station(station) {
    QVBoxLayout* sections = FormRows::scrollingForm(this);
    QVBoxLayout* rows = nullptr;

    QGroupBox* languageBox = FormRows::section(L("Taal"), &rows);
    auto* picker = wheelGuarded(new QComboBox);
    picker->setObjectName(QStringLiteral("language"));
    for (const AppLanguage::Option& option : AppLanguage::options()) picker->addItem(option.label, option.choice);
    // The choice is looked up by item data, not by label. A choice that is not among the options
    // gives index -1, which leaves the picker with nothing selected.
    const auto showChoice = [picker, &language] { picker->setCurrentIndex(picker->findData(language.choice())); };
    showChoice();
    // The picker is the context object, so the connection ends when the picker is destroyed and
    // the lambda cannot outlive the pointer it holds.
    connect(&language, &AppLanguage::choiceChanged, picker, showChoice);
    // activated comes from the user alone and not from setCurrentIndex, so showChoice cannot loop
    // back into language.set.
    connect(picker, &QComboBox::activated, picker,
            [picker, &language](int index) { language.set(picker->itemData(index).toString()); });
    rows->addWidget(FormRows::labelled(L("Taal"), picker));
    rows->addWidget(SettingsForm::help(L("De taal wisselt direct, ook in de menu's en de open- en bewaarvensters.")));
    sections->addWidget(languageBox);

    // This section's layout is kept in a member, unlike the others, because showTrafficSpeech adds
    // to it after the constructor has returned.
    QGroupBox* trafficBox = FormRows::section(L("Verkeersinformatie"), &trafficRows);
    auto* trafficSwitch = new QCheckBox(menuText(L("Verkeersinformatie (alleen voor Nederland)")));
    trafficSwitch->setObjectName(QStringLiteral("traffic"));
    trafficOn.bind(trafficSwitch, [&traffic](const QVariant&) { traffic.enabledChanged(); });
    trafficRows->addWidget(trafficSwitch);
    trafficRows->addWidget(SettingsForm::help(
        L("Files, ongevallen en afsluitingen van NDW (open data). Aan: knop Verkeer in de werkbalk, menu Venster → "
          "Verkeer (Ctrl+Shift+V) en de tab Verkeer in VtPanel.")));
    // Set up after the switch and its help text are in the layout: the speech settings are
    // appended, so they end up below both.
    trafficOn.follow(this, [this](const QVariant& on) { showTrafficSpeech(on.toBool()); });
    sections->addWidget(trafficBox);

    QGroupBox* performanceBox = FormRows::section(L("Prestaties"), &rows);
    auto* meters = new QCheckBox(menuText(L("Prestatiemeters tonen in de bovenbalk")));
    meters->setObjectName(QStringLiteral("performance"));
    perfShow.bind(meters);
    rows->addWidget(meters);
    rows->addWidget(SettingsForm::help(
        L("CPU: processorgebruik van Vorn (van de hele computer). Audio: hoe zwaar de zwaarste audio-uitgang het "
          "heeft (render-tijd als deel van de buffertijd; boven 80% dreigen haperingen). RAM: geheugengebruik. UI: hoe "
          "vlot de bediening reageert. Dropouts: haperingen gemeld door de interface of mislukte renders; klik erop "
          "om terug te zetten. Meten gebeurt alleen als de meters zichtbaar zijn.")));
    sections->addWidget(performanceBox);

    QGroupBox* versionBox = FormRows::section(QString(), &rows);
    auto* version = new QLabel(Product::version());
    version->setObjectName(QStringLiteral("version"));
    version->setTextFormat(Qt::PlainText);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rows->addWidget(FormRows::labelled(Product::name, version));
    sections->addWidget(versionBox);
    // The stretch takes the spare height, which keeps the sections together at the top.
    sections->addStretch(1);
}

// The report's settings are made afresh each time they appear; their keys keep their
// values while hidden.
void GeneralSettings::showTrafficSpeech(bool on) {
    // Without this check a repeated "on" would add a second block. The QPointer counts as true
    // while the block exists.
    if (on == bool(speechSettings)) return;
    if (on) {
        speechSettings = new TrafficSpeechSettings(speech, station);
        trafficRows->addWidget(speechSettings);
    } else {
        // Deleting the widget also takes it out of the layout, and the QPointer turns null by
        // itself. The next "on" therefore passes the check above, and trafficSpeech() returns null
        // in the meantime.
        delete speechSettings.data();
    }
}

} // namespace vorn
