/*
 * Runs a recording session as a state machine: idle, outro, recording, done. Buttons and the
 * window's key filter call the same step methods, which work on a preview deck or the recorder and
 * keep their results in `noted`, `take` and `shownMessage`; showState() then derives the enabled
 * buttons and visible parts from those fields. When the recorder returns a take, stop() leads to
 * done, where save() hands it to the station and discard() moves its file to the trash. The
 * neighbouring items are looked up by id each time they are needed, so they follow changes in the
 * playlist.
 */
#include "Views/Editor/VoiceTrackView.h"

#include "Audio/Decks/DeckPlayer.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Core/TimeFormat.h"
#include "Playout/Station/Station.h"
#include "Views/Editor/PreviewHold.h"
#include "Views/Editor/VoiceTrackInputRow.h"
#include "Views/Editor/VoiceTrackItemBox.h"
#include "Views/Kit/Divider.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/RoundedPanel.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/Theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr int prerollMinimum = 3, prerollMaximum = 30;
constexpr int duckMinimum = -30, duckMaximum = 0;

// Clamped on reading, so a stored 45 counts as 30. startOutro() uses the value with its fraction
// while the stepper shows whole seconds: a stored 7.5 plays 7.5 s and reads 7.
double storedPreroll() { return std::clamp(Settings::number(VoiceTrackView::prerollKey, 10), 3.0, 30.0); }
double storedDuck() { return std::clamp(Settings::number(Station::Keys::duckDB, -8), -30.0, 0.0); }

// A whole number of a value held within the stepper's range, cut towards zero.
int wholeOf(double value) { return int(std::trunc(value)); }

QPushButton* makeStepButton(const QString& title) {
    auto* button = new QPushButton(title);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setIconSize(QSize(16, 16));
    return button;
}

// Sets icon, colours and enabled state together, so that they cannot disagree. An inactive button
// ignores `colour`: it takes the grey fill and, through the :disabled rule, a darker shade of it.
void tint(QPushButton* button, const QString& symbol, bool active, const QColor& colour) {
    const QColor fill = active ? colour : Theme::standardGray();
    button->setIcon(SymbolIcon::icon(symbol, Qt::white));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                                         "padding: 8px 10px; font-weight: 600; }"
                                         "QPushButton:disabled { background: %2; color: rgba(255, 255, 255, 140); }")
                              .arg(fill.name(), shade(fill, -0.35).name()));
    button->setEnabled(active);
}

// Runs the action at once, or hands it to the deck when that is still loading. It may therefore
// run after the caller has returned, so it must not hold references to the caller's own local
// variables; the `deck` it captures is an object of the station.
void deckPlays(DeckPlayer& deck, std::function<void()> action) {
    if (deck.isLoading()) deck.whenReady(std::move(action));
    else action();
}

} // namespace

