/*
 * Edits copies of a playlist item and its successor and plays them on the station's two preview
 * decks. Changes go through setItem and setNextItem, which replace the copy, pass it to a deck
 * that plays the same file and emit a signal; saving hands the copies to the station, cancelling
 * only closes. Playback stops both decks before it loads, seeks and starts them, and a second
 * start that comes later waits on a timer or on the station's transition point. The wholeFile flag
 * records which kind of playback came last and decides how later edits reach the first deck.
 */
#include "Views/Editor/EditorView.h"

#include "Audio/Analysis/WaveformCache.h"
#include "Audio/Decks/DeckPlayer.h"
#include "Core/AppLanguage.h"
#include "Audio/Analysis/AnalysisThreads.h"
#include "Audio/Analysis/IntroDetector.h"
#include "Core/TimeFormat.h"
#include "Library/Library.h"
#include "Playout/Station/Station.h"
#include "Views/Editor/EditorFocus.h"
#include "Views/Editor/EditorStyle.h"
#include "Views/Editor/PreviewHold.h"
#include "Views/Editor/TrackEditor.h"
#include "Views/Editor/TransitionEditor.h"
#include "Views/Editor/ViewWindow.h"
#include "Views/Kit/Divider.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/TextStyle.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPromise>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// The copy that "terugzetten" leaves: no marker, level, speed or fade shape, cue-in at
// the file's start; what the item is (its file, tags, status, link) stays.
PlaylistItem resetCopy(PlaylistItem item) {
    item.cueIn = 0;
    item.cueOut.reset();
    item.fadeIn.reset();
    item.fadeOut.reset();
    item.fadeShape.reset();
    item.introEnd.reset();
    item.startNext.reset();
    item.gainDB.reset();
    item.speed.reset();
    return item;
}

// Turns NaN and infinity into 0 before they reach a view window or a clamp: an unknown duration
// gives max(0, 1), a track window of one second.
double finite(double value) { return std::isfinite(value) ? value : 0.0; }

} // namespace

QString EditorView::toString(Mode mode) {
    return mode == Mode::transition ? QStringLiteral("Overgang") : QStringLiteral("Nummer");
}

QString EditorView::label(Mode mode) { return mode == Mode::transition ? L("Overgang") : L("Nummer"); }

EditorView::EditorView(Station& station, PlaylistItem original, std::optional<PlaylistItem> next, AuxClose close,
                       QWidget* parent)
    : QWidget(parent), station(&station), auxClose(std::move(close)), edited(std::move(original)),
      editedNext(next), startedNext(next), playlistNext(std::move(next)),
      shownMode(editedNext ? Mode::transition : Mode::track) {
    // Members are initialised in the order of their declaration, so both copies of next are taken
    // before it is moved into playlistNext, and shownMode can already ask whether there is a B.
    trackSpan = std::max(finite(edited.duration), 1.0);
    trackAt = finite(edited.cueIn);
    previewHold = new PreviewHold(station.preview(), this);
    pendingNextStart = new QTimer(this);
    pendingNextStart->setSingleShot(true);
    pendingNextStart->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % late
    connect(pendingNextStart, &QTimer::timeout, this, [this] {
        // The member is a guarded pointer that turns null with the station; the constructor's
        // parameter of the same name is a plain reference, hence the explicit this.
        if (this->station) this->station->previewNext().play(0);
    });
    previewNextHold = new PreviewHold(station.previewNext(), this);

    connect(&waveWatcherA, &QFutureWatcherBase::finished, this, [this] {
        waveA = waveWatcherA.result();
        emit wavesChanged();
    });
    connect(&waveWatcherB, &QFutureWatcherBase::finished, this, [this] {
        waveB = waveWatcherB.result();
        emit wavesChanged();
    });
    // The watchers are connected before they get a future, so a waveform that is ready at once is
    // still reported.
    loadWave(true);
    if (editedNext) loadWave(false);
    connect(&suggestion, &QFutureWatcherBase::finished, this, [this] {
        suggestionRuns = false;
        const std::optional<double> stored = suggestedIntro(edited, suggestion.result());
        if (stored) {
            // The result goes into the copy as it stands now, not into the one the analysis
            // started from, so edits made in the meantime survive.
            PlaylistItem changed = edited;
            changed.introEnd = stored;
            setItem(changed);
            setTrackCursor(*suggestion.result());
        } else {
            QApplication::beep();
        }
        emit suggestingChanged();
    });

    build();
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &EditorView::retranslate);
}

