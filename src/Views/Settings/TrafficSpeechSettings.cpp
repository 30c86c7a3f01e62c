/*
 * Builds the controls for the spoken traffic report and ties them to stored settings, so there is
 * no save step: a control is filled, then bound to its key. The value texts beside the sliders
 * follow the slider, and the two jingle rows follow their stored path. Two buttons go to the
 * TrafficSpeech service instead: one shows the text it would speak now, the other asks it to put a
 * report into the station's playlist.
 */
#include "Views/Settings/TrafficSpeechSettings.h"

#include "Core/AppLanguage.h"
#include "Playout/Station/Station.h"
#include "Traffic/TrafficSpeech.h"
#include "Views/Events/FormRows.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/MenuButton.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/OpenPanels.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Windows/AuxWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace vorn {

namespace {

// These pair the keys that the report service reads with the values to start from, and give the
// controls below something to bind to. They are shared by the whole file and hold no widget.
const StoredSetting voiceID = StoredSetting::text(TrafficSpeech::Keys::voice, QString());
const StoredSetting rate = StoredSetting::number(TrafficSpeech::Keys::rate, 0.5);
const StoredSetting maxItems = StoredSetting::integer(TrafficSpeech::Keys::maxItems, 8);
const StoredSetting whenEmpty = StoredSetting::text(TrafficSpeech::Keys::whenEmpty, QStringLiteral("short"));
const StoredSetting accidents = StoredSetting::flag(TrafficSpeech::Keys::accidents, true);
const StoredSetting intro = StoredSetting::text(TrafficSpeech::Keys::intro, QString());
const StoredSetting outro = StoredSetting::text(TrafficSpeech::Keys::outro, QString());
const StoredSetting gainDB = StoredSetting::number(TrafficSpeech::Keys::gainDB, 0);

} // namespace

// Joins the parts as "name (language, quality)", the text shown for a voice in the picker; the
// stored value is the voice's identifier, not this label.
QString TrafficSpeechSettings::voiceLabel(const QString& name, const QString& language, const QString& quality) {
    return name + QStringLiteral(" (") + language + QStringLiteral(", ") + quality + QLatin1Char(')');
}

