/*
 * Edits the join between two playlist items: static functions classify, colour, summarise and
 * parse it without a widget, and the widget shows both items on one timeline of air seconds. The
 * items, B's start, the cursor and the visible window are read from and written to the EditorView,
 * not kept here. Controls, drags and typed values call its setters, and its signals lead to
 * refresh(), which hands new values to the lanes, ruler, shading and playhead and ends in
 * layoutTimeline(). build() must run before the signals are connected, because the slots use its
 * widgets without a null check.
 */
#include "Views/Editor/TransitionEditor.h"

#include "Audio/Decks/DeckPlayer.h"
#include "Core/AppLanguage.h"
#include "Core/TimeFormat.h"
#include "Playout/Station/Station.h"
#include "Views/Editor/CursorLine.h"
#include "Views/Editor/EditableLane.h"
#include "Views/Editor/EditorStyle.h"
#include "Views/Editor/EditorView.h"
#include "Views/Editor/OverlapShading.h"
#include "Views/Editor/PlayheadLayer.h"
#include "Views/Editor/RulerView.h"
#include "Views/Editor/ScrollZoomModifier.h"
#include "Views/Editor/TrackLabel.h"
#include "Views/Editor/ViewWindow.h"
#include "Views/Kit/BevelButtonStyle.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

