#pragma once

#include "Core/PlaylistItem.h"
#include "Playout/Backtime.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace vorn {

class Station;

// One figure of the hour tab: a caption over a large value, the help text as its tooltip.
// The value shrinks (down to 60 %) rather than being cut when its column is narrow.
class HourFigure : public QWidget {
    Q_OBJECT
public:
    struct Face {
        QString caption;
        QString value;
        QColor color;
        QString help;
        bool operator==(const Face&) const = default;
    };

    explicit HourFigure(QWidget* parent = nullptr);
    void setFace(const Face& face);
    const Face& face() const { return shown; }
    QLabel* valueLabel() const { return value; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    Face shown;
    QLabel* caption;
    QLabel* value;
};

// The side panel's running hour, once a second from the moment it is shown: the time, the
// time left to the full hour and how far the playlist's transition nearest to it falls
// before or after it; then the next six items with their projected starts.
class FreeHourTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int upcomingRows = 6;

    static HourFigure::Face timeFigure(const QDateTime& now);
    static HourFigure::Face toHourFigure(const QDateTime& hour, const QDateTime& now);
    static HourFigure::Face offsetFigure(std::optional<double> hourOffset);

    struct Row {
        QUuid id;
        QString start; // "HH:mm:ss", or "–:–:–" without a projected start
        QString title;
        QString length;
        bool operator==(const Row&) const = default;
    };
    // The first six pending or loaded items, in playlist order.
    static QList<Row> upcoming(const QList<PlaylistItem>& playlist, const Backtime& projected);

    explicit FreeHourTab(Station& station, QWidget* parent = nullptr);

    void tick(); // one tick of the 1 s timeline
    const QList<HourFigure*>& figures() const { return figureViews; }
    const QList<Row>& rows() const { return shownRows; }
    QLabel* emptyText() const { return nothing; }
    QWidget* rowList() const { return rowBlock; }

private:
    void showRows(const QList<Row>& rows);

    Station& station;
    QList<HourFigure*> figureViews;
    QLabel* nothing;
    QWidget* rowBlock;
    QVBoxLayout* rowStack;
    QList<Row> shownRows;
};

} // namespace vorn