TrafficSpeechSettings::TrafficSpeechSettings(TrafficSpeech& speech, Station& station, QWidget* parent)
    : QWidget(parent), speech(speech), station(station) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 6, 0, 0);
    rows->setSpacing(6);

    auto* voices = wheelGuarded(new QComboBox);
    voices->setObjectName(QStringLiteral("voice"));
    // The automatic choice carries an empty identifier, the same value voiceID starts from, so a
    // fresh installation shows it chosen.
    voices->addItem(L("Automatisch (beste Nederlandse stem)"), QString());
    // The voices are asked for once, while the page is built; one installed later shows up when
    // the page is made again.
    const auto dutch = speech.dutchVoices();
    for (const auto& voice : dutch)
        voices->addItem(voiceLabel(voice.name, voice.language, TrafficSpeech::qualityLabel(voice)), voice.identifier);
    // Binding comes after the entries are in, so that the stored identifier has an entry to match.
    voiceID.bind(voices);
    rows->addWidget(FormRows::labelled(L("Stem voor voorlezen"), voices));
    QLabel* voiceNote = nullptr;
    if (!dutch.isEmpty()) {
        voiceNote = SettingsForm::help(
            L("Tip: de stem komt van espeak-ng; de Nederlandse stem zit in het pakket espeak-ng-data."));
    } else {
        // Without a Dutch voice the picker holds just the automatic entry, and the note turns from
        // a tip into a warning.
        voiceNote = SettingsForm::help(L("Geen Nederlandse stem gevonden. Installeer het pakket espeak-ng-data."));
        setTextColor(voiceNote, Theme::warn());
    }
    voiceNote->setObjectName(QStringLiteral("voiceNote"));
    rows->addWidget(voiceNote);

    auto* tempo = wheelGuarded(new QSlider);
    tempo->setObjectName(QStringLiteral("rate"));
    // The slider works in hundredths of the stored rate: 35 to 65 stands for 0.35 to 0.65. The
    // text doubles the position, so the starting rate 0.5 sits at 50 and reads as 100 percent,
    // with 70 and 130 at the ends.
    tempo->setRange(35, 65);
    auto* tempoValue = SettingsForm::valueText(44);
    tempoValue->setObjectName(QStringLiteral("rateValue"));
    connect(tempo, &QSlider::valueChanged, tempoValue,
            [tempoValue](int position) { tempoValue->setText(SettingsForm::percent(position * 2.0)); });
    rate.bind(tempo, 100);
    // valueChanged comes only when the position really changes, so the text is set once by hand
    // after binding.
    tempoValue->setText(SettingsForm::percent(tempo->value() * 2.0));
    rows->addWidget(SettingsForm::sliderRow(L("Tempo"), tempo, tempoValue, 44));

    auto* count = new LabelledStepper(1, 20, 1, [](int value) {
        return L("Maximaal %1 files/ongevallen noemen").arg(value);
    });
    count->setObjectName(QStringLiteral("maxItems"));
    SettingsForm::fitToPhrase(count);
    maxItems.bind(count);
    rows->addWidget(count, 0, Qt::AlignLeft);

    auto* withAccidents = new QCheckBox(menuText(L("Ook ongevallen noemen")));
    withAccidents->setObjectName(QStringLiteral("accidents"));
    accidents.bind(withAccidents);
    rows->addWidget(withAccidents);

    auto* empty = wheelGuarded(new QComboBox);
    empty->setObjectName(QStringLiteral("whenEmpty"));
    // The label is what the user reads; the string form beside it is what gets stored, so the
    // setting does not depend on the language of the app.
    for (const TrafficSpeech::WhenEmpty choice : TrafficSpeech::allWhenEmpty())
        empty->addItem(TrafficSpeech::label(choice), TrafficSpeech::toString(choice));
    whenEmpty.bind(empty);
    rows->addWidget(FormRows::labelled(L("Geen files"), empty));

    auto* level = wheelGuarded(new QSlider);
    level->setObjectName(QStringLiteral("gain"));
    level->setRange(-12, 12);
    auto* levelValue = SettingsForm::valueText(54);
    levelValue->setObjectName(QStringLiteral("gainValue"));
    connect(level, &QSlider::valueChanged, levelValue,
            [levelValue](int value) { levelValue->setText(SettingsForm::signedDecibels(value)); });
    gainDB.bind(level);
    // Needed here above all: a stored level of 0 is where the slider already stands, so binding
    // sends no valueChanged and the text would stay empty.
    levelValue->setText(SettingsForm::signedDecibels(level->value()));
    rows->addWidget(SettingsForm::sliderRow(L("Niveau"), level, levelValue, 54));

    rows->addWidget(fileRow(L("Jingle ervoor"), intro));
    rows->addWidget(fileRow(L("Jingle erna"), outro));

    auto* buttons = new QHBoxLayout;
    auto* look = new QPushButton(menuText(L("Tekst nu bekijken")));
    look->setObjectName(QStringLiteral("previewButton"));
    auto* insert = new QPushButton(menuText(L("Nu voorlezen in de playlist")));
    insert->setObjectName(QStringLiteral("insertButton"));
    buttons->addWidget(look);
    buttons->addWidget(insert);
    buttons->addStretch(1);
    rows->addLayout(buttons);
    connect(look, &QPushButton::clicked, this, &TrafficSpeechSettings::showPreview);
    // The service ignores a press while a report is being made, so a double press makes one.
    connect(insert, &QPushButton::clicked, this, [this] { this->speech.insertNow(this->station); });

    preview = new QLabel;
    preview->setObjectName(QStringLiteral("preview"));
    // The report is shown literally, and can be selected with the mouse to copy it.
    preview->setTextFormat(Qt::PlainText);
    preview->setWordWrap(true);
    preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = preview->font();
    font.setPixelSize(12);
    preview->setFont(font);
    preview->setContentsMargins(8, 8, 8, 8);
    preview->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,51); border-radius: 6px; }"));
    // Stays out of the layout until showPreview() has a text for it.
    preview->hide();
    rows->addWidget(preview);

    rows->addWidget(SettingsForm::help(
        L("Het bericht komt als volgende in de playlist (met de jingles, onderling gekoppeld) en gaat via de players "
          "op de lucht. Automatisch elk uur: Tijdgestuurde acties → Verkeer voorlezen. Provincie en filelengte zijn "
          "die van het verkeersvenster.")));
}

