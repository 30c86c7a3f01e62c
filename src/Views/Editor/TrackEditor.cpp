/*
 * Lays out the single-track editor: header, lane with cursor and playhead, ruler, transport bar
 * and marker table. The item, the visible window, the cursor and the waves are read from the
 * EditorView; buttons, clicks, scrolling and the moving playhead write to it, and its signals lead
 * to followWindow, which hands the same window to lane, ruler and playhead. State changes of the
 * preview deck go to followPreview instead. build has to run before any of these, as they use the
 * widgets it creates.
 */
#include "Views/Editor/TrackEditor.h"

#include "Audio/Decks/DeckPlayer.h"
#include "Core/AppLanguage.h"
#include "Core/TimeFormat.h"
#include "Playout/Station/Station.h"
#include "Views/Editor/CursorLine.h"
#include "Views/Editor/EditableLane.h"
#include "Views/Editor/EditorStyle.h"
#include "Views/Editor/EditorView.h"
#include "Views/Editor/MarkerTable.h"
#include "Views/Editor/PlayheadLayer.h"
#include "Views/Editor/RulerView.h"
#include "Views/Editor/ScrollZoomModifier.h"
#include "Views/Editor/TrackLabel.h"
#include "Views/Kit/BevelButtonStyle.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// NaN or infinity in an item would spread through the window arithmetic below, so it counts as 0.
double finite(double value) { return std::isfinite(value) ? value : 0.0; }

double endOf(const PlaylistItem& item) {
    const double duration = finite(item.duration);
    return item.cueOut ? std::min(duration, finite(*item.cueOut)) : duration;
}

// The lane box's ground: a rounded rectangle in the lane colour with a faint rim.
class LaneBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A pen of width 1 is centred on its path, so the half-pixel inset keeps the rim whole
        // inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, EditorStyle::lane());
        painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
        painter.drawPath(shape);
    }
};

// The transport bar's raised ground.
class TransportBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, EditorStyle::header());
    }
};

BevelButtonStyle toolStyle() { return {grey(0.32), false, true, 26}; }

} // namespace

ViewWindow TrackEditor::preset(Preset preset, const PlaylistItem& item) {
    const double duration = finite(item.duration);
    ViewWindow window;
    switch (preset) {
    case Preset::begin:
        // Starts two seconds before the cue-in: a cue-in at 10 gives the window 8 to 28. Items
        // shorter than 20 s get a window of their own length.
        window.visible = std::min(20.0, duration);
        window.start = std::max(0.0, finite(item.cueIn) - 2);
        break;
    case Preset::end:
        window.visible = std::min(25.0, duration);
        // Puts the end at 85 % of the window, unless the window would then run past the file. With
        // duration 200 and cue-out 190 the start is 190 - 21.25 = 168.75; without a cue-out 178.75
        // is cut to 175, so the window stops at 200.
        window.start = std::max(0.0, std::min(endOf(item) - 0.85 * window.visible, duration - window.visible));
        break;
    case Preset::all:
        // At least one second, so that an item without a length does not give a window of zero
        // width.
        window.visible = std::max(duration, 1.0);
        window.start = 0;
        break;
    }
    return window;
}

double TrackEditor::lastFiveSeconds(const PlaylistItem& item) {
    // The five seconds are scaled by the speed, since the result is a place in the file: at speed
    // 1.1 and an end of 190 it is 184.5. It never lies before the cue-in.
    return std::max(finite(item.cueIn), endOf(item) - 5 * item.clampedSpeed());
}

ViewWindow TrackEditor::keepInView(ViewWindow window, double t, double duration) {
    // A time already in view leaves the window alone. Otherwise it lands a tenth in from the left:
    // t 30 with a window of 0 to 20 and duration 200 gives start 28. Near the end the window stops
    // at the duration, and the outer max keeps the start at 0 when the item is shorter than the
    // window.
    if (t < window.start || t > window.start + window.visible)
        window.start = std::max(0.0, std::min(t - 0.1 * window.visible, duration - window.visible));
    return window;
}

