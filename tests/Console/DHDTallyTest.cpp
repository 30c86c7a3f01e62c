/*
 * Runs the control against a simulated station and a pseudo-terminal console, and compares the
 * bytes, monitor lines and mapping rows that come out. Station changes reach the line only when an
 * update tick compares them with the state remembered from before, so the tests alternate between
 * changing a player and calling updateOutputs. Silence is proved by sending a known marker frame
 * and looking at what arrived ahead of it. The later tests import a console export, whose names
 * and logic numbers feed the lookups and templates, and follow it through the stored settings.
 */
#include "ConsoleLinkCase.h"

#include "Audio/Decks/DeckPlayer.h"
#include "Playout/Jingles/JingleBank.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::Bytes;
using vorn::test::ConsoleLink;
using vorn::test::PtyConsole;
using vorn::test::StationRig;
using Event = DHDOutput::Event;
using State = DeckPlayer::State;

namespace {

// Differs from "logic 5 on" in the last data byte, 0x00 sent as 0x0A 0x20, and therefore in the
// checksum, 0xCB.
const Bytes logic5Off{0x02, 0x31, 0x0A, 0x2E, 0x0A, 0x20, 0x0A, 0x20,
                      0x0A, 0x20, 0x0A, 0x25, 0x0A, 0x20, 0xCB, 0x03};

// A frame the test sends itself: what the console reads before it was sent first.
Bytes marker(DHDControl& control) {
    // 999 is 0x03E7, the two data bytes expected below. The output rows in these tests must not
    // use this number, or their frames could be taken for the marker.
    control.sendLogic(999, true);
    return DHDSerial::frame(DHDModel::rm3200, 0x010E0000, {0x03, 0xE7, 0x01},
                            ChecksumVariant::crcShiftFirstMSB);
}

class ConsoleTally : public ConsoleLink {
protected:
    // Everything the link writes up to and including the marker.
    static Bytes untilMarker(PtyConsole& console, DHDControl& control) {
        const Bytes end = marker(control);
        Bytes got;
        // The size test comes first, because the comparison steps back from the end and would
        // otherwise start before the buffer.
        while (got.size() < end.size() || !std::equal(end.begin(), end.end(), got.end() - long(end.size()))) {
            const Bytes more = console.read(1);
            // An empty read ends the wait, so a marker that fails to arrive cannot keep the loop
            // running.
            if (more.empty()) break;
            got.insert(got.end(), more.begin(), more.end());
        }
        if (got.size() >= end.size()) got.resize(got.size() - end.size());
        return got;
    }
    static QString exportFile(const QByteArray& text) {
        // The path is the same on each call and the file is truncated, so a second export replaces
        // the first. Import one before writing the next. The file closes when the function
        // returns, which flushes the text before the path is used.
        const QString path = vorn::test::TestEnvironment::home() + QStringLiteral("/studio.dpx");
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        return path;
    }
};

TEST_F(ConsoleTally, AnOutputRowFollowsPlayerAAndAQuietStudioSendsNothing) {
    StationRig rig;
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    auto control = make(&rig);
    control->setOutputs({DHDOutput{QUuid::createUuid(), Event::aPlaying, 5},
                         DHDOutput{QUuid::createUuid(), Event::bPlaying, 0}});
    Settings::setText(DHDControl::Keys::port, console.path());
    Settings::setFlag(DHDControl::Keys::enabled, true);
    // A second control is built after the settings are written. It gets its rows from what the
    // first one stored, so this also covers saving and loading them.
    control = make(&rig);
    control->start(); // the tally's own timer
    // An output row reports its state on the first tick even when that state is off.
    EXPECT_EQ(console.read(logic5Off.size()), logic5Off);

    DeckPlayer& a = rig.station->playerA();
    ASSERT_TRUE(test::loadReady(rig, a, rig.item(QStringLiteral("A"), 5)));
    rig.station->start(a, false, 0);
    rig.render(0.05);
    EXPECT_EQ(console.read(vorn::test::logic5On.size()), vorn::test::logic5On);
    // Player A is still playing, so repeated ticks find no difference and must add nothing before
    // the marker.
    control->updateOutputs();
    control->updateOutputs();
    EXPECT_EQ(untilMarker(console, *control), Bytes{}); // the row numbered 0 sends nothing either
}

TEST_F(ConsoleTally, NothingIsSentWhileDownAndOnlyChangesAfterTheLineComesBack) {
    StationRig rig;
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    auto control = openOn(console, &rig);
    control->setOutputs({DHDOutput{QUuid::createUuid(), Event::aLoaded, 5},
                         DHDOutput{QUuid::createUuid(), Event::editorPFL, 6}});
    control->updateOutputs();
    const Bytes first = untilMarker(console, *control);
    // Both rows send their first state, and the frames for logic 5 and 6 are equally long because
    // both numbers need an escape.
    EXPECT_EQ(first.size(), 2 * logic5Off.size());
    control->setEnabled(false);
    ASSERT_TRUE(test::loadReady(rig, rig.station->playerA(), rig.item(QStringLiteral("A"), 5)));
    // This tick must not record the new state while the link is down. If it did, the tick after
    // reconnecting would see no change and the console would stay on "off".
    control->updateOutputs();
    control->setEnabled(true);
    control->updateOutputs(); // only aLoaded changed meanwhile
    const Bytes on =
        DHDSerial::frame(DHDModel::rm3200, 0x010E0000, {0, 5, 1}, ChecksumVariant::crcShiftFirstMSB);
    EXPECT_EQ(untilMarker(console, *control), on);
}

TEST_F(ConsoleTally, EventStatesReadTheStation) {
    StationRig rig;
    Station& s = *rig.station;
    DeckPlayer& a = s.playerA();
    const auto on = [&](Event event) { return DHDControl::eventState(event, s); };
    // A newly built station is the baseline: no event may be on before something is loaded or
    // opened.
    for (const Event event : DHDOutput::allEvents())
        EXPECT_FALSE(on(event)) << DHDOutput::toString(event).toStdString();

    ASSERT_TRUE(test::loadReady(rig, a, rig.item(QStringLiteral("A"), 5)));
    EXPECT_TRUE(on(Event::aLoaded));
    s.setPFLTarget(PFLTarget::playerOutput, BusID::playerA);
    s.togglePFL(a); // A itself under PFL on its own output
    // PFL makes the deck itself play, so its state alone cannot tell a broadcast start from
    // listening in advance. The event has to take PFL into account as well.
    EXPECT_EQ(a.state(), State::playing);
    EXPECT_FALSE(on(Event::aPlaying));
    EXPECT_TRUE(on(Event::aPFL));
    EXPECT_TRUE(on(Event::anyPFL));
    EXPECT_FALSE(on(Event::aLoaded));
    s.togglePFL(a);
    s.start(a, false, 0);
    rig.render(0.1);
    a.pause();
    // A paused player counts as neither playing nor loaded here. A channel link treats pause
    // differently and stays on.
    EXPECT_FALSE(on(Event::aPlaying));
    EXPECT_FALSE(on(Event::aLoaded));

    // A cart under PFL, and a pad still sounding from an earlier page.
    DeckPlayer& cart = s.cart(3);
    ASSERT_TRUE(test::loadReady(rig, cart, rig.item(QStringLiteral("C"), 5)));
    s.togglePFL(cart);
    EXPECT_TRUE(on(Event::cart3PFL));
    EXPECT_FALSE(on(Event::jinglesPFL));
    s.togglePFL(cart);
    JingleBank& bank = s.jingles();
    bank.addPage();
    // The reference keeps pointing at the deck on the first page, while slot(2) returns another
    // deck once the page changes. The jingle events must therefore look beyond the visible page.
    DeckPlayer& pad = bank.slot(2).deck();
    ASSERT_TRUE(test::loadReady(rig, pad, rig.item(QStringLiteral("J"), 10)));
    pad.play(0);
    bank.switchPage(1);
    ASSERT_NE(&bank.slot(2).deck(), &pad);
    EXPECT_TRUE(on(Event::jinglesPlaying));
    s.togglePFL(pad);
    EXPECT_TRUE(on(Event::jinglesPFL));
    s.togglePFL(pad);

    // An open editor counts as PFL without any player being involved, so it sets the general
    // signal but not player A's.
    s.setOpenEditors(1);
    EXPECT_TRUE(on(Event::editorPFL));
    EXPECT_TRUE(on(Event::anyPFL));
    EXPECT_FALSE(on(Event::aPFL));
}

TEST_F(ConsoleTally, AddingThePFLSignalsTakesTheCartsInUse) {
    StationRig rig;
    rig.station->setCartCount(2);
    auto control = make(&rig);
    control->addPFLOutputs();
    QStringList events;
    for (const DHDOutput& row : control->outputs()) {
        events << DHDOutput::toString(row.event);
        // Logic 0 marks a row that has no number yet, and such a row sends nothing.
        EXPECT_EQ(row.logic, 0);
    }
    EXPECT_EQ(events, QStringList({"aPFL", "bPFL", "cart1PFL", "cart2PFL", "jinglesPFL", "editorPFL"}));
    // A second call finds the six events already present and adds no duplicates.
    control->addPFLOutputs();
    EXPECT_EQ(control->outputs().size(), 6);
}

TEST_F(ConsoleTally, PlayerALinkedToFaderThreeFollowsItsPFL) {
    StationRig rig;
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    auto control = openOn(console, &rig);
    QList<DHDPlayerLink> links = control->links();
    // Index 0 is player A and index 7 the preview; the other link tests use 2 for cart 1 and 6 for
    // jingles.
    links[0].fader = 3;
    links[7].fader = 9; // the preview link follows the open editors
    links[7].pfl = true;
    control->setLinks(links);
    DeckPlayer& a = rig.station->playerA();
    ASSERT_TRUE(test::loadReady(rig, a, rig.item(QStringLiteral("A"), 5)));
    rig.station->togglePFL(a);
    control->updateOutputs(); // the first tick after the links changed only records
    // PFL was already on at that first tick, yet nothing is sent. This differs from output rows,
    // which do report their first state.
    EXPECT_EQ(untilMarker(console, *control), Bytes{});
    rig.station->togglePFL(a);
    control->updateOutputs();
    const Bytes off = untilMarker(console, *control);
    ASSERT_GE(off.size(), 8u);
    // The tail holds the fader counted from zero, the state, a zero byte, the checksum and the end
    // byte. Fader 3 is sent as 2, so 0x0A 0x22, and off as 0x0A 0x20.
    EXPECT_EQ(Bytes(off.end() - 8, off.end()), Bytes({0x0A, 0x22, 0x0A, 0x20, 0x0A, 0x20, 0x38, 0x03}));
    rig.station->togglePFL(a);
    control->updateOutputs();
    EXPECT_EQ(untilMarker(console, *control), Bytes({0x02, 0x41, 0x0A, 0x36, 0x0A, 0x20, 0x0A, 0x20, 0x0A,
                                                     0x20, 0x0A, 0x22, 0x0A, 0x21, 0x0A, 0x20, 0xE8, 0x03}));
    rig.station->setOpenEditors(1);
    control->updateOutputs();
    const Bytes preview = untilMarker(console, *control);
    ASSERT_GE(preview.size(), 14u);
    // Start byte, count byte and four escaped identifier and data bytes take up the first ten
    // positions. The fader pair follows, 9 - 1 = 8 sent as 0x0A 0x28, and then the state pair.
    EXPECT_EQ(Bytes(preview.begin() + 10, preview.begin() + 14),
              Bytes({0x0A, 0x28, 0x0A, 0x21})); // fader 9 on
}

TEST_F(ConsoleTally, AChannelLinkSwitchesWithThePlayerAndTheJinglesLinkSkipsOwnOutputPFL) {
    StationRig rig;
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    auto control = openOn(console, &rig);
    QList<DHDPlayerLink> links = control->links();
    // The third value makes the link follow PFL and the fourth playback. The last decides whether
    // the number is addressed as a fader or, when true, as a channel, as the monitor texts below
    // show.
    links[2] = DHDPlayerLink{BusID::cart1, 2, false, true, std::nullopt};
    links[6] = DHDPlayerLink{BusID::jingles, 7, true, true, true};
    control->setLinks(links);
    control->updateOutputs();
    DeckPlayer& cart = rig.station->cart(1);
    ASSERT_TRUE(test::loadReady(rig, cart, rig.item(QStringLiteral("C"), 5)));
    cart.play(0);
    control->updateOutputs();
    cart.pause();
    control->updateOutputs(); // paused still counts as on
    cart.stop();
    control->updateOutputs();
    rig.station->togglePFL(cart); // the link does not follow its PFL
    control->updateOutputs();
    // Confirms that PFL really was on, otherwise the silence of the link would prove nothing.
    ASSERT_EQ(rig.station->pflSource(), &cart);
    rig.station->togglePFL(cart);
    control->updateOutputs();
    // Counted before untilMarker, because the marker adds a monitor line of its own. That line
    // sits at index 3, which is why the jingle lines further down start at 4.
    EXPECT_EQ(control->monitor().size(), 3);
    EXPECT_EQ(untilMarker(console, *control).size(), 2 * 16u);
    QStringList lines;
    for (const QString& line : control->monitor()) lines << line.mid(14);
    EXPECT_EQ(lines.mid(1, 2), QStringList({"→ kanaal fader 2 AAN", "→ kanaal fader 2 uit"}));

    rig.station->setPFLTarget(PFLTarget::playerOutput, BusID::jingles);
    DeckPlayer& pad = rig.station->jingles().slot(0).deck();
    ASSERT_TRUE(test::loadReady(rig, pad, rig.item(QStringLiteral("J"), 5)));
    rig.station->togglePFL(pad);
    control->updateOutputs();
    // PFL ends and normal playback starts before the next tick, so that single tick reports two
    // changes, the PFL one first.
    rig.station->togglePFL(pad);
    pad.play(0);
    control->updateOutputs();
    lines.clear();
    for (const QString& line : control->monitor()) lines << line.mid(14);
    EXPECT_EQ(lines.mid(4), QStringList({"→ PFL kanaal 7 AAN", "→ PFL kanaal 7 uit", "→ kanaal 7 AAN"}));
}

TEST_F(ConsoleTally, TheExportNamesLogicsAndChannels) {
    const QString path =
        exportFile("[GlobalLogics]\n0x1A2B = Mic 1 ; LF\n0x20005 = Mic 2 ; LF\n"
                   "[Channels.MixerA.Main]\n0C = Presentatie ; 0x1000 ; 0x40123\n0C = Tweede\n"
                   "[Channels.MixerB]\n1 = B1\n");
    auto control = make();
    control->setExportMixer(3);
    EXPECT_EQ(control->importExport(path), std::nullopt);
    // A successful import resets the mixer choice, so an index chosen for an earlier export does
    // not linger.
    EXPECT_EQ(control->exportMixer(), 0);
    EXPECT_EQ(control->monitor().last().mid(14),
              "Toolbox-export ingelezen: 2 logics, 2 kanalen (studio.dpx)");
    EXPECT_EQ(control->logicName(0x1A2B), "Mic 1");
    EXPECT_EQ(control->logicName(5), "Mic 2"); // by its low 16 bits
    EXPECT_EQ(control->faderName(12, true), "Presentatie");
    control->setExportMixer(3);
    EXPECT_EQ(control->exportChannels().front().name, "Presentatie"); // out of range: the first mixer

    // By channel: the template takes the low 16 bits of the channel's PFL logic.
    QList<DHDPlayerLink> links = control->links();
    links[0] = DHDPlayerLink{BusID::playerA, 12, true, false, true};
    control->setLinks(links);
    // 0x40123 cut to its low 16 bits is 0x0123, or 291 decimal, the number that the template row
    // uses below.
    EXPECT_EQ(control->exportLogic(BusID::playerA, true), 0x0123);
    EXPECT_EQ(control->exportLogic(BusID::playerA, false), 0x1000);
    // Player B has no linked channel, which yields 0, and its template row is still added with
    // that number left open.
    EXPECT_EQ(control->exportLogic(BusID::playerB, true), 0);
    control->addPFLTemplate();
    ASSERT_EQ(control->mappings().size(), 2);
    // The row's id is generated, so the expected value borrows it and only the other fields are
    // really compared.
    EXPECT_EQ(control->mappings()[0],
              (DHDMapping{control->mappings()[0].id, 291, "PFLONA", "PFLOFFA", std::nullopt}));
    EXPECT_EQ(control->mappings()[1].logic, 0);

    // The control API names its own logics; the export is not asked then.
    control->setTransport(DHDControl::Transport::controlAPI);
    EXPECT_EQ(control->logicName(0x1A2B), std::nullopt);
    EXPECT_EQ(control->faderName(12, true), "Presentatie");
    links[0] = DHDPlayerLink{BusID::playerA, 4, true, false, std::nullopt};
    control->setLinks(links);
    control->addPFLTemplate();
    // Under the control API the row carries the channel number 4 and a named signal instead of a
    // logic from the export. Templates append, so the two earlier rows keep indexes 0 and 1.
    EXPECT_EQ(control->mappings()[2], (DHDMapping{control->mappings()[2].id, 4, "PFLONA", "PFLOFFA", "pfl"}));
    control->addPlayerTemplate();
    EXPECT_EQ(control->mappings()[4],
              (DHDMapping{control->mappings()[4].id, 4, "STARTA", "STOPA", "faderstart"}));
    EXPECT_EQ(control->mappings()[5].offAction, "STOPB");
}

TEST_F(ConsoleTally, TheExportIsKeptAcrossRestartsAndFailuresChangeNothing) {
    auto control = make();
    ASSERT_EQ(control->importExport(exportFile("[GlobalLogics]\nFFFFFFFF = Hoog\n")), std::nullopt);
    EXPECT_EQ(control->importExport(exportFile("geen export\n")), DHDExport::ImportError::empty);
    EXPECT_EQ(control->importExport(QStringLiteral("/nonexistent.dpx")), DHDExport::ImportError::unreadable);
    auto again = make();
    ASSERT_TRUE(again->consoleExport());
    // The file on disk was overwritten by the failed import, so this value can only come from the
    // settings. It also shows that an identifier with the top bit set stays unsigned.
    EXPECT_EQ(again->consoleExport()->logics.front().id, 0xFFFFFFFFu);
    EXPECT_EQ(again->exportNames().value(0xFFFFFFFFLL), "Hoog");

    // Stored text that does not decode: no export, and the text stays.
    Settings::setText(DHDControl::Keys::exportData, QStringLiteral("{\"fileName\":1}"));
    EXPECT_FALSE(make()->consoleExport());
    EXPECT_EQ(Settings::text(DHDControl::Keys::exportData), QStringLiteral("{\"fileName\":1}"));

    again->setExportMixer(1);
    // Clearing has to remove the export from memory and from the settings, or the next control
    // would load it again.
    again->clearAll();
    EXPECT_FALSE(again->consoleExport());
    EXPECT_FALSE(Settings::contains(DHDControl::Keys::exportData));
    EXPECT_EQ(again->exportMixer(), 0);
    auto serial = make();
    serial->addPlayerTemplate(); // no export on the serial line: two rows still to fill in
    EXPECT_EQ(serial->mappings().size(), 2);
    EXPECT_EQ(serial->mappings()[0].logic, 0);
    EXPECT_EQ(serial->mappings()[1].logic, 0);
}

} // namespace
