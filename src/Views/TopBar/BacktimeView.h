#pragma once

#include <QColor>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QLabel;

namespace vorn {

class Station;

// The next full hour, how far the playlist's transition nearest to it falls from it, and
// the time left to the hour; projected anew from the station once a second.
class BacktimeView : public QWidget {
    Q_OBJECT
public:
    explicit BacktimeView(Station& station, QWidget* parent = nullptr);

    static QString offsetText(std::optional<double> hourOffset);
    static QColor offsetColor(std::optional<double> hourOffset);
    static QString hourLine(const QDateTime& hour);                    // "Uur 11:00"
    static QString toHourLine(const QDateTime& hour, const QDateTime& now); // "Tot het uur 0:59"

    void tick(); // one tick of the 1 s timeline

private:
    Station& station;
    QLabel* hour;
    QLabel* offset;
    QLabel* toHour;
};

} // namespace vorn
