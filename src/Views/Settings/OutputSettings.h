#pragma once

#include "Views/Settings/OnAirScreenSettings.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace vorn {

class NowPlaying;
class OnAirScreenLink;

// The settings page "Uitvoer": how the playing title is written, where its lines go for the
// on-air screen (with that screen's own blocks while it is driven), and the title sent to
// the streaming server with its password in the keyring. The publisher reads every key at
// each send; the two resend buttons make it send everything again at once.
class OutputSettings : public QWidget {
    Q_OBJECT
public:
    OutputSettings(NowPlaying& publisher, OnAirScreenLink& link, QWidget* parent = nullptr);

    static QString title(); // "Uitvoer"
    static QString symbol() { return QStringLiteral("antenna.radiowaves.left.and.right"); }

    OnAirScreenSettings* onAirScreen() const { return screen.data(); }

private:
    void showOnAirScreen(bool on);

    OnAirScreenLink& link;
    QVBoxLayout* sections = nullptr;
    QPointer<OnAirScreenSettings> screen;
};

} // namespace vorn
