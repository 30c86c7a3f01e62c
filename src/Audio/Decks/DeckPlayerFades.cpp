// Fades, ducking, the deck level and live updates of a loaded item. Three separate
// gain stages, so they never fight over one value: the player node carries volume ×
// the item's envelope (or the fade-out curve), the fader the duck level, the gain
// unit and time-pitch the item's gain and speed.
#include "Audio/Decks/DeckPlayer.h"

#include "Core/Clock.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr double fadeStepSeconds = 0.03;
constexpr int duckSteps = 16;
constexpr int duckStepMS = 25;

} // namespace

void DeckPlayer::fadeOutAndFinish(double seconds) {
    if (deckState != State::playing || fading) return;
    if (!(seconds > 0.05)) {
        finish(false);
        return;
    }
    fadeTimer.reset();
    setFading(true);
    fadeStartVolume = nodeVolume();
    int steps = int(seconds / fadeStepSeconds);
    if (steps < 2) steps = 1;
    fadeSteps = steps;
    fadeStep = 0;
    fadeToken = token;
    fadeInterval = seconds / steps;
    fadeStartTime = Clock::elapsed();
    std::weak_ptr<bool> living = alive;
    fadeTimer = timers(qMax(1, qRound(fadeInterval * 1000)), [this, living] {
        if (!living.expired()) fadeTick();
    });
}

void DeckPlayer::fadeTick() {
    if (!fading || fadeToken != token) return;
    // The step is the one due by the clock: a timer that counts whole milliseconds
    // or a main thread that is late neither shortens nor stretches the fade; an
    // early tick leaves the step where it is.
    const int due = int(std::floor((Clock::elapsed() - fadeStartTime) / fadeInterval + 1e-6));
    fadeStep = std::clamp(due, fadeStep, fadeSteps);
    const double x = std::max(0.0, 1.0 - double(fadeStep) / fadeSteps);
    setNodeVolume(float(fadeStartVolume * x * x));
    if (fadeStep >= fadeSteps) finish(false); // its hard stop drops this timer
}

void DeckPlayer::setDuck(float target) {
    if (std::fabs(target - duckLevel) <= 0.001f) return;
    duckLevel = target;
    duckTimer.reset();
    duckFrom = faderNode->outputVolume();
    duckStep = 0;
    std::weak_ptr<bool> living = alive;
    duckTimer = timers(duckStepMS, [this, living] {
        if (!living.expired()) duckTick();
    });
}

void DeckPlayer::duckTick() {
    ++duckStep;
    faderNode->setOutputVolume(duckFrom + (duckLevel - duckFrom) * float(duckStep) / duckSteps);
    if (duckStep >= duckSteps) duckTimer.reset();
}

void DeckPlayer::setVolume(float value) {
    if (level != value) {
        level = value;
        emit volumeChanged();
    }
    if (fading) return;
    setNodeVolume(level * (loaded ? loaded->envelopeGain(livePosition()) : 1.0f));
}

// Keeps the position continuous across a change of speed: the clock runs on from
// where it stands now.
void DeckPlayer::reanchor() {
    updatePosition();
    if (deckState != State::playing) return;
    anchorPosition = livePosition();
    anchorTime = Clock::elapsed();
}

void DeckPlayer::updateLevelAndSpeed(std::optional<double> gainDB, std::optional<double> newSpeed) {
    if (!loaded) return;
    if (deckState == State::playing) reanchor();
    if (!loaded) return; // the step ended an item without a file
    PlaylistItem changed = *loaded;
    changed.gainDB = gainDB;
    changed.speed = newSpeed;
    setItem(changed);
    applyItemSettings();
}

void DeckPlayer::updateMarkers(const PlaylistItem& edited) {
    if (!loaded || loaded->id != edited.id) return;
    if (isActive()) {
        if (deckState == State::playing) reanchor();
        // What is queued keeps playing: an earlier end is found by the clock, a
        // later one where the queued audio ends.
        setItem(edited);
        applyItemSettings();
        return;
    }
    (void)load(edited); // a file that is gone leaves the deck as it was
}

void DeckPlayer::updateLink(const QUuid& itemID, std::optional<bool> linkNext) {
    if (!loaded || loaded->id != itemID || loaded->linkNext == linkNext) return;
    PlaylistItem changed = *loaded;
    changed.linkNext = linkNext;
    setItem(std::move(changed));
}

} // namespace vorn