// Creates the controls, then connects them, then fills them. That order matters: retranslate() and
// showState() use nearly all the controls, so neither may run before these exist. Monitoring and
// the key filter wait for the first showEvent().
VoiceTrackView::VoiceTrackView(Station& hub, const QUuid& after, AuxClose closeAction, QWidget* parent)
    : QWidget(parent), station(hub), recorder(VoiceRecorder::shared()), close(std::move(closeAction)),
      afterID(after) {
    ++openViews;
    setMinimumSize(620, 440);
    outroHold = new PreviewHold(station.preview(), this);
    nextHold = new PreviewHold(station.previewNext(), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // Index 0 is the previous item and 1 the next; showItems() and the accessors count on it.
    boxes[0] = new VoiceTrackItemBox([] { return L("Vorige (outro)"); }, false);
    boxes[1] = new VoiceTrackItemBox([] { return L("Volgende (intro)"); }, true);
    auto* microphone = new QLabel;
    microphone->setPixmap(SymbolIcon::icon(QStringLiteral("mic.fill"), Theme::onAir()).pixmap(22, 22));
    microphone->setContentsMargins(0, 18, 0, 0);
    header->addWidget(boxes[0], 1);
    header->addWidget(microphone, 0, Qt::AlignTop);
    header->addWidget(boxes[1], 1);
    column->addLayout(header);

    input = new VoiceTrackInputRow(recorder);
    column->addWidget(input);
    column->addWidget(horizontalDivider());

    auto* settingsRow = new QHBoxLayout;
    settingsRow->setSpacing(10);
    prerollStep = new LabelledStepper(prerollMinimum, prerollMaximum, 1, [](int value) {
        return L("Outro: laatste %1 s").arg(QLocale::c().toString(value));
    });
    prerollStep->setFixedWidth(200);
    duckStep = new LabelledStepper(duckMinimum, duckMaximum, 1, [](int value) {
        return L("Muziek onder de stem %1 dB").arg(QLocale::c().toString(value));
    });
    duckStep->setFixedWidth(250);
    {
        // The values go in with signals blocked and before valueChanged is connected, so opening
        // the window does not write a clamped or truncated number back to the settings.
        const QSignalBlocker quietPreroll(prerollStep);
        const QSignalBlocker quietDuck(duckStep);
        prerollStep->setValue(wholeOf(storedPreroll()));
        duckStep->setValue(wholeOf(storedDuck()));
    }
    secondsText = new QLabel;
    secondsText->setTextFormat(Qt::PlainText);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(26);
    digits.setBold(true);
    secondsText->setFont(digits);
    setTextColor(secondsText, Theme::onAir());
    // The row keeps its height when the running time comes and goes.
    QSizePolicy keepRoom = secondsText->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    secondsText->setSizePolicy(keepRoom);
    settingsRow->addWidget(prerollStep);
    settingsRow->addWidget(duckStep);
    settingsRow->addStretch(1);
    settingsRow->addWidget(secondsText);
    column->addLayout(settingsRow);

    auto* stepRow = new QHBoxLayout;
    stepRow->setSpacing(10);
    // The order here fixes the index of each step: the connections and showState() address the
    // buttons as 0 to 3, stepButton() as 1 to 4.
    const std::array<const char*, 4> titles = {"1  Outro", "2  Opnemen", "3  Volgende", "4  Stop"};
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i] = makeStepButton(QString::fromUtf8(titles[i]));
        stepRow->addWidget(steps[i], 1);
    }
    column->addLayout(stepRow);

    takePanel = new RoundedPanel(Theme::panel(), 8);
    auto* takeColumn = new QVBoxLayout(takePanel);
    takeColumn->setContentsMargins(10, 10, 10, 10);
    takeColumn->setSpacing(6);
    takeLength = styledLabel(QString(), TextStyle::headline);
    takeSummary = styledLabel(QString(), TextStyle::callout, true);
    takeSummary->setWordWrap(true);
    auto* takeButtons = new QHBoxLayout;
    again = new QPushButton;
    cancel = new QPushButton;
    keep = new QPushButton;
    keep->setDefault(true);
    // The default action: Return keeps the take while the take box shows.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // Qt does not trigger a shortcut whose parent widget is hidden, which is why `keep` owns
        // these. Return and the keypad's Enter are different keys, so each gets its own.
        auto* shortcut = new QShortcut(key, keep);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, keep, &QPushButton::click);
    }
    takeButtons->addWidget(again);
    takeButtons->addStretch(1);
    takeButtons->addWidget(cancel);
    takeButtons->addWidget(keep);
    takeColumn->addWidget(takeLength);
    takeColumn->addWidget(takeSummary);
    takeColumn->addLayout(takeButtons);
    column->addWidget(takePanel);

    messageText = styledLabel(QString(), TextStyle::callout);
    messageText->setWordWrap(true);
    setTextColor(messageText, Theme::warn());
    column->addWidget(messageText);
    column->addStretch(1);
    hint = styledLabel(QString(), TextStyle::caption, true);
    hint->setWordWrap(true);
    column->addWidget(hint);

    connect(steps[0], &QPushButton::clicked, this, &VoiceTrackView::startOutro);
    connect(steps[1], &QPushButton::clicked, this, &VoiceTrackView::startRecording);
    connect(steps[2], &QPushButton::clicked, this, &VoiceTrackView::startNext);
    connect(steps[3], &QPushButton::clicked, this, &VoiceTrackView::stop);
    // The points of the rejected take stay in `noted` until startOutro() clears them for the next
    // round.
    connect(again, &QPushButton::clicked, this, [this] {
        discard();
        setPhase(Phase::idle);
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        discard();
        if (close) close();
    });
    connect(keep, &QPushButton::clicked, this, &VoiceTrackView::save);
    // The stepper only writes the setting; startOutro() reads it back through preroll(), so a new
    // value counts from the next outro.
    connect(prerollStep, &LabelledStepper::valueChanged, this,
            [](int value) { Settings::setNumber(prerollKey, value); });
    connect(duckStep, &LabelledStepper::valueChanged, this,
            [](int value) { Settings::setNumber(Station::Keys::duckDB, value); });
    connect(&recorder, &VoiceRecorder::secondsChanged, this, &VoiceTrackView::showSeconds);
    connect(&station.playlistChanges(), &ChangeNotifier::changed, this, [this] { itemRefresh.request(); });
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &VoiceTrackView::retranslate);

    retranslate();
    showItems();
    showState();
}

// abort() can still update the display here, because QWidget deletes the child widgets after this
// body has run. A recording under way is broken off and its take discarded, while a finished take
// that was neither kept nor discarded leaves its file in place.
VoiceTrackView::~VoiceTrackView() {
    abort();
    // A recorder window opened for another item replaces this one before this one goes,
    // and listens on the same input.
    if (--openViews == 0) recorder.stopMonitoring();
    // A QPointer, so it is null both when the view was never shown and when the window has gone
    // first.
    if (keyWindow) keyWindow->removeEventFilter(this);
}

