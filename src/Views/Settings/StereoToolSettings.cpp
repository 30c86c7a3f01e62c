/*
 * Builds a settings page out of update closures: each section creates its widgets and appends to
 * `updates` a function that re-reads the settings and services and shows them. A user action
 * writes its setting first and then asks the tool or the output to restart or to load a preset.
 * Signals from the services and from the settings queue a refresh, which runs all the closures
 * again, so the handlers do not touch the labels themselves. Library and preset files are both
 * chosen through one routine that may search a folder on a worker and come back on the main
 * thread. The rows of found presets are rebuilt separately, since their number varies.
 */
#include "Views/Settings/StereoToolSettings.h"

#include "Audio/Programme/ProcessedOutput.h"
#include "Broadcast/StereoToolLink.h"
#include "Core/AppLanguage.h"
#include "Core/SerialQueue.h"
#include "Core/Settings.h"
#include "Views/Events/FormRows.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/FileReveal.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/OpenPanels.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Settings/StoredSetting.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

// With nothing stored, both switches read false, the stream source reads "own" and the paths read
// empty, which the page shows as off and not chosen. All keys share the "stereotool." prefix, on
// which the refresh at the end of the constructor relies.
const StoredSetting outputOn = StoredSetting::flag("stereotool.output.enabled", false);
const StoredSetting outputDevice = StoredSetting::text("stereotool.output.device", {});
const StoredSetting outputChannel = StoredSetting::integer("stereotool.output.channel", 0);
const StoredSetting streamOn = StoredSetting::flag("stereotool.enabled", false);
const StoredSetting streamSource = StoredSetting::text("stereotool.stream.source", "own");
const StoredSetting library = StoredSetting::text("stereotool.library", {});
const StoredSetting outputPreset = StoredSetting::text("stereotool.output.preset", {});
const StoredSetting streamPreset = StoredSetting::text("stereotool.preset", {});
const QString maker = QStringLiteral("www.thimeo.com");

// Gives a reference to one of the constants above, not a copy, so a closure may keep it for as
// long as the page lives. Any chain but the output gets the stream's key.
const StoredSetting& presetOf(StereoTool::Chain chain) {
    return chain == StereoTool::Chain::output ? outputPreset : streamPreset;
}

// A state chip: a dot, the title and the state word on a faint rounded ground.
class StateChip : public QWidget {
public:
    explicit StateChip(const QString& title) {
        auto* line = new QHBoxLayout(this);
        // The left margin of 18 leaves room for the dot, which paintEvent draws from x = 6 to 14.
        line->setContentsMargins(18, 5, 10, 5);
        line->setSpacing(5);
        auto* name = new QLabel(title);
        name->setTextFormat(Qt::PlainText);
        word = SettingsForm::help(QString());
        word->setWordWrap(false);
        word->setObjectName(QStringLiteral("state"));
        line->addWidget(name);
        line->addWidget(word);
    }
    // Hides QWidget::show() for callers that hold a StateChip; layouts and parents still reach the
    // base function. The explicit update() is needed because the dot is painted by this widget,
    // and a new text in the label does not promise a repaint of its parent.
    void show(StereoToolSettings::Chip::State state) {
        shown = state;
        word->setText(StereoToolSettings::Chip::word(state));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 15)); // the text colour at 6 %
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        using State = StereoToolSettings::Chip::State;
        painter.setBrush(shown == State::off ? grey(0.6, 0.5) : shown == State::ok ? Theme::ready() : Theme::warn());
        // Centres the dot of 8 on the height: a chip 30 high puts its top at 30 / 2 - 4 = 11.
        painter.drawEllipse(QRectF(6, height() / 2.0 - 4, 8, 8));
    }

private:
    QLabel* word;
    StereoToolSettings::Chip::State shown = StereoToolSettings::Chip::State::off;
};

// Points the caller's `rows` at the layout of the new group, so every row added after the call
// lands in this section. The constructor reuses one variable for all four sections, which makes
// the order of its statements matter.
QGroupBox* box(const QString& heading, QVBoxLayout** rows) {
    QGroupBox* group = FormRows::section(heading, rows);
    (*rows)->setSpacing(10);
    (*rows)->setContentsMargins(8, 8, 8, 8);
    return group;
}

