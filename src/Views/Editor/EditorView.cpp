#include "Views/Editor/EditorView.h"

#include "Audio/Analysis/WaveformCache.h"
#include "Audio/Decks/DeckPlayer.h"
#include "Core/AppLanguage.h"
#include "Library/Library.h"
#include "Playout/Station/Station.h"
#include "Views/Editor/EditorStyle.h"
#include "Views/Editor/PreviewHold.h"
#include "Views/Kit/Divider.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Kit/TextStyle.h"

#include <QHBoxLayout>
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
    trackSpan = std::max(finite(edited.duration), 1.0);
    trackAt = finite(edited.cueIn);
    previewHold = new PreviewHold(station.preview(), this);
    previewNextHold = new PreviewHold(station.previewNext(), this);

    connect(&waveWatcherA, &QFutureWatcherBase::finished, this, [this] {
        waveA = waveWatcherA.result();
        emit wavesChanged();
    });
    connect(&waveWatcherB, &QFutureWatcherBase::finished, this, [this] {
        waveB = waveWatcherB.result();
        emit wavesChanged();
    });
    loadWave(true);
    if (editedNext) loadWave(false);

    build();
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &EditorView::retranslate);
}

// Going away: the count drops once, and what this editor put on the preview decks stops,
// unless someone else has loaded them since.
EditorView::~EditorView() {
    if (!station) return;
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
    setMinimumSize(1000, 540);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);

    auto* top = new QHBoxLayout;
    modes = new SegmentedControl;
    modes->setFixedWidth(240);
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
    trackPage = new QWidget;
    transitionArea = new QStackedWidget;
    transitionPage = new QWidget;
    noPartner = styledLabel(QString(), TextStyle::body, true);
    noPartner->setAlignment(Qt::AlignCenter);
    transitionArea->addWidget(transitionPage);
    transitionArea->addWidget(noPartner);
    transitionArea->setCurrentWidget(editedNext ? transitionPage : static_cast<QWidget*>(noPartner));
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
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, &EditorView::save);
    }

    retranslate();
    showMode();
}

void EditorView::retranslate() {
    modes->setSegments({{label(Mode::transition), {}}, {label(Mode::track), {}}});
    helpLine->setText(L("klik = cursor · dubbelklik = afspelen · ◆ = fades · S/E = inkorten · scrollen = "
                        "verschuiven · pinch/Alt = zoomen"));
    noPartner->setText(L("Er is geen volgend nummer voor een overgang."));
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
    syncFields();
    zoomToTransition();
    station->setOpenEditors(station->openEditors() + 1);
}

// MARK: the working copies

void EditorView::setItem(const PlaylistItem& item) {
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
    const double visible = std::min(numbers.transTotal + 2, std::max(numbers.overlap + 20, 10.0));
    setTransWindow(numbers.sB - 0.45 * visible, visible);
}

// MARK: the preview decks

std::error_code EditorView::loadPreview(DeckPlayer& deck, const PlaylistItem& copy) {
    PreviewHold* hold = &deck == previewHold->deck() ? previewHold : previewNextHold;
    return hold->load(copy);
}

bool EditorView::holdsTransitionPreview() const {
    return station && station->previewTransitionAt() && previewHold->holds();
}

void EditorView::stopPreview() {
    if (!station) return;
    station->setPreviewTransitionAt(std::nullopt);
    for (DeckPlayer* deck : {&station->preview(), &station->previewNext()})
        if (deck->isActive()) deck->stop();
}

void EditorView::applyLive(const PlaylistItem& item, DeckPlayer& deck) {
    if (!deck.isActive()) return;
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
    if (shownMode == Mode::transition && editedNext) setNextItem(resetCopy(*editedNext));
    syncFields();
}

void EditorView::save() {
    if (station) {
        station->updateItem(edited);
        if (editedNext && editedNext != startedNext) station->updateItem(*editedNext);
    }
    Library::shared().reload();
    close();
}

void EditorView::cancel() { close(); }

void EditorView::close() {
    if (auxClose) auxClose();
    else window()->close();
}

} // namespace vorn
