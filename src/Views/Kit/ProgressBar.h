#pragma once

#include "Views/Kit/BarMarker.h"

#include <QColor>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vorn {

// A player's progress bar: dark track, tinted fill, marker lines. A double click seeks to
// that place of the bar; single clicks and drags do nothing. Given a live provider the fill
// follows it at display rate by itself; otherwise it shows `progress` as its caller sets it.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    struct Live {
        double value = 0;     // played fraction at the moment of reading
        double perSecond = 0; // fraction gained per second; 0 when not playing
    };
    using LiveProvider = std::function<Live()>;

    explicit ProgressBar(QWidget* parent = nullptr);

    void setProgress(double progress);
    void setLive(LiveProvider provider); // an empty function switches back to `progress`
    void setTint(const QColor& tint);
    void setMarkers(const QList<BarMarker>& markers);
    void setOnSeek(std::function<void(double)> onSeek) { seek = std::move(onSeek); }

    double progress() const { return fraction; }
    const QList<BarMarker>& markers() const { return markerList; }
    const QColor& tint() const { return fillColor; }

    // The seek fraction of a double click at x on a bar `width` wide.
    static double seekFraction(double x, double width);
    // The fill width for a progress on a bar `width` wide (never negative).
    static double fillWidth(double progress, double width);

    QSize sizeHint() const override { return {200, 10}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void updateTimer();

    double fraction = 0;
    LiveProvider live;
    QColor fillColor;
    QList<BarMarker> markerList;
    std::function<void(double)> seek;
    QTimer frameTimer;
};

} // namespace vorn
