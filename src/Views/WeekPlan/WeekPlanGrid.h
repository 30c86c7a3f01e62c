#pragma once

#include "Scheduling/ProgramClock.h"
#include "Scheduling/WeekPlan.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <optional>

namespace vorn {

class ClockStore;
class WeekPlanStore;

// The week plan painted as 7 day columns (Monday first) by 24 hour rows, with a row of
// day buttons above and a column of hour buttons beside it. A click on a cell writes the
// brush into it, on a day or an hour into the whole column or row; no brush empties.
// The current hour is framed, worked out at every paint from the program's clock.
class WeekPlanGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int hourColumn = 46;
    static constexpr int gap = 2;
    static constexpr int headerHeight = 22;
    static constexpr int cellHeight = 22;

    WeekPlanGrid(WeekPlanStore& store, ClockStore& clocks, QWidget* parent = nullptr);

    void setBrush(const std::optional<QUuid>& clock) { brush = clock; }

    struct Target {
        enum class Kind { cell, day, hour };
        Kind kind = Kind::cell;
        int day = -1;
        int hour = -1;
        bool operator==(const Target&) const = default;
    };
    std::optional<Target> targetAt(const QPoint& point) const;
    QRect cellRect(int day, int hour) const;
    QRect dayRect(int day) const;
    QRect hourRect(int hour) const;
    void press(const Target& target);

    // The name of a clock id: empty for none, "?" for a clock that no longer exists.
    static QString name(const QList<ProgramClock>& clocks, const std::optional<QUuid>& id);
    // The colour of the clock's position in the list; invalid (clear) for none or a
    // clock that no longer exists.
    static QColor color(const QList<ProgramClock>& clocks, const std::optional<QUuid>& id);
    static QColor colorAt(int position);
    QString cellText(int day, int hour) const;
    QString cellHelp(int day, int hour) const;
    static QString dayHelp(int day);
    static QString hourLabel(int hour); // "07:00"
    // The cell of the moment: its day index and hour.
    static std::pair<int, int> currentCell(const QDateTime& now);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    double columnWidth() const;

    WeekPlanStore& store;
    ClockStore& clocks;
    std::optional<QUuid> brush;
};

} // namespace vorn