// A row: its title in the secondary colour, 120 wide, then its controls.
QHBoxLayout* row(QVBoxLayout* rows, const QString& title) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* name = new QLabel(title);
    name->setTextFormat(Qt::PlainText);
    // The fixed width makes the controls of all rows start at the same x.
    name->setFixedWidth(120);
    setTextColor(name, grey(0.6));
    line->addWidget(name);
    // Adding the still empty line gives it an owner at once; the caller fills it through the
    // returned pointer.
    rows->addLayout(line);
    return line;
}

ElidedLabel* fileName(const char* name) {
    auto* label = new ElidedLabel;
    label->setObjectName(QLatin1String(name));
    // Eliding in the middle keeps the end of a long name visible, and with it the extension.
    label->setElideMode(Qt::ElideMiddle);
    return label;
}

// Shows only the last part of the path: "/presets/loud.sts" reads as "loud.sts". An empty path
// gives the grey placeholder, and the colour is set in both cases because the same label goes back
// and forth.
void showFile(ElidedLabel* label, const QString& path) {
    label->setFullText(path.isEmpty() ? L("niet gekozen") : QFileInfo(path).fileName());
    setTextColor(label, path.isEmpty() ? grey(0.6) : Qt::white);
}

QLabel* warning(const QString& text, const char* name) {
    QLabel* label = SettingsForm::help(text);
    label->setObjectName(QLatin1String(name));
    setTextColor(label, Theme::warn());
    return label;
}

} // namespace

QString StereoToolSettings::title() { return L("Stereo Tool"); }

QString StereoToolSettings::Chip::word(State state) {
    switch (state) {
    case State::off: return L("uit");
    case State::ok: return L("actief");
    case State::attention: return L("let op");
    }
    // Reached only by a value outside the three states. The switch has no default label, so a
    // compiler can point out a state added later.
    return {};
}

// Static and without page state, because choose runs it on a worker thread while the page may be
// destroyed. `extension` must be lower case and without its dot, since it is compared with a
// lowered suffix.
std::optional<QString> StereoToolSettings::pick(const QString& folder, const QString& extension, int limit) {
    const bool wantsLibrary = extension == QLatin1String("so");
    std::optional<QString> best;
    QDateTime bestDate;
    int seen = 0;
    // Without FollowSymlinks a linked folder is not entered; linked files are passed over too.
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                      QDirIterator::Subdirectories);
    // The count goes up for each file met, also for those passed over below, so `limit` bounds the
    // work and not the number of matches. Folders are entered but not returned by the Files filter
    // and do not count. A limit of 0 finds nothing.
    while (walk.hasNext() && seen++ < limit) {
        const QFileInfo file(walk.next());
        // suffix() is the part after the last dot: "Loud.STS" matches "sts", while
        // "libstereotool.so.1" has the suffix "1" and is passed over.
        if (file.isSymLink() || file.suffix().toLower() != extension) continue;
        if (wantsLibrary) {
            // The first match ends the walk; dates play no part for the library. Other .so files
            // in the folder are skipped without ending the search.
            if (file.fileName().toLower().contains(QLatin1String("stereotool"))) return file.filePath();
            continue;
        }
        const QDateTime date = file.lastModified(); // invalid: the distant past
        // The first preset is taken even without a date; after that only a valid date can replace
        // it, and only a strictly later one. With dates none, 10:00, 10:00 and 9:00 the second
        // file wins: it beats the missing date, the third is not later and the fourth is older.
        if (!best || (date.isValid() && (!bestDate.isValid() || date > bestDate))) {
            best = file.filePath();
            bestDate = date;
        }
    }
    return best;
}

// Rounds both figures to whole milliseconds, so 12.6 and 40.2 give 13 and 40. The C locale writes
// digits without group separators, so 1200 stays "1200" whatever the system's language.
QString StereoToolSettings::latencyText(std::optional<double> latencyMS, double bufferMS) {
    const QString buffer = QLocale::c().toString(qint64(std::lround(bufferMS)));
    if (!latencyMS) return L("buffer %1 ms (Stereo Tool geeft geen vertraging op)").arg(buffer);
    return L("Stereo Tool %1 ms + buffer %2 ms").arg(QLocale::c().toString(qint64(std::lround(*latencyMS))), buffer);
}

