#include "Playout/Station/Station.h"

#include "Core/AppLog.h"
#include "Core/CachedSettings.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// A start-next marker this far past the end is a gap, not a transition.
constexpr double gapTolerance = 0.005;
// The incoming deck is handed its start this long before the point, so the moment
// it sounds does not depend on where in the 0.04 s interval the tick runs.
constexpr double startWindow = 0.15;
constexpr double shortestCrossfade = 0.05;

bool differ(std::optional<double> a, std::optional<double> b) {
    if (a.has_value() != b.has_value()) return true;
    return a && *a != *b;
}

} // namespace

double Station::transitionPoint(const PlaylistItem& item, double crossfade) {
    const double end = item.effectiveEnd();
    if (!item.startNext) {
        // An item shorter than twice the crossfade (a jingle, a station ID) is heard
        // up to the middle of what sounds of it before the next one comes in.
        const double middle = item.cueIn + (end - item.cueIn) / 2;
        return std::max(end - std::max(crossfade, shortestCrossfade) * item.clampedSpeed(), middle);
    }
    if (*item.startNext > end + gapTolerance) return end;
    return std::min(*item.startNext, end);
}

std::optional<double> Station::transitionWait(const DeckPlayer& deck, double point, double lead) {
    if (!deck.item()) return std::nullopt;
    // The audio the deck has really rendered; its clock only when it cannot tell.
    const double position = deck.renderedFilePosition().value_or(deck.livePosition());
    const double w = (point - position) / deck.item()->clampedSpeed() - lead;
    if (!(w <= startWindow)) return std::nullopt; // also not a number
    return std::max(0.0, w);
}

DeckPlayer* Station::nextReadyPlayer() const {
    DeckPlayer* best = nullptr;
    qsizetype bestRank = 0;
    for (DeckPlayer* deck : {deckA.get(), deckB.get()}) {
        if (!deck->item() || !(deck->state() == DeckPlayer::State::ready || deck->isPFL())) continue;
        const int index = indexOf(deck->item()->id);
        const qsizetype rank = index < 0 ? items.size() : index; // not listed: after every listed one
        if (!best || rank < bestRank) {
            best = deck;
            bestRank = rank;
        }
    }
    return best;
}

void Station::holdForTimedStart(const QUuid& itemID, bool hold) {
    if (hold) timedStarts.insert(itemID);
    else timedStarts.remove(itemID);
}

bool Station::isHeldForTimedStart(const DeckPlayer& deck) const {
    return deck.item() && timedStarts.contains(deck.item()->id);
}

DeckPlayer* Station::nextAutomaticPlayer() const {
    DeckPlayer* next = nextReadyPlayer();
    if (!next || !isHeldForTimedStart(*next)) return next;
    DeckPlayer& other = otherMainDeck(*next);
    const bool otherReady = other.item() && (other.state() == DeckPlayer::State::ready || other.isPFL());
    return otherReady && !isHeldForTimedStart(other) ? &other : nullptr;
}

bool Station::isLinked(const QUuid& id) const {
    const int index = indexOf(id);
    return index >= 0 && items[index].linkNext.value_or(false);
}

void Station::tick() {
    // 1. Positions (an end passed here finishes the item and calls its owner).
    for (DeckPlayer* deck : {deckA.get(), deckB.get()}) deck->updatePosition();
    for (const auto& deck : cartDecks) deck->updatePosition();
    previewDeck->updatePosition();
    previewNextDeck->updatePosition();
    pflDeck->updatePosition();
    for (DeckPlayer* deck : jingleDecks())
        if (deck->state() == DeckPlayer::State::playing) deck->updatePosition();
    if (!bank->orphans().empty()) bank->recycleOrphans();

    // 2. Automatic transitions.
    fireTransition(*deckA, *deckB);
    fireTransition(*deckB, *deckA);

    // 3. Transition targets for the count-down displays.
    updateTransitionTarget(*deckA);
    updateTransitionTarget(*deckB);

    // 4. The audio editor's transition preview.
    runTransitionPreview();

    // 5. Music ducked under a playing voice track.
    duckUnderVoiceTrack();

    // 6. The next player.
    DeckPlayer* next = nextReadyPlayer();
    const std::optional<QString> name = next ? std::optional<QString>(next->name()) : std::nullopt;
    if (name != nextName) {
        nextName = name; // stored first: whoever the signal reaches reads the new name
        statusSignal.notify();
    }
}