namespace vorn {

namespace {

// Formats in the C locale and then swaps the point for a comma, so the result doesn't depend on
// the system locale: 3.456 gives "3,46". NaN and infinity are shown as "0,00".
QString twoDecimals(double value) {
    return QLocale::c().toString(std::isfinite(value) ? value : 0.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Shared look of the plain transport buttons. followPreview() starts from this same style for the
// stop button and changes its active flag only.
BevelButtonStyle toolStyle() { return {grey(0.32), false, true, 26}; }

QFont monospaced(int pixels) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    return font;
}

// A rounded ground in one colour, with a faint rim when asked.
class Ground : public QWidget {
public:
    Ground(QColor colour, double radius, bool rim) : colour(std::move(colour)), radius(radius), rim(rim) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the one-pixel rim on pixel centres, so it is drawn sharp and
        // isn't cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.fillPath(shape, colour);
        if (rim) {
            painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
            painter.drawPath(shape);
        }
    }

private:
    QColor colour;
    double radius;
    bool rim;
};

} // namespace

// MARK: the rules

QString TransitionEditor::kindLabel(const PlaylistItem& a, const PlaylistItem& b) {
    const Transition t = Transition::of(a, b);
    if (t.sB - t.airA > 0.0005) return L("gat");
    if (t.overlap <= 0.0005) return L("aansluitend");
    // Fade points are positions in the file, so dividing by the item's rate turns their length
    // into air seconds, comparable with the overlap. With endA 200, fadeOut 195.8 and rateA 1.05
    // the fade lasts 4 s on air. A fade that isn't set counts as 0.
    const double fadeA = a.fadeOut ? (t.endA - *a.fadeOut) / t.rateA : 0.0;
    const double fadeB = b.fadeIn ? *b.fadeIn / t.rateB : 0.0;
    if (fadeA <= 0 && fadeB <= 0) return L("overlap zonder fades");
    // Both fades may differ from the overlap by a tenth of it, but by 0.05 s at the least: an
    // overlap of 4 s allows 0.4 s, one of 0.3 s allows 0.05 s. If one fade falls outside that, the
    // crossfade is called partial.
    const double tolerance = std::max(0.1 * t.overlap, 0.05);
    if (std::fabs(fadeA - t.overlap) <= tolerance && std::fabs(fadeB - t.overlap) <= tolerance)
        return QStringLiteral("crossfade");
    return L("gedeeltelijke crossfade");
}

// Compares with translated text, so the kind must come from kindLabel() in the language that is
// current now; refresh() calls the two right after each other. A gap and a tight join share the
// grey at the end.
QColor TransitionEditor::kindColor(const QString& kind) {
    if (kind == QLatin1String("crossfade")) return Theme::ready();
    if (kind == L("gedeeltelijke crossfade")) return Theme::warn();
    if (kind == L("overlap zonder fades")) return Theme::onAir();
    return grey(0.6);
}

std::optional<double> TransitionEditor::snapped(double sB, double airA, double visible) {
    // The catch range grows with the zoom level: with 60 s in view it is 0.6 s, and below 25 s in
    // view the fixed 0.25 s takes over. The comparison is strict, so a start exactly at the limit
    // stays where it is.
    if (std::fabs(sB - airA) < std::max(0.01 * visible, 0.25)) return airA;
    return std::nullopt;
}

std::optional<double> TransitionEditor::parseNumber(const QString& typed) {
    QString text = typed;
    while (!text.isEmpty() && (text.front() == QLatin1Char(' ') || text.front() == QLatin1Char('\t'))) text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t'))) text.chop(1);
    // Comma and point both work as the decimal sign. A number with both, such as "1.234,5", ends
    // up with two points and is refused below because the conversion stops at the second.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const QByteArray bytes = text.toUtf8();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // One sign of either kind first: the conversion itself takes no "+".
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    // from_chars would take a "-" of its own, so without this test "--3" would pass as a number
    // with two signs. A lone sign is refused here too.
    if (begin == end || *begin == '+' || *begin == '-') return std::nullopt;
    double value = 0;
    const auto [stop, failure] = std::from_chars(begin, end, value);
    // The whole text has to be used up, so "3 s" is no number. from_chars also reads "inf" and
    // "nan", which the last test keeps out.
    if (failure != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> TransitionEditor::parseTime(const QString& typed) {
    QString text = typed;
    while (!text.isEmpty() && (text.front() == QLatin1Char(' ') || text.front() == QLatin1Char('\t'))) text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t'))) text.chop(1);
    const QStringList parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Each part moves the total up by a factor of 60: "3:21,500" gives 3 * 60 + 21.5 = 201.5 s,
    // and "1:02:03" gives 3723 s. The parts go through parseNumber(), so each may have decimals.
    if (parts.size() == 2 || parts.size() == 3) {
        double total = 0;
        bool numbers = true;
        for (const QString& part : parts) {
            const std::optional<double> value = parseNumber(part);
            if (!value) {
                numbers = false;
                break;
            }
            total = total * 60 + *value;
        }
        if (numbers) return total;
    }
    // Reached by plain seconds such as "95", but also by text with a bad part or too many parts.
    // The latter still holds its colons, so parseNumber() turns it down.
    return parseNumber(text);
}

// Without a start of its own on A, and with a general crossfade above 0.05 s, the text names that
// crossfade instead of the computed join. Otherwise it gives B's start, followed by the kind with
// its length, the gap, or a tight join, using the same 0.0005 s limits as kindLabel().
QString TransitionEditor::summary(const PlaylistItem& a, const PlaylistItem& b, double crossfade) {
    if (!a.startNext && crossfade > 0.05)
        return L("Geen eigen overgang: in Automatisch de algemene crossfade (%1 s)").arg(twoDecimals(crossfade));
    const Transition t = Transition::of(a, b);
    QString text = L("B start op %1").arg(TimeFormat::precise(t.sB));
    if (t.overlap > 0.0005)
        text += QStringLiteral("  ·  ") + kindLabel(a, b) + QLatin1Char(' ') + twoDecimals(t.overlap) + QStringLiteral(" s");
    else if (t.sB - t.airA > 0.0005)
        text += L("  ·  gat %1 s").arg(twoDecimals(std::max(t.sB - t.airA, 0.0)));
    else
        text += L("  ·  aansluitend");
    return text;
}

void TransitionEditor::makeCrossfade(PlaylistItem& a, PlaylistItem& b, FadeShape shape) {
    const Transition t = Transition::of(a, b);
    // Written as a negation so that a NaN overlap also leaves both items untouched.
    if (!(t.overlap > 0)) return;
    // Converts air time back to file time, the reverse of the division in kindLabel(). With A's
    // cueIn at 2, sB 196 and rateA 1, A starts to fade at 198 in its file. B's fade is a length:
    // an overlap of 4 s at rateB 1.05 is stored as 4.2.
    a.fadeOut = a.cueIn + t.sB * t.rateA;
    b.fadeIn = t.overlap * t.rateB;
    const std::optional<FadeShape> stored = shape == FadeShape::sCurve ? std::nullopt : std::optional(shape);
    a.fadeShape = stored;
    b.fadeShape = stored;
}

// MARK: the view

TransitionEditor::TransitionEditor(EditorView& editor, Station& station, QWidget* parent)
    : QWidget(parent), editor(editor), station(station) {
    // The widgets must exist before the first signal can arrive. The two calls at the end of the
    // constructor then fill in the texts, the timeline and the playhead mapping, which build()
    // leaves open.
    build();
    connect(&editor, &EditorView::itemChanged, this, &TransitionEditor::refresh);
    connect(&editor, &EditorView::nextItemChanged, this, &TransitionEditor::refresh);
    connect(&editor, &EditorView::transWindowChanged, this, &TransitionEditor::refresh);
    // Only the text of the two fields is replaced here. commitOverlap() and commitStart() rely on
    // this route to put the editor's value back after unreadable input.
    connect(&editor, &EditorView::fieldsChanged, this, [this] {
        overlap->setText(this->editor.overlapText());
        start->setText(this->editor.startText());
    });
    // The labels are given the waves only here and when they are made, while the lanes get theirs
    // on each refresh().
    connect(&editor, &EditorView::wavesChanged, this, [this] {
        labels[0]->setWave(this->editor.wave());
        labels[1]->setWave(this->editor.nextWave());
        refresh();
    });
    for (DeckPlayer* deck : {&station.preview(), &station.previewNext()})
        connect(deck, &DeckPlayer::stateChanged, this, &TransitionEditor::followPreview);
    connect(&station, &Station::crossfadeChanged, this, &TransitionEditor::refresh);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &TransitionEditor::retranslate);
    retranslate();
    followPreview();
}

void TransitionEditor::build() {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    // The controls: overlap, start, summary, crossfade, butt.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(14);
    auto* overlapGroup = new QHBoxLayout;
    overlapGroup->setSpacing(6);
    overlapName = styledLabel(QString(), TextStyle::callout, true);
    overlap = new QLineEdit;
    overlap->setFont(monospaced(12));
    overlap->setFixedWidth(70);
    overlapUnit = styledLabel(QStringLiteral("s"), TextStyle::callout, true);
    for (QWidget* each : {static_cast<QWidget*>(overlapName), static_cast<QWidget*>(overlap),
                          static_cast<QWidget*>(overlapUnit)})
        overlapGroup->addWidget(each);
    controls->addLayout(overlapGroup);
    auto* startGroup = new QHBoxLayout;
    startGroup->setSpacing(6);
    startName = styledLabel(QString(), TextStyle::callout, true);
    start = new QLineEdit;
    start->setFont(monospaced(12));
    start->setFixedWidth(90);
    startGroup->addWidget(startName);
    startGroup->addWidget(start);
    controls->addLayout(startGroup);
    // The summary takes the flexible room before the crossfade controls, shortened to it.
    summaryShown = new ElidedLabel;
    summaryShown->setFont(monospaced(11));
    summaryShown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls->addWidget(summaryShown, 1);
    shape = wheelGuarded(new QComboBox);
    shape->setFixedWidth(120);
    for (FadeShape each : allFadeShapes()) shape->addItem(label(each));
    // activated is sent for a choice by the user only, so the setCurrentIndex() in refresh()
    // doesn't come back here as a change. The index is a place in allFadeShapes(), the order in
    // which the items were added.
    connect(shape, &QComboBox::activated, this, [this](int index) { editor.setCrossShape(allFadeShapes().value(index)); });
    crossfade = new QPushButton;
    crossfade->setIcon(SymbolIcon::icon(QStringLiteral("wand.and.stars")));
    connect(crossfade, &QPushButton::clicked, this, [this] { editor.makeCrossfade(); });
    butt = new QPushButton;
    // Puts B's start on A's end in air time, which leaves neither gap nor overlap.
    connect(butt, &QPushButton::clicked, this, [this] { editor.setSB(editor.transition().airA); });
    controls->addWidget(shape);
    controls->addWidget(crossfade);
    controls->addWidget(butt);
    stack->addLayout(controls);
    // Return in a field commits that field only; the window's Return ("Bewaren") waits.
    for (QLineEdit* field : {overlap, start}) field->installEventFilter(this);

    // The timeline box: the two headers beside the timeline.
    // 350 points high, more where the two headers need it for all their rows, and no more.
    auto* box = new Ground(EditorStyle::lane(), 8, true);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStrut(350);
    auto* headers = new QVBoxLayout;
    headers->setSpacing(0);
    // As high as the ruler, so that the headers begin level with the lanes beside them.
    headers->addSpacing(22);
    labels[0] = new TrackLabel({[this] { return editor.item(); }, [this](const PlaylistItem& item) { editor.setItem(item); }},
                               editor.wave(), Theme::playerA(), QStringLiteral("A"));
    // There may be no next item yet when the B label or lane reads its value, so A's item stands
    // in. refresh() returns early in that case.
    const auto nextRead = [this] { return editor.nextItem().value_or(editor.item()); };
    labels[1] = new TrackLabel({nextRead, [this](const PlaylistItem& item) { editor.setNextItem(item); }},
                               editor.nextWave(), Theme::playerB(), QStringLiteral("B"));
    for (TrackLabel* each : labels) each->setFixedWidth(170);
    headers->addWidget(labels[0], 1);
    headers->addWidget(labels[1], 1);
    row->addLayout(headers);
    auto* separator = new QWidget;
    separator->setFixedWidth(1);
    separator->setAutoFillBackground(true);
    QPalette faint = separator->palette();
    faint.setColor(QPalette::Window, QColor(255, 255, 255, 26));
    separator->setPalette(faint);
    row->addWidget(separator);
    area = new QWidget;
    area->installEventFilter(this);
    row->addWidget(area, 1);
    stack->addWidget(box);

    ruler = new RulerView(area);
    ruler->setFixedHeight(22);
    ruler->installEventFilter(this);
    shading = new OverlapShading(area);
    EditableLane::Callbacks forA, forB;
    forA.onClick = [this](double t) { editor.setTransCursor(t); };
    forA.onDoubleClick = [this](double t) {
        editor.setTransCursor(t);
        editor.playTransition(t);
    };
    // B takes over the click handlers of A and adds its own drags. A gets no body drag, since its
    // start is the zero point of the timeline.
    forB = forA;
    // The distance is added to the start as it is at that moment, so each call counts as a further
    // step and not as the offset since the drag began. Snapping waits for the end of the drag;
    // doing it earlier would hold B at A's end.
    forB.onBodyDrag = [this](double d) { editor.setSB(editor.sB() + d); };
    forB.onBodyDragEnded = [this] { editor.snapToEnd(); };
    forB.onTrimStart = [this](double d) { editor.setSB(editor.sB() + d); };
    lanes[0] = new EditableLane({[this] { return editor.item(); }, [this](const PlaylistItem& item) { editor.setItem(item); }},
                                forA, area);
    lanes[1] = new EditableLane({nextRead, [this](const PlaylistItem& item) { editor.setNextItem(item); }}, forB, area);
    endOfA = new QWidget(area);
    // The line lies on top of the lanes, so without this it would catch clicks and drags meant for
    // them.
    endOfA->setAttribute(Qt::WA_TransparentForMouseEvents);
    endOfA->setAutoFillBackground(true);
    QPalette red = endOfA->palette();
    QColor line = Theme::onAir();
    line.setAlphaF(0.8f);
    red.setColor(QPalette::Window, line);
    endOfA->setPalette(red);
    cursor = new CursorLine(area);
    head = new PlayheadLayer(station.preview(), station.previewNext(), area);
    // The visible window belongs to the editor. It is copied into a ViewWindow for the arithmetic
    // and written back, here and in the scroll and zoom handler below, where the span can't go
    // under 1 s.
    head->setOnFollow([this](double t) {
        ViewWindow window{editor.transStart(), editor.transVisible()};
        window.follow(t, editor.transTotal());
        editor.setTransWindow(window.start, window.visible);
    });
    new ScrollZoomModifier(*area, [this](double dx, double factor, double fraction) {
        ViewWindow window{editor.transStart(), editor.transVisible()};
        window.pan(dx, factor, fraction, area->width(), 1, editor.transTotal());
        editor.setTransWindow(window.start, window.visible);
    });

    // The transport.
    auto* bar = new Ground(EditorStyle::header(), 6, false);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* transport = new QHBoxLayout(bar);
    transport->setContentsMargins(6, 6, 6, 6);
    transport->setSpacing(8);
    play = new BevelButton(QString(), {Theme::stateNext(), false, true, 26});
    play->setIcon(SymbolIcon::icon(QStringLiteral("play.fill")));
    leadIn = new BevelButton(QString(), toolStyle());
    leadIn->setIcon(SymbolIcon::icon(QStringLiteral("gobackward.5")));
    stop = new BevelButton(QString(), toolStyle());
    stop->setIcon(SymbolIcon::icon(QStringLiteral("stop.fill")));
    help = new ElidedLabel;
    QFont small = help->font();
    small.setPixelSize(10);
    help->setFont(small);
    makeSecondary(help);
    zoomIn = new BevelButton(QString(), toolStyle());
    zoomIn->setIcon(SymbolIcon::icon(QStringLiteral("plus.magnifyingglass")));
    zoomOut = new BevelButton(QString(), toolStyle());
    zoomOut->setIcon(SymbolIcon::icon(QStringLiteral("minus.magnifyingglass")));
    for (QWidget* each : {static_cast<QWidget*>(play), static_cast<QWidget*>(leadIn), static_cast<QWidget*>(stop)})
        transport->addWidget(each);
    transport->addWidget(help, 1); // with the flexible room, shortened to it
    transport->addWidget(zoomIn);
    transport->addWidget(zoomOut);
    stack->addWidget(bar);
    stack->addStretch(0); // a tall window keeps the rows together at the top

    // Starts the preroll before whichever comes first, A's end or B's start, and never before
    // zero. With airA 200, sB 196 and a preroll of 5 s it gives 191; with a gap and sB at 203 it
    // gives 195. It is worked out at the click, so it follows later edits.
    const auto leadInPoint = [this] {
        const Transition t = editor.transition();
        return std::max(std::min(t.airA, t.sB) - editor.preroll(), 0.0);
    };
    connect(play, &QPushButton::clicked, this,
            [this, leadInPoint] { editor.playTransition(editor.transCursor().value_or(leadInPoint())); });
    connect(leadIn, &QPushButton::clicked, this, [this, leadInPoint] { editor.playTransition(leadInPoint()); });
    connect(stop, &QPushButton::clicked, this, [this] { editor.stopPreview(); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { editor.zoomToTransition(); });
    // Asks for one second of room before zero and a right edge on the total: a total of 400 s
    // gives a window from -1 with a span of 401 s.
    connect(zoomOut, &QPushButton::clicked, this, [this] { editor.setTransWindow(-1, editor.transTotal() + 1); });
    auto* playKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // The shortcuts press the buttons instead of calling the editor, so key and mouse take the
    // same path, and a disabled button ignores its key as well.
    connect(playKey, &QShortcut::activated, play, &QPushButton::click);
    auto* stopKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this);
    connect(stopKey, &QShortcut::activated, stop, &QPushButton::click);
}

void TransitionEditor::retranslate() {
    overlapName->setText(L("Overlap"));
    overlapName->setToolTip(L("Hoe lang A en B samen klinken. 0 = B begint precies als A eindigt."));
    overlap->setToolTip(overlapName->toolTip());
    startName->setText(L("Start B na start A"));
    start->setToolTip(L("Minuten:seconden, bijv. 3:21,500 (of alleen seconden)"));
    shape->setToolTip(L("Vorm van de crossfade. Equal power houdt het volume in het midden gelijk."));
    // Renames the entries in place. Clearing and refilling the list would lose the current choice.
    for (int i = 0; i < shape->count(); ++i) shape->setItemText(i, label(allFadeShapes().value(i)));
    crossfade->setText(L("Maak crossfade"));
    butt->setText(L("Precies aansluiten"));
    butt->setToolTip(L("B start direct als A klaar is"));
    leadIn->setText(L("5 s ervoor"));
    stop->setText(L("Stop"));
    help->setFullText(L("sleep B om te verschuiven (klikt vast op het einde van A) · randen = inkorten · ◆ = fades"));
    zoomIn->setText(L("Overgang"));
    zoomOut->setText(L("Alles"));
    // The play button's text, the crossfade tooltip and the summary depend on the state as well as
    // the language, so refresh() sets those.
    refresh();
}

bool TransitionEditor::eventFilter(QObject* watched, QEvent* event) {
    // The children of the area are placed by hand, without a layout, so its resize has to be
    // passed on. The event isn't consumed.
    if (watched == area && event->type() == QEvent::Resize) layoutTimeline();
    if ((watched == overlap || watched == start) &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Qt first offers a key as ShortcutOverride. Accepting it keeps a shortcut on Return
            // from taking it, after which it arrives as a KeyPress, and that one commits.
            // Returning true keeps the key from reaching the field and, through it, the window.
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                if (watched == overlap) commitOverlap();
                else commitStart();
            }
            return true;
        }
    }
    if (watched == ruler && event->type() == QEvent::MouseButtonDblClick) {
        const double x = static_cast<QMouseEvent*>(event)->position().x();
        // Maps the click to a time by its share of the width: at x 200 of 800, with a start of 100
        // and 40 s in view, it plays from 110. The lower bound of 1 avoids dividing by a width of
        // zero.
        editor.playTransition(editor.transStart() + x / std::max(ruler->width(), 1) * editor.transVisible());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TransitionEditor::commitOverlap() {
    const std::optional<double> value = parseNumber(overlap->text());
    if (!value) {
        editor.syncFields();
        return;
    }
    // An overlap is measured back from A's end: with airA 200 and 4 typed, B starts at 196. A
    // negative entry counts as 0 and gives a tight join.
    editor.setSB(editor.transition().airA - std::max(*value, 0.0));
}

void TransitionEditor::commitStart() {
    const std::optional<double> value = parseTime(start->text());
    if (!value) {
        editor.syncFields();
        return;
    }
    editor.setSB(*value);
}

void TransitionEditor::refresh() {
    // Without a next item there is no join to show, so the widgets keep their former contents.
    if (!editor.nextItem()) return;
    const PlaylistItem& a = editor.item();
    const PlaylistItem& b = *editor.nextItem();
    const Transition t = editor.transition();
    const QString kind = kindLabel(a, b);
    const QColor kindColour = kindColor(kind);
    summaryShown->setFullText(summary(a, b, station.crossfade()));
    setTextColor(summaryShown, kindColour);
    const bool overlapping = t.overlap > 0.0005;
    shape->setVisible(overlapping);
    crossfade->setVisible(overlapping);
    shape->setCurrentIndex(int(allFadeShapes().indexOf(editor.crossShape())));
    crossfade->setToolTip(L("Fade-out van A en fade-in van B gelijk aan de overlap (%1 s)").arg(twoDecimals(t.overlap)));
    // Off only when the tight join is already stored on A. If it merely results while A has no
    // start of its own, the button stays on so that it can be made explicit.
    butt->setEnabled(!(a.startNext && std::fabs(t.sB - t.airA) < 0.0005));
    play->setText(editor.transCursor() ? L("Speel vanaf cursor") : L("Speel overgang"));
    for (TrackLabel* each : labels) each->refresh();

    const double start = editor.transStart(), visible = editor.transVisible();
    for (int i = 0; i < 2; ++i) {
        EditableLane::Fields fields;
        fields.wave = i == 0 ? editor.wave() : editor.nextWave();
        fields.color = i == 0 ? Theme::playerA() : Theme::playerB();
        fields.viewStart = start;
        fields.visible = visible;
        // Both lanes share one air-time axis: A begins at 0 and B at its start, each with its own
        // rate.
        fields.laneStart = i == 0 ? 0 : t.sB;
        fields.rate = i == 0 ? t.rateA : t.rateB;
        lanes[i]->setFields(fields);
    }
    ruler->setWindow(start, visible);
    shading->setValue({t.sB, t.overlap, false, start, visible, kind, kindColour});
    head->setWindow(start, visible);
    // The line at A's end and the cursor are placed in pixels, so they have to move along when the
    // window or the join changes, even at the same size.
    layoutTimeline();
}

void TransitionEditor::layoutTimeline() {
    const int W = area->width(), H = area->height();
    // Below the ruler of 22 and with a gap of 6 between them, the lanes share the height: 350
    // gives 161 each, with B at 189. They keep at least 80, even where the area is lower. This
    // local L hides the translation function L() within the method.
    const int L = std::max((H - 22 - 6) / 2, 80);
    ruler->setGeometry(0, 0, W, 22);
    shading->setGeometry(0, 0, W, H);
    lanes[0]->setGeometry(0, 22, W, L);
    lanes[1]->setGeometry(0, 22 + L + 6, W, L);
    const double visible = editor.transVisible();
    // Without a usable span the result lies far outside the limit of 1e6 below, which hides the
    // line at A's end. That limit also keeps the rounded value within an int.
    const auto xOf = [&](double t) { return visible > 0 ? (t - editor.transStart()) / visible * W : -1e9; };
    const double endX = xOf(editor.transition().airA);
    // Placed also while the mode is hidden: its resize arrives before it shows.
    const bool endShown = std::isfinite(endX) && std::fabs(endX) < 1e6;
    endOfA->setVisible(endShown);
    if (endShown) endOfA->setGeometry(int(std::lround(endX)), 22, 1, std::max(H - 22, 0));
    if (editor.transCursor()) cursor->place(xOf(*editor.transCursor()));
    else cursor->hide();
    head->setGeometry(0, 0, W, H);
    // The order decides what covers what: the playhead ends up above the cursor, and the cursor
    // above the line at A's end.
    endOfA->raise();
    cursor->raise();
    head->raise();
}

// The playhead follows A on "Preview", else B on "Preview 2"; none for a whole-file copy.
void TransitionEditor::followPreview() {
    BevelButtonStyle look = toolStyle();
    look.active = station.preview().isActive() || station.previewNext().isActive();
    stop->setBevelStyle(look);
    // The mapping reads the editor and the decks when it is called, so it also holds after a later
    // edit. Deck positions are file times: for B at 12 with cueIn 2, rateB 1 and sB 196, the
    // playhead stands at 206. A deck that plays another file is passed over by the url test.
    head->setMapping([this](const DeckPlayer& first, const DeckPlayer& second) -> std::optional<double> {
        if (editor.previewIsFull() || !editor.nextItem()) return std::nullopt;
        const PlaylistItem& a = editor.item();
        const PlaylistItem& b = *editor.nextItem();
        const Transition t = editor.transition();
        if (first.isActive() && first.item() && first.item()->url == a.url)
            return (first.livePosition() - a.cueIn) / t.rateA;
        if (second.isActive() && second.item() && second.item()->url == b.url)
            return (second.livePosition() - b.cueIn) / t.rateB + t.sB;
        return std::nullopt;
    });
}

} // namespace vorn