// Going away: the count drops once, and what this editor put on the preview decks stops,
// unless someone else has loaded them since.
EditorView::~EditorView() {
    if (!station) return;
    // An editor that was never shown did not raise the count and so does not lower it.
    if (counted) station->setOpenEditors(std::max(0, station->openEditors() - 1));
    if (holdsTransitionPreview()) station->setPreviewTransitionAt(std::nullopt);
    for (PreviewHold* hold : {previewHold, previewNextHold})
        if (hold->holds() && hold->deck()->isActive()) hold->deck()->stop();
}

void EditorView::build() {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, EditorStyle::background());
    setPalette(colours);

    // Never less than 1000 × 540, and more where a mode's rows need it in the language in force.
    auto* frame = new QGridLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    // The spacer and the stack share one grid cell, whose minimum is the larger of the two in each
    // direction.
    frame->addItem(new QSpacerItem(1000, 540), 0, 0);
    auto* stack = new QVBoxLayout;
    frame->addLayout(stack, 0, 0);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);

    auto* top = new QHBoxLayout;
    modes = new SegmentedControl;
    modes->setFixedWidth(240);
    // Index 0 is the transition here, in showMode and in the order of the segments in retranslate;
    // the three must change together.
    connect(modes, &SegmentedControl::chosenByUser, this,
            [this](int index) { setMode(index == 0 ? Mode::transition : Mode::track); });
    helpLine = new QLabel;
    helpLine->setTextFormat(Qt::PlainText);
    QFont small = helpLine->font();
    small.setPixelSize(10);
    helpLine->setFont(small);
    makeSecondary(helpLine);
    top->addWidget(modes, 0, Qt::AlignVCenter);
    top->addWidget(helpLine, 1, Qt::AlignVCenter);
    stack->addLayout(top);

    editors = new QStackedWidget;
    trackPage = new TrackEditor(*this, *station);
    transitionArea = new QStackedWidget;
    transitionPage = new TransitionEditor(*this, *station);
    auto* empty = new QWidget;
    empty->setMinimumHeight(300);
    auto* emptyStack = new QVBoxLayout(empty);
    emptyStack->setSpacing(8);
    auto* merge = new QLabel;
    merge->setPixmap(SymbolIcon::icon(QStringLiteral("arrow.triangle.merge"), grey(0.6)).pixmap(34, 34));
    noPartner = styledLabel(QString(), TextStyle::body, true);
    noPartnerHint = styledLabel(QString(), TextStyle::caption, true);
    emptyStack->addStretch(1);
    for (QLabel* each : {merge, noPartner, noPartnerHint}) emptyStack->addWidget(each, 0, Qt::AlignHCenter);
    emptyStack->addStretch(1);
    transitionArea->addWidget(transitionPage);
    transitionArea->addWidget(empty);
    // Chosen once for the editor's life: whether there is a B is settled in the constructor, and
    // setNextItem refuses to create one.
    transitionArea->setCurrentWidget(editedNext ? static_cast<QWidget*>(transitionPage) : empty);
    editors->addWidget(transitionArea);
    editors->addWidget(trackPage);
    stack->addWidget(editors, 1);
    stack->addWidget(horizontalDivider());

    auto* footer = new QHBoxLayout;
    resetPress = new QPushButton;
    note = styledLabel(QString(), TextStyle::caption, true);
    cancelPress = new QPushButton;
    savePress = new QPushButton;
    savePress->setDefault(true);
    footer->addWidget(resetPress, 0, Qt::AlignVCenter);
    footer->addWidget(note, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    footer->addWidget(cancelPress, 0, Qt::AlignVCenter);
    footer->addWidget(savePress, 0, Qt::AlignVCenter);
    stack->addLayout(footer);
    connect(resetPress, &QPushButton::clicked, this, &EditorView::reset);
    connect(cancelPress, &QPushButton::clicked, this, &EditorView::cancel);
    connect(savePress, &QPushButton::clicked, this, &EditorView::save);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &EditorView::cancel);
    // Qt has separate key codes for the main Return key and the keypad's Enter, so each needs its
    // own shortcut.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, &EditorView::save);
    }

    // The mode switch gets its segments here, before showMode chooses one of them.
    retranslate();
    showMode();
}

