/*
 * Paints the week plan by hand and turns clicks into changes of that plan. Painting, hit testing
 * and tooltips all take their rectangles from dayRect(), hourRect() and cellRect(), so what is
 * drawn and what can be clicked stay in line. A left click goes through targetAt() to press(),
 * which hands a changed copy of the plan to the store; the store's signal then asks for a repaint.
 * The widget holds no plan of its own, only the brush, and clocks are looked up by id at each
 * paint.
 */
#include "Views/WeekPlan/WeekPlanGrid.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Scheduling/ClockStore.h"
#include "Scheduling/WeekPlanStore.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/Theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace vorn {

// A change to the clocks repaints as well, since their names and their positions in the list
// decide the texts and colours of the cells.
WeekPlanGrid::WeekPlanGrid(WeekPlanStore& store, ClockStore& clocks, QWidget* parent)
    : QWidget(parent), store(store), clocks(clocks) {
    setMouseTracking(false);
    connect(&store, &WeekPlanStore::planChanged, this, qOverload<>(&QWidget::update));
    connect(&clocks, &ClockStore::clocksChanged, this, qOverload<>(&QWidget::update));
}

QString WeekPlanGrid::name(const QList<ProgramClock>& clocks, const std::optional<QUuid>& id) {
    if (!id) return {};
    for (const ProgramClock& clock : clocks)
        if (clock.id == *id) return clock.name;
    return QStringLiteral("?");
}

// Steps round the colour circle by 0.618 of a turn and keeps the fraction, so neighbours in the
// list get hues far apart: positions 0, 1, 2 and 3 give 0, 0.618, 0.236 and 0.854. Saturation and
// value are fixed, which keeps white text readable in a similar way on each.
QColor WeekPlanGrid::colorAt(int position) {
    double whole = 0;
    return QColor::fromHsvF(float(std::modf(position * 0.618, &whole)), 0.55f, 0.75f);
}

// The colour goes with the position and not with the clock, so moving or removing a clock in the
// list recolours those after it.
QColor WeekPlanGrid::color(const QList<ProgramClock>& clocks, const std::optional<QUuid>& id) {
    if (!id) return {};
    for (int i = 0; i < clocks.size(); ++i)
        if (clocks[i].id == *id) return colorAt(i);
    return {};
}

QString WeekPlanGrid::hourLabel(int hour) { return QString::asprintf("%02d:00", hour); }

QString WeekPlanGrid::dayHelp(int day) {
    return L("Hele %1 vullen").arg(WeekPlan::dayNames().value(day).toLower());
}

// An empty cell tells whether the default clock will fill the hour or nothing will. The day and
// hour have to be in range, because the arrays are indexed without a check.
QString WeekPlanGrid::cellText(int day, int hour) const {
    const std::optional<QUuid>& id = store.plan().cells[size_t(day)][size_t(hour)];
    if (id) return name(clocks.clocks(), id);
    return store.plan().defaultClock ? L("standaard") : QStringLiteral("—");
}

QString WeekPlanGrid::cellHelp(int day, int hour) const {
    const std::optional<QUuid>& id = store.plan().cells[size_t(day)][size_t(hour)];
    return WeekPlan::dayNames().value(day) + QLatin1Char(' ') + QString::number(hour) +
           QStringLiteral(":00 – ") + (id ? name(clocks.clocks(), id) : L("geen eigen klok"));
}

// Converts to local time first, since the rows of the plan are hours on the wall clock. A moment
// given in UTC would otherwise frame the wrong row.
std::pair<int, int> WeekPlanGrid::currentCell(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    return {WeekPlan::dayIndex(local.date()), local.time().hour()};
}

// Shares out what is left after the hour column, the 6 pixels at the right and seven gaps. At a
// width of 712 that is 646 / 7, about 92.3. The floor of 20 keeps the rectangles from turning
// empty or negative in a very narrow widget.
double WeekPlanGrid::columnWidth() const {
    const double room = width() - hourColumn - 6 - WeekPlan::dayCount * gap;
    return std::max(20.0, room / WeekPlan::dayCount);
}

QRect WeekPlanGrid::dayRect(int day) const {
    // The position is computed in fractions and rounded only at the end, so the rounding does not
    // add up from column to column.
    const double left = hourColumn + gap + day * (columnWidth() + gap);
    return QRect(int(std::lround(left)), 0, int(std::lround(columnWidth())), headerHeight);
}

QRect WeekPlanGrid::hourRect(int hour) const {
    // Rows are 24 pixels apart, 22 for the cell and 2 for the gap, below a header of 24: hour 7
    // starts at 24 + 7 * 24 = 192.
    return QRect(0, headerHeight + gap + hour * (cellHeight + gap), hourColumn, cellHeight);
}

QRect WeekPlanGrid::cellRect(int day, int hour) const {
    const QRect column = dayRect(day);
    const QRect row = hourRect(hour);
    return QRect(column.left(), row.top(), column.width(), cellHeight);
}

