#pragma once

#include "Audio/Decks/DeckPlayer.h"
#include "Views/Kit/BarMarker.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

namespace vorn {

class LiveFillView;

// A player's progress bar: dark track, tinted fill, marker lines. A double click seeks to
// that place of the bar; single clicks and drags do nothing. The fill is a live fill: given
// a live provider it follows it at display rate by itself; otherwise it shows `progress` as
// its caller sets it.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    using Live = DeckPlayer::LiveProgress;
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
    LiveFillView& fill() const { return *fillView; }

    // The seek fraction of a double click at x on a bar `width` wide.
    static double seekFraction(double x, double width);

    QSize sizeHint() const override { return {200, 10}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class MarkerLines;
    void installProvider();

    double fraction = 0;
    LiveProvider live;
    QColor fillColor;
    QList<BarMarker> markerList;
    std::function<void(double)> seek;
    LiveFillView* fillView;
    QWidget* markerLines;
};

} // namespace vorn