// Runs at build and again at each change of language. The reset button's text also depends on the
// mode, which is why showMode sets it too.
void EditorView::retranslate() {
    modes->setSegments({{label(Mode::transition), {}}, {label(Mode::track), {}}});
    helpLine->setText(L("klik = cursor · dubbelklik = afspelen · ◆ = fades · S/E = inkorten · scrollen = "
                        "verschuiven · pinch/Alt = zoomen"));
    noPartner->setText(L("Er is geen volgend nummer voor een overgang."));
    noPartnerHint->setText(L("Open de editor vanuit de playlist bij een nummer met een nummer erna (of in de andere "
                             "player)."));
    resetPress->setText(resetLabel());
    resetPress->setToolTip(L("Cue in/out, fades, fadevorm, intro, overgang, niveau en snelheid terugzetten"));
    note->setText(L("Bewaren gaat naar de Vorn-database (geldt overal waar het nummer gebruikt wordt)"));
    cancelPress->setText(L("Annuleren"));
    savePress->setText(L("Bewaren"));
}

void EditorView::showMode() {
    modes->setChosen(shownMode == Mode::transition ? 0 : 1);
    editors->setCurrentWidget(shownMode == Mode::transition ? static_cast<QWidget*>(transitionArea) : trackPage);
    resetPress->setText(resetLabel());
}

void EditorView::setMode(Mode mode) {
    if (mode == shownMode) return;
    shownMode = mode;
    showMode();
    emit modeChanged();
}

void EditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (counted || !station) return; // shown again after minimising: already counted
    counted = true;
    // The field texts and the zoom come from the two copies and are set at the first show only, so
    // a window that was hidden and shown again keeps the view the user left.
    syncFields();
    zoomToTransition();
    station->setOpenEditors(station->openEditors() + 1);
    // Waits for the first show because it records window(), which is the editor itself until it
    // has been placed in another window.
    installTapKeys();
}

// MARK: the working copies

void EditorView::setItem(const PlaylistItem& item) {
    // Compared before the copy is replaced; only another file makes the waveform load again.
    const bool urlChanged = item.url != edited.url;
    edited = item;
    itemEdited(urlChanged);
}

void EditorView::setNextItem(const PlaylistItem& item) {
    if (!editedNext) return;
    editedNext = item;
    if (station) applyLive(*editedNext, station->previewNext());
    emit nextItemChanged();
}

void EditorView::itemEdited(bool urlChanged) {
    if (urlChanged) loadWave(true);
    if (station) {
        applyLive(edited, station->preview());
        // A moved start-next marker takes effect in this editor's waiting transition preview.
        if (holdsTransitionPreview()) station->setPreviewTransitionAt(previewTransitionPoint());
    }
    emit itemChanged();
}

void EditorView::loadWave(bool first) {
    // With first false the partner is dereferenced unchecked, so the caller must know that there
    // is a B.
    QFutureWatcher<std::optional<WaveformData>>& watcher = first ? waveWatcherA : waveWatcherB;
    const QUrl url = first ? edited.url : editedNext->url;
    watcher.setFuture(WaveformCache::shared().waveform(url)); // a running build's result is dropped
}

// MARK: the timelines

void EditorView::setTrackWindow(double start, double visible) {
    trackFrom = start;
    trackSpan = visible;
    emit trackWindowChanged();
}

// The cursor has no signal of its own: listeners hear it through the window's signal and cannot
// tell which of the two moved.
void EditorView::setTrackCursor(double fileTime) {
    trackAt = fileTime;
    emit trackWindowChanged();
}

void EditorView::setTransWindow(double start, double visible) {
    transFrom = start;
    transSpan = visible;
    emit transWindowChanged();
}

void EditorView::setTransCursor(std::optional<double> time) {
    transAt = time;
    emit transWindowChanged();
}

void EditorView::setSB(double x) {
    PlaylistItem changed = edited;
    // B's start is not stored as a time on the timeline. It becomes A's start-next marker, from
    // which transition() computes sB again, so the field texts are refreshed only after setItem.
    changed.startNext = Transition::startNextFor(edited, x);
    setItem(changed);
    syncFields();
}

void EditorView::syncFields() {
    const Transition numbers = transition();
    overlapField = Transition::overlapText(numbers.overlap);
    startField = Transition::startText(numbers.sB);
    emit fieldsChanged();
}

