/*
 * Moves playlist items through two main decks: loadIdleDecks puts pending items on empty decks,
 * start plays them, and mainPlayerFinished, fadeOut and stopAndEject take them off and bring on
 * the next. setStatus records each step on the item, and that status decides what gets loaded
 * next. Whether a play counts as aired depends on how long it sounded, so that has to be settled
 * before the deck is ejected. Work that runs later, after a file opens, a gap or a delay, holds a
 * weak reference to a flag of the station and does nothing once that has expired.
 */
#include "Playout/Station/Station.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/OnAir.h"
#include "Core/TimeFormat.h"

#include <cmath>

namespace vorn {

namespace {

// In seconds. With an end at 180 and startNext at 180.004 there is no gap, and the next item
// starts at once.
constexpr double gapTolerance = 0.005;
// Seconds between the end of an item and the check for silence, so that a next item starting right
// behind it keeps the stopped-all hook from firing.
constexpr double stoppedAllDelay = 1.5;

QString displayText(const PlaylistItem& item) {
    return item.artist.isEmpty() ? item.title : item.artist + QStringLiteral(" – ") + item.title;
}

} // namespace

int Station::indexOf(const QUuid& id) const {
    for (int i = 0; i < items.size(); ++i)
        if (items[i].id == id) return i;
    return -1;
}

bool Station::isMainDeck(const DeckPlayer& deck) const { return &deck == deckA.get() || &deck == deckB.get(); }

// Only meaningful for a main deck: anything other than deck A, a cart deck included, yields deck
// A. Callers therefore test isMainDeck first.
DeckPlayer& Station::otherMainDeck(const DeckPlayer& deck) const { return &deck == deckA.get() ? *deckB : *deckA; }

std::optional<double> Station::airedThreshold(const PlaylistItem& item) {
    // A length that is no finite number (a damaged file, a stream without one)
    // never makes an item count as aired: no play count, no history row.
    if (!std::isfinite(item.duration) || !std::isfinite(item.cueIn) || (item.cueOut && !std::isfinite(*item.cueOut)))
        return std::nullopt;
    const double length = item.airLength();
    if (!std::isfinite(length)) return std::nullopt;
    // Seconds that must have sounded: 80% of a short item, at most 10. A 5 s item needs 4 s and a
    // 200 s item needs 10 s; the cap takes over from 12.5 s.
    return std::min(10.0, 0.8 * length);
}

void Station::ejectDeck(DeckPlayer& deck) {
    // The PFL copy of an item that left its deck must not play on.
    if (pflSourceDeck == &deck) stopPFL();
    deck.eject();
}

// Only empty decks are filled from the new list. A deck that holds an item keeps it even when the
// list no longer has it; setStatus then finds no index for it and does nothing.
void Station::setPlaylist(QList<PlaylistItem> list) {
    playlistSignal.notify();
    items = std::move(list);
    scheduleSave();
    loadIdleDecks();
}

void Station::setStatus(const QUuid& id, PlaylistItem::Status status) {
    const int index = indexOf(id);
    if (index < 0 || items[index].status == status) return;
    // Notified before the write, as at the other changes to the list here, and only for a real
    // change: an unknown id or an equal status has already returned and causes no save.
    playlistSignal.notifyItem(index, id);
    items[index].status = status;
    // What went on air or has aired is on disk at once: a restart must not air it again.
    if (status == PlaylistItem::Status::playing || status == PlaylistItem::Status::played) saveAtOnce();
    else scheduleSave();
}

// Gives each empty main deck the first pending item in list order, deck A first. The status set on
// loading is what keeps deck B from taking the same item.
void Station::loadIdleDecks() {
    for (DeckPlayer* deck : {deckA.get(), deckB.get()}) {
        if (deck->item()) continue;
        for (int i = 0; i < items.size(); ++i) {
            // An item held for a timed start is loaded by whoever set its moment.
            if (items[i].status != PlaylistItem::Status::pending || timedStarts.contains(items[i].id)) continue;
            const PlaylistItem item = items[i];
            // load returns something that tests true on failure. The item in error is no longer
            // pending, so a later call does not try it again.
            if (deck->load(item)) {
                setStatus(item.id, PlaylistItem::Status::error); // the file is gone: on to the next one
                continue;
            }
            setStatus(item.id, PlaylistItem::Status::loaded);
            break;
        }
    }
}

// Puts a chosen item on a deck, taking it from the other main deck if it waits there. Refused when
// the target deck is active, or when the item is playing or sits on an active other deck.
void Station::load(const QUuid& itemID, DeckPlayer& deck) {
    if (deck.isActive()) return;
    const int index = indexOf(itemID);
    if (index < 0 || items[index].status == PlaylistItem::Status::playing) return;
    if (isMainDeck(deck)) {
        DeckPlayer& other = otherMainDeck(deck);
        if (other.item() && other.item()->id == itemID) {
            if (other.isActive()) return;
            ejectDeck(other);
        }
    }
    if (pflSourceDeck == &deck) stopPFL(); // its item is about to be replaced
    // The displaced item goes back to pending, so it can be loaded again in its turn.
    if (deck.item()) setStatus(deck.item()->id, PlaylistItem::Status::pending);
    const PlaylistItem item = items[indexOf(itemID)];
    setStatus(item.id, deck.load(item) ? PlaylistItem::Status::error : PlaylistItem::Status::loaded);
    // Moving an item from B to A leaves B empty; this fills it again.
    loadIdleDecks();
}

// Starts the deck's item, or resumes it when paused. fadeOther also takes the other main deck off
// air. The state after play tells whether anything sounds; if not, notSounding deals with the
// item.
void Station::start(DeckPlayer& deck, bool fadeOther, double delay) {
    if (!deck.item()) return;
    if (deck.isLoading()) {
        // Deferred until the file is open, then without the delay: the moment it was
        // meant for has passed.
        const QUuid id = deck.item()->id;
        std::weak_ptr<bool> living = alive;
        DeckPlayer* target = &deck;
        // While this is set, startWhenSilent holds back, so the time a file takes to open is not
        // taken for silence.
        startingDeck = target;
        deck.whenReady([this, living, target, id, fadeOther] {
            if (living.expired()) return;
            if (startingDeck == target) startingDeck = nullptr;
            // The deck may have been emptied or given another item while the file was opening;
            // that one must not start in its place.
            if (!target->item() || target->item()->id != id) return;
            start(*target, fadeOther, 0);
        });
        return;
    }
    // This start takes the place of one still waiting out a gap, which would otherwise bring on a
    // further item.
    gapWork.reset();
    if (pflSourceDeck == &deck) stopPFL();
    // Read before play, which changes the state; afterwards a resume could not be told from a new
    // start.
    const DeckPlayer::State before = deck.state();
    const PlaylistItem item = *deck.item();
    triggered.remove(item.id);
    deck.play(delay);
    if (deck.state() != DeckPlayer::State::playing) {
        if (isMainDeck(deck)) notSounding(deck, item, fadeOther);
        return;
    }

    setStatus(item.id, PlaylistItem::Status::playing);
    if (before == DeckPlayer::State::paused) return; // a resume is no new start
    const QString text = displayText(item);
    if (OnAir::shared().isOn()) {
        if (const auto& started = OnAir::shared().hooks().nowPlayingStarted) started(item);
        AppLog::shared().log(AppLog::Kind::air, deck.name() + QStringLiteral(": ") + text + QStringLiteral(" (") +
                                                    TimeFormat::clock(item.airLength()) + QStringLiteral(")"));
    } else {
        AppLog::shared().log(AppLog::Kind::info, L("OFF AIR – %1: %2").arg(deck.name(), text));
    }
    if (fadeOther && isMainDeck(deck)) {
        DeckPlayer& other = otherMainDeck(deck);
        if (other.state() == DeckPlayer::State::playing && !other.isFading() && !other.isPFL())
            other.fadeOutAndFinish(fadeOnNextSeconds);
        else if (other.state() == DeckPlayer::State::paused)
            stopAndEject(other);
    }
}

void Station::notSounding(DeckPlayer& deck, const PlaylistItem& item, bool fadeOther) {
    if (!deck.bus().engine().isRunning()) {
        // The output is at fault, not the item: it keeps its place for when the
        // output runs again, and the next items are not spent on it one by one.
        AppLog::shared().log(AppLog::Kind::error, L("%1 start niet: de uitgang speelt niet (%2)").arg(deck.name(), item.title));
        return;
    }
    // Nothing of the item can sound (its audible part is shorter than one frame):
    // it fails like a file that cannot be read, and the automation goes on at once.
    AppLog::shared().log(AppLog::Kind::error,
                         L("Kan niet afspelen: %1").arg(item.url.toDisplayString(QUrl::PreferLocalFile)));
    setStatus(item.id, PlaylistItem::Status::error);
    ejectDeck(deck);
    loadIdleDecks();
    if (!automatic) return;
    // start may end up here again. Each round puts one item in error, so the chain moves on
    // through the list instead of retrying the same item.
    if (DeckPlayer* next = nextAutomaticPlayer()) start(*next, fadeOther, 0);
}

// Fades a playing deck by hand. Under automation the other deck starts at the same moment if it is
// ready and not held for a timed start.
void Station::fadeOut(DeckPlayer& deck) {
    if (deck.state() != DeckPlayer::State::playing || deck.isFading()) return;
    if (pflSourceDeck == &deck) stopPFL();
    if (isMainDeck(deck)) {
        if (automatic && deck.item()) {
            triggered.insert(deck.item()->id); // the manual fade takes over the transition
            DeckPlayer& other = otherMainDeck(deck);
            // fadeOther is false because this deck gets its own fade below, with the manual length
            // instead of fadeOnNextSeconds.
            if (other.state() == DeckPlayer::State::ready && !isHeldForTimedStart(other)) start(other, false, 0);
        }
        AppLog::shared().log(AppLog::Kind::control,
                             L("Fade-out %1 (%2)").arg(deck.name(), TimeFormat::precise(fadeManualSeconds)));
    }
    deck.fadeOutAndFinish(fadeManualSeconds);
}

// Three outcomes, by time sounded. For a 200 s item: at 0 s it is skipped and marked played
// without a history row, at 12 s it counts as aired and leaves the deck, at 6 s it returns to its
// cue-in and stays loaded. An item without a threshold that has sounded is also kept.
void Station::stopAndEject(DeckPlayer& deck) {
    if (pflSourceDeck == &deck) stopPFL();
    if (!deck.item()) return;
    const PlaylistItem item = *deck.item();
    const double t = deck.airTime();
    if (t > 0)
        AppLog::shared().log(AppLog::Kind::control, L("%1 gestopt na %2 s: %3")
                                                        .arg(deck.name(), QString::number(qint64(std::trunc(t))),
                                                             item.title));
    else
        AppLog::shared().log(AppLog::Kind::control, L("%1 overgeslagen: %2").arg(deck.name(), item.title));

    const auto threshold = airedThreshold(item);
    if (!(t > 0)) {
        setStatus(item.id, PlaylistItem::Status::played);
        deck.eject();
        loadIdleDecks();
    } else if (threshold && t >= *threshold) {
        // Before the eject, since markAired reads the air time from the deck.
        markAired(item, deck);
        deck.eject();
        loadIdleDecks();
    } else {
        deck.stop(); // back at its cue-in, ready, keeping the item
        setStatus(item.id, PlaylistItem::Status::loaded);
    }
    stoppedAllCheck();
}

void Station::mainPlayerFinished(DeckPlayer& deck) {
    // The end of a pre-listen on a main deck is no airing: the item keeps its status and its deck,
    // and nothing next is started.
    if (deck.isPFL()) {
        deck.setIsPFL(false);
        if (pflSourceDeck == &deck) {
            statusSignal.notify();
            pflSourceDeck = nullptr;
        }
        return;
    }
    std::weak_ptr<bool> living = alive;
    runLater(stoppedAllDelay, [this, living] {
        if (!living.expired()) stoppedAllCheck();
    });
    // A copy, because the eject below empties the deck while the item is still needed for the link
    // and the gap.
    const std::optional<PlaylistItem> item = deck.item();
    if (item) {
        const auto threshold = airedThreshold(*item);
        // Below the threshold, an item that ran to its end is played without a history row; one
        // cut off earlier becomes pending and can be loaded again.
        if (threshold && deck.airTime() >= *threshold) markAired(*item, deck);
        else setStatus(item->id, deck.finishedAtEnd() ? PlaylistItem::Status::played : PlaylistItem::Status::pending);
    }
    ejectDeck(deck);
    loadIdleDecks();
    const bool linked = item && isLinked(item->id);
    if (!automatic && !linked) return;
    if (item && item->startNext && *item->startNext > item->effectiveEnd() + gapTolerance) {
        // The markers are in file time, so speed turns them into real seconds: an end at 180 with
        // startNext at 184 waits 4 s at normal speed and 3.2 s at 1.25.
        const double gap = (*item->startNext - item->effectiveEnd()) / item->clampedSpeed();
        gapWork = after(gap, [this, living, linked] {
            // Automation may have been switched off during the gap; only a linked item still
            // brings on its successor then.
            if (!living.expired() && (automatic || linked)) startNextIfIdle();
        });
        return;
    }
    startNextIfIdle();
}

// Sets the status in any case, but owes a history row only when on air. The start moment is
// counted back from now: with 200.5 s sounded it lies 200500 ms ago.
void Station::markAired(const PlaylistItem& item, DeckPlayer& deck) {
    setStatus(item.id, PlaylistItem::Status::played);
    if (!OnAir::shared().isOn()) return;
    const double played = deck.airTime();
    const QDateTime started = Clock::now().addMSecs(-qint64(std::llround(played * 1000.0)));
    oweHistory({QUuid::createUuid(), item, started, played, deck.name()});
}

// A paused deck does not count as playing here; if it is the other deck, start stops it because
// fadeOther is true.
void Station::startNextIfIdle() {
    for (DeckPlayer* deck : {deckA.get(), deckB.get()})
        if (deck->state() == DeckPlayer::State::playing && !deck->isPFL()) return;
    if (DeckPlayer* next = nextAutomaticPlayer()) start(*next, true, 0);
}

void Station::startWhenSilent() {
    if (!automatic || !OnAir::shared().isOn() || startingDeck) return;
    // A paused player is the presenter's hold, not silence to fill.
    for (DeckPlayer* deck : {deckA.get(), deckB.get()})
        if (deck->isActive() && !deck->isPFL()) return;
    DeckPlayer* next = nextAutomaticPlayer();
    if (!next) return;
    AppLog::shared().log(AppLog::Kind::info, L("Automatisch: er speelde niets – %1 start").arg(next->name()));
    start(*next, true, 0);
}

// Calls the stopped-all hook only when neither main deck is active; cart and jingle decks are not
// looked at.
void Station::stoppedAllCheck() {
    if (deckA->isActive() || deckB->isActive()) return;
    if (const auto& stoppedAll = OnAir::shared().hooks().nowPlayingStoppedAll) stoppedAll();
}

// Sets or, with no value, clears the intro end for every copy of a file. Decks hold their own copy
// of an item, so both they and the list are visited, and a file that occurs several times is
// changed everywhere.
void Station::applyIntro(const QString& path, std::optional<double> introEnd) {
    auto differs = [&](const PlaylistItem& item) {
        // Differs when just one side has a value, or when both have one and they are unequal. The
        // first test also makes sure that item.introEnd has a value when it is read in the second.
        return item.url.path() == path && (item.introEnd.has_value() != introEnd.has_value() ||
                                           (introEnd && *item.introEnd != *introEnd));
    };
    std::vector<DeckPlayer*> decksToVisit{deckA.get(), deckB.get()};
    for (const auto& deck : cartDecks) decksToVisit.push_back(deck.get());
    for (DeckPlayer* deck : jingleDecks()) decksToVisit.push_back(deck);
    for (DeckPlayer* deck : decksToVisit) {
        if (!deck->item() || !differs(*deck->item())) continue;
        PlaylistItem changed = *deck->item();
        changed.introEnd = introEnd;
        deck->updateMarkers(changed);
    }
    for (int i = 0; i < items.size(); ++i) {
        if (!differs(items[i])) continue;
        playlistSignal.notifyItem(i, items[i].id);
        items[i].introEnd = introEnd;
        scheduleSave();
    }
}

// True if any main, cart or jingle deck plays, pre-listening included; a paused deck does not
// count.
bool Station::isAnythingPlaying() const {
    auto playing = [](const DeckPlayer* deck) { return deck->state() == DeckPlayer::State::playing; };
    if (playing(deckA.get()) || playing(deckB.get())) return true;
    for (const auto& deck : cartDecks)
        if (playing(deck.get())) return true;
    for (const DeckPlayer* deck : jingleDecks())
        if (playing(deck)) return true;
    return false;
}

} // namespace vorn
