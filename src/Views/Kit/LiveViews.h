#pragma once

#include "Audio/Decks/DeckPlayer.h"
#include "Views/Kit/MeterClock.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

namespace vorn {

// A coloured bar growing from the left edge whose width follows a progress provider (a
// deck's live progress). Between two corrections it glides at the provider's rate against
// the monotonic clock, so the main beat only compares numbers; it starts over when the rate
// changes by more than 1 %, or the bar drifts by more than 1.5 points. Clicks pass through.
class LiveFillView : public QWidget, public LiveRefreshing {
    Q_OBJECT
public:
    using LiveProgress = DeckPlayer::LiveProgress;
    using Provider = std::function<LiveProgress()>;

    LiveFillView(const QColor& color, double cornerRadius, Provider provider, QWidget* parent = nullptr);
    ~LiveFillView() override;

    // A new provider and colour, then a refresh. A corner radius is kept from creation.
    void setProvider(Provider provider, const QColor& color);
    const QColor& color() const { return fillColor; }

    void refresh() override;
    bool moving() const override { return speed > 0; } // gliding

    // The running state, in points and seconds of Clock::elapsed().
    double animStart() const { return start; }
    double animFrom() const { return from; }
    double animSpeed() const { return speed; }
    double staticWidth() const { return written; }
    double drawnWidth() const { return painted; }
    // The width the bar has now: the running animation's, or the last static one.
    double currentWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startAnimation(double fromWidth, double pointsPerSecond, double now);
    void stopAnimation();
    void repaintIfMoved();

    Provider provider;
    QColor fillColor;
    double radius;
    double start = 0;
    double from = 0;
    double speed = 0;
    double written = -1;
    double painted = 0; // the width the last repaint drew
};

// A one-line monospaced text (a running time), re-read from its provider at every main beat
// and written only when it changed. The view is always exactly as wide as its text: its size
// is fixed, and set anew only when the number of characters changes. Clicks pass through.
// Without a moving test it counts as always moving; with one, its owner refreshes it when
// that test may have changed (a deck starts), so the beat runs only while it is true.
class LiveTextView : public QLabel, public LiveRefreshing {
    Q_OBJECT
public:
    using Provider = std::function<QString()>;

    LiveTextView(double size, QFont::Weight weight, const QColor& color, Qt::Alignment alignment, Provider provider,
                 QWidget* parent = nullptr);
    ~LiveTextView() override;

    // A new provider and colour, then a refresh. Size, weight and alignment stay as created.
    void setProvider(Provider provider, const QColor& color);
    void setColor(const QColor& color);
    void setMoving(std::function<bool()> test);
    void refresh() override;
    bool moving() const override { return !movingTest || movingTest(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fitText();

    Provider provider;
    std::function<bool()> movingTest;
    QColor textColor;
};

} // namespace vorn