std::optional<PlaylistItem> VoiceTrackView::previousItem() const {
    return VoiceTrackSteps::previous(station.playlist(), afterID);
}

std::optional<PlaylistItem> VoiceTrackView::next() const { return VoiceTrackSteps::next(station.playlist(), afterID); }

double VoiceTrackView::preroll() const { return storedPreroll(); }

// Step 1. Without a previous item nothing changes at all. Otherwise the message, points and take
// of an earlier round are dropped before loading, so a failed load leaves only its own message, in
// the phase it started from.
void VoiceTrackView::startOutro() {
    const std::optional<PlaylistItem> before = previousItem();
    if (!before) return;
    shownMessage.reset();
    noted = {};
    take.reset();
    DeckPlayer& deck = station.preview();
    // A true result from load() means failure, here and in startNext().
    if (outroHold->load(*before)) {
        setMessage(L("Vorig nummer niet te laden"));
        return;
    }
    const double start = VoiceTrackSteps::outroStart(*before, preroll());
    // `start` is captured by value because the action may run later. Seeking comes before playing,
    // so that the item is not heard from another position first.
    deckPlays(deck, [&deck, start] {
        deck.seek(start);
        deck.play(0);
    });
    setPhase(Phase::outro);
}

void VoiceTrackView::startRecording() {
    if (!recorder.monitoring()) {
        setMessage(recorder.status());
        return;
    }
    DeckPlayer& deck = station.preview();
    // The outro point is the previous item's position at this moment, in seconds of its file. It
    // is read before the recorder starts, so the time that start takes does not shift it. When the
    // deck no longer plays, for instance because the outro ran out, there is no point, and
    // summary() says that the take begins after the previous item.
    noted.outroAt = deck.state() == DeckPlayer::State::playing ? std::optional(deck.livePosition()) : std::nullopt;
    const auto started = recorder.startRecording(VoiceTrackSteps::takeName(previousItem(), next()));
    // As with missing monitoring above, a failure leaves the phase unchanged, so the same button
    // or key can try again.
    if (const auto* error = std::get_if<VoiceRecorder::RecordError>(&started)) {
        setMessage(L("Opnemen lukt niet: %1").arg(VoiceRecorder::description(*error)));
        return;
    }
    setPhase(Phase::recording);
}

// Step 3. The phase stays at recording; `noted.nextAt` marks that this step is done, which
// disables its button and makes the next space stop the take.
void VoiceTrackView::startNext() {
    if (currentPhase != Phase::recording) return;
    const std::optional<PlaylistItem> after = next();
    if (!after) return;
    // Noted before loading, so a slow load does not move the point. It also stays when the load
    // fails: pressed 12.3 s into the take, the next item is set to start at 12.3 s even though it
    // could not be heard here.
    noted.nextAt = recorder.seconds();
    DeckPlayer& deck = station.previewNext();
    if (nextHold->load(*after)) setMessage(L("Volgend nummer niet te laden"));
    else deckPlays(deck, [&deck] { deck.play(0); });
    showState();
}

// Step 4. If the recorder returns no take, the view goes back to idle, as there would be nothing
// to show in the take box.
void VoiceTrackView::stop() {
    if (currentPhase != Phase::recording) return;
    take = recorder.stopRecording();
    stopPreviews();
    setPhase(take ? Phase::done : Phase::idle);
}

// Called for Escape and by the destructor. Only a recording in progress is thrown away; in done
// the take and its box stay, and just the previews stop. discard() refreshes the display while the
// phase is still recording, and setPhase() then brings it to idle.
void VoiceTrackView::abort() {
    if (currentPhase == Phase::recording) {
        take = recorder.stopRecording();
        discard();
    }
    stopPreviews();
    if (currentPhase != Phase::done) setPhase(Phase::idle);
}

void VoiceTrackView::discard() {
    if (take) QFile::moveToTrash(take->path); // a take that cannot go there stays where it is
    take.reset();
    showState();
}

void VoiceTrackView::save() {
    if (!take) return;
    // The title is an argument, so next() looks at the playlist before the voice track has been
    // inserted in it.
    station.insertVoiceTrack(QUrl::fromLocalFile(take->path), afterID, noted.outroAt, noted.nextAt,
                             VoiceTrackSteps::itemTitle(next()));
    // This only forgets the take and leaves its file alone, unlike discard(), since the station
    // was just given the path.
    take.reset();
    setPhase(Phase::idle);
    // Comes last, so that no member is touched after the owner has been told to close the view.
    if (close) close();
}

QString VoiceTrackView::summary() const { return VoiceTrackSteps::summary(previousItem(), noted.outroAt, noted.nextAt); }