TrackEditor::TrackEditor(EditorView& editor, Station& station, QWidget* parent)
    : QWidget(parent), editor(editor), station(station) {
    build();
    // The lane plays cue-in at cue-in's own second: every change of the item moves it.
    connect(&editor, &EditorView::itemChanged, this, [this] {
        label->refresh();
        followWindow();
    });
    connect(&editor, &EditorView::trackWindowChanged, this, &TrackEditor::followWindow);
    connect(&editor, &EditorView::wavesChanged, this, [this] {
        label->setWave(this->editor.wave());
        followWindow();
    });
    connect(&station.preview(), &DeckPlayer::stateChanged, this, &TrackEditor::followPreview);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &TrackEditor::retranslate);
    // The signals report later changes, so the first texts, window and Stop state are set here.
    retranslate();
    followWindow();
    followPreview();
}

void TrackEditor::build() {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    // 190 points high, more where the header needs it for all its rows, and no more.
    auto* box = new LaneBox;
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStrut(190);
    label = new TrackLabel({[this] { return editor.item(); }, [this](const PlaylistItem& item) { editor.setItem(item); }},
                           editor.wave(), Theme::playerA(), std::nullopt);
    label->setFixedWidth(170);
    row->addWidget(label);
    auto* divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette faint = divider->palette();
    faint.setColor(QPalette::Window, QColor(255, 255, 255, 26));
    divider->setPalette(faint);
    row->addWidget(divider);
    area = new QWidget;
    // area is a plain QWidget without a layout, so its resize is caught by the filter and its
    // children are placed in layoutTimeline.
    area->installEventFilter(this);
    row->addWidget(area, 1);
    stack->addWidget(box);

    EditableLane::Callbacks callbacks;
    callbacks.onClick = [this](double t) { editor.trackClicked(t); };
    callbacks.onDoubleClick = [this](double t) {
        editor.setTrackCursor(t);
        editor.playTrack(t);
    };
    trackLane = new EditableLane(
        {[this] { return editor.item(); }, [this](const PlaylistItem& item) { editor.setItem(item); }}, callbacks, area);
    cursor = new CursorLine(area);
    head = new PlayheadLayer(station.preview(), station.previewNext(), area);
    head->setOnFollow([this](double t) {
        ViewWindow window{editor.trackStart(), editor.trackVisible()};
        window.follow(t, finite(editor.item().duration));
        editor.setTrackWindow(window.start, window.visible);
    });
    // area owns the filter as its parent, so nothing here keeps or deletes it. The length passed
    // to pan is at least 1, also for an item without a duration.
    new ScrollZoomModifier(*area, [this](double dx, double factor, double fraction) {
        ViewWindow window{editor.trackStart(), editor.trackVisible()};
        window.pan(dx, factor, fraction, area->width(), 0.5, std::max(finite(editor.item().duration), 1.0));
        editor.setTrackWindow(window.start, window.visible);
    });

    auto* rulerRow = new QHBoxLayout;
    rulerRow->setSpacing(0);
    // The 170 of the label and the 1 of the divider, so that the ruler starts where the lane does;
    // change them together.
    rulerRow->addSpacing(171);
    rulerView = new RulerView;
    rulerRow->addWidget(rulerView, 1);
    stack->addLayout(rulerRow);

    auto* bar = new TransportBar;
    auto* transport = new QHBoxLayout(bar);
    transport->setContentsMargins(6, 6, 6, 6);
    transport->setSpacing(8);
    play = new BevelButton(QString(), {Theme::stateNext(), false, true, 26});
    play->setIcon(SymbolIcon::icon(QStringLiteral("play.fill")));
    stop = new BevelButton(QString(), toolStyle());
    stop->setIcon(SymbolIcon::icon(QStringLiteral("stop.fill")));
    lastFive = new BevelButton(QString(), toolStyle());
    lastFive->setIcon(SymbolIcon::icon(QStringLiteral("forward.end.fill")));
    cursorShown = new QLabel;
    cursorShown->setTextFormat(Qt::PlainText);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(12);
    cursorShown->setFont(digits);
    for (QWidget* each : {static_cast<QWidget*>(play), static_cast<QWidget*>(stop), static_cast<QWidget*>(lastFive),
                          static_cast<QWidget*>(cursorShown)})
        transport->addWidget(each);
    transport->addStretch(1);
    for (int i = 0; i < 3; ++i) {
        presets[i] = new BevelButton(QString(), toolStyle());
        transport->addWidget(presets[i]);
        connect(presets[i], &QPushButton::clicked, this, [this, i] {
            // Button index and Preset value are the same number, and retranslate relies on that
            // too: the enum's values must stay 0 to 2.
            const ViewWindow window = preset(Preset(i), editor.item());
            editor.setTrackWindow(window.start, window.visible);
        });
    }
    stack->addWidget(bar);
    markers = new MarkerTable(editor);
    stack->addWidget(markers);
    stack->addStretch(1);

    connect(play, &QPushButton::clicked, this, [this] { editor.playTrack(editor.trackCursor()); });
    connect(stop, &QPushButton::clicked, this, [this] { editor.stopPreview(); });
    connect(lastFive, &QPushButton::clicked, this, [this] { editor.playTrack(lastFiveSeconds(editor.item())); });
    // Window shortcuts of the editor's own window: the main window's keys stay its own.
    auto* playKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Going through click runs the same slot as the mouse and does nothing while the button is
    // disabled.
    connect(playKey, &QShortcut::activated, play, &QPushButton::click);
    auto* stopKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this);
    connect(stopKey, &QShortcut::activated, stop, &QPushButton::click);
}

