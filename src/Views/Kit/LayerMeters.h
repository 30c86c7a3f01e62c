#pragma once

#include "Views/Kit/MeterClock.h"

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vorn {

// The programme meter's colours.
struct RTW {
    RTW() = delete;
    static const QColor& amber();
    static const QColor& amberDim();
    static const QColor& red();
    static const QColor& redDim();
};

// One colour zone along a bar, from `from` (0…1) to where the next zone begins.
struct MeterZone {
    double from = 0;
    QColor on;  // the lit part
    QColor off; // the unlit part
};

// The look of a set of level bars.
struct MeterStyle {
    bool horizontal = false; // true: bars stacked top to bottom, filling from the left
    double segment = 0;      // cell pitch in points; 0: solid bars
    std::vector<MeterZone> zones;
    double gap = 0;          // between neighbouring bars
    bool showHold = false;

    // The last zone whose `from` is at most `fraction`; the first when none is.
    const MeterZone& zone(double fraction) const;

    static const MeterStyle& bus();
    // Made anew at every call: each reads the reference level or loudness target of now.
    static MeterStyle rtw();
    static MeterStyle loudness();
};

// The programme meter's piecewise-linear dB scale.
struct MeterScale {
    MeterScale() = delete;
    static double rtwFraction(double db); // 0…1; a value that is not a number gives 0
};

// The programme meter's 0 dB reference level ("pgm.refDBFS").
struct MeterReference {
    MeterReference() = delete;
    struct Preset {
        double dBFS;
        QString name;
    };
    static double dBFS(); // missing or not a number: 0
    static const std::vector<Preset>& presets(); // names looked up once, at first use
};

// A row of level bars with optional peak-hold markers, refreshed by the meter clock's
// meter beat on its own thread. A refresh calls the provider, quantises to half points and
// compares with what is drawn; only a change posts one repaint, which draws the stored
// values over cell images made once per size and scale. A bar is at rest (the beat may
// sleep) when its level is 0 and it has no hold (a negative one): a provider whose
// source still changes below the bar's floor gives a hold of 0 until it has fallen.
class LayerBarView : public QWidget, public LiveRefreshing {
    Q_OBJECT
public:
    struct Pair {
        double level = 0; // 0…1 of the bar lit
        double hold = -1; // 0…1 where the hold marker stands; negative: none
        bool operator==(const Pair&) const = default;
    };
    // Called on the meter thread: it may only read state safe to read from any thread.
    using Provider = std::function<std::vector<Pair>()>;

    // What one bar shows now, in points of the view.
    struct BarShape {
        QRectF bar;  // the whole bar
        QRectF lit;  // the lit stretch
        bool holdShown = false;
        QRectF hold; // the marker, when shown
        QColor holdColor;
    };

    LayerBarView(MeterStyle style, int bars, Provider provider, QWidget* parent = nullptr);
    ~LayerBarView() override;

    void setProvider(Provider provider);
    const MeterStyle& style() const;
    int barCount() const;
    BarShape shape(int bar) const;
    std::vector<Pair> lastValues() const; // in points
    bool isBuilt() const;

    void refresh() override; // any thread
    std::weak_ptr<LiveRefreshing> renderer() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Renderer;
    void layoutBars();
    void rebuild(); // with the render lock held
    void followScreen();

    std::shared_ptr<Renderer> core;
    QPixmap offCells;
    QPixmap onCells;
    QMetaObject::Connection screenWatch;
};

} // namespace vorn
