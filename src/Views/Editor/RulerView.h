#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace vorn {

// The time ruler over an editor timeline: ticks at least 70 points apart on a fixed
// ladder of steps, each labelled with its time.
class RulerView : public QWidget {
    Q_OBJECT
public:
    struct Tick {
        double time;
        double x;
        QString label;
    };
    static double step(double width, double visible);
    // The ticks of the window, at most width + 2 of them, each time snapped to the
    // millisecond: a very long item zoomed in far never stalls and never mislabels.
    static QList<Tick> ticks(double viewStart, double visible, double width);
    static QString label(double time, double step);
    // Where a label of that width goes: centred under its tick, moved in at the ruler's ends.
    static QRectF labelBox(double x, double textWidth, double width, double height);

    explicit RulerView(QWidget* parent = nullptr);
    void setWindow(double viewStart, double visible);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double start = 0;
    double span = 1;
};

} // namespace vorn