// Ends in one of three ways: a cancel never calls `chosen`, a file calls it before this function
// returns, and a folder calls it later from the event loop, if at all. Callers must not count on
// the setting being written when this returns.
void StereoToolSettings::choose(const QString& extension, std::function<void(const QString&)> chosen) {
    const QString message = extension == QLatin1String("so")
                                ? L("Kies libStereoTool (.so) of de map waar hij in staat")
                                : L("Kies een preset (.sts) of de map met presets");
    const QString item = OpenPanels::current().fileOrFolder(this, message);
    if (item.isEmpty()) return;
    if (!QFileInfo(item).isDir()) return chosen(item);
    // A big folder takes a while: the walk runs on a worker and the page says it looks.
    static SerialQueue walker(QStringLiteral("Vorn settings walk"));
    looking->show();
    // The page can be closed while the walk runs. The worker only carries this pointer along; it
    // is tested and used on the main thread, where the page is also destroyed.
    QPointer<StereoToolSettings> guard(this);
    walker.async([guard, item, extension, chosen = std::move(chosen)] {
        const std::optional<QString> found = pick(item, extension);
        // The application object receives the call because it is still there when the page is
        // gone, and the queued connection moves the result from the worker to the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, found, chosen] {
                // This also skips `chosen`, whose closures may hold the page by a plain pointer
                // that is no longer valid.
                if (!guard) return;
                guard->looking->hide();
                // A folder without a match leaves the earlier choice in place: no setting is
                // written and nothing restarts.
                if (found) chosen(*found);
            },
            Qt::QueuedConnection);
    });
}

