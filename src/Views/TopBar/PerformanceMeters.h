#pragma once

#include "Audio/Programme/PerfMonitor.h"
#include "Views/Windows/ServiceHooks.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace vorn {

// A small level bar of exactly 46 × 6: a faint track and a fill of the value's share.
class MiniBar : public QWidget {
    Q_OBJECT
public:
    explicit MiniBar(QWidget* parent = nullptr);
    void set(double value, const QColor& color);
    double value() const { return fraction; }
    const QColor& color() const { return fill; }
    static double shownFraction(double value); // 0…1; not a number: 0

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double fraction = 0;
    QColor fill;
};

// The performance figures of the top bar in four rows: CPU, audio load, memory with the
// plug-in latency, and the main thread's lag with the dropout counter. The monitor samples
// while the block is on screen.
class PerformanceMeters : public QWidget {
    Q_OBJECT
public:
    explicit PerformanceMeters(PerfMonitor& monitor, QWidget* parent = nullptr);
    ~PerformanceMeters() override;

    static QColor loadColor(double fraction);
    static QColor lagColor(double milliseconds);
    static QColor latencyColor(std::optional<double> seconds);
    static QString percent(double value); // "%3.0f%%"
    static QString cpuHelp(double cpuOneCore, int cores);
    static QString busHelp(const QList<PerfMonitor::BusLoad>& loads);
    static QString latencyHelp(const std::vector<ServiceHooks::PluginTargetLine>& targets);
    static QString dropHelp(const std::optional<QDateTime>& lastDropout);
    static QString pluginLine(const ServiceHooks::PluginTargetLine& target);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();

    PerfMonitor& monitor;
    bool watching = false;
    MiniBar* cpuBar;
    QLabel* cpuFigure;
    MiniBar* audioBar;
    QLabel* audioFigure;
    QLabel* memory;
    QLabel* latency;
    QWidget* latencyPlace;
    QLabel* lag;
    QPushButton* drops;
};

// The block while "perf.show" is on; nothing, taking no room, while it is off.
class PerformanceMetersIfEnabled : public QWidget {
    Q_OBJECT
public:
    explicit PerformanceMetersIfEnabled(QWidget* parent = nullptr);
    PerformanceMeters* meters() const { return block; }

private:
    void follow();
    PerformanceMeters* block = nullptr;
};

} // namespace vorn