void VoiceTrackView::stopPreviews() {
    // Only what this window loaded: an editor may have put something else there since.
    for (PreviewHold* hold : {outroHold, nextHold})
        if (hold->holds()) hold->deck()->stop();
}

// The set-up runs at the first show only; hiding and showing the view again does not list the
// devices or start the monitoring once more.
void VoiceTrackView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownBefore) return;
    shownBefore = true;
    input->setDevices(AudioDeviceManager::inputDevices());
    recorder.startMonitoring();
    installKeys();
}

void VoiceTrackView::installKeys() {
    if (keyWindow) return;
    // The window's own keys, seen before its focused widget sees them.
    keyWindow = window()->windowHandle();
    if (keyWindow) keyWindow->installEventFilter(this);
}

bool VoiceTrackView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != keyWindow || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const VoiceTrackSteps::KeyResult result =
        VoiceTrackSteps::forKey(key->key(), key->isAutoRepeat(), currentPhase, noted.nextAt.has_value());
    switch (result.action) {
    case VoiceTrackSteps::Action::none:
        break;
    case VoiceTrackSteps::Action::startOutro:
        startOutro();
        break;
    case VoiceTrackSteps::Action::startRecording:
        startRecording();
        break;
    case VoiceTrackSteps::Action::startNext:
        startNext();
        break;
    case VoiceTrackSteps::Action::stop:
        stop();
        break;
    case VoiceTrackSteps::Action::abort:
        abort();
        break;
    }
    // True keeps the key from the focused widget, so a space that runs a step does not also click
    // the button that has the focus. False lets the key take its normal way.
    return result.consumed;
}

void VoiceTrackView::setPhase(Phase phase) {
    // A step button that loses its use must not hand the focus on to the take box: the
    // next space would throw the take away. The window itself keeps it.
    if (phase == Phase::done && QWidget::focusWidget() && isAncestorOf(QWidget::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    // The focus has to move before showState() runs, because disabling the focused button there is
    // what makes Qt pass the focus on.
    currentPhase = phase;
    showState();
}

void VoiceTrackView::setMessage(const QString& text) {
    shownMessage = text;
    showState();
}

void VoiceTrackView::showItems() {
    boxes[0]->showItem(previousItem());
    boxes[1]->showItem(next());
    // The summary depends on the previous item's end and speed, so a playlist change can alter it
    // while the take box is open.
    if (take) takeSummary->setText(summary());
}

void VoiceTrackView::showSeconds() {
    secondsText->setText(TimeFormat::clock(recorder.seconds(), true));
}

// Rebuilds the display from the phase, the points, the take and the message. Callers change those
// fields first and call this afterwards; nothing here changes them.
void VoiceTrackView::showState() {
    const bool recording = currentPhase == Phase::recording;
    input->setEnabled(!recording);
    // Once the outro has been started its starting point is fixed, so the preroll is locked until
    // the next round. The duck stepper stays usable, as no step in this view reads it.
    prerollStep->setEnabled(currentPhase == Phase::idle);
    secondsText->setVisible(recording);
    showSeconds();
    tint(steps[0], QStringLiteral("play.fill"), currentPhase == Phase::idle, Theme::accent());
    tint(steps[1], QStringLiteral("record.circle"), currentPhase == Phase::outro, Theme::onAir());
    tint(steps[2], QStringLiteral("forward.end.fill"), recording && !noted.nextAt, Theme::accent());
    tint(steps[3], QStringLiteral("stop.fill"), recording, Theme::accent());
    const bool showsTake = currentPhase == Phase::done && take.has_value();
    if (showsTake) {
        takeLength->setText(L("Opname: %1").arg(TimeFormat::clock(take->seconds, true)));
        takeSummary->setText(summary());
    }
    takePanel->setVisible(showsTake);
    messageText->setText(shownMessage.value_or(QString()));
    messageText->setVisible(shownMessage.has_value());
}

// Texts that depend on the language are set here and not where the widgets are made, so a change
// of language reaches them. The closing showState() words an open take box again as well.
void VoiceTrackView::retranslate() {
    for (VoiceTrackItemBox* box : boxes) box->retranslate();
    prerollStep->relabel();
    duckStep->relabel();
    duckStep->setToolTip(L("Zo veel zachter speelt het vorige en het volgende nummer zolang de voice track loopt (bij "
                           "het uitzenden)."));
    again->setText(L("Opnieuw"));
    cancel->setText(L("Annuleren"));
    keep->setText(L("In de playlist zetten"));
    hint->setText(
        L("Toetsen: spatie = volgende stap · Esc = afbreken. Je hoort het vorige en volgende nummer via de "
          "PFL-uitgang (Instellingen → Audio)."));
    showState();
}

} // namespace vorn