// Takes the text as it is at this press; it does not follow later traffic or settings. No text at
// all means the report would be skipped, and the label says so, while a text that is empty hides
// the label.
void TrafficSpeechSettings::showPreview() {
    const std::optional<QString> text = speech.makeText();
    preview->setText(text ? *text : L("(geen files: wordt overgeslagen)"));
    preview->setVisible(!preview->text().isEmpty());
}

// Makes one row for a jingle file: title, file name and a menu to choose or drop it. The menu
// entries only write the setting; the name on the row changes through follow(). The lambdas copy
// path, because they live on after this call and its reference end.
QWidget* TrafficSpeechSettings::fileRow(const QString& title, const StoredSetting& path) {
    auto* row = new QWidget;
    // The key names the row, which tells the two rows apart although their inner widgets share the
    // names "file" and "choose".
    row->setObjectName(path.key());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(title);
    name->setTextFormat(Qt::PlainText);
    line->addWidget(name);
    line->addStretch(1);
    auto* file = new ElidedLabel;
    file->setObjectName(QStringLiteral("file"));
    file->setElideMode(Qt::ElideMiddle);
    file->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(file, grey(0.6));
    file->setMinimumWidth(120);
    line->addWidget(file, 2);
    path.follow(file, [file](const QVariant& value) {
        const QString stored = value.toString();
        // Only the file name is shown, elided in the middle when it is too long; the full path
        // stays in the setting.
        file->setFullText(stored.isEmpty() ? L("geen") : QFileInfo(stored).fileName());
    });

    auto* choose = new MenuButton;
    choose->setObjectName(QStringLiteral("choose"));
    choose->setText(menuText(L("Kies")));
    auto* menu = new QMenu(choose);
    choose->setMenu(menu);
    line->addWidget(choose);
    // The "Geen" entry is there only while a jingle is chosen: the menu is made as it opens.
    connect(menu, &QMenu::aboutToShow, menu, [this, menu, path, title] {
        // Without this the entries would pile up, one set for each time the menu opens.
        menu->clear();
        menu->addAction(menuText(L("Bestand kiezen…")), this, [this, path] {
            const QString chosen = OpenPanels::current().audioFile(this);
            // An empty answer means nothing was chosen and leaves the stored jingle alone;
            // dropping it is done with the "Geen" entry.
            if (!chosen.isEmpty() && chosen != path.value().toString()) path.set(chosen);
        });
        // The library picker is a window of its own and may answer after this page is gone, so the
        // page is held by a QPointer and the answer is dropped once that is null.
        menu->addAction(menuText(L("Kies uit bibliotheek…")), this, [path, title, self = QPointer(this)] {
            AuxWindows::shared().openLibraryPicker(title, [path, self](const QUrl& url) {
                // The setting holds a file path, so a URL that is not a local file is passed over.
                if (self && url.isLocalFile() && url.toLocalFile() != path.value().toString())
                    path.set(url.toLocalFile());
            });
        });
        if (!path.value().toString().isEmpty()) {
            menu->addSeparator();
            menu->addAction(menuText(L("Geen")), this, [path] { path.set(QString()); });
        }
    });
    return row;
}

} // namespace vorn