// A point in a gap, in the corner above the hours or past the last column hits nothing. The index
// that does not apply stays -1, so the kind has to be checked before day or hour is used.
std::optional<WeekPlanGrid::Target> WeekPlanGrid::targetAt(const QPoint& point) const {
    for (int day = 0; day < WeekPlan::dayCount; ++day) {
        if (dayRect(day).contains(point)) return Target{Target::Kind::day, day, -1};
        for (int hour = 0; hour < WeekPlan::hourCount; ++hour)
            if (cellRect(day, hour).contains(point)) return Target{Target::Kind::cell, day, hour};
    }
    for (int hour = 0; hour < WeekPlan::hourCount; ++hour)
        if (hourRect(hour).contains(point)) return Target{Target::Kind::hour, -1, hour};
    return std::nullopt;
}

void WeekPlanGrid::press(const Target& target) {
    // Works on a copy and hands it over whole, so one click on a day or an hour is a single change
    // in the store however many cells it fills.
    WeekPlan plan = store.plan();
    switch (target.kind) {
    case Target::Kind::cell:
        plan.cells[size_t(target.day)][size_t(target.hour)] = brush;
        break;
    case Target::Kind::day:
        plan.cells[size_t(target.day)].fill(brush);
        break;
    case Target::Kind::hour:
        for (WeekPlan::Row& row : plan.cells) row[size_t(target.hour)] = brush;
        break;
    }
    store.setPlan(std::move(plan));
}

// Columns of 40 pixels give 46 + 2 + 7 * 42 + 6 = 348 wide, and the rows give 22 + 2 + 24 * 24 =
// 600 high. The height is the same in sizeHint(), as rows do not stretch.
QSize WeekPlanGrid::minimumSizeHint() const {
    return QSize(hourColumn + gap + WeekPlan::dayCount * (40 + gap) + 6,
                 headerHeight + gap + WeekPlan::hourCount * (cellHeight + gap));
}

QSize WeekPlanGrid::sizeHint() const {
    return QSize(hourColumn + gap + WeekPlan::dayCount * (92 + gap) + 6, minimumSizeHint().height());
}

void WeekPlanGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor primary = palette().color(QPalette::WindowText);

    QFont dayFont = font();
    dayFont.setPixelSize(12);
    dayFont.setBold(true);
    painter.setFont(dayFont);
    painter.setPen(primary);
    const QStringList shortNames = WeekPlan::shortDayNames();
    for (int day = 0; day < WeekPlan::dayCount; ++day)
        painter.drawText(dayRect(day), Qt::AlignCenter, shortNames.value(day));

    QFont caption = font();
    caption.setPixelSize(11);
    painter.setFont(caption);
    painter.setPen(secondary);
    for (int hour = 0; hour < WeekPlan::hourCount; ++hour)
        painter.drawText(hourRect(hour).adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                         hourLabel(hour));

    const auto [nowDay, nowHour] = currentCell(Clock::now());
    const WeekPlan& plan = store.plan();
    QColor empty = secondary;
    empty.setAlphaF(0.12f);
    for (int day = 0; day < WeekPlan::dayCount; ++day)
        for (int hour = 0; hour < WeekPlan::hourCount; ++hour) {
            // Drawn one pixel inside the cell on each side, which leaves room for the frame of the
            // current hour: its pen is 2 wide and half of it falls outside the shape.
            const QRectF cell = QRectF(cellRect(day, hour)).adjusted(1, 1, -1, -1);
            QPainterPath shape;
            shape.addRoundedRect(cell, 3, 3);
            const std::optional<QUuid>& id = plan.cells[size_t(day)][size_t(hour)];
            const QColor fill = id ? color(clocks.clocks(), id) : empty;
            // A clock that is no longer in the list has an invalid colour, so its cell stays
            // unfilled and shows just the "?" from name().
            if (fill.isValid()) painter.fillPath(shape, fill);
            // The frame is drawn after the fill, which would otherwise cover its inner half.
            if (day == nowDay && hour == nowHour) painter.strokePath(shape, QPen(Theme::onAir(), 2));
            painter.setPen(id ? QColor(Qt::white) : secondary);
            const QString text =
                painter.fontMetrics().elidedText(cellText(day, hour), Qt::ElideRight, int(cell.width()) - 4);
            painter.drawText(cell, Qt::AlignCenter, text);
        }
}

void WeekPlanGrid::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class, which ignores the press so that a parent widget can
    // still handle it.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (const auto target = targetAt(event->position().toPoint())) press(*target);
}

// Tooltips are worked out here because the cells are painted areas and not widgets with a tooltip
// of their own. Anything else goes to the base class.
bool WeekPlanGrid::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const auto target = targetAt(help->pos());
    QString text;
    if (target) switch (target->kind) {
        case Target::Kind::cell:
            text = cellHelp(target->day, target->hour);
            break;
        case Target::Kind::day:
            text = dayHelp(target->day);
            break;
        case Target::Kind::hour:
            text = L("Dit uur op alle dagen vullen");
            break;
        }
    // Over a gap the old tooltip is taken away, so that it does not go on describing the cell the
    // mouse has left.
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), plainToolTip(text), this);
    return true;
}

} // namespace vorn