// B's start at 45 % of the visible width, with the whole overlap and some of both sides.
void EditorView::zoomToTransition() {
    const Transition numbers = transition();
    // An overlap of 5 s in a total of 300 s shows min(302, 25) = 25 s, and the window begins 11.25
    // s before B. For a total of 6 s the first term wins and 8 s are shown.
    const double visible = std::min(numbers.transTotal + 2, std::max(numbers.overlap + 20, 10.0));
    setTransWindow(numbers.sB - 0.45 * visible, visible);
}

// MARK: the track mode's playback

void EditorView::playTrack(double t) {
    if (!station) return;
    // Also drops a waiting start of B and the transition point, which would otherwise bring B into
    // this playback.
    stopPreview();
    // The cue points and fades are taken off a copy, so the whole file can be heard while the
    // edited item keeps them.
    PlaylistItem whole = edited;
    whole.cueIn = 0;
    whole.cueOut.reset();
    whole.fadeIn.reset();
    whole.fadeOut.reset();
    // A missing file fails here at once; the deck reports what follows itself.
    (void)loadPreview(station->preview(), whole);
    // From here applyLive sends this deck only level and speed; a full marker update would hand it
    // the cue points and fades left out above.
    wholeFile = true;
    setTrackCursor(t);
    station->preview().seek(t);
    station->preview().play(0);
    const ViewWindow window = TrackEditor::keepInView({trackFrom, trackSpan}, t, finite(edited.duration));
    setTrackWindow(window.start, window.visible);
}

void EditorView::trackClicked(double t) {
    setTrackCursor(t);
    // The cursor moves in any case; the sound jumps only while the first deck plays the whole
    // file, not during a transition preview.
    if (station && station->preview().state() == DeckPlayer::State::playing && wholeFile) playTrack(t);
}

// MARK: the transition mode

void EditorView::makeCrossfade() {
    // Written as a negated comparison so that an overlap of NaN is refused as well.
    if (!editedNext || !(overlap() > 0)) return;
    // The crossfade changes both items, so it works on local copies; the setters then store them,
    // with the deck updates and signals that belong to an edit.
    PlaylistItem a = edited, b = *editedNext;
    TransitionEditor::makeCrossfade(a, b, crossfadeShape);
    setItem(a);
    setNextItem(b);
}

void EditorView::snapToEnd() {
    const Transition numbers = transition();
    // Nothing moves when snapped returns no value.
    if (const std::optional<double> to = TransitionEditor::snapped(numbers.sB, numbers.airA, transSpan)) setSB(*to);
}

void EditorView::playTransition(double t0) {
    if (!editedNext || !station) return;
    stopPreview();
    wholeFile = false;
    DeckPlayer& first = station->preview();
    DeckPlayer& second = station->previewNext();
    (void)loadPreview(first, edited); // a failed load drops what waits on it
    (void)loadPreview(second, *editedNext);
    const Transition numbers = transition();
    // The start time is never negative, and NaN counts as the beginning of the timeline.
    const double t = std::isnan(t0) ? 0.0 : std::max(t0, 0.0);
    const bool aSounds = numbers.airA > t;
    if (aSounds) {
        // Timeline seconds become file seconds through the rate: with cue-in 3, t = 10 and a rate
        // of 1.05, A starts at 13.5 in its file. A is started here only when B comes later;
        // otherwise the two wait for each other below.
        first.seek(edited.cueIn + t * numbers.rateA);
        if (numbers.sB > t) first.play(0);
    }
    if (numbers.sB <= t) {
        // B is already under way at t: with sB = 100, t = 104 and a rate of 1.5 it starts 6 file
        // seconds after its cue-in.
        second.seek(editedNext->cueIn + (t - numbers.sB) * numbers.rateB);
        // Both start together once both files are open.
        QPointer<DeckPlayer> a(&first), b(&second);
        const auto startBoth = [a, b, aSounds] {
            if (a && aSounds) a->play(0);
            if (b) b->play(0);
        };
        // Looks at the second deck only once the first is ready. If its file has opened by then
        // both start at once, else its own callback starts them, so the order in which the files
        // open does not matter.
        const auto afterSecond = [b, startBoth] {
            if (b && b->isLoading()) b->whenReady(startBoth);
            else startBoth();
        };
        if (first.isLoading()) first.whenReady(afterSecond);
        else afterSecond();
    } else {
        second.seek(editedNext->cueIn);
        // The margin is 5 ms of A's file time, converted to the timeline: a B that starts at A's
        // end or a hair after it is still brought in by the transition point. That needs A to be
        // sounding.
        if (numbers.sB <= numbers.airA + 0.005 / numbers.rateA && aSounds) {
            station->setPreviewTransitionAt(numbers.previewTransitionPoint);
        } else {
            // A gap after A, or a start in the silence between the two, has no running deck to
            // follow, so the clock decides: sB = 100.5 and t = 98 give 2500 ms.
            pendingNextStart->start(int(std::lround((numbers.sB - t) * 1000)));
        }
    }
    // Only a start outside the view moves it, to a tenth from the left edge: with a span of 30 and
    // t = 50 the window runs from 47 to 77.
    if (transFrom > t || t > transFrom + transSpan) setTransWindow(t - 0.1 * transSpan, transSpan);
}

