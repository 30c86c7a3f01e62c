/*
 * Builds the JSON status document that describes the station to the remote control, and carries
 * out the commands that come back. status() collects pads, queue, carts and both players through
 * the small helpers above it, and deckInfo() serves players and carts alike, so they share one set
 * of keys. Optional facts such as an intro or a segue are left out when the item lacks them, not
 * sent as zero. carryOut() goes the other way: it handles a few commands itself and hands the rest
 * to SurfaceActions.
 */
#include "Surfaces/RemoteControl.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/OnAir.h"
#include "Core/TimeFormat.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Jingles/JingleSlot.h"
#include "Playout/SilenceMonitor.h"
#include "Playout/Station/Station.h"
#include "Playout/Actions/SurfaceActions.h"
#include "Surfaces/RemotePage.h"

#include <QJsonArray>
#include <cmath>

namespace vorn {

namespace {

// Caps the entries sent, not the playlist items looked at.
constexpr int queueLimit = 100;

// JSON has no form for NaN or infinity, so an undefined duration goes out as 0 and the key stays a
// number.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

QString stateText(DeckPlayer::State state) {
    switch (state) {
    case DeckPlayer::State::empty:
        return QStringLiteral("empty");
    case DeckPlayer::State::ready:
        return QStringLiteral("ready");
    case DeckPlayer::State::playing:
        return QStringLiteral("playing");
    case DeckPlayer::State::paused:
        return QStringLiteral("paused");
    }
    // Reached only by a value outside the enumerators. Without a default case, the compiler can
    // warn when a state is added.
    return QStringLiteral("empty");
}

// Seconds from cue-in to the start-next marker, at the item's speed.
void addSegue(QJsonObject& entry, const PlaylistItem& item) {
    // A cue-in of 2 s, a marker at 182 s and speed 1.5 give (182 - 2) / 1.5 = 120 s. A marker
    // before the cue-in gives 0.
    if (item.startNext)
        entry[QStringLiteral("segue")] =
            finiteOrZero(std::max(0.0, (*item.startNext - item.cueIn) / item.clampedSpeed()));
}

QJsonObject queueEntry(const PlaylistItem& item, const std::optional<QUuid>& onA, const std::optional<QUuid>& onB) {
    QJsonObject entry{
        {QStringLiteral("title"), item.title},
        {QStringLiteral("artist"), item.artist},
        {QStringLiteral("length"), finiteOrZero(item.airLength())},
        {QStringLiteral("status"), PlaylistItem::toString(item.status)},
    };
    // An empty optional never equals an id, so a player without an item matches nothing. If both
    // players hold the same id, A wins.
    if (item.id == onA)
        entry[QStringLiteral("player")] = QStringLiteral("A");
    else if (item.id == onB)
        entry[QStringLiteral("player")] = QStringLiteral("B");
    // Measured from the cue-in, as the item has yet to play; deckInfo() measures the same key from
    // the live position.
    if (item.introEnd)
        entry[QStringLiteral("intro")] =
            finiteOrZero(std::max(0.0, (*item.introEnd - item.cueIn) / item.clampedSpeed()));
    addSegue(entry, item);
    if (item.linkNext == true) entry[QStringLiteral("linked")] = true;
    return entry;
}

QJsonObject padEntry(const JingleSlot& pad) {
    const QStringList& colors = RemotePage::colors();
    // In C++ the remainder of a negative number is negative, so 8 is added before the second
    // remainder: -1 gives 7 and 9 gives 1. The palette must hold at least 8 colours for at() to
    // stay in range.
    const int index = ((pad.colorIndex() % 8) + 8) % 8;
    return QJsonObject{
        {QStringLiteral("title"), pad.displayTitle()},
        {QStringLiteral("color"), colors.at(index)},
        {QStringLiteral("playing"), pad.deck().state() == DeckPlayer::State::playing},
        {QStringLiteral("empty"), !pad.deck().item().has_value()},
    };
}

std::optional<QUuid> itemID(const DeckPlayer& deck) {
    if (!deck.item()) return std::nullopt;
    return deck.item()->id;
}

} // namespace

QJsonObject RemoteControl::deckInfo(const Station& station, const DeckPlayer& deck) {
    const auto& item = deck.item();
    QJsonObject entry{
        {QStringLiteral("state"), stateText(deck.state())},
        {QStringLiteral("title"), item ? item->title : QString()},
        {QStringLiteral("artist"), item ? item->artist : QString()},
        {QStringLiteral("remaining"), finiteOrZero(deck.remaining())},
        {QStringLiteral("toNext"), finiteOrZero(deck.remainingToNext())},
        {QStringLiteral("toNextActive"), deck.transitionTarget().has_value()},
        {QStringLiteral("length"), item ? QJsonValue(finiteOrZero(item->airLength())) : QJsonValue(0)},
        {QStringLiteral("pfl"), station.pflSource() == &deck},
    };
    if (item) {
        // Counts down while the deck runs: an intro ending at 15 s with the position at 9 s gives
        // 6 at normal speed, and 0 once it has passed.
        if (item->introEnd)
            entry[QStringLiteral("intro")] =
                finiteOrZero(std::max(0.0, (*item->introEnd - deck.livePosition()) / item->clampedSpeed()));
        // The segue stays measured from the cue-in even during play; the running countdown is
        // toNext.
        addSegue(entry, *item);
    }
    return entry;
}

QJsonObject RemoteControl::status(const Station& station, const SilenceMonitor& silence) {
    const JingleBank& bank = station.jingles();
    QJsonArray pads;
    // Pads go out in slot order, empty ones included, so the array index is the slot index.
    for (int index = 0; index < JingleBank::slotCount; ++index) pads.append(padEntry(bank.slot(index)));
    const std::optional<QUuid> onA = itemID(station.playerA());
    const std::optional<QUuid> onB = itemID(station.playerB());
    QJsonArray queue;
    for (const PlaylistItem& item : station.playlist()) {
        // Tested against what was appended, so skipped items, those with another status, don't use
        // up the limit.
        if (queue.size() >= queueLimit) break;
        if (item.status == PlaylistItem::Status::pending || item.status == PlaylistItem::Status::loaded ||
            item.status == PlaylistItem::Status::playing)
            queue.append(queueEntry(item, onA, onB));
    }
    QJsonArray carts;
    for (const DeckPlayer* cart : station.carts()) carts.append(deckInfo(station, *cart));

    // A locale such as en_GB gives "en", and one that doesn't start with "en" gives "nl". The page
    // number is sent from 1, so currentPage() 0 becomes 1. With no next player, "next" is an empty
    // string.
    QJsonObject document{
        {QStringLiteral("station"), QStringLiteral("Vorn Playout")},
        {QStringLiteral("lang"),
         AppLanguage::locale().startsWith(QLatin1String("en")) ? QStringLiteral("en") : QStringLiteral("nl")},
        {QStringLiteral("time"), TimeFormat::wallSeconds(Clock::now())},
        {QStringLiteral("auto"), station.autoMode()},
        {QStringLiteral("next"), station.nextPlayerName().value_or(QString())},
        {QStringLiteral("a"), deckInfo(station, station.playerA())},
        {QStringLiteral("b"), deckInfo(station, station.playerB())},
        {QStringLiteral("carts"), carts},
        {QStringLiteral("cartCount"), station.cartCount()},
        {QStringLiteral("jingles"), pads},
        {QStringLiteral("jinglesOn"), station.jinglesEnabled()},
        {QStringLiteral("jingleButtons"), bank.buttonLayout().count},
        {QStringLiteral("jingleCols"), bank.buttonLayout().cols},
        {QStringLiteral("jingleRows"), bank.buttonLayout().rows},
        {QStringLiteral("page"), bank.currentPage() + 1},
        {QStringLiteral("pages"), QJsonArray::fromStringList(bank.pageNames())},
        {QStringLiteral("queue"), queue},
        {QStringLiteral("silence"), silence.alarm()},
        {QStringLiteral("onair"), OnAir::shared().isOn()},
        {QStringLiteral("control"), allowControl()},
    };
    // Merged last, so a traffic key with the same name as an entry above replaces it.
    const QJsonObject traffic = shared().trafficKeys();
    for (auto key = traffic.begin(); key != traffic.end(); ++key) document[key.key()] = key.value();
    return document;
}

bool RemoteControl::carryOut(const Command& command, Station& station, SilenceMonitor& silence) {
    switch (command.own) {
    case Command::Own::autoOn:
        station.setAutoMode(true);
        return true;
    case Command::Own::autoOff:
        station.setAutoMode(false);
        return true;
    case Command::Own::silenceOK:
        silence.setAlarm(false);
        return true;
    case Command::Own::none:
        break;
    }
    // Only Own::none gets here. False means the command held nothing to do; true means it was
    // handed on, not that the station changed.
    if (command.action.kind() == SurfaceAction::Kind::none) return false;
    SurfaceActions::press(command.action, station);
    return true;
}

} // namespace vorn
