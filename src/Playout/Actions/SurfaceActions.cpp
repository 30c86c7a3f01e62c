/*
 * Turns one action into calls on the station, its jingle bank or the ON AIR switch. Numbers in
 * actions count from 1 and are checked here for carts, while jingle and page numbers are passed on
 * as indexes from 0 and checked by the bank. Starting jingles and changing pages require the
 * jingles to be enabled; stopping and fading them do not. An action whose target is not there does
 * nothing.
 */
#include "Playout/Actions/SurfaceActions.h"

#include "Core/OnAir.h"
#include "Playout/Station/Station.h"

namespace vorn {

namespace {

using Kind = SurfaceAction::Kind;

// The carts a numbered action may reach: those in use.
DeckPlayer* cartInUse(Station& station, int number) {
    // Both limits are needed: the count in use can change, while the number of cart buses bounds
    // which carts can exist.
    if (number < 1 || number > station.cartCount() || number > int(Station::cartBuses().size())) return nullptr;
    return &station.cart(number);
}

// Pausing goes straight to the deck, but starting and resuming go through the station. An empty
// deck is left alone.
void playOrPause(Station& station, DeckPlayer& deck) {
    switch (deck.state()) {
    case DeckPlayer::State::empty:
        break;
    case DeckPlayer::State::playing:
        deck.pause();
        break;
    case DeckPlayer::State::ready:
    case DeckPlayer::State::paused:
        station.start(deck, true, 0);
        break;
    }
}

// Wraps around at both ends. Adding `count` keeps the left side of % from going negative: from
// page 0 of 3, step -1 gives (0 - 1 + 3) % 3 = 2. With a single page the result is the current
// page, which switchPage ignores.
void switchPageBy(JingleBank& bank, int step) {
    const int count = int(bank.pages().size());
    bank.switchPage((bank.currentPage() + step + count) % count);
}

} // namespace

void SurfaceActions::press(const SurfaceAction& action) { press(action, Station::shared()); }

void SurfaceActions::press(const SurfaceAction& action, Station& station) {
    JingleBank& bank = station.jingles();
    DeckPlayer& a = station.playerA();
    DeckPlayer& b = station.playerB();
    switch (action.kind()) {
    case Kind::cart:
        if (DeckPlayer* deck = cartInUse(station, action.number())) {
            // PFL on this cart ends first, and the state is read only afterwards, so the choice
            // between stopping and starting rests on what the deck does then. A paused cart starts
            // again from 0.
            if (station.pflSource() == deck) station.stopPFL();
            const bool wasPlaying = deck->state() == DeckPlayer::State::playing;
            deck->stop();
            if (!wasPlaying) deck->play(0);
        }
        break;
    case Kind::jingle:
        // An action built from the bare kind carries number 0 and arrives as index -1, which the
        // bank refuses.
        if (station.jinglesEnabled()) bank.press(action.number() - 1);
        break;
    case Kind::jinglePage:
        if (station.jinglesEnabled()) bank.switchPage(action.number() - 1);
        break;
    case Kind::fadeCart:
        if (DeckPlayer* deck = cartInUse(station, action.number())) station.fadeOut(*deck);
        break;
    case Kind::none:
        break;
    case Kind::playA:
        playOrPause(station, a);
        break;
    case Kind::playB:
        playOrPause(station, b);
        break;
    case Kind::stopA:
        station.stopAndEject(a);
        break;
    case Kind::stopB:
        station.stopAndEject(b);
        break;
    case Kind::startNext:
        if (DeckPlayer* next = station.nextReadyPlayer()) station.start(*next, true, 0);
        break;
    case Kind::startA:
        // A repeated start leaves a playing deck running instead of starting it over.
        if (a.state() != DeckPlayer::State::playing) station.start(a, true, 0);
        break;
    case Kind::startB:
        if (b.state() != DeckPlayer::State::playing) station.start(b, true, 0);
        break;
    case Kind::stopJingles:
        bank.stopAll(); // also with the jingles switched off
        break;
    case Kind::pflA:
        station.togglePFL(a);
        break;
    case Kind::pflB:
        station.togglePFL(b);
        break;
    case Kind::pflOnA:
        // The station offers a toggle, so the on and off actions first compare the PFL source;
        // sending one twice changes nothing the second time.
        if (station.pflSource() != &a) station.togglePFL(a);
        break;
    case Kind::pflOnB:
        if (station.pflSource() != &b) station.togglePFL(b);
        break;
    case Kind::pflOffA:
        if (station.pflSource() == &a) station.togglePFL(a);
        break;
    case Kind::pflOffB:
        if (station.pflSource() == &b) station.togglePFL(b);
        break;
    case Kind::jinglePageNext:
        if (station.jinglesEnabled()) switchPageBy(bank, 1);
        break;
    case Kind::jinglePagePrevious:
        if (station.jinglesEnabled()) switchPageBy(bank, -1);
        break;
    case Kind::onAirToggle:
        OnAir::shared().setIsOn(!OnAir::shared().isOn());
        break;
    case Kind::onAirOn:
        OnAir::shared().setIsOn(true);
        break;
    case Kind::offAir:
        OnAir::shared().setIsOn(false);
        break;
    case Kind::fadeA:
        station.fadeOut(a);
        break;
    case Kind::fadeB:
        station.fadeOut(b);
        break;
    case Kind::fadeCarts:
        station.fadeOutCarts();
        break;
    case Kind::fadeJingles:
        bank.fadeAll(); // also with the jingles switched off
        break;
    }
}

} // namespace vorn
