#pragma once

#include <QColor>
#include <QWidget>

namespace vorn {

// The voice-track input's level: a bar over a dark ground, filled from the left by the
// level in dBFS over the 60 dB below full scale, coloured by its zone.
class LevelBar : public QWidget {
    Q_OBJECT
public:
    explicit LevelBar(QWidget* parent = nullptr);

    double db() const { return level; }
    void setDB(double value);

    // 0 at −60 dBFS and below (and for minus infinity or not a number), 1 at 0 and above.
    static double fill(double db);
    // On-air red above −6, amber above −18, green below; a bound belongs to the zone below it.
    static const QColor& zone(double db);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double level = -90;
};

} // namespace vorn