void TrackEditor::retranslate() {
    play->setText(L("Vanaf cursor"));
    stop->setText(L("Stop"));
    lastFive->setText(L("Laatste 5 s"));
    presets[int(Preset::begin)]->setText(L("Begin"));
    presets[int(Preset::end)]->setText(L("Einde"));
    presets[int(Preset::all)]->setText(L("Alles"));
}

BevelButton* TrackEditor::presetButton(Preset which) const { return presets[int(which)]; }

bool TrackEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area && event->type() == QEvent::Resize) layoutTimeline();
    return QWidget::eventFilter(watched, event);
}

void TrackEditor::layoutTimeline() {
    trackLane->setGeometry(area->rect());
    head->setGeometry(area->rect());
    const double visible = editor.trackVisible();
    // With the cursor at 15, a start of 10, 20 visible and 800 pixels this gives 200. A window
    // without length gives NaN instead of a division by zero.
    const double x = visible > 0 ? (editor.trackCursor() - editor.trackStart()) / visible * area->width()
                                 : std::numeric_limits<double>::quiet_NaN();
    cursor->place(x);
    cursor->raise();
    // Raised last, so the playhead lies over the cursor and both lie over the lane.
    head->raise();
}

void TrackEditor::followWindow() {
    EditableLane::Fields fields;
    fields.wave = editor.wave();
    fields.color = Theme::playerA();
    fields.viewStart = editor.trackStart();
    fields.visible = editor.trackVisible();
    fields.laneStart = finite(editor.item().cueIn);
    fields.rate = 1;
    fields.showFullFile = true;
    fields.showMarkers = true;
    trackLane->setFields(fields);
    rulerView->setWindow(editor.trackStart(), editor.trackVisible());
    head->setWindow(editor.trackStart(), editor.trackVisible());
    cursorShown->setText(QStringLiteral("Cursor ") + TimeFormat::precise(editor.trackCursor()));
    // The cursor's x depends on the window, so it has to be placed anew even when area keeps its
    // size.
    layoutTimeline();
}

// The playhead shows only the whole-file playback of this editor's item; "Stop" is lit
// while the preview deck plays or pauses.
void TrackEditor::followPreview() {
    BevelButtonStyle look = toolStyle();
    look.active = station.preview().isActive();
    stop->setBevelStyle(look);
    // The mapping asks the editor and the deck at each call, so it gives no line once the deck
    // holds another file or the preview is not the full one. setMapping also runs frame, so the
    // line is brought up to date at each state change.
    head->setMapping([this](const DeckPlayer& first, const DeckPlayer&) -> std::optional<double> {
        if (!editor.previewIsFull() || !first.item() || first.item()->url != editor.item().url || !first.isActive())
            return std::nullopt;
        return first.livePosition();
    });
}

} // namespace vorn
