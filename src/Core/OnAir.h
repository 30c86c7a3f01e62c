#pragma once

#include "Core/PlaylistItem.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace vorn {

// The studio's ON AIR / OFF AIR switch: only while ON AIR does what plays count as
// broadcast. The state survives restarts under "onAir". Main thread only.
//
// The switch sits below the station, the decks and the publishers it talks to, so
// they reach it through hooks that the station fills in at start-up; a hook left
// empty is a part of the program that does not exist yet and is skipped.
class OnAir : public QObject {
    Q_OBJECT
public:
    // What the switch needs to know of a main player (A, then B).
    struct MainDeck {
        bool playing = false; // state `playing`
        bool isPFL = false;
        std::optional<PlaylistItem> item;
    };
    struct Hooks {
        std::function<std::vector<MainDeck>()> mainDecks;           // player A, player B
        std::function<void(const PlaylistItem&)> nowPlayingStarted; // NowPlaying.started
        std::function<void()> nowPlayingStoppedAll;                 // NowPlaying.stoppedAll
        std::function<void()> clearSilenceAlarm;                    // SilenceMonitor.alarm = false
        // The question before going OFF AIR during playout; true for "OFF AIR".
        std::function<bool()> confirmOffAir;
    };

    static inline const char* settingsKey = "onAir";

    static OnAir& shared();

    bool isOn() const { return on; }
    void setIsOn(bool value); // a different value runs the change actions
    void toggleFromUI();

    void setHooks(Hooks hooks) { links = std::move(hooks); }
    const Hooks& hooks() const { return links; }

    // The modal question "Naar OFF AIR?" with its buttons "OFF AIR" and "Annuleren".
    static bool askOffAir();

signals:
    void isOnChanged(bool on);

private:
    OnAir();
    bool mainDeckPlaying() const;

    bool on = true;
    Hooks links;
};

} // namespace vorn
