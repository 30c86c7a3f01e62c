// The on-air screen link against a real UDP peer on loopback, its lines sent through the
// now-playing publisher's sender; time rules run on the rig's manual clock.
#include "Surfaces/OnAirScreenLink.h"

#include "Broadcast/NowPlaying.h"
#include "Core/AppLanguage.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/StationTestRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>
#include <cmath>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;
using Link = OnAirScreenLink;

namespace {

// The display: every datagram that reaches its port, in order.
class ScreenPeer {
public:
    ScreenPeer() { bind(0); }
    void bind(quint16 wanted) {
        socket = std::make_unique<QUdpSocket>();
        // Port 0 lets the system pick a free one, which is read back below. Passing an earlier
        // port brings the display back at the address the settings still name.
        socket->bind(QHostAddress::LocalHost, wanted);
        port = socket->localPort();
    }
    // Leaves port as it was; take() checks for the missing socket and then just runs the event
    // loop.
    void close() { socket.reset(); }
    // What came in so far, once `atLeast` lines are there and a short quiet followed.
    QStringList take(int atLeast = 0) {
        QElapsedTimer timer;
        timer.start();
        // Starting at 0 makes take() without a count wait a little over 60 ms before it reports
        // silence. With a last line at 100 ms it returns shortly after 160 ms.
        qint64 quietSince = 0;
        // The 3 s limit returns whatever came in, so a missing line shows up as a failed
        // comparison and not as a hang.
        while (timer.elapsed() < 3000) {
            QCoreApplication::processEvents();
            const qsizetype before = received.size();
            while (socket && socket->hasPendingDatagrams())
                received << QString::fromUtf8(socket->receiveDatagram().data());
            if (received.size() != before) quietSince = timer.elapsed();
            if (received.size() >= atLeast && timer.elapsed() - quietSince > 60) break;
            QThread::msleep(2);
        }
        // Empties the list as well, so each take() returns just the lines since the one before.
        return std::exchange(received, {});
    }

    quint16 port = 0;

private:
    std::unique_ptr<QUdpSocket> socket;
    QStringList received;
};

// The keys with fixed names. The four LEDs' keys are built in SetUp, so a new setting has to be
// added in one of the two places or its value can leak into the next test.
const QStringList oasKeys{"oas.enabled",       "oas.host",        "oas.port",
                          "oas.conf",          "oas.stationname", "oas.slogan",
                          "oas.warn.silence",  "oas.warn.stream", "oas.warn.emptyPlaylist",
                          "oas.warn.priority", "oas.air1.source", "oas.air1.logic",
                          "oas.air2.source",   "oas.air2.logic",  "oas.air3.source",
                          "oas.air4.source",   "oas.now",         "oas.next"};

// A line travels from the link through the send hook to the publisher's sendOAS, over loopback to
// peer, and back to the test through take(). Tests steer the link by changing settings, the plain
// fields below and the rig's clock.
struct ScreenLink : ::testing::Test {
    void SetUp() override {
        test::clearStationSettings();
        AppLanguage::shared().set("nl");
        for (const QString& key : oasKeys) Settings::remove(key);
        for (int led = 1; led <= 4; ++led)
            for (const char* field : {"source", "logic", "text", "flash"})
                Settings::remove(QStringLiteral("oas.led%1.%2").arg(led).arg(field));
        Settings::setFlag("oas.enabled", true);
        Settings::setText("oas.host", "127.0.0.1");
        // peer is a member, so it was bound before SetUp runs and its port is known here.
        Settings::setInteger("oas.port", peer.port);
        OnAir::shared().setIsOn(false);

        // Must exist before makeLink, which installs hooks on it.
        publisher = std::make_unique<NowPlaying>(*rig.station);
        makeLink();
    }
    void makeLink() {
        Link::Options options;
        options.station = [this]() -> Station& { return *rig.station; };
        // The hooks capture this and read the fields when called, so a test changes what the link
        // sees by plain assignment, without building it again.
        options.silenceAlarm = [this] { return silence; };
        link = std::make_unique<Link>(options);
        Link::Hooks hooks;
        hooks.send = [this](const QString& line) { publisher->sendOAS(line); };
        hooks.encoderPhase = [this] { return phase; };
        hooks.upcoming = [this] { return upcoming; };
        link->setHooks(hooks);
        NowPlaying::Hooks resend;
        // Looks link up at the time of the call, so it reaches the current link after a second
        // makeLink.
        resend.resendScreen = [this] { link->resendAll(); };
        publisher->setHooks(resend);
    }
    void TearDown() override {
        // The link goes first because its send hook dereferences publisher.
        link.reset();
        publisher.reset();
        OnAir::shared().setIsOn(true);
    }
    // One pass after the clock moved on.
    QStringList pass(double seconds = 0.5, int atLeast = 0) {
        rig.clock.advance(seconds);
        // Runs after the clock has moved, so the pass sees the new time; pass(0) evaluates again
        // at the same instant. An expected empty result still costs the quiet period in take(),
        // which gives a stray line time to arrive.
        link->evaluate();
        return peer.take(atLeast);
    }
    // Event times must come from this clock and not the system's, or the countdowns would not
    // match what the link computes.
    QDateTime now() const { return Clock::now(); }