// The three services are kept by reference and must outlive the page. Each section adds its
// widgets first and its update closure last; the first refresh comes after all of them, so no
// closure runs on a widget that does not exist yet.
StereoToolSettings::StereoToolSettings(StereoTool& tool, ProcessedOutput& output, StereoToolLink& link,
                                       QWidget* parent)
    : QWidget(parent), tool(tool), output(output), link(link) {
    QVBoxLayout* sections = FormRows::scrollingForm(this);
    sections->setContentsMargins(20, 20, 20, 20);
    sections->setSpacing(14);
    QVBoxLayout* rows = nullptr;

    auto* overview = new QHBoxLayout;
    overview->setSpacing(10);
    auto* libraryChip = new StateChip(L("Bibliotheek"));
    libraryChip->setObjectName(QStringLiteral("chip.library"));
    auto* outputChip = new StateChip(L("Zendketen"));
    outputChip->setObjectName(QStringLiteral("chip.output"));
    auto* streamChip = new StateChip(L("Stream"));
    streamChip->setObjectName(QStringLiteral("chip.stream"));
    overview->addWidget(libraryChip);
    overview->addWidget(outputChip);
    overview->addWidget(streamChip);
    overview->addStretch(1);
    auto* edit = new QPushButton(SymbolIcon::icon(QStringLiteral("slider.horizontal.3")),
                                 menuText(L("Stereo Tool-presets bewerken")));
    edit->setToolTip(L("Open de Stereo Tool-app om presets te maken of aan te passen"));
    // Capturing the reference parameter by reference binds to the link object itself, so the
    // connection stays valid after the constructor returns.
    connect(edit, &QPushButton::clicked, this, [&link] { link.open(); });
    overview->addWidget(edit);
    sections->addLayout(overview);
    // Widget pointers are copied into the closure because the local variables end with the
    // constructor. The services are captured by reference, since a QObject cannot be copied.
    updates << [=, &tool, &output] {
        // The chip is off without a chosen path and good only when the status equals the
        // translated word for loaded. Any other status text beside a chosen path asks for
        // attention, so this word and the one the tool reports must stay the same.
        libraryChip->show(Chip::state(library.value().toString().isEmpty(), tool.libraryStatus() == L("Geladen")));
        outputChip->show(Chip::state(!outputOn.value().toBool(), output.running()));
        const bool fromOutput = streamSource.value().toString() == QLatin1String("output");
        // What counts as working depends on the source: a stream fed by the processed output needs
        // that output running, one with its own chain needs a handle. Stream on, source "output"
        // and output stopped therefore gives "let op".
        streamChip->show(
            Chip::state(!streamOn.value().toBool(), fromOutput ? output.running() : tool.stream().hasHandle()));
    };

    // 1. The library.
    sections->addWidget(box(L("1. Bibliotheek"), &rows));
    QHBoxLayout* line = row(rows, L("Bibliotheek"));
    ElidedLabel* libraryName = fileName("libraryFile");
    line->addWidget(libraryName, 1);
    auto* chooseLibrary = new QPushButton(menuText(L("Kies…")));
    chooseLibrary->setObjectName(QStringLiteral("chooseLibrary"));
    line->addWidget(chooseLibrary);
    connect(chooseLibrary, &QPushButton::clicked, this, [this, &tool] {
        // The closure stores the path before the restart. The file name on the page is not set
        // here: the write is announced by the settings, and that queues a refresh.
        choose(QStringLiteral("so"), [&tool](const QString& path) {
            library.set(path);
            tool.restart();
        });
    });
    line = row(rows, L("Status"));
    auto* libraryStatus = new QLabel;
    libraryStatus->setObjectName(QStringLiteral("libraryStatus"));
    libraryStatus->setTextFormat(Qt::PlainText);
    QLabel* version = SettingsForm::help(QString());
    version->setWordWrap(false);
    line->addWidget(libraryStatus);
    line->addWidget(version);
    line->addStretch(1);
    rows->addWidget(SettingsForm::help(L("De bibliotheek (libStereoTool_64.so) komt uit de Plugin SDK op %1. Je mag ook "
                                         "de map kiezen waar hij in staat.")
                                           .arg(maker)));
    // Created hidden; choose shows it for the length of a folder walk, also when the walk is for a
    // preset.
    looking = SettingsForm::help(L("Zoekt in de gekozen map…"));
    looking->setObjectName(QStringLiteral("looking"));
    looking->hide();
    rows->addWidget(looking);
    updates << [=, &tool] {
        showFile(libraryName, library.value().toString());
        // An empty status stands for a library that is not in use and is shown as "Uit"; other
        // texts appear as the tool gives them.
        libraryStatus->setText(tool.libraryStatus().isEmpty() ? L("Uit") : tool.libraryStatus());
        version->setText(tool.version() ? L("versie %1").arg(*tool.version()) : QString());
    };

    // 2. The processed output.
    sections->addWidget(box(L("2. Zendketen: program-ingang → Stereo Tool → interface"), &rows));
    auto* processOutput = new QCheckBox(menuText(L("Program-ingang bewerken naar de interface")));
    processOutput->setObjectName(QStringLiteral("outputOn"));
    // The callback runs only when the user gives a new value. Filling the box from the store, or a
    // change of the key made elsewhere, does not restart the tool from here.
    outputOn.bind(processOutput, [&tool](const QVariant&) { tool.restart(); });
    rows->addWidget(processOutput);
    line = row(rows, L("Interface"));
    auto* device = wheelGuarded(new QComboBox);
    device->setObjectName(QStringLiteral("outputDevice"));
    device->setFixedWidth(280);
    auto* channel = wheelGuarded(new QComboBox);
    channel->setObjectName(QStringLiteral("outputChannel"));
    channel->setFixedWidth(90);
    line->addWidget(device);
    line->addWidget(new QLabel(L("Kanalen")));
    line->addWidget(channel);
    line->addStretch(1);
    // `activated` is emitted for a choice by the user and not when an update refills the picker,
    // so a refresh cannot restart the output.
    connect(device, &QComboBox::activated, this, [this, device, &output](int index) {
        outputDevice.set(device->itemData(index).toString());
        // Must follow the write above, because channels() looks up the stored device. The stored
        // channel is the zero-based first of a pair: channel 6 needs 8 channels, so a change to an
        // interface with 2 gives 6 + 2 > 2 and falls back to the first pair.
        if (outputChannel.value().toLongLong() + 2 > channels()) outputChannel.set(0);
        output.restart();
    });
    connect(channel, &QComboBox::activated, this, [channel, &output](int index) {
        outputChannel.set(channel->itemData(index).toInt());
        output.restart();
    });
    line = row(rows, L("Preset (.sts)"));
    line->addWidget(presetRow(StereoTool::Chain::output), 1);
    line = row(rows, L("Status"));
    QLabel* outputStatus = new QLabel;
    outputStatus->setObjectName(QStringLiteral("outputStatus"));
    outputStatus->setTextFormat(Qt::PlainText);
    line->addWidget(outputStatus, 1);
    // A widget around the lines, because a layout cannot be hidden and the delay and the underrun
    // warning must come and go together.
    auto* delayRow = new QWidget;
    auto* delayLines = new QVBoxLayout(delayRow);
    delayLines->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* delayLine = row(delayLines, L("Vertraging"));
    QLabel* outputDelay = new QLabel;
    outputDelay->setObjectName(QStringLiteral("outputLatency"));
    delayLine->addWidget(outputDelay, 1);
    QLabel* underruns = warning(QString(), "underruns");
    delayLines->addWidget(underruns);
    rows->addWidget(delayRow);
    rows->addWidget(SettingsForm::help(L("Bron is de program-ingang (tabblad Audio). Zet ingang en bewerkte uitgang bij "
                                         "voorkeur op dezelfde interface: dan lopen ze op dezelfde klok.")));
    // Captures `this` so that each run reads the current device list and not the one from
    // construction, which is empty.
    updates << [=, this, &tool, &output] {
        AudioPickers::fillOutputs(device, L("Kies een interface"), devices, outputDevice.value().toString());
        AudioPickers::fillPairs(channel, channels(), int(outputChannel.value().toLongLong()), false);
        outputStatus->setText(output.status().isEmpty() ? L("Uit") : output.status());
        setTextColor(outputStatus, output.running() ? Theme::ready() : grey(0.6));
        delayRow->setVisible(output.running());
        const auto latency = tool.latencyMS().find(StereoTool::Chain::output);
        // A chain without an entry in the map has reported no delay; latencyText then names the
        // buffer alone.
        outputDelay->setText(latencyText(latency == tool.latencyMS().end() ? std::nullopt : std::optional(latency->second),
                                         output.bufferMS()));
        underruns->setText(L("Haperingen in de buffer: %1").arg(output.underruns()));
        // Shown from the first underrun on, but only while the output runs, because the row around
        // it is hidden otherwise.
        underruns->setVisible(output.underruns() >= 1);
    };

    // 3. The stream.
    sections->addWidget(box(L("3. Stream (internet)"), &rows));
    auto* processStream = new QCheckBox(menuText(L("Stream bewerken")));
    processStream->setObjectName(QStringLiteral("streamOn"));
    streamOn.bind(processStream, [&tool](const QVariant&) { tool.restart(); });
    rows->addWidget(processStream);
    line = row(rows, L("Bron"));
    auto* sources = new QButtonGroup(this);
    for (const auto source : {StereoTool::StreamSource::own, StereoTool::StreamSource::output}) {
        auto* choice = new QRadioButton(menuText(StereoTool::label(source)));
        // The name carries the stored word, as in "source.own"; the update below finds the button
        // to check by it, so the two must be built alike.
        choice->setObjectName(QStringLiteral("source.") + StereoTool::toString(source));
        sources->addButton(choice);
        line->addWidget(choice);
        connect(choice, &QRadioButton::clicked, this, [source, &tool] {
            // A radio button also emits `clicked` when it is already chosen; without this test
            // each such click would restart the tool.
            if (streamSource.value().toString() == StereoTool::toString(source)) return;
            streamSource.set(StereoTool::toString(source));
            tool.restart();
        });
    }
    line->addStretch(1);
    auto* ownRows = new QWidget;
    auto* own = new QVBoxLayout(ownRows);
    own->setContentsMargins(0, 0, 0, 0);
    row(own, L("Preset (.sts)"))->addWidget(presetRow(StereoTool::Chain::stream), 1);
    auto* streamDelayRow = new QWidget;
    auto* streamDelayLines = new QVBoxLayout(streamDelayRow);
    streamDelayLines->setContentsMargins(0, 0, 0, 0);
    QLabel* streamDelay = new QLabel;
    streamDelay->setObjectName(QStringLiteral("streamLatency"));
    row(streamDelayLines, L("Vertraging"))->addWidget(streamDelay, 1);
    own->addWidget(streamDelayRow);
    rows->addWidget(ownRows);
    QLabel* unprocessed = warning(L("Zet de bewerkte uitgang aan; anders gaat de stream onbewerkt."), "unprocessed");
    rows->addWidget(unprocessed);
    rows->addWidget(SettingsForm::help(L("De streaming-encoder zelf stel je in bij Netwerk.")));
    updates << [=, &tool] {
        const QString source = streamSource.value().toString();
        for (QAbstractButton* button : sources->buttons())
            button->setChecked(button->objectName() == QStringLiteral("source.") + source);
        const bool isOwn = source == QLatin1String("own");
        ownRows->setVisible(isOwn);
        const auto latency = tool.latencyMS().find(StereoTool::Chain::stream);
        // The row stays hidden until the stream chain reports a delay; the text is left alone
        // meanwhile, as nobody sees it.
        streamDelayRow->setVisible(latency != tool.latencyMS().end());
        if (latency != tool.latencyMS().end())
            streamDelay->setText(QLocale::c().toString(qint64(std::lround(latency->second))) + QStringLiteral(" ms"));
        // Looks at the switch and not at the running state: an output that is on but stopped does
        // not bring up this line, though the stream chip then asks for attention.
        unprocessed->setVisible(!isOwn && !outputOn.value().toBool());
    };

    // 4. The presets found on the computer.
    sections->addWidget(box(L("4. Presets"), &rows));
    auto* findLine = new QHBoxLayout;
    auto* find = new QPushButton(menuText(L("Zoek presets (.sts) op deze computer")));
    find->setObjectName(QStringLiteral("findPresets"));
    connect(find, &QPushButton::clicked, this, [&link] { link.findPresets(); });
    auto* spinner = new QProgressBar;
    // An empty range makes the bar a busy indicator, as the length of the search is not known.
    spinner->setRange(0, 0);
    spinner->setFixedWidth(60);
    spinner->setTextVisible(false);
    findLine->addWidget(find);
    findLine->addWidget(spinner);
    findLine->addStretch(1);
    rows->addLayout(findLine);
    // A layout of its own, so showPresets can empty it without touching the search line above or
    // the help text below.
    presetRows = new QVBoxLayout;
    rows->addLayout(presetRows);
    rows->addWidget(SettingsForm::help(
        L("Vorn doet de bewerking zelf met de libStereoTool-bibliotheek (.so uit de Plugin SDK van %1). De Stereo "
          "Tool-app is alleen nodig om presets te maken en hoeft niet open te staan. Bewaar je een preset opnieuw, dan "
          "neemt Vorn hem binnen 2 seconden over. De logger neemt altijd het onbewerkte signaal op.")
            .arg(maker)));
    updates << [=, &link] {
        find->setEnabled(!link.searching());
        spinner->setVisible(link.searching());
    };
    sections->addStretch(1);

    // Fills the page once from the present state, since signals sent before the connections below
    // are not seen. The same goes for presets found before the page was opened.
    refresh();
    showPresets();
    // Waits for the next turn of the event loop, so the handler that caused a change can finish
    // before its picker is refilled. Several signals in a row queue several refreshes, which is
    // only repeated work because each reads the current state. With the page as context, a pending
    // call is dropped when the page is destroyed.
    const auto later = [this] { QTimer::singleShot(0, this, &StereoToolSettings::refresh); };
    // The signals in such a list must share one signature, otherwise the type of `signal` cannot
    // be deduced; one with other arguments needs its own connect.
    for (auto signal : {&StereoTool::libraryStatusChanged, &StereoTool::versionChanged, &StereoTool::chainStatusChanged,
                        &StereoTool::latencyMSChanged})
        connect(&tool, signal, this, later);
    for (auto signal : {&ProcessedOutput::statusChanged, &ProcessedOutput::runningChanged,
                        &ProcessedOutput::bufferMSChanged, &ProcessedOutput::underrunsChanged})
        connect(&output, signal, this, later);
    connect(&link, &StereoToolLink::searchingChanged, this, later);
    connect(&link, &StereoToolLink::presetsChanged, this, [this] { QTimer::singleShot(0, this, &StereoToolSettings::showPresets); });
    connect(&Settings::changes(), &SettingsChanges::changed, this, [later](const QString& key) {
        // A setting shown on this page under another prefix would not refresh it.
        if (key.startsWith(QLatin1String("stereotool."))) later();
    });
}