void Station::fireTransition(DeckPlayer& deck, DeckPlayer& partner) {
    if (deck.state() != DeckPlayer::State::playing || deck.isFading() || deck.isPFL() || !deck.item()) return;
    const PlaylistItem item = *deck.item();
    if (!automatic && !isLinked(item.id)) return;
    if (triggered.contains(item.id)) return;

    const double end = item.effectiveEnd();
    // A gap: the item's end starts the next deck.
    if (item.startNext && *item.startNext > end + gapTolerance) return;
    const bool ownTransition = item.startNext.has_value();
    const bool fades = !ownTransition && crossfadeSeconds > shortestCrossfade;
    const double point = transitionPoint(item, crossfadeSeconds);
    // Positive when the incoming bus delays its audio more than the outgoing one.
    const double lead = partner.bus().pluginLatency() - deck.bus().pluginLatency();
    const auto wait = transitionWait(deck, point, lead);
    if (!wait) return;
    const double w = *wait;
    triggered.insert(item.id);

    if (partner.state() == DeckPlayer::State::ready && !isHeldForTimedStart(partner)) {
        start(partner, false, w);
        const auto rendered = deck.renderedFilePosition();
        const double deviation = rendered ? (deck.livePosition() - *rendered) * 1000.0 : 0.0;
        // Numbers in the C locale: the log reads the same under every language.
        AppLog::shared().log(
            AppLog::Kind::info,
            QStringLiteral("Overgang %1 → %2: %3, B start over %4 ms (klokafwijking A %5 ms, plugin-compensatie %6 ms)")
                .arg(deck.name(), partner.name(),
                     ownTransition ? QStringLiteral("eigen overgang") : QStringLiteral("algemene crossfade"),
                     QString::number(w * 1000.0, 'f', 0), QString::number(deviation, 'f', 0),
                     QString::number(lead * 1000.0, 'f', 1)));
    }
    if (fades) {
        // Only the deck that still holds this very item fades: by the time the
        // delay has passed, it may have been stopped and given another one. A short
        // item held to its middle fades over what is left of it.
        const double over = std::min(crossfadeSeconds, (end - point) / item.clampedSpeed());
        const QUuid id = item.id;
        std::weak_ptr<bool> living = alive;
        DeckPlayer* outgoing = &deck;
        runLater(std::max(0.0, w + lead), [living, outgoing, id, over] {
            if (living.expired() || !outgoing->item() || outgoing->item()->id != id) return;
            outgoing->fadeOutAndFinish(over);
        });
    }
}

void Station::updateTransitionTarget(DeckPlayer& deck) {
    std::optional<double> target;
    if (deck.item() && !deck.isPFL() && !deck.item()->isStream() && (automatic || isLinked(deck.item()->id)))
        target = transitionPoint(*deck.item(), crossfadeSeconds);
    if (differ(target, deck.transitionTarget())) deck.setTransitionTarget(target);
}

void Station::runTransitionPreview() {
    if (!previewTransition || previewDeck->state() != DeckPlayer::State::playing ||
        previewNextDeck->state() != DeckPlayer::State::ready)
        return;
    if (const auto wait = transitionWait(*previewDeck, *previewTransition, 0)) {
        previewTransition.reset();
        previewNextDeck->play(*wait);
    }
}

void Station::duckUnderVoiceTrack() {
    auto voicing = [](const DeckPlayer& deck) {
        return deck.state() == DeckPlayer::State::playing && deck.item() && deck.item()->voiceTrack.value_or(false);
    };
    const bool duck = voicing(*deckA) || voicing(*deckB);
    // Ducking only lowers: a stored level above 0 dB would lift the music under the voice.
    const double dB = std::min(CachedSettings::number(Keys::duckDB, -8.0), 0.0);
    const float level = float(std::pow(10.0, dB / 20.0));
    for (DeckPlayer* deck : {deckA.get(), deckB.get()}) {
        float target = 1.0f;
        if (duck && deck->state() == DeckPlayer::State::playing && !(deck->item() && deck->item()->voiceTrack.value_or(false)))
            target = level;
        // The deck ramps in 16 steps of 25 ms and ignores changes within 0.001.
        deck->setDuck(target);
    }
}

} // namespace vorn
