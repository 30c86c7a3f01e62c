// The console follows the station: output events switch logics, player links switch a
// fader's PFL and channel, and the templates add ready-made mapping rows.
#include "Console/DHDControl.h"

#include "Audio/Decks/DeckPlayer.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Station/Station.h"

#include <algorithm>

namespace vorn {

namespace {

using Event = DHDOutput::Event;
using State = DeckPlayer::State;

bool playing(const DeckPlayer& deck) { return deck.state() == State::playing; }

bool anyPlaying(const std::vector<DeckPlayer*>& decks) {
    return std::any_of(decks.begin(), decks.end(), [](const DeckPlayer* deck) { return playing(*deck); });
}

} // namespace

// Works out the event's state from the station alone and remembers nothing; updateOutputs compares
// the result with what it last sent. An event without a case of its own counts as off.
bool DHDControl::eventState(Event event, Station& station) {
    DeckPlayer* const pfl = station.pflSource();
    const std::vector<DeckPlayer*> carts = station.carts();
    // An index past the end gives null instead of reading outside the list, so with two carts the
    // events of carts 3 and 4 are simply off.
    const auto cart = [&carts](size_t index) { return index < carts.size() ? carts[index] : nullptr; };
    const auto cartPlaying = [&](size_t index) { return cart(index) && playing(*cart(index)); };
    // Loaded means an item is present while the deck neither plays nor is paused, so starting a
    // deck ends its loaded state and a pause does not bring it back.
    const auto loaded = [](const DeckPlayer& deck) {
        return deck.item() && deck.state() != State::playing && deck.state() != State::paused;
    };
    switch (event) {
    // A deck that plays while on PFL does not count as playing here; only aPFL reports it.
    case Event::aPlaying: return playing(station.playerA()) && !station.playerA().isPFL();
    case Event::bPlaying: return playing(station.playerB()) && !station.playerB().isPFL();
    case Event::aLoaded: return loaded(station.playerA());
    case Event::bLoaded: return loaded(station.playerB());
    case Event::cart1Playing: return cartPlaying(0);
    case Event::cart2Playing: return cartPlaying(1);
    case Event::cart3Playing: return cartPlaying(2);
    case Event::cart4Playing: return cartPlaying(3);
    case Event::jinglesPlaying: return anyPlaying(station.jingles().allDecks());
    case Event::aPFL: return pfl && pfl == &station.playerA();
    case Event::bPFL: return pfl && pfl == &station.playerB();
    // The test on pfl comes first for a reason: with no PFL source and no such cart both pointers
    // are null, and the comparison alone would report PFL on.
    case Event::cart1PFL: return pfl && pfl == cart(0);
    case Event::cart2PFL: return pfl && pfl == cart(1);
    case Event::cart3PFL: return pfl && pfl == cart(2);
    case Event::cart4PFL: return pfl && pfl == cart(3);
    case Event::editorPFL: return station.openEditors() > 0;
    case Event::anyPFL: return pfl || station.openEditors() > 0;
    case Event::jinglesPFL: return pfl && station.busID(*pfl) == BusID::jingles;
    }
    return false;
}

// Sends only changes, so it can run often. While disconnected it returns before lastSent and
// linkState are touched.
void DHDControl::updateOutputs() {
    if (!isConnected) return;
    Station& shown = station();
    updateLinks(shown);
    // The loop walks its own copy, so a change of outputList during a send cannot upset it.
    const QList<DHDOutput> rows = outputList;
    for (const DHDOutput& row : rows) {
        // A row whose logic is still to be filled in switches nothing and keeps no state,
        // so that fresh rows never switch console logic 0 against each other.
        if (row.logic < 1) continue;
        const bool state = eventState(row.event, shown);
        // A row without an entry in lastSent sends its state even when that is off. With logic 12,
        // a first run at off sends "12 off", a second at off sends nothing, and a change to on
        // sends "12 on".
        const auto sent = lastSent.find(row.id);
        if (sent != lastSent.end() && sent->second == state) continue;
        lastSent[row.id] = state;
        sendLogic(row.logic, state);
    }
}

// Gives null for a cart the station does not have and for the jingles, which play on several
// decks; updateLinks handles that bus before it gets here.
DeckPlayer* DHDControl::deck(BusID bus, Station& station) {
    const std::vector<DeckPlayer*> carts = station.carts();
    const auto cart = [&carts](size_t index) { return index < carts.size() ? carts[index] : nullptr; };
    switch (bus) {
    case BusID::playerA: return &station.playerA();
    case BusID::playerB: return &station.playerB();
    case BusID::cart1: return cart(0);
    case BusID::cart2: return cart(1);
    case BusID::cart3: return cart(2);
    case BusID::cart4: return cart(3);
    case BusID::preview: return &station.preview();
    case BusID::jingles: return nullptr;
    }
    return nullptr;
}

// Compares each linked bus with its last known pair, first for PFL and second for channel on, and
// sends only the half that changed. Unlike the output rows, a bus seen for the first time sends
// nothing.
void DHDControl::updateLinks(Station& station) {
    const QList<DHDPlayerLink> list = linkList;
    for (const DHDPlayerLink& link : list) {
        // A link without a fader is passed over before its state is stored, so filling in the
        // fader later starts from a fresh baseline, not from an old difference.
        if (link.fader <= 0) continue;
        std::pair<bool, bool> now;
        if (link.bus == BusID::jingles) {
            DeckPlayer* const pfl = station.pflSource();
            now.first = pfl && station.busID(*pfl) == BusID::jingles && pfl->isPFL();
            const std::vector<DeckPlayer*> pads = station.jingles().allDecks();
            // One pad playing outside PFL is enough to hold the channel on; pads heard through PFL
            // leave it alone.
            now.second = std::any_of(pads.begin(), pads.end(),
                                     [](const DeckPlayer* pad) { return playing(*pad) && !pad->isPFL(); });
        } else {
            DeckPlayer* const linked = deck(link.bus, station);
            if (!linked) continue;
            // The preview deck's PFL follows the open editors, not the PFL source: it stays on as
            // long as one editor is open.
            now.first = link.bus == BusID::preview ? station.openEditors() > 0 : station.pflSource() == linked;
            // Paused counts as on, so pausing a player does not switch its console channel off and
            // resuming does not switch it on again.
            now.second = linked->state() == State::playing || linked->state() == State::paused;
        }
        const auto seen = linkState.find(link.bus);
        if (seen != linkState.end()) {
            const bool byChannel = link.byChannel == true;
            if (seen->second.first != now.first && link.pfl) sendPFL(link.fader, now.first, byChannel);
            if (seen->second.second != now.second && link.channelOnOff) sendChannelOn(link.fader, now.second, byChannel);
        }
        // Stored even when the link has PFL or channel switching turned off, so turning an option
        // on does not by itself replay an older change.
        linkState[link.bus] = now; // the first tick after a change of links only takes the baseline
    }
}

void DHDControl::addPFLOutputs() {
    QList<Event> candidates{Event::aPFL, Event::bPFL};
    const QList<Event> carts{Event::cart1PFL, Event::cart2PFL, Event::cart3PFL, Event::cart4PFL};
    // first() needs a count within the list: a station with six carts gets four candidates, one
    // with two carts gets two.
    candidates << carts.first(std::clamp(station().cartCount(), 0, 4));
    candidates << Event::jinglesPFL << Event::editorPFL;
    QList<DHDOutput> list = outputList;
    // Events that already have a row are passed over, so repeated use adds no doubles. New rows
    // get logic 0 and stay silent until a number is filled in.
    for (const Event event : candidates)
        if (std::none_of(outputList.begin(), outputList.end(), [event](const DHDOutput& row) { return row.event == event; }))
            list.append(DHDOutput{QUuid::createUuid(), event, 0});
    setOutputs(std::move(list)); // also empties lastSent
}

// Finds the logic the export gives for the linked channel's PFL or fader start. 0 means nothing
// was found, which leaves the mapping row unfilled. Links by fader also give 0, since the export
// lists channels and not faders.
int DHDControl::exportLogic(BusID bus, bool pfl) const {
    const auto link = std::find_if(linkList.begin(), linkList.end(), [bus](const DHDPlayerLink& l) { return l.bus == bus; });
    if (link == linkList.end() || link->byChannel != true) return 0;
    for (const DHDExport::Channel& channel : exportChannels()) {
        if (qint64(channel.number) != link->fader) continue;
        const std::optional<uint32_t> id = pfl ? channel.pfl : channel.faderStart;
        // Received blocks carry 16-bit logic numbers, so only the low half is kept: 0x0001012C
        // becomes 0x012C, which is 300. A channel without this identifier ends the search with 0.
        return id ? int(*id & 0xFFFF) : 0;
    }
    return 0;
}

// Adds rows for players A and B. Over the control API an input is named by the link's own number
// plus a source; on the other transports it is a plain logic number without a source, the same
// form processInput stores when it learns a logic.
void DHDControl::addTemplate(bool pfl) {
    const bool api = chosenTransport == Transport::controlAPI;
    const auto number = [&](BusID bus) {
        if (!api) return exportLogic(bus, pfl);
        const auto link = std::find_if(linkList.begin(), linkList.end(), [bus](const DHDPlayerLink& l) { return l.bus == bus; });
        return link == linkList.end() ? 0 : link->fader;
    };
    const std::optional<QString> source =
        api ? std::optional<QString>(DHDMapping::toString(pfl ? DHDMapping::Source::pfl : DHDMapping::Source::faderstart))
            : std::nullopt;
    // The first code is carried out when the input goes on, the second when it goes off.
    const auto row = [&](BusID bus, const char* on, const char* off) {
        return DHDMapping{QUuid::createUuid(), number(bus), QString::fromLatin1(on), QString::fromLatin1(off), source};
    };
    QList<DHDMapping> list = mappingList;
    if (pfl)
        list << row(BusID::playerA, "PFLONA", "PFLOFFA") << row(BusID::playerB, "PFLONB", "PFLOFFB");
    else
        list << row(BusID::playerA, "STARTA", "STOPA") << row(BusID::playerB, "STARTB", "STOPB");
    setMappings(std::move(list));
}

void DHDControl::addPlayerTemplate() { addTemplate(false); }

void DHDControl::addPFLTemplate() { addTemplate(true); }

} // namespace vorn