// Makes the same row for either chain and appends its own update. The child names are equal in
// both rows, so a lookup has to start from the row, which is named after its chain.
QWidget* StereoToolSettings::presetRow(StereoTool::Chain chain) {
    const StoredSetting& path = presetOf(chain);
    auto* rowWidget = new QWidget;
    rowWidget->setObjectName(QStringLiteral("preset.") + StereoTool::toString(chain));
    auto* line = new QHBoxLayout(rowWidget);
    line->setContentsMargins(0, 0, 0, 0);
    ElidedLabel* name = fileName("presetFile");
    auto* chooseButton = new QPushButton(menuText(L("Kies…")));
    chooseButton->setObjectName(QStringLiteral("choosePreset"));
    auto* reload = new QPushButton(menuText(L("Opnieuw laden")));
    reload->setObjectName(QStringLiteral("reload"));
    line->addWidget(name, 1);
    line->addWidget(chooseButton);
    line->addWidget(reload);
    connect(chooseButton, &QPushButton::clicked, this, [this, chain] {
        choose(QStringLiteral("sts"), [this, chain](const QString& file) {
            presetOf(chain).set(file);
            // Loads the preset for this chain alone; unlike a new library, it does not ask for a
            // restart of the tool.
            tool.loadPreset(chain);
        });
    });
    connect(reload, &QPushButton::clicked, this, [this, chain] { tool.loadPreset(chain); });
    // `path` refers to a constant at namespace scope, so holding it by reference outlives this
    // call.
    updates << [=, this, &path] {
        showFile(name, path.value().toString());
        // Loading again takes both a live instance and a chosen file; the button is off when
        // either is missing.
        reload->setEnabled(tool.instance(chain).hasHandle() && !path.value().toString().isEmpty());
    };
    return rowWidget;
}