    ScreenPeer peer;
    StationRig rig;
    bool silence = false;
    Link::EncoderPhase phase = Link::EncoderPhase::off;
    std::optional<Link::UpcomingEvent> upcoming;
    std::unique_ptr<NowPlaying> publisher;
    std::unique_ptr<Link> link;
};

TEST(ScreenLinkValues, EnumerationsAndTheirRawValues) {
    AppLanguage::shared().set("nl");
    QStringList names;
    for (const auto value : Link::allLEDSources()) names << Link::toString(value);
    EXPECT_EQ(names, (QStringList{"none", "onAir", "playing", "endOfTrack", "automatic", "encoderLive",
                                  "silence", "dhd"}));
    names.clear();
    for (const auto value : Link::allWarnings()) names << Link::toString(value);
    EXPECT_EQ(names, (QStringList{"silence", "stream", "emptyPlaylist"}));
    names.clear();
    for (const auto value : Link::allCueTimerSources()) names << Link::toString(value);
    EXPECT_EQ(names, (QStringList{"none", "dhd"}));
    names.clear();
    for (const auto value : Link::allRadioTimerSources()) names << Link::toString(value);
    EXPECT_EQ(names, (QStringList{"none", "remaining", "nextEvent", "topOfHour"}));
    names.clear();
    for (const auto value : Link::allStreamTimerSources()) names << Link::toString(value);
    EXPECT_EQ(names, (QStringList{"none", "encoderLive", "onAir"}));
    // Settings store these names as text, so each LED source must survive the trip to its name and
    // back. The match is case sensitive: "OnAir" below finds nothing.
    for (const auto value : Link::allLEDSources())
        EXPECT_EQ(Link::ledSourceFromString(Link::toString(value)), value);
    EXPECT_EQ(Link::ledSourceFromString("OnAir"), std::nullopt);
    EXPECT_EQ(Link::radioTimerSourceFromString("topOfHour"), Link::RadioTimerSource::topOfHour);
    EXPECT_EQ(Link::label(Link::LEDSource::playing), "Player A of B speelt");
    EXPECT_EQ(Link::label(Link::StreamTimerSource::onAir), "Zolang Vorn ON AIR is");
    EXPECT_EQ(Link::displayText(Link::Warning::emptyPlaylist), "PLAYLIST IS LEEG");
    QStringList texts;
    for (const auto value : Link::allLEDSources()) texts << Link::defaultText(value);
    EXPECT_EQ(texts, (QStringList{"", "ON AIR", "PLAYOUT", "EOF", "AUTO", "STREAM", "STILTE", ""}));
    AppLanguage::shared().set("en");
    EXPECT_EQ(Link::defaultText(Link::LEDSource::silence), "SILENCE");
    EXPECT_EQ(Link::label(Link::RadioTimerSource::none), "Not by Vorn");
    // The language is shared by the whole process, so it is put back for whatever runs next.
    AppLanguage::shared().set("nl");
}

TEST_F(ScreenLink, ConfigurationBlock) {
    Settings::setFlag("oas.conf", true);
    Settings::setText("oas.stationname", "Radio");
    Settings::setText("oas.led1.source", "playing");
    Settings::setFlag("oas.led1.flash", true);
    Settings::setText("oas.led2.source", "dhd");
    Settings::setText("oas.led3.source", "unknown"); // counts as none: left to the display
    link->start();
    EXPECT_EQ(peer.take(7),
              (QStringList{"CONF:General:stationname=Radio", "CONF:LED1:text=PLAYOUT", "CONF:LED1:used=True",
                           "CONF:LED1:autoflash=True", "CONF:LED2:used=True", "CONF:LED2:autoflash=False",
                           "CONF:CONF:APPLY=TRUE"}))
        << "an LED on a console logic gets no caption of its own";
    // A second start on the same link may send other lines, so just the CONF ones are filtered out
    // and checked.
    link->start();
    EXPECT_TRUE(peer.take().filter("CONF:").isEmpty()) << "once";
    makeLink(); // one without its timer for the rest
    // Drains anything sent around the change of link, so the checks below start from an empty
    // list.
    peer.take();

    Settings::setText("oas.led2.source", "none");
    Settings::setText("oas.led1.text", "MUZIEK");
    Settings::setText("oas.slogan", "Altijd aan");
    Settings::setFlag("oas.enabled", false);
    link->resendAll();
    EXPECT_TRUE(peer.take().isEmpty()) << "the link is off";
    Settings::setFlag("oas.enabled", true);
    link->resendAll();
    const QStringList lines = peer.take(7);
    // LED2 went back to none and drops out of the block, while the new slogan and the custom
    // caption appear: six CONF lines, then one LED line. That one is OFF because no player is
    // playing.
    EXPECT_EQ(lines.mid(0, 6),
              (QStringList{"CONF:General:stationname=Radio", "CONF:General:slogan=Altijd aan",
                           "CONF:LED1:text=MUZIEK", "CONF:LED1:used=True", "CONF:LED1:autoflash=True",
                           "CONF:CONF:APPLY=TRUE"}));
    EXPECT_EQ(lines.mid(6), QStringList{"LED1:OFF"}) << "then the pass";
}

TEST_F(ScreenLink, LedsFollowTheirSourceAndRepeatEveryThirtySeconds) {
    Settings::setText("oas.led1.source", "onAir");
    OnAir::shared().setIsOn(true);
    EXPECT_EQ(pass(0.5, 1), QStringList{"LED1:ON"});
    // Nothing changed, so nothing is sent. From the first pass the clock runs 0.5 + 20 + 9.4 =
    // 29.9 s without a repeat; the next 0.5 s makes it 30.4 s and the unchanged state goes out
    // again.
    EXPECT_TRUE(pass().isEmpty());
    EXPECT_TRUE(pass(20).isEmpty());
    EXPECT_TRUE(pass(9.4).isEmpty()) << "29.9 s after the full pass";
    EXPECT_EQ(pass(0.5, 1), QStringList{"LED1:ON"}) << "more than 30 s: a full pass";
    OnAir::shared().setIsOn(false);
    EXPECT_EQ(pass(0.5, 1), QStringList{"LED1:OFF"});

    // An LED taken from the link forgets its state; given back, it is sent at once.
    Settings::setText("oas.led2.source", "automatic");
    EXPECT_EQ(pass(0.5, 1), QStringList{"LED2:OFF"});
    Settings::setText("oas.led2.source", "none");
    EXPECT_TRUE(pass().isEmpty());
    Settings::setText("oas.led2.source", "automatic");
    // The value is OFF as before. It is sent again only because the pass on none dropped the
    // remembered state.
    EXPECT_EQ(pass(0.5, 1), QStringList{"LED2:OFF"});
    rig.station->setAutoMode(true);
    Settings::setText("oas.led3.source", "silence");
    silence = true;
    Settings::setText("oas.led4.source", "encoderLive");
    phase = Link::EncoderPhase::live;
    // LED1 is missing because it was already OFF and no full pass is due.
    EXPECT_EQ(pass(0.5, 3), (QStringList{"LED2:ON", "LED3:ON", "LED4:ON"}));
    rig.station->setAutoMode(false);

    // With the link switched off, passes send nothing and keep their caches.
    Settings::setFlag("oas.enabled", false);
    silence = false;
    EXPECT_TRUE(pass().isEmpty());
    Settings::setFlag("oas.enabled", true);
    // Auto mode and silence both ended while the link was off. Comparing with the kept state
    // yields exactly those two changes; LED4 is still live and stays quiet.
    EXPECT_EQ(pass(0.5, 2), (QStringList{"LED2:OFF", "LED3:OFF"}));
}

TEST_F(ScreenLink, PlayingAndEndOfTrackAreMainPlayersOnAir) {
    Settings::setText("oas.led1.source", "playing");
    Settings::setText("oas.led2.source", "endOfTrack");
    Settings::setNumber(Station::Keys::warningTime, 10);
    Station& s = *rig.station;
    const QString path = test::FreshStationCase::folder() + "/kort.wav";
    // 48000 frames a second for 12 s, which leaves about 2 s of playing before the 10 s warning
    // time is reached.
    ASSERT_TRUE(test::writeConstantWav(path, 48000, 48000 * 12, 0.5f, 0.5f));
    ASSERT_TRUE(
        test::loadReady(rig, s.playerA(), PlaylistItem(QUrl::fromLocalFile(path), "Kort", "Artiest", 12)));
    EXPECT_EQ(pass(0.5, 2), (QStringList{"LED1:OFF", "LED2:OFF"}));
    s.playerA().play();
    ASSERT_TRUE(rig.renderUntil([&] { return s.playerA().state() == DeckPlayer::State::playing; }, 1));
    EXPECT_EQ(pass(0, 1), QStringList{"LED1:ON"}) << "12 s left, beyond the warning time";
    // Waits for 9.5 and not 10, to be clearly inside the warning time when the pass looks.
    ASSERT_TRUE(rig.renderUntil([&] { return s.playerA().remainingToNext() < 9.5; }, 4));
    EXPECT_EQ(pass(0, 1), QStringList{"LED2:ON"});
    // On while 0 < remaining ≤ the warning time: on at exactly the warning time, off just
    // above it (nothing renders meanwhile, so the remaining time stands still).
    const double left = s.playerA().remainingToNext();
    // The largest double below left, so the remaining time exceeds the warning time by the
    // smallest possible step. A comparison with a tolerance would fail here.
    s.setWarningTime(std::nextafter(left, 0.0));
    EXPECT_EQ(pass(0, 1), QStringList{"LED2:OFF"}) << "just above the warning time";
    s.setWarningTime(left);
    EXPECT_EQ(pass(0, 1), QStringList{"LED2:ON"}) << "exactly the warning time";
    s.setWarningTime(10);
    // The player keeps playing with its time still inside the warning range, so both LEDs go off
    // on account of pre-fade listening alone.
    s.playerA().setIsPFL(true);
    EXPECT_EQ(pass(0, 2), (QStringList{"LED1:OFF", "LED2:OFF"})) << "pre-fade listening is not on air";
    s.stopAndEject(s.playerA());
}

TEST_F(ScreenLink, WarningsPlainAndPriorityForm) {
    // Only stream needs switching on: silence is enabled by default, as the end of this test also
    // shows.
    Settings::setFlag("oas.warn.stream", true);
    link->warn(Link::Warning::silence, true);
    link->warn(Link::Warning::stream, true);
    link->warn(Link::Warning::silence, false);
    // In the plain form there is one slot, and the newest warning takes it. Clearing silence sends
    // the stream line again because that one is still active, hence three lines for three calls.
    EXPECT_EQ(peer.take(3), (QStringList{"WARN:STILTE IN DE UITZENDING", "WARN:STREAM NIET VERBONDEN",
                                         "WARN:STREAM NIET VERBONDEN"}));
    link->warn(Link::Warning::stream, false);
    EXPECT_EQ(peer.take(1), QStringList{"WARN:"});
    // Clearing what is already clear sends nothing, so the blank line does not repeat.
    link->warn(Link::Warning::stream, false);
    link->warn(Link::Warning::emptyPlaylist, true); // not enabled: stays inactive
    link->warn(Link::Warning::emptyPlaylist, false);
    EXPECT_TRUE(peer.take().isEmpty());

    Settings::setFlag("oas.warn.priority", true);
    link->warn(Link::Warning::silence, true);
    link->warn(Link::Warning::silence, true);
    link->warn(Link::Warning::silence, false);
    // Raising silence twice gives one line. It has digit 2, while stream and emptyPlaylist share
    // digit 1.
    EXPECT_EQ(peer.take(2), (QStringList{"WARN:2:STILTE IN DE UITZENDING", "WARN:2:"}));
    // Two warnings share digit 1: clearing one shows the other rather than blanking the slot.
    Settings::setFlag("oas.warn.emptyPlaylist", true);
    link->warn(Link::Warning::stream, true);
    link->warn(Link::Warning::emptyPlaylist, true);
    link->warn(Link::Warning::stream, false);
    link->warn(Link::Warning::emptyPlaylist, false);
    EXPECT_EQ(peer.take(4), (QStringList{"WARN:1:STREAM NIET VERBONDEN", "WARN:1:PLAYLIST IS LEEG",
                                         "WARN:1:PLAYLIST IS LEEG", "WARN:1:"}));

    // Switched off, the active set still changes; a resend shows what is active, and a
    // warning switched off meanwhile drops out without a line.
    Settings::setFlag("oas.warn.priority", false);
    Settings::setFlag("oas.enabled", false);
    link->warn(Link::Warning::silence, true);
    link->warn(Link::Warning::stream, true);
    EXPECT_TRUE(peer.take().isEmpty());
    Settings::setFlag("oas.enabled", true);
    Settings::setFlag("oas.warn.stream", false);
    // Both warnings were raised while the link was off, but stream has since lost its flag, so
    // silence alone is shown.
    link->resendAll();
    EXPECT_EQ(peer.take(1), QStringList{"WARN:STILTE IN DE UITZENDING"});
    // Text that is no flag falls back to the warning's own default: on for silence, off for
    // stream. Even "1" does not count as a flag when stored as text.
    Settings::setText("oas.warn.silence", "ja");
    EXPECT_TRUE(Link::warningEnabled(Link::Warning::silence)) << "not a flag: the default";
    Settings::setText("oas.warn.stream", "1");
    EXPECT_FALSE(Link::warningEnabled(Link::Warning::stream));
}

TEST_F(ScreenLink, PassesRaiseTheStreamAndEmptyPlaylistWarnings) {
    Settings::setFlag("oas.warn.stream", true);
    Settings::setFlag("oas.warn.emptyPlaylist", true);
    phase = Link::EncoderPhase::waiting;
    // Auto mode with an empty playlist, and an encoder still waiting: both warnings have their
    // cause, and being off air is what holds them back.
    rig.station->setAutoMode(true);
    EXPECT_TRUE(pass().isEmpty()) << "OFF AIR: neither";
    OnAir::shared().setIsOn(true);
    EXPECT_EQ(pass(0.5, 2), (QStringList{"WARN:STREAM NIET VERBONDEN", "WARN:PLAYLIST IS LEEG"}));
    rig.station->setPlaylist({rig.item("Een", 3)});
    phase = Link::EncoderPhase::connecting;
    // The stream warning clears first, while the playlist one is still active, so the playlist
    // text is sent once more; then that clears too and the slot goes blank. Connecting is enough
    // to end the stream warning.
    EXPECT_EQ(pass(0.5, 2), (QStringList{"WARN:PLAYLIST IS LEEG", "WARN:"}))
        << "a pending item; the plain form";
    rig.station->setAutoMode(false);
    rig.station->setPlaylist({});
    // The playlist is empty again, but in live mode that is no reason to warn.
    EXPECT_TRUE(pass().isEmpty()) << "live mode";
}

TEST_F(ScreenLink, CueAndStreamTimers) {
    Settings::setText("oas.air1.source", "dhd");
    Settings::setInteger("oas.air1.logic", 3);
    Settings::setText("oas.air2.source", "dhd");
    Settings::setText("oas.air2.logic", "vijf"); // not a number: logic 0, never reported
    Settings::setText("oas.led3.source", "dhd");
    Settings::setInteger("oas.led3.logic", 5);
    Settings::setText("oas.air4.source", "onAir");
    // LEDs come before timers, and a timer's first pass reports OFF even though it never ran.
    EXPECT_EQ(pass(0.5, 4), (QStringList{"LED3:OFF", "AIR1:OFF", "AIR2:OFF", "AIR4:OFF"}));

    // Logic 3 belongs to AIR1 through its setting; LED3 listens to logic 5. Turning on sends RESET
    // before ON, so the display counts from zero.
    link->consoleLogic(3, true);
    EXPECT_EQ(peer.take(2), (QStringList{"AIR1:RESET", "AIR1:ON"})) << "within the call";
    link->consoleLogic(5, true);
    EXPECT_EQ(peer.take(1), QStringList{"LED3:ON"});
    // Text for a number, a number for a flag, a missing logic, a fraction, a missing state. AIR1
    // is running here, so a 3.5 cut down to 3, or a missing state read as false, would show up as
    // AIR1:OFF.
    for (const auto& [logic, on] :
         std::vector<std::pair<QVariant, QVariant>>{{QVariant("3"), QVariant(false)},
                                                    {QVariant(3), QVariant(0)},
                                                    {QVariant(), QVariant(false)},
                                                    {QVariant(3.5), QVariant(false)},
                                                    {QVariant(3), QVariant()}})
        link->consoleLogic(logic, on);
    EXPECT_TRUE(peer.take().isEmpty()) << "mistyped reports are ignored";
    // 31 s makes a full pass due. LEDs are states and can be repeated, but a repeated RESET would
    // restart a running timer on the display.
    EXPECT_EQ(pass(31, 1), QStringList{"LED3:ON"}) << "full passes repeat no timer line";
    link->consoleLogic(3, false);
    EXPECT_EQ(peer.take(1), QStringList{"AIR1:OFF"});

    OnAir::shared().setIsOn(true);
    EXPECT_EQ(pass(0.5, 2), (QStringList{"AIR4:RESET", "AIR4:ON"}));
    Settings::setText("oas.air4.source", "encoderLive");
    phase = Link::EncoderPhase::connecting;
    // The timer was running for the old source. Under the new one a connecting encoder is not
    // live, so the change of source stops it.
    EXPECT_EQ(pass(0.5, 1), QStringList{"AIR4:OFF"});
    phase = Link::EncoderPhase::live;
    EXPECT_EQ(pass(0.5, 2), (QStringList{"AIR4:RESET", "AIR4:ON"}));

    // A resend sends each timer's state once again.
    link->resendAll();
    // Here the running timer does get its RESET and ON again, and stopped ones get OFF.
    EXPECT_EQ(peer.take(5), (QStringList{"LED3:ON", "AIR1:OFF", "AIR2:OFF", "AIR4:RESET", "AIR4:ON"}));
}

TEST_F(ScreenLink, CountdownToTheNextEvent) {
    Settings::setText("oas.air3.source", "nextEvent");
    const QUuid id = QUuid::createUuid();
    // One id serves the whole test, so the later restarts come from the start time alone.
    upcoming = Link::UpcomingEvent{id, now().addSecs(600)};
    EXPECT_EQ(pass(0, 2), (QStringList{"AIR3TIME:600", "AIR3:ON"}));
    EXPECT_TRUE(pass(0.5).isEmpty()) << "the same target";
    // The clock is now 30.5 s past the first pass, so 569.5 s remain, which rounds to 570. The
    // unchanged target is sent again because more than 30 s went by.
    EXPECT_EQ(pass(30, 2), (QStringList{"AIR3TIME:570", "AIR3:ON"})) << "the full pass";
    // Another start time is another countdown; halves round away from zero.
    upcoming = Link::UpcomingEvent{id, now().addMSecs(125400)};
    EXPECT_EQ(pass(0, 2), (QStringList{"AIR3TIME:125", "AIR3:ON"}));
    upcoming = Link::UpcomingEvent{id, now().addMSecs(59500)};
    EXPECT_EQ(pass(0, 2), (QStringList{"AIR3TIME:60", "AIR3:ON"}));
    // Moves the clock exactly onto the start time. With 0 s left the event no longer counts as
    // upcoming, although the hook still returns it.
    rig.clock.advance(59.5);
    EXPECT_EQ(pass(0, 2), (QStringList{"AIR3:OFF", "AIR3:RESET"})) << "due now: no later event";
    upcoming.reset();
    EXPECT_TRUE(pass().isEmpty()) << "stopped once";
    // Going to none leaves the display's countdown alone.
    upcoming = Link::UpcomingEvent{id, now().addSecs(90)};
    EXPECT_EQ(pass(0, 2), (QStringList{"AIR3TIME:90", "AIR3:ON"}));
    // Compare the case above, where the event ran out and sent OFF and RESET: here Vorn gives up
    // the timer and leaves what it shows to others.
    Settings::setText("oas.air3.source", "none");
    EXPECT_TRUE(pass().isEmpty());
}

TEST_F(ScreenLink, CountdownOfTheRemainingTime) {
    Settings::setText("oas.air3.source", "remaining");
    Station& s = *rig.station;
    // A long item at a low rate keeps the file small.
    const QString path = test::FreshStationCase::folder() + "/lang.wav";
    // 4000 frames a second for 200 s is 800,000 frames, against 9.6 million at 48000.
    ASSERT_TRUE(test::writeConstantWav(path, 4000, 4000 * 200, 0.5f, 0.5f));
    PlaylistItem item(QUrl::fromLocalFile(path), "Lang", "Artiest", 200);
    ASSERT_TRUE(test::loadReady(rig, s.playerA(), item));
    EXPECT_TRUE(pass().isEmpty()) << "nothing plays";
    s.playerA().play();
    ASSERT_TRUE(rig.renderUntil([&] { return s.playerA().state() == DeckPlayer::State::playing; }, 1));
    const QStringList first = pass(0, 2);
    ASSERT_EQ(first.size(), 2);
    // Nothing renders between the pass and this line, so the player still gives the remaining time
    // the pass used.
    EXPECT_EQ(first[0], QStringLiteral("AIR3TIME:%1").arg(std::llround(s.playerA().remainingToNext())));
    EXPECT_EQ(first[1], "AIR3:ON");
    rig.render(0.2);
    // The remaining time shrinks as the clock advances, so the expected end stays put and the
    // display can count on by itself.
    EXPECT_TRUE(pass(0).isEmpty()) << "time passing moves no end";

    const double at = s.playerA().livePosition();
    s.playerA().seek(at + 1);
    // Renders until the player is playing again, since a pass in between could find no candidate
    // and stop the countdown.
    ASSERT_TRUE(rig.renderUntil([&] { return s.playerA().state() == DeckPlayer::State::playing; }, 1));
    EXPECT_TRUE(pass(0).isEmpty()) << "1 s of jitter";
    s.playerA().seek(s.playerA().livePosition() + 2);
    ASSERT_TRUE(rig.renderUntil([&] { return s.playerA().state() == DeckPlayer::State::playing; }, 1));
    const QStringList seeked = pass(0, 2);
    ASSERT_EQ(seeked.size(), 2) << "a 2 s seek";
    EXPECT_EQ(seeked[0], QStringLiteral("AIR3TIME:%1").arg(std::llround(s.playerA().remainingToNext())));

    // In pre-fade listening it is no candidate: the countdown stops, once.
    s.playerA().setIsPFL(true);
    // Stopping sends OFF and then RESET, the reverse of a stream timer's start, which resets
    // first.
    EXPECT_EQ(pass(0, 2), (QStringList{"AIR3:OFF", "AIR3:RESET"}));
    EXPECT_TRUE(pass().isEmpty());
    s.playerA().setIsPFL(false);
    s.stopAndEject(s.playerA());
}

TEST_F(ScreenLink, TopOfTheHourOncePerHour) {
    Settings::setText("oas.air3.source", "topOfHour");
    rig.clock.set(QDateTime(QDate(2026, 6, 1), QTime(14, 20)));
    EXPECT_EQ(pass(0, 1), QStringList{"AIR3TOH:ON"});
    // 600 s later it is 14:30, still the hour already announced, so no second line.
    EXPECT_TRUE(pass(600).isEmpty());
    rig.clock.set(QDateTime(QDate(2026, 6, 1), QTime(15, 0)));
    EXPECT_EQ(pass(0, 1), QStringList{"AIR3TOH:ON"});

    Settings::setText("oas.air3.source", "none");
    EXPECT_TRUE(pass().isEmpty());
    Settings::setText("oas.air3.source", "topOfHour");
    // Going by way of none clears what was announced, so the silence that follows comes from the
    // time: 14:59:57, and 14:59:59.5 after the next 2.5 s. The line goes out at 15:00.
    rig.clock.set(QDateTime(QDate(2026, 6, 1), QTime(14, 59, 57)));
    EXPECT_TRUE(pass(0).isEmpty()) << "never in the last seconds of an hour";
    EXPECT_TRUE(pass(2.5).isEmpty());
    rig.clock.set(QDateTime(QDate(2026, 6, 1), QTime(15, 0)));
    EXPECT_EQ(pass(0, 1), QStringList{"AIR3TOH:ON"});
    link->resendAll();
    EXPECT_EQ(peer.take(1), QStringList{"AIR3TOH:ON"}) << "a resend announces it again";
}

TEST_F(ScreenLink, ResendAllInItsOrder) {
    Settings::setFlag("oas.conf", true);
    Settings::setText("oas.led1.source", "onAir");
    Settings::setText("oas.led4.source", "automatic");
    Settings::setText("oas.air1.source", "dhd");
    Settings::setText("oas.air3.source", "nextEvent");
    Settings::setText("oas.air4.source", "onAir");
    upcoming = Link::UpcomingEvent{QUuid::createUuid(), now().addSecs(60)};
    link->warn(Link::Warning::silence, true);
    EXPECT_EQ(peer.take(1), QStringList{"WARN:STILTE IN DE UITZENDING"});
    link->resendAll();
    // The order is configuration, warning, LEDs, then AIR1 to AIR4. The warning went out before
    // and is sent again because a resend ignores what the display was already told.
    EXPECT_EQ(peer.take(14),
              (QStringList{"CONF:LED1:text=ON AIR", "CONF:LED1:used=True", "CONF:LED1:autoflash=False",
                           "CONF:LED4:text=AUTO", "CONF:LED4:used=True", "CONF:LED4:autoflash=False",
                           "CONF:CONF:APPLY=TRUE", "WARN:STILTE IN DE UITZENDING", "LED1:OFF", "LED4:OFF",
                           "AIR1:OFF", "AIR3TIME:60", "AIR3:ON", "AIR4:OFF"}));
    // The resend also brought the remembered states up to date, so the pass after it finds no
    // change.
    EXPECT_TRUE(pass().isEmpty());
}

TEST_F(ScreenLink, SendErrorsStopNothing) {
    Settings::setText("oas.led1.source", "onAir");
    // Kept apart because bind() overwrites peer.port with what it really got; the check below then
    // notices when the old port could not be taken again.
    const quint16 port = peer.port;
    peer.close(); // the display is gone: loopback answers "port unreachable"
    // Flipping ON AIR gives LED1 a new state in each pass, so there is something to send every
    // time. The last round leaves it off, which makes the later ON a change.
    for (int n = 0; n < 4; ++n) {
        OnAir::shared().setIsOn(n % 2 == 0);
        pass();
    }
    peer.bind(port);
    ASSERT_EQ(peer.port, port);
    OnAir::shared().setIsOn(true);
    publisher->resend(); // as the settings window's resend: a new connection, all lines again
    // value(0) gives an empty string when no line came, so a failure is reported and does not
    // index an empty list.
    EXPECT_EQ(peer.take(1).value(0), "LED1:ON");

    Settings::setText("oas.host", "");
    link->resendAll();
    EXPECT_TRUE(peer.take().isEmpty()) << "no host: nothing sent";
}

} // namespace
