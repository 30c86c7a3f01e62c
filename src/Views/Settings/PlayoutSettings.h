#pragma once

#include <QWidget>

class QSlider;

namespace vorn {

class ProgramLogger;
class Station;
class TrackInfoStore;

// The settings page "Playout": the silence alarm, the logger, the track information, tempo
// and loudness, the jingle fade, carts and jingles, the player bars and their warnings, the
// fades and crossfade, and the ducking under voice tracks. The station's own properties
// are bound to it; everything else is a stored setting its owner reads at its next use.
class PlayoutSettings : public QWidget {
    Q_OBJECT
public:
    PlayoutSettings(Station& station, ProgramLogger& logger, TrackInfoStore& info, QWidget* parent = nullptr);

    static QString title(); // "Playout"
    static QString symbol() { return QStringLiteral("dot.radiowaves.left.and.right"); }

    struct Range {
        double minimum, maximum, step;
        int decimals; // of the value text
    };

private:
    using Getter = double (Station::*)() const;
    using Setter = void (Station::*)(double);
    using Signal = void (Station::*)();
    QWidget* stationSlider(const QString& label, const char* name, Range range, Getter get, Setter set,
                           Signal changed);

    Station& station;
};

} // namespace vorn
