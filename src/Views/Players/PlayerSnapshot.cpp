/*
 * Copies the state of the decks, the station and the settings into plain structs and derives from
 * those copies what a panel shows, so that the answers of one snapshot agree with each other.
 * showsPFLDeck picks the deck that supplies the times; the on-air and warning tests feed colours,
 * badge and blinking. barSegment decides the bar's tint, markers and seek target together.
 * introText and liveBar are static and take a live position, so they can be worked out without a
 * new snapshot.
 */
#include "Views/Players/PlayerSnapshot.h"

#include "Core/AppLanguage.h"
#include "Core/CachedSettings.h"
#include "Core/TimeFormat.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/Theme.h"

#include <cmath>

namespace vorn {

namespace {

// Whole half seconds in a time, as the blink and the flash count them.
long long halfSeconds(double seconds) { return std::isfinite(seconds) ? (long long)std::floor(2 * seconds) : 0; }

QColor linkedTint() { return QColor::fromRgbF(0.25f, 0.60f, 1.00f, 0.85f); }

} // namespace

DeckSnapshot DeckSnapshot::of(const DeckPlayer& deck) {
    DeckSnapshot s;
    s.name = deck.name();
    s.item = deck.item();
    s.state = deck.state();
    s.position = deck.position();
    s.livePosition = deck.livePosition();
    s.isPFL = deck.isPFL();
    s.isFading = deck.isFading();
    s.transitionTarget = deck.transitionTarget();
    s.remaining = deck.remaining();
    s.remainingToNext = deck.remainingToNext();
    s.progress = deck.progress();
    s.liveProgress = deck.liveProgress();
    s.timerTexts = deck.timerTexts();
    s.streamTitle = deck.streamTitle();
    s.streamError = deck.streamError();
    return s;
}

PlayerSnapshot PlayerSnapshot::of(const Station& station, const DeckPlayer& deck) {
    PlayerSnapshot s;
    s.own = DeckSnapshot::of(deck);
    s.pfl = DeckSnapshot::of(station.pflPlayer());
    s.isPFLSource = station.pflSource() == &deck;
    s.isPlayerA = &station.playerA() == &deck;
    s.autoMode = station.autoMode();
    s.warningTime = station.warningTime();
    s.fadeManual = station.fadeManual();
    s.nextPlayerName = station.nextPlayerName();
    // The item is tested first because its id is read through the optional.
    s.linked = s.own.item && station.isLinked(s.own.item->id);
    s.barMode = CachedSettings::text(QStringLiteral("player.barMode"), QStringLiteral("track"));
    s.unlinkedFlash = CachedSettings::flag(QStringLiteral("player.unlinkedFlash"), true);
    s.unlinkedFlashSeconds = CachedSettings::number(QStringLiteral("player.unlinkedFlashSeconds"), 10);
    return s;
}

bool PlayerSnapshot::showsPFLDeck(bool isPFLSource, bool ownIsPFL, bool pflActive) {
    // A paused PFL deck counts as active too, so the panel stays on its times during a pause.
    return isPFLSource && !ownIsPFL && pflActive;
}

// The two decks count differently: the PFL deck with remaining, the own deck with remainingToNext.
// The warning follows this choice.
double PlayerSnapshot::shownRemaining() const { return showsPFLDeck() ? pfl.remaining : own.remainingToNext; }

// The limit is inclusive: with a warningTime of 10, exactly 10.0 seconds left already warns.
bool PlayerSnapshot::inWarning() const { return own.item && warningTime >= shownRemaining(); }

// The odd half seconds are the dimmed ones: 9.7 s left gives floor(19.4) = 19 and dims, 9.3 s
// gives 18 and does not. A time that is not finite counts as 0 and never blinks.
bool PlayerSnapshot::blink() const { return onAir() && inWarning() && halfSeconds(own.remainingToNext) % 2 == 1; }

bool PlayerSnapshot::unlinkedFlashOn() const {
    if (!unlinkedFlash || !onAir() || autoMode || !own.item || own.item->isStream() || linked) return false;
    const double r = own.remaining;
    // Lit in the even half seconds: 4.2 s left gives 8, on; 4.7 s gives 9, off.
    return r > 0 && r <= unlinkedFlashSeconds && halfSeconds(r) % 2 == 0;
}

const QColor& PlayerSnapshot::playerColor(const QString& deckName) { return Theme::player(deckName); }

QColor PlayerSnapshot::stateColor() const {
    // The first match wins. A deck that is on air and also the PFL source gets the PFL colour, and
    // an empty deck stays in the empty colour even when it is next.
    if (isPFLSource || own.state == DeckPlayer::State::paused) return Theme::statePFL();
    if (onAir()) return Theme::stateOnAir();
    if (!own.item) return Theme::stateEmpty();
    // An absent next name equals no string, so it falls through to the loaded colour.
    if (nextPlayerName == own.name) return Theme::stateNext();
    return Theme::stateLoaded();
}

std::optional<PlayerBadge> PlayerSnapshot::badge() const {
    if (isPFLSource) return PlayerBadge{QStringLiteral("PFL"), Theme::warn()};
    if (onAir()) return PlayerBadge{QStringLiteral("ON AIR"), Theme::onAir()};
    if (own.state == DeckPlayer::State::paused) return PlayerBadge{QStringLiteral("PAUZE"), Theme::warn()};
    if (nextPlayerName && *nextPlayerName == own.name) return PlayerBadge{QStringLiteral("NEXT"), Theme::ready()};
    return std::nullopt;
}

LinkButtonCase PlayerSnapshot::linkCase() const {
    const char* linkedHelp = "Gekoppeld: het volgende item start vanzelf. Klik om los te koppelen.";
    const QString link = QStringLiteral("link");
    if (autoMode) {
        // In auto mode the label is the same either way; tint and help tell whether the item
        // itself is linked.
        if (linked) return {"Auto", link, linkedTint(), linkedHelp};
        return {"Auto", link, grey(0.32),
                "Automatisch: het volgende item start vanzelf. Klik om dit item ook in Live te koppelen."};
    }
    if (linked) return {"Link", link, linkedTint(), linkedHelp};
    QColor warn = Theme::warn();
    warn.setAlphaF(0.55f);
    return {"Geen link", QStringLiteral("link.badge.plus"), warn,
            "Niet gekoppeld: het volgende item start niet vanzelf. Klik om te koppelen."};
}

bool PlayerSnapshot::introRuns() const { return own.item && own.item->introEnd && *own.item->introEnd > shown().position; }

QString PlayerSnapshot::introText(const std::optional<PlaylistItem>& item, double livePosition) {
    if (item && item->introEnd) {
        // File seconds divided by the speed give listening seconds: intro end 20, position 10 and
        // speed 1.25 give 8. Rounding down keeps a zero clock for the last part of a second,
        // before the dashes.
        const double t = (*item->introEnd - livePosition) / item->clampedSpeed();
        if (t > 0) return TimeFormat::clock(std::floor(t));
    }
    return QString::fromUtf8("–:––");
}

const char* PlayerSnapshot::remainingLabel() const {
    return own.transitionTarget && !showsPFLDeck() ? "TOT OVERGANG" : "RESTEREND";
}

QColor PlayerSnapshot::remainingColor() const {
    if (inWarning()) return Theme::onAir();
    if (isPFLSource) return Theme::warn();
    return Qt::white;
}

std::optional<PlayerBarSegment> PlayerSnapshot::barSegment() const {
    if (!segmentMode() || !shown().item) return std::nullopt;
    return PlayerBarSegment::at(*shown().item, shown().position);
}

QColor PlayerSnapshot::barTint() const {
    // The warning outranks PFL, and both outrank the segment's own colour.
    if (inWarning()) return Theme::onAir();
    if (isPFLSource) return Theme::warn();
    if (const auto segment = barSegment()) return segment->color;
    return Theme::progress();
}

QList<BarMarker> PlayerSnapshot::markers() const {
    // barMarkers gets the item alone and knows nothing of a segment, so a bar that runs over a
    // segment has no markers.
    if (barSegment() || !own.item) return {};
    return barMarkers(*own.item);
}

double spanTarget(const PlaylistItem& item, double fraction) {
    // A span from 5 to 65 at fraction 0.25 gives 20. An end before cueIn counts as an empty span
    // and gives cueIn.
    return item.cueIn + std::max(0.0, item.effectiveEnd() - item.cueIn) * fraction;
}

std::optional<double> PlayerSnapshot::seekTarget(double fraction) const {
    if (!own.item) return std::nullopt;
    // Uses the same segment as the bar, so the click lands where the bar shows it: halfway an
    // intro from 2 to 12 gives 7.
    if (const auto segment = barSegment()) return segment->from + (segment->to - segment->from) * fraction;
    return spanTarget(*own.item, fraction);
}

DeckPlayer::LiveProgress PlayerSnapshot::liveBar(const std::optional<PlaylistItem>& item, double livePosition,
                                                 bool playing, DeckPlayer::LiveProgress whole, bool segmentMode) {
    if (segmentMode && item) {
        // The segment is chosen at the live position, so the bar can change over at a marker
        // between two snapshots.
        if (const auto segment = PlayerBarSegment::at(*item, livePosition)) {
            const double span = segment->to - segment->from;
            // Value and change per second: an intro from 2 to 12 at position 5 and speed 1 gives
            // 0.3 and 0.1. The span cannot be zero, as PlayerBarSegment::at only returns segments
            // longer than half a second.
            return {(livePosition - segment->from) / span, playing ? item->clampedSpeed() / span : 0.0};
        }
    }
    return whole;
}

QString PlayerSnapshot::airLengthText() const { return own.item ? TimeFormat::clock(own.item->airLength()) : QString(); }

std::optional<std::pair<QString, bool>> PlayerSnapshot::streamLine() const {
    if (!own.item || !own.item->isStream()) return std::nullopt;
    // An error hides a title that is still set; the connecting text appears only while playing
    // without either.
    if (own.streamError) return std::pair{*own.streamError, true};
    if (own.streamTitle) return std::pair{*own.streamTitle, false};
    if (own.playing()) return std::pair{L("Verbinden…"), false};
    return std::pair{own.item->url.host(), false};
}

CartSnapshot CartSnapshot::of(const Station& station, const DeckPlayer& deck) {
    return {DeckSnapshot::of(deck), station.pflSource() == &deck, station.warningTime()};
}

QColor CartSnapshot::stateColor() const {
    if (isPFLSource) return Theme::statePFL();
    if (deck.playing()) return Theme::stateOnAir();
    if (!deck.item) return Theme::stateEmpty();
    return Theme::stateLoaded();
}

std::optional<PlayerBadge> CartSnapshot::badge() const {
    if (isPFLSource) return PlayerBadge{QStringLiteral("PFL"), Theme::warn()};
    if (deck.playing()) return PlayerBadge{QStringLiteral("ON AIR"), Theme::onAir()};
    return std::nullopt;
}

std::optional<double> CartSnapshot::seekTarget(double fraction) const {
    if (!deck.item) return std::nullopt;
    return spanTarget(*deck.item, fraction);
}

} // namespace vorn
