/*
 * Builds the playout page as one scrolling column of sections, top to bottom, in the constructor.
 * A control is tied either to a StoredSetting declared at the top of the file or to a property of
 * Station. For Station the traffic runs both ways: a change signal refills the control, a user's
 * action calls the setter, and the refill must not count as a user's action. The sections share
 * one pointer to the current row layout, which moves on each time a section is opened, so the
 * order of statements in the constructor decides where a row lands.
 */
#include "Views/Settings/PlayoutSettings.h"

#include "Audio/Analysis/Loudness.h"
#include "Core/AppLanguage.h"
#include "Info/TrackInfoStore.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/SilenceMonitor.h"
#include "Playout/Station/Station.h"
#include "Views/Events/FormRows.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/LoggerSection.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Settings/StoredSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace vorn {

namespace {

// Each entry pairs a storage key with the value used as its default. Where another class owns the
// setting, the key comes from that class's own constant, so the page and the reader cannot drift
// apart. A default has to be something its control can show: -10 here is one of the entries of the
// loudness picker, and -45 below lies inside the -70 to -20 slider.
const StoredSetting lufsTarget = StoredSetting::number(QString::fromLatin1(Loudness::targetKey), -10);
const StoredSetting lufsPreventClipping = StoredSetting::flag(QStringLiteral("lufsPreventClipping"), true);
const StoredSetting jingleFade = StoredSetting::number(JingleBank::Keys::fade, 1);
const StoredSetting autoMeasureBPM = StoredSetting::flag(QStringLiteral("autoMeasureBPM"), true);
const StoredSetting vtDuckDB = StoredSetting::number(Station::Keys::duckDB, -8);
const StoredSetting barMode = StoredSetting::text(QStringLiteral("player.barMode"), QStringLiteral("track"));
const StoredSetting freeSpacePanel = StoredSetting::flag(QStringLiteral("freeSpace.panel"), true);
const StoredSetting unlinkedFlash = StoredSetting::flag(QStringLiteral("player.unlinkedFlash"), true);
const StoredSetting unlinkedFlashSeconds = StoredSetting::number(QStringLiteral("player.unlinkedFlashSeconds"), 10);
const StoredSetting infoAuto = StoredSetting::flag(TrackInfoStore::Keys::autoFetch, true);
const StoredSetting infoLang = StoredSetting::text(TrackInfoStore::Keys::lang, QStringLiteral("auto"));
const StoredSetting silenceOn = StoredSetting::flag(SilenceMonitor::Keys::enabled, true);
const StoredSetting silenceThreshold = StoredSetting::number(SilenceMonitor::Keys::threshold, -45);
const StoredSetting silenceSeconds = StoredSetting::number(SilenceMonitor::Keys::seconds, 10);
const StoredSetting silenceAction = StoredSetting::text(SilenceMonitor::Keys::action, QStringLiteral("warn"));

// The position in this list is the segment index of the cart control, so its order must match the
// segments set in the constructor: index 0 is no carts, index 1 is two, index 2 is four.
const QList<int> cartCounts{0, 2, 4};

// The box is created without a parent and gets one when its row is added to a layout. The object
// name is the handle by which findChild can reach it.
QCheckBox* toggle(const QString& label, const StoredSetting& setting, const char* name) {
    auto* box = new QCheckBox(menuText(label));
    box->setObjectName(QLatin1String(name));
    setting.bind(box);
    return box;
}

QComboBox* picker(const char* name) {
    auto* box = wheelGuarded(new QComboBox);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A slider over a stored number with its value text; positions are the value over the step.
QWidget* storedSlider(const QString& label, const char* name, const StoredSetting& setting,
                      PlayoutSettings::Range range, std::function<QString(double)> text, int textWidth) {
    // QSlider only knows whole positions, so a value is multiplied by 1/step on the way in and
    // divided by it on the way out. With the jingle fade, 0.2 to 4.0 in steps of 0.1, the scale is
    // 10 and the positions run from 2 to 40; position 15 reads as 1.5. Rounding instead of
    // truncating keeps a floating-point error from costing a step at either end.
    auto* slider = wheelGuarded(new QSlider);
    slider->setObjectName(QLatin1String(name));
    const double scale = 1 / range.step;
    slider->setRange(int(std::lround(range.minimum * scale)), int(std::lround(range.maximum * scale)));
    auto* value = SettingsForm::valueText(textWidth);
    value->setObjectName(QLatin1String(name) + QStringLiteral("Value"));
    QObject::connect(slider, &QSlider::valueChanged, value,
                     [value, text, scale](int position) { value->setText(text(position / scale)); });
    // Binding has to wait for setRange: a fresh QSlider runs from 0 to 99 and would clamp a stored
    // -45 to 0.
    setting.bind(slider, scale);
    // valueChanged is silent when the position does not change, so the first text is set by hand.
    // For the range -70 to -20, setRange has already moved the slider from 0 to -20 before the
    // label was listening; a stored -20 would otherwise leave the label without text.
    value->setText(text(slider->value() / scale));
    return SettingsForm::sliderRow(label, slider, value, textWidth);
}

} // namespace

QString PlayoutSettings::title() { return L("Playout"); }

// Makes a slider for a property of Station, given as member pointers to its getter, setter and
// change signal. It uses the same position scale as storedSlider, but Station keeps the value and
// may change it from elsewhere while the page is open.
QWidget* PlayoutSettings::stationSlider(const QString& label, const char* name, Range range, Getter get, Setter set,
                                        Signal changed) {
    auto* slider = wheelGuarded(new QSlider);
    slider->setObjectName(QLatin1String(name));
    const double scale = 1 / range.step;
    slider->setRange(int(std::lround(range.minimum * scale)), int(std::lround(range.maximum * scale)));
    auto* value = SettingsForm::valueText(50);
    value->setObjectName(QLatin1String(name) + QStringLiteral("Value"));
    const int decimals = range.decimals;
    connect(slider, &QSlider::valueChanged, value,
            [value, scale, decimals](int position) { value->setText(SettingsForm::seconds(position / scale, decimals)); });
    // True while the slider is being filled from the station. It is shared between two lambdas
    // that live on after this method returns, which is why it sits on the heap and not in a local
    // variable.
    const auto filling = std::make_shared<bool>(false);
    Station* hub = &station;
    // Without the flag, filling would write a rounded value back. With a step of 0.5 the scale is
    // 2: a station value of 3.3 becomes position 7, and the setter would then turn the station's
    // 3.3 into 3.5 although nobody touched the slider.
    const auto show = [hub, slider, get, scale, filling] {
        *filling = true;
        const double seconds = (hub->*get)();
        // Rounding NaN or infinity to an integer has no defined result, so a value that is not
        // finite is shown as the lowest position.
        slider->setValue(std::isfinite(seconds) ? int(std::lround(seconds * scale)) : slider->minimum());
        *filling = false;
    };
    show();
    value->setText(SettingsForm::seconds(slider->value() / scale, decimals));
    // The slider is the context object of both connections, so they end when it is destroyed and
    // the captured pointer is not used after that.
    connect(&station, changed, slider, show);
    // Runs for a position the user picks. If the setter makes the station signal a change, show
    // fills in the same position again, QSlider emits nothing, and the round trip ends there.
    connect(slider, &QSlider::valueChanged, slider, [hub, set, scale, filling](int position) {
        if (!*filling) (hub->*set)(position / scale);
    });
    return SettingsForm::sliderRow(label, slider, value, 50);
}

PlayoutSettings::PlayoutSettings(Station& station, ProgramLogger& logger, TrackInfoStore& info, QWidget* parent)
    : QWidget(parent), station(station) {
    QVBoxLayout* sections = FormRows::scrollingForm(this);
    QVBoxLayout* rows = nullptr;
    // Captures the pointer itself by reference, so a caption goes into whichever section was
    // opened last. The pointer is null until the first section call below fills it in, so no
    // caption or row can come before that.
    const auto caption = [&rows](const QString& text) { rows->addWidget(SettingsForm::help(text)); };

    sections->addWidget(FormRows::section(L("Stiltedetectie"), &rows));
    rows->addWidget(toggle(L("Stiltedetectie aan"), silenceOn, "silenceOn"));
    rows->addWidget(storedSlider(L("Drempel"), "silenceThreshold", silenceThreshold, {-70, -20, 1, 0},
                                 [](double value) { return SettingsForm::whole(value) + QStringLiteral(" dBFS"); }, 80));
    auto* after = new LabelledStepper(3, 120, 1, [](int value) { return L("%1 seconden").arg(value); });
    after->setObjectName(QStringLiteral("silenceSeconds"));
    SettingsForm::fitToPhrase(after);
    silenceSeconds.bind(after);
    rows->addWidget(FormRows::labelled(L("Na"), after));
    auto* action = picker("silenceAction");
    // The item shows the translated label and carries the action's string as its data. The setting
    // is a text with "warn" as default, so what is stored does not depend on the language of the
    // interface.
    for (const SilenceMonitor::Action each : SilenceMonitor::allActions())
        action->addItem(SilenceMonitor::label(each), SilenceMonitor::toString(each));
    silenceAction.bind(action);
    rows->addWidget(FormRows::labelled(L("Dan"), action));
    caption(L("Meet op de program-ingang (Instellingen → Audio); staat die uit, dan op de uitgangen van Vorn Playout. "
              "Bij stilte: rode melding bovenin, een regel in het logboek en WARN op OnAirScreen."));

    sections->addWidget(new LoggerSection(logger));

    sections->addWidget(FormRows::section(L("Informatie per nummer"), &rows));
    rows->addWidget(toggle(L("Informatie automatisch ophalen als een nummer in Player A/B wordt geladen"), infoAuto,
                           "infoAuto"));
    auto* language = picker("infoLang");
    language->addItem(L("Taal van Vorn"), QStringLiteral("auto"));
    // The language names are deliberately left out of translation: each is written in its own
    // language, so a reader can find it whatever language the interface is in.
    language->addItem(QStringLiteral("Nederlands"), QStringLiteral("nl"));
    language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    language->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    // Besides being stored, a new choice is passed on as a bare notification; the callback ignores
    // the value. The store is captured by reference and so has to outlive this picker.
    infoLang.bind(language, [&info](const QVariant&) { info.languageChanged(); });
    rows->addWidget(FormRows::labelled(L("Taal van de informatie"), language));
    caption(L("Taal van de opgehaalde informatie in Player A en B (MusicBrainz, Wikidata, Wikipedia), los van de taal "
              "van Vorn"));
    caption(L("Van MusicBrainz (jaar van eerste uitgave, album, artiest) en Wikipedia (korte samenvatting). Eén keer per "
              "nummer; daarna staat het in de database. Eigen notities via de knop Info in de player."));

    sections->addWidget(FormRows::section(L("Tempo (BPM)"), &rows));
    rows->addWidget(toggle(L("Tempo meten na importeren (als er geen BPM-tag is)"), autoMeasureBPM, "autoMeasureBPM"));
    caption(L("Een BPM uit de tag gaat voor. Gemeten waarden kun je in de bibliotheek aanpassen (dubbelklik → BPM); een "
              "handmatige waarde wordt nooit overschreven. De grenzen voor rustig en uptempo stel je in de "
              "playlist-generator in."));

    sections->addWidget(FormRows::section(L("Luidheid (LUFS)"), &rows));
    auto* target = picker("lufsTarget");
    // The data are doubles, in line with the number setting they are bound to. The label is for
    // reading only: it has a typographic minus sign and may carry an explanation, so a new entry
    // needs its number given separately.
    target->addItem(L("−23 LUFS (EBU R128, omroep)"), -23.0);
    target->addItem(L("−18 LUFS"), -18.0);
    target->addItem(L("−16 LUFS (streaming, podcast)"), -16.0);
    target->addItem(L("−14 LUFS (Spotify, YouTube)"), -14.0);
    target->addItem(L("−12 LUFS"), -12.0);
    target->addItem(L("−10 LUFS (radio, gemasterde muziek)"), -10.0);
    target->addItem(L("−9 LUFS (radio, luid gemasterd)"), -9.0);
    lufsTarget.bind(target);
    rows->addWidget(FormRows::labelled(L("Doelluidheid"), target));
    rows->addWidget(toggle(L("Voorkom clipping (piek maximaal −1 dBFS)"), lufsPreventClipping, "lufsPreventClipping"));
    caption(L("Gebruikt door de LUFS-knop in de editor en door 'Luidheid normaliseren' in de bibliotheek."));

    sections->addWidget(FormRows::section(L("Jingles"), &rows));
    rows->addWidget(storedSlider(L("Fade-tijd (modus Start/fade en Fade-out)"), "jingleFade", jingleFade,
                                 {0.2, 4.0, 0.1, 1}, [](double value) { return SettingsForm::seconds(value, 1); }, 50));

    sections->addWidget(FormRows::section(L("Carts en jingles"), &rows));
    auto* carts = new SegmentedControl;
    carts->setObjectName(QStringLiteral("cartCount"));
    carts->setSegments({{L("Geen"), {}}, {QStringLiteral("2"), {}}, {QStringLiteral("4"), {}}});
    carts->setFixedWidth(300);
    // Capturing the parameter by reference is fine after the constructor returns, because it
    // refers to the Station object itself and not to a local. A count that is not in the list
    // gives index -1, so no listed segment is named as chosen.
    const auto showCarts = [carts, &station] { carts->setChosen(int(cartCounts.indexOf(station.cartCount()))); };
    showCarts();
    connect(&station, &Station::cartCountChanged, carts, showCarts);
    connect(carts, &SegmentedControl::chosenByUser, carts, [&station](int index) {
        // Translates the segment back to a count, so index 2 sets four carts. An index outside the
        // list is dropped before it can be used to read from it.
        if (index >= 0 && index < cartCounts.size()) station.setCartCount(cartCounts[index]);
    });
    rows->addWidget(FormRows::labelled(L("Aantal cart-players"), carts));
    auto* jingles = new QCheckBox(menuText(L("Jingle-player tonen")));
    jingles->setObjectName(QStringLiteral("jinglesEnabled"));
    jingles->setChecked(station.jinglesEnabled());
    connect(&station, &Station::jinglesEnabledChanged, jingles,
            [jingles, &station] { jingles->setChecked(station.jinglesEnabled()); });
    // Listens to clicked and not to toggled: setChecked in the handler above emits toggled but
    // never clicked, so an update from the station is not sent back to it. This takes the place of
    // the flag the station sliders need.
    connect(jingles, &QCheckBox::clicked, jingles, [&station](bool on) { station.setJinglesEnabled(on); });
    rows->addWidget(jingles);
    rows->addWidget(toggle(L("Vrije ruimte gebruiken voor een infopaneel"), freeSpacePanel, "freeSpacePanel"));
    caption(L("Gebruik je geen carts of jingles, zet ze dan uit: ze verdwijnen uit het hoofdvenster, de webinterface en "
              "VtPanel. Player A en B houden hun eigen hoogte. In de ruimte die vrijkomt (ook als de jingles in een eigen "
              "venster staan) komt een paneel met tabs: Zoeken in de bibliotheek, Info bij wat speelt, het Uur (klok, "
              "tijd tot het hele uur, komende items) en Verkeer. Het paneel past zich aan de ruimte aan; is die te "
              "klein, dan blijft hij leeg. De inhoud (geladen carts, jingles en pagina's) blijft bewaard. Bediening via "
              "X-Keys, Stream Deck, MIDI of DHD van verborgen carts of jingles doet niets."));

    sections->addWidget(FormRows::section(L("Weergave"), &rows));
    // With a step of 1 the scale is 1, so positions are plain seconds and the text needs no
    // decimals.
    rows->addWidget(stationSlider(L("Waarschuwing laatste"), "warningTime", {0, 30, 1, 0}, &Station::warningTime,
                                  &Station::setWarningTime, &Station::warningTimeChanged));
    caption(L("In de laatste seconden worden de resterende tijd en de voortgangsbalk rood (Player A/B en carts)."));
    auto* bar = picker("barMode");
    bar->addItem(L("Heel nummer (markers op hun plek)"), QStringLiteral("track"));
    bar->addItem(L("Intro en einde apart, elk als volle balk"), QStringLiteral("segments"));
    barMode.bind(bar);
    rows->addWidget(FormRows::labelled(L("Voortgangsbalk Player A/B"), bar));
    caption(L("Intro en einde apart: tijdens de intro loopt de balk van leeg tot vol precies tot het einde van de intro, "
              "daarna toont hij weer het hele nummer. Vanaf 'Start volgende' loopt hij opnieuw van leeg tot vol tot het "
              "einde. Zo zie je beter hoeveel ruimte je nog hebt om op de intro in te praten."));
    rows->addWidget(toggle(L("Rand knippert bij een niet-gekoppelde player"), unlinkedFlash, "unlinkedFlash"));
    QWidget* last = storedSlider(L("Laatste"), "unlinkedFlashSeconds", unlinkedFlashSeconds, {3, 30, 1, 0},
                                 [](double value) { return SettingsForm::seconds(value, 0); }, 50);
    // Disabling the row disables its children too, so the slider goes grey along with its text
    // while the flashing is switched off. The stored number of seconds is left as it is.
    unlinkedFlash.follow(last, [last](const QVariant& on) { last->setEnabled(on.toBool()); });
    rows->addWidget(last);
    caption(L("In Live start het volgende item alleen vanzelf als het huidige gekoppeld is. Is dat niet zo, dan "
              "knippert de rand van de player in de laatste seconden. De knop Link / Geen link in de player laat altijd "
              "zien of het item gekoppeld is; klik erop om het om te zetten."));

    sections->addWidget(FormRows::section(L("Handmatig starten"), &rows));
    rows->addWidget(stationSlider(L("Fade-out andere player"), "fadeOnNext", {0, 6, 0.5, 1}, &Station::fadeOnNext,
                                  &Station::setFadeOnNext, &Station::fadeOnNextChanged));
    caption(L("Start je Player A terwijl B nog speelt (of andersom), dan fadet de spelende player in deze tijd uit en "
              "wordt hij als gespeeld gemarkeerd. Bij 0 s stopt hij direct."));
    // This fade starts at half a second, unlike the one above, which allows 0. At a step of 0.5
    // its positions run from 1 to 20, so the page cannot set an immediate stop here.
    rows->addWidget(stationSlider(L("Fade-out op knop/sneltoets"), "fadeManual", {0.5, 10, 0.5, 1},
                                  &Station::fadeManual, &Station::setFadeManual, &Station::fadeManualChanged));
    caption(L("Knop Fade bij Player A/B, rechtermuisklik op een cart, menu Playout (Ctrl+Alt+1 Player A, Ctrl+Alt+2 "
              "Player B, Ctrl+Alt+3–6 cart 1–4, Ctrl+Alt+0 alle carts), en als actie voor Stream Deck, X-Keys, MIDI "
              "(bijv. RØDECaster) en op afstand (FADEA, FADEB, FADEC1–4, FADECARTS). In Automatisch start bij een fade "
              "van Player A/B meteen de volgende."));

    sections->addWidget(FormRows::section(L("Automatisch doorstarten"), &rows));
    rows->addWidget(stationSlider(L("Crossfade"), "crossfade", {0, 10, 0.5, 1}, &Station::crossfade,
                                  &Station::setCrossfade, &Station::crossfadeChanged));
    caption(L("In de modus Automatisch start het volgende item zoveel seconden voor het einde, en het huidige fadet uit. "
              "Bij 0 s start het volgende direct na het einde. Heeft een nummer in de audio-editor een punt 'Start "
              "volgende', dan gaat dat voor."));

    sections->addWidget(FormRows::section(L("Voice tracks"), &rows));
    auto* duck = new LabelledStepper(-30, 0, 1, [](int value) { return L("Muziek onder de stem %1 dB").arg(value); });
    duck->setObjectName(QStringLiteral("duckDB"));
    SettingsForm::fitToPhrase(duck);
    vtDuckDB.bind(duck);
    // Left alignment keeps the stepper at its own width instead of stretching it over the row.
    rows->addWidget(duck, 0, Qt::AlignLeft);
    caption(L("Zolang een voice track speelt, gaan het vorige en het volgende nummer zoveel zachter (in 0,4 s omlaag en "
              "weer omhoog), over de hele lengte van de stem. Een nieuwe voice track krijgt automatisch dezelfde "
              "luidheid als de muziek (doelluidheid hierboven)."));
    // Takes up the spare height, so the sections stay together at the top when the page is taller
    // than its contents.
    sections->addStretch(1);
}

} // namespace vorn
