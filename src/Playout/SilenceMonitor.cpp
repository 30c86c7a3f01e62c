/*
 * Watches the programme level while on air and raises an alarm, with an optional action, once the
 * level has stayed at or below the threshold for the set time. A repeating timer drives check,
 * which takes a level from currentLevel, times the silence and calls raiseAlarm once per silence.
 * Returning sound, going off air, disabling the monitor or having no level leads to reset, which
 * ends the silence and arms the alarm again.
 */
#include "Playout/SilenceMonitor.h"

#include "Audio/Engine/HostClock.h"
#include "Audio/Programme/ProgramInput.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/CachedSettings.h"
#include "Core/Clock.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/Station/Station.h"

#include <algorithm>
#include <cmath>

namespace vorn {

QString SilenceMonitor::toString(Action action) {
    switch (action) {
    case Action::warn: return QStringLiteral("warn");
    case Action::startNext: return QStringLiteral("startNext");
    case Action::automation: return QStringLiteral("automation");
    }
    return QStringLiteral("warn");
}

// Leaves the fallback for unknown text to the caller; action() then takes warn, which starts no
// player.
std::optional<SilenceMonitor::Action> SilenceMonitor::actionFromString(const QString& text) {
    for (const Action action : allActions())
        if (toString(action) == text) return action;
    return std::nullopt;
}

const QList<SilenceMonitor::Action>& SilenceMonitor::allActions() {
    static const QList<Action> list{Action::warn, Action::startNext, Action::automation};
    return list;
}

QString SilenceMonitor::label(Action action) {
    switch (action) {
    case Action::warn: return L("Alleen waarschuwen");
    case Action::startNext: return L("Waarschuwen en volgende player starten");
    case Action::automation: return L("Waarschuwen en naar automatisch (start volgende)");
    }
    return L("Alleen waarschuwen");
}

QString SilenceMonitor::outputsSource() { return L("uitgangen van Vorn Playout"); }

SilenceMonitor& SilenceMonitor::shared() {
    static SilenceMonitor* instance = new SilenceMonitor; // lives for the whole run
    return *instance;
}

SilenceMonitor::SilenceMonitor() : SilenceMonitor(Options()) {}

SilenceMonitor::SilenceMonitor(Options given) : options(std::move(given)) {
    // Filled in here so that start can call the timer function without testing it.
    if (!options.timer) options.timer = &RepeatingTimer::start;
}

SilenceMonitor::~SilenceMonitor() {
    *alive = false;
    timer.reset();
}

void SilenceMonitor::start() {
    // A second call does nothing while the timer exists.
    if (timer) return;
    // Held weakly because the hook below stays installed after the monitor is destroyed; once the
    // flag has expired, the callbacks no longer touch this object.
    std::weak_ptr<bool> living = alive;
    timer = options.timer(checkMilliseconds, [this, living] {
        if (!living.expired()) check();
    });
    // Going OFF AIR acknowledges the alarm; the switch's other hooks stay as they are.
    OnAir::Hooks hooks = OnAir::shared().hooks();
    hooks.clearSilenceAlarm = [this, living] {
        // Only the alarm is cleared. `acted` stays set, so the next check that finds the station
        // off air still runs the last part of reset and takes the warning off the on-air screen.
        if (!living.expired()) setAlarm(false);
    };
    OnAir::shared().setHooks(std::move(hooks));
}

bool SilenceMonitor::enabled() { return CachedSettings::flag(Keys::enabled, true); }
double SilenceMonitor::threshold() { return CachedSettings::number(Keys::threshold, -45); }
double SilenceMonitor::seconds() { return CachedSettings::number(Keys::seconds, 10); }

SilenceMonitor::Action SilenceMonitor::action() {
    return actionFromString(Settings::text(Keys::action, QString())).value_or(Action::warn);
}

void SilenceMonitor::setAlarm(bool value) {
    if (alarmOn == value) return;
    alarmOn = value;
    emit alarmChanged();
}

void SilenceMonitor::setSource(const QString& text) {
    if (measured == text) return;
    measured = text;
    emit sourceChanged();
}

Station& SilenceMonitor::station() const { return options.station ? *options.station : Station::shared(); }

std::optional<double> SilenceMonitor::currentLevel() {
    // Any level from the programme input wins, however low; the buses are measured only when it
    // gives none. The source recorded along the way is the one raiseAlarm names in the log.
    const std::optional<double> program =
        options.programLevel ? options.programLevel() : ProgramInput::shared().levelNow(HostClock::mediaTime());
    if (program) {
        setSource(programInputSource);
        return program;
    }
    setSource(outputsSource());
    // The bus meters fall at their own rate since their last block, so a bus that
    // stopped rendering reads as falling towards -90, never as its last peak.
    const double now = HostClock::mediaTime();
    std::optional<double> loudest;
    for (const BusID id : allBusIDs()) {
        const OutputBus::Levels levels = station().bus(id).meterLevels(now);
        // The louder channel counts, so a signal on one side only is not taken for silence.
        // Likewise one sounding bus is enough: buses at -90, -20 and -60 give -20.
        const double level = std::max(levels.left, levels.right);
        if (!loudest || level > *loudest) loudest = level;
    }
    return loudest;
}

void SilenceMonitor::check() {
    if (!enabled() || !OnAir::shared().isOn()) {
        reset();
        return;
    }
    const std::optional<double> level = currentLevel();
    if (!level) {
        reset();
        return;
    }
    const double now = Clock::elapsed();
    // Strictly above: with the default threshold, a level of exactly -45 still counts as silence.
    if (*level > threshold()) {
        // Only a silence that raised the alarm is logged as ended; shorter gaps pass unlogged.
        // `acted` covers an alarm that was already acknowledged. The log comes before reset, which
        // zeroes the duration.
        if (alarmOn || acted)
            AppLog::shared().log(AppLog::Kind::info, L("Weer geluid (%1 s stilte)")
                                                         .arg(QString::number(qint64(std::trunc(silentSeconds)))));
        reset();
        return;
    }
    // Timing begins at the first silent check, not at the last sound. With the default 10 seconds,
    // a first silent check at 100 raises the alarm at the first check from 110 on.
    if (!silentSince) silentSince = now;
    silentSeconds = std::max(0.0, now - *silentSince);
    emit silentForChanged();
    if (silentSeconds >= seconds() && !acted) raiseAlarm();
}

void SilenceMonitor::raiseAlarm() {
    // Stays set until reset, so an action that fails to start a player is not repeated during the
    // same silence.
    acted = true;
    setAlarm(true);
    // Both numbers are cut towards zero: 10.9 seconds reads as 10, a threshold of -45.5 as -45.
    AppLog::shared().log(AppLog::Kind::warning, L("STILTE: %1 s onder %2 dBFS (%3)")
                                                    .arg(QString::number(qint64(std::trunc(silentSeconds))),
                                                         QString::number(qint64(std::trunc(threshold()))),
                                                         measured));
    if (links.warnOnAirScreen) links.warnOnAirScreen(true);
    runAction(action());
}

void SilenceMonitor::runAction(Action chosen) {
    Station& s = station();
    // Whether a main player that was silent plays afterwards: the next one may fail
    // to sound, and in automatic mode the one after it may take over.
    auto startNext = [&s] {
        if (!s.nextPlayerName()) return false;
        DeckPlayer* next = s.nextReadyPlayer();
        if (!next) return false;
        auto playing = [](const DeckPlayer& deck) { return deck.state() == DeckPlayer::State::playing; };
        // Sampled before the start, so that a player which was already playing silently does not
        // pass for a successful start.
        const bool aBefore = playing(s.playerA());
        const bool bBefore = playing(s.playerB());
        s.start(*next, true, 0);
        return (playing(s.playerA()) && !aBefore) || (playing(s.playerB()) && !bBefore);
    };
    switch (chosen) {
    case Action::automation:
        // Automatic mode is set before the start, and logged whether or not a player starts; the
        // startNext choice logs only a start that succeeded.
        if (!s.autoMode()) s.setAutoMode(true);
        startNext();
        AppLog::shared().log(AppLog::Kind::control, L("Stiltedetectie: naar automatisch"));
        return;
    case Action::startNext:
        if (startNext()) AppLog::shared().log(AppLog::Kind::control, L("Stiltedetectie: volgende player gestart"));
        return;
    case Action::warn: return;
    }
}

// Runs on every check without silence, so each half acts and signals only when there is something
// to undo.
void SilenceMonitor::reset() {
    if (silentSince || silentSeconds != 0) {
        silentSince.reset();
        silentSeconds = 0;
        emit silentForChanged();
    }
    if (acted) {
        acted = false;
        setAlarm(false);
        if (links.warnOnAirScreen) links.warnOnAirScreen(false);
    }
}

} // namespace vorn