// MARK: markers by tapping and by suggestion

void EditorView::tapMarker(MarkerKind kind) {
    if (!station) return;
    // A deck counts only while it is playing this very file; a loaded or halted deck is passed
    // over.
    const auto plays = [](const DeckPlayer& deck, const QUrl& url) {
        return deck.state() == DeckPlayer::State::playing && deck.item() && deck.item()->url == url;
    };
    std::optional<double> at;
    QString source;
    bool onPartner = false;
    if (plays(station->preview(), edited.url)) {
        at = station->preview().livePosition();
        source = L("afspeelpositie");
    } else if (editedNext && plays(station->previewNext(), editedNext->url)) {
        at = station->previewNext().livePosition();
        source = L("afspeelpositie volgende");
        onPartner = true;
    } else {
        // The first match wins, so the order of this list decides when the file plays on several
        // decks at once.
        std::vector<DeckPlayer*> decks{&station->playerA(), &station->playerB()};
        for (DeckPlayer* cart : station->carts()) decks.push_back(cart);
        for (DeckPlayer* pad : station->jingles().allDecks()) decks.push_back(pad);
        for (DeckPlayer* deck : decks)
            if (plays(*deck, edited.url)) {
                at = deck->livePosition();
                source = L("player");
                break;
            }
    }
    if (!at) {
        // The track cursor is a time in A's file, so without a playing deck the marker goes to A,
        // never to the partner.
        at = trackAt;
        source = L("cursor");
    }
    PlaylistItem target = onPartner ? *editedNext : edited;
    set(kind, at, target);
    if (onPartner) setNextItem(target);
    else setItem(target);

    lastTap = kind;
    // The time shown is read back from the item after the marker was set, so it tells what was
    // stored rather than what was asked for.
    tapFeedback =
        L("%1 gezet op %2 (%3)").arg(vorn::label(kind), TimeFormat::precise(position(kind, target).value_or(0)), source);
    emit tapChanged();
    // The lit cell goes dark after 0.4 s, unless a later tap of another kind took the light.
    QTimer::singleShot(400, this, [this, kind] {
        if (lastTap != kind) return;
        lastTap.reset();
        emit tapChanged();
    });
}

std::optional<double> EditorView::suggestedIntro(const PlaylistItem& item, std::optional<double> result) {
    if (!result || !std::isfinite(*result)) return std::nullopt;
    // Kept between 0 and the duration: in a file of 200 s a result of 203 becomes 200, and -0.5
    // becomes 0.
    return std::min(finite(item.duration), std::max(*result, 0.0));
}

void EditorView::suggestIntro() {
    // One estimate at a time; the flag falls again when the watcher reports the end.
    if (suggestionRuns) return;
    suggestionRuns = true;
    emit suggestingChanged();
    // The worker gets its own copy, so the user can go on editing while it runs. The tempo is
    // looked up here too, before the task starts, and stays empty for a file that the library does
    // not list.
    const PlaylistItem copy = edited;
    std::optional<double> bpm;
    const QString path = copy.url.toLocalFile();
    for (const LibraryTrack& track : Library::shared().tracks())
        if (track.path() == path) {
            bpm = track.bpm();
            break;
        }
    // A QPromise can be moved but not copied; the shared pointer lets the task's lambda be copied
    // and keeps the promise alive until the work is done.
    auto promise = std::make_shared<QPromise<std::optional<double>>>();
    suggestion.setFuture(promise->future()); // a closed editor takes its watcher along
    promise->start();
    AnalysisThreads::pool().start([promise, copy, bpm] {
        const double end = copy.effectiveEnd();
        promise->addResult(IntroDetector::suggest(copy.url, copy.cueIn, end, bpm));
        promise->finish();
    });
}