// Reads the devices at every showing, so an interface connected since the last one turns up. Until
// the answer comes, the page works with the former list.
void StereoToolSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    AudioPickers::read(this, [this](const AudioPickers::Devices& read) { setDevices(read.outputs); });
}

void StereoToolSettings::setDevices(const QList<AudioOutputDevice>& list) {
    devices = list;
    // The device list is no setting and sends no signal of its own, so the refresh is called
    // directly.
    refresh();
}

// Counts for the stored device, not for the one the picker shows; a handler has to write the
// device before it asks.
int StereoToolSettings::channels() const {
    return AudioPickers::outputChannels(devices, outputDevice.value().toString());
}

// Runs the closures in the order they were added. They should only read: a write to a
// "stereotool." key from one of them would queue another refresh and could go round without end.
void StereoToolSettings::refresh() {
    for (const auto& update : updates) update();
}

void StereoToolSettings::showPresets() {
    // takeAt hands over the layout item but not its widget, so both are disposed of here.
    while (QLayoutItem* item = presetRows->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // The old row disappears from view and from the page's children at once, while its
            // deletion waits for the event loop, in case one of its buttons is still sending a
            // signal.
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    // Shows at most the first ten, in the order the link gives them; with none, the area is left
    // empty.
    for (const QString& path : link.presets().mid(0, 10)) {
        const QFileInfo file(path);
        auto* preset = new QWidget;
        preset->setObjectName(QStringLiteral("found"));
        auto* line = new QHBoxLayout(preset);
        line->setContentsMargins(0, 0, 0, 0);
        auto* names = new QVBoxLayout;
        names->setSpacing(1);
        auto* name = new QLabel(file.fileName());
        name->setObjectName(QStringLiteral("name"));
        name->setTextFormat(Qt::PlainText);
        auto* where = new ElidedLabel;
        where->setElideMode(Qt::ElideMiddle);
        where->setFullText(file.absolutePath());
        setTextColor(where, grey(0.6));
        names->addWidget(name);
        names->addWidget(where);
        line->addLayout(names, 1);
        auto* reveal = FormRows::smallButton(L("Toon in Bestanden"));
        auto* forOutput = FormRows::smallButton(L("Voor uitgang"));
        forOutput->setObjectName(QStringLiteral("forOutput"));
        auto* forStream = FormRows::smallButton(L("Voor stream"));
        forStream->setObjectName(QStringLiteral("forStream"));
        line->addWidget(reveal);
        line->addWidget(forOutput);
        line->addWidget(forStream);
        connect(reveal, &QPushButton::clicked, preset, [path] { FileReveal::show(path); });
        // The path is copied into the closure, since the loop's list is gone by the time of a
        // click. Storing and then loading matches the chooser in presetRow, whose file name
        // follows through the refresh.
        connect(forOutput, &QPushButton::clicked, this, [this, path] {
            outputPreset.set(path);
            tool.loadPreset(StereoTool::Chain::output);
        });
        connect(forStream, &QPushButton::clicked, this, [this, path] {
            streamPreset.set(path);
            tool.loadPreset(StereoTool::Chain::stream);
        });
        presetRows->addWidget(preset);
    }
}

} // namespace vorn
