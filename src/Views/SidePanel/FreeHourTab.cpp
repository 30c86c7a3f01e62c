/*
 * Shows three figures around the top of the hour (the time, the time left, and how far the
 * playlist misses the hour) above the items that come next. Once per beat of SecondBeat, tick()
 * takes the time, has Backtime project the playlist, and turns the result into figures and rows
 * with functions that touch no widgets. The widgets are then changed only where something differs:
 * setFace() skips an equal face, and showRows() runs only for a changed list.
 */
#include "Views/SidePanel/FreeHourTab.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/TimeFormat.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/SecondBeat.h"
#include "Views/Kit/Theme.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

// The full size of a figure's value; fit() scales down from it.
constexpr int valuePixels = 30;

QColor primaryText() { return Theme::darkPalette().color(QPalette::WindowText); }
QColor secondaryText() { return Theme::darkPalette().color(QPalette::PlaceholderText); }

QFont mono(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Makes a label that shows its text literally, so a title with markup characters is not read as
// rich text. It has no parent yet; the layout it is added to provides one.
QLabel* plain(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// MARK: the figure

HourFigure::HourFigure(QWidget* parent)
    : QWidget(parent), caption(plain(QStringLiteral("caption"))), value(plain(QStringLiteral("value"))) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    QFont small = caption->font();
    small.setPixelSize(11);
    caption->setFont(small);
    caption->setAlignment(Qt::AlignHCenter);
    setTextColor(caption, secondaryText());
    value->setFont(mono(valuePixels, QFont::Bold));
    value->setAlignment(Qt::AlignHCenter);
    value->setMinimumWidth(0);
    // Ignored keeps the text's own width out of the layout, so a long value cannot push its
    // neighbours aside; fit() adapts the font to the width that is given.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The height is that of the full-size font, so the row does not jump when a value shrinks.
    value->setFixedHeight(QFontMetrics(value->font()).height());
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    stack->addWidget(caption);
    stack->addWidget(value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Called on every tick, so an equal face returns before any label is touched. The face is stored
// before fit(), which measures the value in shown.
void HourFigure::setFace(const Face& face) {
    if (face == shown) return;
    shown = face;
    caption->setText(face.caption);
    value->setText(face.value);
    setTextColor(value, face.color);
    setToolTip(face.help);
    fit();
}

void HourFigure::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit();
}

// The largest size up to the full one at which the value fits, never below 60 %.
void HourFigure::fit() {
    // Measures at full size and not at the current one, so the result does not depend on an
    // earlier shrink and the text can grow back.
    const int needed = QFontMetrics(mono(valuePixels, QFont::Bold)).horizontalAdvance(shown.value);
    int pixels = valuePixels;
    if (needed > width() && needed > 0)
        pixels = std::max(int(std::ceil(valuePixels * 0.6)),
                          int(std::floor(valuePixels * double(width()) / needed)));
    if (value->font().pixelSize() != pixels) value->setFont(mono(pixels, QFont::Bold));
}

// MARK: the figures

HourFigure::Face FreeHourTab::timeFigure(const QDateTime& now) {
    return {L("Tijd"), TimeFormat::wallSeconds(now), primaryText(), {}};
}

HourFigure::Face FreeHourTab::toHourFigure(const QDateTime& hour, const QDateTime& now) {
    const double toHour = std::max(0.0, double(now.msecsTo(hour)) / 1000.0);
    return {L("Tot het hele uur"), TimeFormat::clock(std::floor(toHour)), primaryText(), {}};
}

// A positive offset means the playlist runs past the hour, a negative one that it falls short. No
// offset, or one that is not finite, means the hour is not reached, and gives dashes in the quiet
// colour.
HourFigure::Face FreeHourTab::offsetFigure(std::optional<double> hourOffset) {
    const QString caption = L("Playlist op het uur");
    if (!hourOffset || !std::isfinite(*hourOffset))
        return {caption, QString::fromUtf8("–:––"), secondaryText(),
                L("De playlist haalt het hele uur niet")};
    const double d = *hourOffset;
    const QString sign = d >= 0 ? QStringLiteral("+") : QString(QChar(0x2212));
    // The text is rounded but the colour is decided on the exact offset: -14.6 shows as 15 seconds
    // with a minus sign and still counts as within the 15-second margin.
    return {caption, sign + TimeFormat::clock(std::round(std::abs(d))),
            std::abs(d) < 15 ? Theme::ready() : Theme::warn(),
            d >= 0 ? L("Te lang: de overgang valt zoveel na het hele uur")
                   : L("Te kort: de overgang valt zoveel voor het hele uur")};
}

// Lists the items still to come in playlist order, at most upcomingRows of them; items in a state
// other than pending or loaded do not count towards that limit.
QList<FreeHourTab::Row> FreeHourTab::upcoming(const QList<PlaylistItem>& playlist,
                                              const Backtime& projected) {
    QList<Row> rows;
    for (const PlaylistItem& item : playlist) {
        if (item.status != PlaylistItem::Status::pending && item.status != PlaylistItem::Status::loaded)
            continue;
        // An item for which the projection has no start stays in the list, with dashes for its
        // time.
        const auto start = projected.starts.constFind(item.id);
        rows.append(
            {item.id,
             start == projected.starts.cend() ? QString::fromUtf8("–:–:–") : TimeFormat::wallSeconds(*start),
             OneLineLabel::oneLine(item.displayTitle()), TimeFormat::clock(item.airLength())});
        if (rows.size() == upcomingRows) break;
    }
    return rows;
}

// MARK: the tab

FreeHourTab::FreeHourTab(Station& hub, QWidget* parent)
    : QWidget(parent), station(hub), nothing(plain(QStringLiteral("hourEmpty"))), rowBlock(new QWidget),
      rowStack(new QVBoxLayout(rowBlock)) {
    setObjectName(QStringLiteral("hourTab"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* figureRow = new QHBoxLayout;
    figureRow->setSpacing(8);
    // The order here is fixed: tick() reaches the figures by index, 0 for the time, 1 for the time
    // to the hour and 2 for the offset.
    for (const char* name : {"timeFigure", "toHourFigure", "offsetFigure"}) {
        auto* figure = new HourFigure;
        figure->setObjectName(QString::fromLatin1(name));
        figureViews.append(figure);
        figureRow->addWidget(figure, 1, Qt::AlignTop);
    }
    stack->addLayout(figureRow);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("color: rgba(255,255,255,30);"));
    stack->addWidget(divider);
    QFont small = nothing->font();
    small.setPixelSize(11);
    nothing->setFont(small);
    setTextColor(nothing, secondaryText());
    stack->addWidget(nothing);
    rowStack->setContentsMargins(0, 0, 0, 0);
    rowStack->setSpacing(4);
    stack->addWidget(rowBlock);
    stack->addStretch(1);

    SecondBeat::shared().follow(this, [this] { tick(); });
    // Fills the tab at once, so it does not stand empty until the first beat.
    tick();
}

void FreeHourTab::tick() {
    // One reading of the clock serves the projection and the figures, so they cannot disagree
    // about the second.
    const QDateTime now = Clock::now();
    const Backtime projected = Backtime::compute(station, now, upcomingRows);
    figureViews[0]->setFace(timeFigure(now));
    figureViews[1]->setFace(toHourFigure(projected.hour, now));
    figureViews[2]->setFace(offsetFigure(projected.hourOffset));
    const QList<Row> rows = upcoming(station.playlist(), projected);
    // Set again on each tick, so the text follows a change of language without a handler of its
    // own.
    nothing->setText(L("Geen items meer in de playlist."));
    nothing->setVisible(rows.isEmpty());
    rowBlock->setVisible(!rows.isEmpty());
    // Rebuilding the rows is the costly part, and most beats need not do it: the rows hold
    // projected times and not a countdown.
    if (rows != shownRows) showRows(rows);
}

void FreeHourTab::showRows(const QList<Row>& rows) {
    // Remembered for the comparison in tick(); without it the rows would be rebuilt each second.
    shownRows = rows;
    // takeAt() passes the layout item to the caller and leaves the widget alive, so the two are
    // deleted separately, the widget first because it is reached through the item.
    while (QLayoutItem* old = rowStack->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    for (const Row& row : rows) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("upcomingRow"));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        QLabel* start = plain(QStringLiteral("start"));
        start->setFont(mono(12));
        setTextColor(start, secondaryText());
        // The fixed width keeps the titles lined up below each other, whether a row shows a time
        // or dashes.
        start->setFixedWidth(66);
        start->setText(row.start);
        layout->addWidget(start);
        auto* title = new OneLineLabel;
        title->setObjectName(QStringLiteral("title"));
        QFont font = title->font();
        font.setPixelSize(13);
        title->setFont(font);
        title->setLine(row.title);
        // The title takes the width left over, which puts the length at the right edge.
        layout->addWidget(title, 1);
        layout->addSpacing(4);
        QLabel* length = plain(QStringLiteral("length"));
        length->setFont(mono(11));
        setTextColor(length, secondaryText());
        length->setText(row.length);
        layout->addWidget(length);
        rowStack->addWidget(line);
    }
}

} // namespace vorn
