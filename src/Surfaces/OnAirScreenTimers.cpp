// The on-air display's four timers, run inside the link's evaluation pass: AIR1 and
// AIR2 follow console logics, AIR3 counts down to the end of the playing item, the next
// timed event or the full hour, and AIR4 runs while the stream is live or ON AIR holds.
#include "Surfaces/OnAirScreenLink.h"

#include "Audio/Decks/DeckPlayer.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/Station/Station.h"

#include <QLocale>
#include <cmath>

namespace vorn {

// Follows one console logic and sends only on a change. With nothing remembered, the first pass
// sends a line for either state, so a logic that is off gives an OFF.
void OnAirScreenLink::updateCueTimer(int timer) {
    const QString prefix = QStringLiteral("oas.air%1.").arg(timer);
    const CueTimerSource source =
        cueTimerSourceFromString(Settings::text(prefix + QStringLiteral("source"), {}))
            .value_or(CueTimerSource::none);
    if (source != CueTimerSource::dhd) {
        // Drops the memory without a line: the display timer is left as it is, and choosing the
        // logic again sends its state afresh.
        sentCue.erase(timer);
        return;
    }
    const bool on = logicOn(int(Settings::integer(prefix + QStringLiteral("logic"), 0)));
    if (const auto sent = sentCue.find(timer); sent != sentCue.end() && sent->second == on) return;
    if (on) {
        // RESET goes before ON so that each run counts from zero.
        send(QStringLiteral("AIR%1:RESET").arg(timer));
        send(QStringLiteral("AIR%1:ON").arg(timer));
    } else {
        send(QStringLiteral("AIR%1:OFF").arg(timer));
    }
    sentCue[timer] = on;
}

void OnAirScreenLink::updateStreamTimer() {
    const StreamTimerSource source =
        streamTimerSourceFromString(Settings::text(QStringLiteral("oas.air4.source"), {}))
            .value_or(StreamTimerSource::none);
    if (source == StreamTimerSource::none) {
        sentStream.reset();
        return;
    }
    const bool live =
        source == StreamTimerSource::encoderLive ? phase() == EncoderPhase::live : OnAir::shared().isOn();
    // An empty optional equals neither true nor false, so the first pass after a reset always
    // sends.
    if (sentStream == live) return;
    if (live) {
        send(QStringLiteral("AIR4:RESET"));
        send(QStringLiteral("AIR4:ON"));
    } else {
        send(QStringLiteral("AIR4:OFF"));
    }
    sentStream = live;
}

void OnAirScreenLink::updateRadioTimer(const QDateTime& now, bool full) {
    const RadioTimerSource source =
        radioTimerSourceFromString(Settings::text(QStringLiteral("oas.air3.source"), {}))
            .value_or(RadioTimerSource::none);
    const double seconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    switch (source) {
    case RadioTimerSource::none:
        // Without a key the next countdown starts anew, whatever end time is still remembered.
        radioKey.reset();
        tohHour.reset();
        return;
    case RadioTimerSource::remaining: {
        // A remaining time that is not finite has no end to count to.
        const auto candidate = [](const DeckPlayer& deck) {
            return deck.state() == DeckPlayer::State::playing && !deck.isPFL() &&
                   std::isfinite(deck.remainingToNext());
        };
        const Station& s = station();
        const DeckPlayer* chosen = nullptr;
        // During an overlap the deck with the longer time left wins: with 4 seconds on A and 180
        // on B the display counts down B. Equal times keep A.
        for (const DeckPlayer* deck : {&s.playerA(), &s.playerB()})
            if (candidate(*deck) && (!chosen || deck->remainingToNext() > chosen->remainingToNext()))
                chosen = deck;
        if (!chosen || !chosen->item()) return stopRadio();
        // The transition target is part of the key, so moving it restarts the countdown even when
        // the end shifts by less than the allowed drift.
        const std::optional<double> target = chosen->transitionTarget();
        const QString key = QStringLiteral("item:") +
                            chosen->item()->id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char(':') +
                            (target ? QLocale::c().toString(*target, 'f', 2) : QStringLiteral("end"));
        // The end is worked out anew in each pass; during steady play it hardly moves, so
        // countdown stays quiet.
        return countdown(key, seconds + chosen->remainingToNext(), seconds, full);
    }
    case RadioTimerSource::nextEvent: {
        const std::optional<UpcomingEvent> next = links.upcoming ? links.upcoming() : std::nullopt;
        if (!next || !next->at.isValid() || next->at <= now) return stopRadio();
        const double at = double(next->at.toMSecsSinceEpoch()) / 1000.0;
        // The time in the key makes a moved event count as a new one.
        const QString key = QStringLiteral("event:") + next->id.toString(QUuid::WithoutBraces).toUpper() +
                            QLatin1Char('@') + QLocale::c().toString(at, 'f', 3);
        return countdown(key, at, seconds, full);
    }
    case RadioTimerSource::topOfHour: {
        const QTime local = now.toLocalTime().time();
        // One command per local hour, also on a full pass; the first goes out as soon as this
        // source is chosen.
        if (tohHour == local.hour()) return;
        // At 14:59:56 nothing is sent or recorded, so the first pass after 15:00 sends the command
        // for the new hour.
        if (local.minute() == 59 && local.second() > 55) return; // the command waits for the new hour
        send(QStringLiteral("AIR3TOH:ON"));
        tohHour = local.hour();
        return;
    }
    }
}

// Sends again for another key, for an end more than 1.5 seconds away from the one last sent, or on
// a full pass. Comparing with the sent end rather than the previous pass keeps small shifts from
// adding up unseen.
void OnAirScreenLink::countdown(const QString& key, double end, double now, bool full) {
    const double drift = radioEnd ? std::abs(*radioEnd - end) : INFINITY;
    if (radioKey == key && drift <= driftSeconds && !full) return;
    radioKey = key;
    radioEnd = end;
    // 12.4 seconds left gives 12 and 12.5 gives 13; an end already past gives 0.
    const double left = std::round(end - now); // halves away from zero
    send(QStringLiteral("AIR3TIME:") + QString::number(left > 0 ? qint64(left) : 0));
    send(QStringLiteral("AIR3:ON"));
}

void OnAirScreenLink::stopRadio() {
    // Lets updateRadioTimer call this in every idle pass: only the first one after a countdown
    // sends the two lines.
    if (!radioKey) return;
    radioKey.reset();
    radioEnd.reset();
    send(QStringLiteral("AIR3:OFF"));
    send(QStringLiteral("AIR3:RESET"));
}

} // namespace vorn
