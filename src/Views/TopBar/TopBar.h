#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace vorn {

class SilenceBanner;
class Station;

// The strip across the top of the main window: logo and product name, the wall clock, the
// station's status widgets and, at the right end, the performance meters and the programme
// meter panel. Each widget follows its own service; the clock follows the second beat.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(Station& station, QWidget* parent = nullptr);

    // The programme meter panel takes its place at the right end, at least 480, ideally 720
    // and at most 760 wide and 56 high; until it is given the place stays empty.
    void setProgramMeter(QWidget* meter);
    QWidget* programMeter() const { return meterPlace; }

    static QString clockText(const QDateTime& now);
    void tickClock();

    // The row's own minimum, with room for the silence banner even while it is hidden, so
    // the window's least width never jumps when a silence is reported.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* productMark();
    void retranslate();

    QLabel* clock = nullptr;
    QLabel* nameFirst = nullptr;
    QLabel* nameRest = nullptr;
    QLabel* nameSuffix = nullptr;
    QHBoxLayout* row = nullptr;
    SilenceBanner* banner = nullptr;
    QPointer<QWidget> meterPlace;
};

} // namespace vorn