void EditorView::installTapKeys() {
    // Showing the editor again or calling this twice must not install the filter anew, which would
    // move it to the front of the application's filters.
    if (keysInstalled) return;
    keysInstalled = true;
    EditorFocus::shared().setLastEditor(this);
    EditorFocus::shared().addEditorWindow(window());
    qApp->installEventFilter(this);
}

// Each open editor sees every key of the application first and takes only its own.
bool EditorView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Activating the window is enough to become the last editor, even before a key is pressed in
    // it.
    if (type == QEvent::WindowActivate && watched == window()) EditorFocus::shared().setLastEditor(this);
    // Qt sends a key through the window object before it reaches a widget, and this filter sees
    // both. Only the widget's event is handled, so that one press sets one marker.
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QWidget* own = window();
    EditorFocus& focus = EditorFocus::shared();
    // Repeated at each key because the editor may have moved to another window since; a window
    // already known is not added twice.
    focus.addEditorWindow(own);
    const QWidget* from = static_cast<QWidget*>(watched)->window();
    const std::optional<int> digit = EditorFocus::digit(*key);
    if (!EditorFocus::takes(from, own, isVisible() && own->isVisible(), focus.editorWindows(),
                            focus.lastEditor() == this, key->modifiers(), digit))
        return QWidget::eventFilter(watched, event);
    // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary KeyPress, which then
    // comes back here and sets the marker.
    event->accept();
    if (type == QEvent::ShortcutOverride) return true; // no shortcut fires for a marker key
    if (key->isAutoRepeat()) return true;             // a held key sets the marker once
    if (from == own) focus.setLastEditor(this);
    // takes() has let through only 1 to 6, so the digit is present and the index runs from 0 to 5.
    tapMarker(allMarkerKinds().value(*digit - 1));
    return true;
}

// MARK: the preview decks

std::error_code EditorView::loadPreview(DeckPlayer& deck, const PlaylistItem& copy) {
    // Any deck other than the first counts as the second, so callers must pass one of the two
    // preview decks. Loading through the hold is what later lets the destructor tell this editor's
    // load from someone else's.
    PreviewHold* hold = &deck == previewHold->deck() ? previewHold : previewNextHold;
    return hold->load(copy);
}

bool EditorView::holdsTransitionPreview() const {
    // The transition point belongs to the station and may have been set for another editor; it
    // counts as this one's only while the first deck still holds what was loaded here.
    return station && station->previewTransitionAt() && previewHold->holds();
}

QWidget* EditorView::transitionEditor() const { return transitionPage; }

bool EditorView::nextStartPending() const { return pendingNextStart->isActive(); }

void EditorView::stopPreview() {
    // The timer is the editor's own, so it is stopped even when the station is gone.
    pendingNextStart->stop();
    if (!station) return;
    station->setPreviewTransitionAt(std::nullopt);
    for (DeckPlayer* deck : {&station->preview(), &station->previewNext()})
        if (deck->isActive()) deck->stop();
}

void EditorView::applyLive(const PlaylistItem& item, DeckPlayer& deck) {
    if (!deck.isActive()) return;
    // A deck that has since been given another file is left alone.
    if (!deck.item() || deck.item()->url != item.url) return;
    if (wholeFile && &deck == previewHold->deck()) deck.updateLevelAndSpeed(item.gainDB, item.speed);
    else deck.updateMarkers(item);
}

// MARK: the footer

QString EditorView::resetLabel() const {
    return shownMode == Mode::transition && editedNext ? L("Beide tracks terugzetten") : L("Alles terugzetten");
}

void EditorView::reset() {
    setItem(resetCopy(edited));
    // In track mode only A is reset, even when there is a B, as the button's label says.
    if (shownMode == Mode::transition && editedNext) setNextItem(resetCopy(*editedNext));
    // The overlap and start texts depend on both copies, so they are refreshed after both resets.
    syncFields();
}

void EditorView::save() {
    if (station) {
        station->updateItem(edited);
        // A is stored even when nothing changed, B only when it differs from the copy the editor
        // began with.
        if (editedNext && editedNext != startedNext) station->updateItem(*editedNext);
    }
    // The library is read again only after the station has been given both items.
    Library::shared().reload();
    close();
}

void EditorView::cancel() { close(); }

void EditorView::close() {
    // This is the last step of saving and cancelling, and nothing of the editor is used after it,
    // since closing may take the editor along.
    if (auxClose) auxClose();
    else window()->close();
}

} // namespace vorn
