// The now-playing publisher on an offline station: the lines an on-air screen peer on
// loopback receives, and the title requests a real icecast2 and a scripted Shoutcast
// peer receive, with every kind of title and answer.
#include "Broadcast/NowPlaying.h"

#include "Core/Keychain.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/StationTestRig.h"
#include "support/IcecastServer.h"
#include "support/KeyringSession.h"
#include "support/StreamTestPeer.h"

#include <QElapsedTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using Reply = StreamTestPeer::Reply;

namespace {

// An on-air screen: every datagram with the moment it came and the port it came from.
class ScreenPeer {
public:
    // Binding to port 0 lets the system pick a free port, so two screens can live side by side in
    // one test. The handler fills three lists in step: index i in lines, times and ports is the
    // same datagram. It runs from the event loop, so nothing appears in the lists until a test
    // lets that loop turn.
    ScreenPeer() {
        socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                // The buffer takes the size of the waiting datagram, so even a line of several
                // kilobytes arrives uncut.
                QByteArray data(int(socket.pendingDatagramSize()), 0);
                QHostAddress from;
                quint16 fromPort = 0;
                socket.readDatagram(data.data(), data.size(), &from, &fromPort);
                lines << QString::fromUtf8(data);
                times << clock.elapsed();
                ports << fromPort;
            }
        });
        clock.start();
    }
    quint16 port() const { return socket.localPort(); }
    QStringList lines;
    QList<qint64> times;
    QList<quint16> ports;
    QElapsedTimer clock;

private:
    // Declared last and so destroyed first: the handler writes to the lists above, which must
    // outlive the socket.
    QUdpSocket socket;
};

// The file behind the URL is not created here; the tests that use this item look at its texts and
// length. The default of 200 s is long enough to be announced while short items are skipped, where
// 12 s is not.
PlaylistItem song(const QString& title, const QString& artist, double seconds = 200) {
    PlaylistItem item(QUrl::fromLocalFile("/music/" + title + ".mp3"), title, artist, seconds);
    return item;
}

class NowPlayingTest : public ::testing::Test {
protected:
    // The port comes from the screen that was bound when the fixture was built, so the setting is
    // right before the publisher exists. The oas.host setting is left at its default here.
    void SetUp() override {
        Settings::setFlag("oas.enabled", true);
        Settings::setInteger("oas.port", screen.port());
        publisher = std::make_unique<NowPlaying>(*rig.station);
    }
    // The hooks capture this fixture, while OnAir::shared() lives on after it. Left in place, they
    // would call into a destroyed publisher during a later test.
    void TearDown() override { OnAir::shared().setHooks({}); }
    // True as soon as at least `count` lines are in, so it does not prove that there are no more.
    // Where the exact number matters, the test waits a while and checks the size itself.
    bool heard(int count, int milliseconds = 2000) {
        return rig.settleUntil([&] { return screen.lines.size() >= count; }, milliseconds);
    }
    // Compares with the latest result and succeeds at once if that text is already there. A test
    // that expects the same text twice has to bring about a different result in between.
    bool streamResult(const QString& text, int milliseconds = 3000) {
        return rig.settleUntil([&] { return publisher->lastStream() == text; }, milliseconds);
    }
    // The ON AIR switch and the station reach the publisher as the start-up wires them.
    void wireOnAir() {
        OnAir::Hooks hooks;
        // The decks are read at the moment of the call, so the hook reports what is playing then
        // and not what played when the hooks were set.
        hooks.mainDecks = [this] {
            std::vector<OnAir::MainDeck> decks;
            for (DeckPlayer* deck : {&rig.station->playerA(), &rig.station->playerB()})
                decks.push_back({deck->state() == DeckPlayer::State::playing, deck->isPFL(), deck->item()});
            return decks;
        };
        hooks.nowPlayingStarted = [this](const PlaylistItem& item) { publisher->started(item); };
        hooks.nowPlayingStoppedAll = [this] { publisher->stoppedAll(); };
        OnAir::shared().setHooks(hooks);
    }

    // The order of these members matters: the publisher holds on to the rig's station and is
    // declared last, so it is destroyed before the rig.
    StationRig rig;
    ScreenPeer screen;
    std::unique_ptr<NowPlaying> publisher;
};

} // namespace

TEST(NowPlayingRender, ThePatternWithTheItemsFields) {
    struct Case {
        QString format, title, artist, text;
    };
    // An empty format stands for an absent setting, which gives the default pattern. With no
    // artist, "– %artist% – %title% –" becomes "–  – Blue Sky –", and stripping both ends leaves
    // "Blue Sky". A pattern that comes out empty, as "%artist%" does here, falls back to the
    // title.
    const std::vector<Case> cases = {
        {"", "Blue Sky", "Ann Lee", "Ann Lee - Blue Sky"},
        {"", "Blue Sky", "", "Blue Sky"},
        {"", "", "", ""},
        {"%title% (%artist%)", "Blue Sky", "", "Blue Sky ()"}, // only blanks and dashes at the ends go
        {"– %artist% – %title% –", "Blue Sky", "", "Blue Sky"},
        {"Vorn FM", "Blue Sky", "Ann Lee", "Vorn FM"},
        {"%artist%", "Blue Sky", "", "Blue Sky"},
        {"%title%%title% by %artist%", "A&B #1", "50% + more", "A&B #1A&B #1 by 50% + more"},
    };
    StationRig rig;
    NowPlaying publisher(*rig.station);
    for (const Case& c : cases) {
        // Removing the setting, rather than storing an empty text, is what tests the default; it
        // also clears the format left by the case before.
        if (c.format.isEmpty()) Settings::remove("np.format");
        else Settings::setText("np.format", c.format);
        EXPECT_EQ(publisher.render(song(c.title, c.artist)), c.text) << c.format.toStdString();
    }
}

TEST(NowPlayingQuery, NoTextCanAddOrChangeAParameter) {
    EXPECT_EQ(NowPlaying::encodeQuery({{"song", "Ann Lee - Blue Sky + More"}}), "song=Ann%20Lee%20-%20Blue%20Sky%20%2B%20More");
    // In the first value &, =, # and % become %26, %3D, %23 and %25. The one bare & left in the
    // result is the separator before mount, so a title cannot start a parameter of its own.
    EXPECT_EQ(NowPlaying::encodeQuery({{"song", "a&mode=x#y%z=1"}, {"mount", "/stream"}}),
              "song=a%26mode%3Dx%23y%25z%3D1&mount=%2Fstream");
    // The text is encoded byte by byte as UTF-8: É gives two escapes and the note gives four,
    // while ~ . _ and - stay as they are.
    EXPECT_EQ(NowPlaying::encodeQuery({{"song", "Été 🎵~._-"}}), "song=%C3%89t%C3%A9%20%F0%9F%8E%B5~._-");
    // An escaped CR LF cannot end the request line, so the rest of the title does not turn into a
    // header.
    EXPECT_EQ(NowPlaying::encodeQuery({{"song", "line\r\nX-Header: 1"}}), "song=line%0D%0AX-Header%3A%201");
}

TEST(NowPlayingQuery, TheAddressPerServerKind) {
    Settings::setFlag("stream.enabled", true);
    Settings::setText("stream.host", "radio.example");
    Settings::setInteger("stream.port", 8010);
    struct Case {
        QString type, address;
        bool basic;
    };
    // An unknown type is treated as icecast. The mount is stored below as "live", yet the address
    // carries %2Flive: the leading slash is added. Shoutcast 1 takes the password in the query, as
    // pass=ge%26heim, and therefore needs no Basic login; the other kinds keep it out of the
    // address.
    const std::vector<Case> cases = {
        {"icecast", "http://radio.example:8010/admin/metadata?mount=%2Flive&mode=updinfo&song=A%2BB&charset=UTF-8", true},
        {"onbekend", "http://radio.example:8010/admin/metadata?mount=%2Flive&mode=updinfo&song=A%2BB&charset=UTF-8", true},
        {"shoutcast1", "http://radio.example:8010/admin.cgi?mode=updinfo&pass=ge%26heim&song=A%2BB", false},
        {"shoutcast2", "http://radio.example:8010/admin.cgi?sid=3&mode=updinfo&song=A%2BB", true},
    };
    Settings::setText("stream.mount", "live");
    Settings::setInteger("stream.sid", 3);
    for (const Case& c : cases) {
        Settings::setText("stream.type", c.type);
        const auto request = NowPlaying::titleRequest("A+B", "ge&heim");
        ASSERT_TRUE(request) << c.type.toStdString();
        // Comparing the encoded bytes also catches double escaping, which would turn %2B into
        // %252B.
        EXPECT_EQ(request->url.toEncoded(), c.address.toUtf8()) << c.type.toStdString();
        EXPECT_EQ(request->basicAuthorization, c.basic) << c.type.toStdString();
    }
    // Nothing to send: titles off, no host, a host no address can carry.
    Settings::setText("stream.host", "bad host/with?parts");
    EXPECT_FALSE(NowPlaying::titleRequest("A", ""));
    Settings::setText("stream.host", "");
    EXPECT_FALSE(NowPlaying::titleRequest("A", ""));
    Settings::setText("stream.host", "radio.example");
    Settings::setFlag("stream.enabled", false);
    EXPECT_FALSE(NowPlaying::titleRequest("A", ""));
}

TEST_F(NowPlayingTest, WhatStartsOnAirIsAnnouncedThroughTheSwitch) {
    wireOnAir();
    OnAir::shared().setIsOn(true);
    rig.station->setPlaylist({rig.item("Blue Sky", 60, "Ann Lee"), rig.item("Jingle", 12, "Vorn"),
                              rig.item("Red Rain", 60, "")});
    ASSERT_TRUE(rig.ready(rig.station->playerA()));
    rig.station->start(rig.station->playerA(), false, 0);
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(screen.lines[0], "NOW:Ann Lee - Blue Sky");
    EXPECT_EQ(publisher->lastOAS(), "Verstuurd: NOW:Ann Lee - Blue Sky");

    // OFF AIR and back while A plays: the same line once more.
    OnAir::shared().setIsOn(false);
    // Deck A has played on and no item was started in between, so the second line is owed to the
    // switch alone.
    OnAir::shared().setIsOn(true);
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(screen.lines[1], "NOW:Ann Lee - Blue Sky");

    // A 12 s jingle is not announced while short items are skipped.
    publisher->started(song("Jingle", "Vorn", 12));
    // A condition that is never true makes this a plain wait with the event loop running. Without
    // it, a line sent by mistake would not have reached the list before the size is checked.
    rig.settleUntil([] { return false; }, 200);
    EXPECT_EQ(screen.lines.size(), 2);
    Settings::setFlag("np.skipShort", false);
    publisher->started(song("Jingle", "Vorn", 12));
    ASSERT_TRUE(heard(3));
    EXPECT_EQ(screen.lines[2], "NOW:Vorn - Jingle");
    publisher->started(song("Red Rain", ""));
    ASSERT_TRUE(heard(4));
    EXPECT_EQ(screen.lines[3], "NOW:Red Rain");
}

TEST_F(NowPlayingTest, NextFollowsThePlaylistOnceABurstIsOver) {
    const PlaylistItem first = rig.item("Blue Sky", 60, "Ann Lee");
    const PlaylistItem jingle = rig.item("Jingle", 12, "Vorn");
    const PlaylistItem third = rig.item("Red Rain", 60, "Bob");
    // The NEXT line needs this call, whereas the tests that call started() or sendOAS() directly
    // do without it.
    publisher->start();
    rig.settleUntil([] { return false; }, 800);
    EXPECT_TRUE(screen.lines.isEmpty()); // no candidate at start: the empty text is no news

    rig.station->setPlaylist({first, jingle, third});
    rig.settleUntil([] { return false; }, 300);
    // Taken before the notification, so the measured delay cannot come out too short. If the wait
    // ran from the first change, the line would come some 200 ms after this moment and fail the
    // lower limit of 450; a second change has to restart the wait.
    const qint64 second = screen.clock.elapsed();
    rig.station->playlistChanges().notify();
    ASSERT_TRUE(heard(1));
    rig.settleUntil([] { return false; }, 700);
    ASSERT_EQ(screen.lines.size(), 1);
    // Half a second after the second change (a busy machine may add to it, never take away).
    EXPECT_GE(screen.times[0] - second, 450);
    EXPECT_LT(screen.times[0] - second, 1000);
    // A is loaded, not playing: the first song is still next.
    EXPECT_EQ(screen.lines[0], "NEXT:Ann Lee - Blue Sky");

    // Playing, it is not next any more; the jingle is skipped.
    ASSERT_TRUE(rig.ready(rig.station->playerA()));
    rig.station->start(rig.station->playerA(), false, 0);
    // Looks for the line anywhere in the list, so the check does not depend on how many lines came
    // before it.
    ASSERT_TRUE(rig.settleUntil([&] { return screen.lines.contains("NEXT:Bob - Red Rain"); }, 3000));
    // Nothing new: nothing sent; resend() sends it anyway.
    const int before = int(screen.lines.size());
    rig.station->playlistChanges().notify();
    // Longer than the half second the publisher waits after a change, so an unwanted repeat would
    // have arrived by now.
    rig.settleUntil([] { return false; }, 700);
    EXPECT_EQ(screen.lines.size(), before);
    publisher->resend();
    ASSERT_TRUE(heard(before + 1));
    EXPECT_EQ(screen.lines.last(), "NEXT:Bob - Red Rain");

    // The last candidate goes: one empty NEXT.
    rig.station->setPlaylist({rig.station->playlist().first()});
    // The one item left is the one playing on A, so there is no candidate, and the screen is told
    // to clear its text.
    ASSERT_TRUE(rig.settleUntil([&] { return screen.lines.last() == "NEXT:"; }, 3000));
}

TEST_F(NowPlayingTest, OneDatagramPerLineOnOneConnectionPerEndpoint) {
    // The line break in the title must come out as a space, so that one announcement stays one
    // line for the screen.
    publisher->started(song("Blue\nSky", "Ann Lee"));
    // Each of these characters takes two bytes in UTF-8, so the title alone is 8192 bytes and must
    // still arrive as a single datagram.
    const QString long4k(4096, QChar(0x00E9));
    publisher->started(song(long4k, "🎵 & # % +"));
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(screen.lines[0], "NOW:Ann Lee - Blue Sky");
    EXPECT_EQ(screen.lines[1], "NOW:🎵 & # % + - " + long4k);
    // The same source port on both datagrams shows that they left through the same socket.
    EXPECT_EQ(screen.ports[0], screen.ports[1]);

    // Another port: a new connection for the next line.
    ScreenPeer other;
    // The publisher was built long before this change, so the port has to be looked up again when
    // a line is sent.
    Settings::setInteger("oas.port", other.port());
    publisher->sendOAS("AIR1:ON");
    ASSERT_TRUE(rig.settleUntil([&] { return other.lines.size() == 1; }));
    EXPECT_EQ(other.lines[0], "AIR1:ON");

    // Switched off, or no host: nothing is sent.
    Settings::setFlag("oas.enabled", false);
    publisher->sendOAS("LED1:ON");
    Settings::setFlag("oas.enabled", true);
    Settings::setText("oas.host", "");
    publisher->sendOAS("LED2:ON");
    // One wait covers both refused lines, LED1 and LED2; either of them would raise the count
    // above 1.
    rig.settleUntil([] { return false; }, 200);
    EXPECT_EQ(other.lines.size(), 1);
    // A screen that is not there blocks nothing.
    Settings::setText("oas.host", "127.0.0.1");
    Settings::setInteger("oas.port", 9);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5; ++i) publisher->sendOAS("LED3:ON");
    EXPECT_LT(clock.elapsed(), 100);
}

TEST_F(NowPlayingTest, NothingAnnouncedWhenIdleIsEmptyAndTheIdleTextOtherwise) {
    publisher->started(song("Blue Sky", "Ann Lee"));
    ASSERT_TRUE(heard(1));
    publisher->stoppedAll();
    rig.settleUntil([] { return false; }, 200);
    // With no idle text set, stopping sends nothing, not even an empty NOW, so the screen keeps
    // the last title.
    EXPECT_EQ(screen.lines.size(), 1);
    Settings::setText("np.idle", "Vorn FM – non-stop");
    publisher->stoppedAll();
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(screen.lines[1], "NOW:Vorn FM – non-stop");
    // The NOW line can be switched off on its own.
    Settings::setFlag("oas.now", false);
    publisher->started(song("Red Rain", "Bob"));
    rig.settleUntil([] { return false; }, 200);
    EXPECT_EQ(screen.lines.size(), 2);
}

TEST_F(NowPlayingTest, TheTitleReachesIcecastAndAWrongLoginIsSaid) {
    KeyringSession::shared();
    IcecastServer icecast;
    icecast.start();
    // Icecast accepts a title for a mount that has a source, so one must be streaming first. The
    // mount and type settings are left at their defaults, which match this mount.
    icecast.startSource("/stream", IcecastServer::Codec::mp3);
    Settings::setFlag("stream.enabled", true);
    Settings::setText("stream.host", "127.0.0.1");
    Settings::setInteger("stream.port", icecast.port());
    ASSERT_TRUE(Keychain::write(IcecastServer::adminPassword, "stream"));
    publisher->started(song("Blue Sky + More", "Ann Lee"));
    EXPECT_TRUE(streamResult("Verstuurd: Ann Lee - Blue Sky + More")) << publisher->lastStream().toStdString();
    // The publisher's own result shows that the server agreed; this asks the server which title it
    // now holds, with the + intact.
    EXPECT_TRUE(rig.settleUntil([&] {
        return icecast.mountStatus("/stream")["title"].toString() == "Ann Lee - Blue Sky + More";
    }));

    // Changing the stored password while the publisher runs shows that it is read again for the
    // next title.
    ASSERT_TRUE(Keychain::write("fout", "stream"));
    publisher->started(song("Red Rain", "Bob"));
    EXPECT_TRUE(streamResult("Fout: gebruiker of wachtwoord onjuist (401)")) << publisher->lastStream().toStdString();
}

TEST_F(NowPlayingTest, EachServerKindGetsItsRequestAndEveryAnswerItsResult) {
    KeyringSession::shared();
    ASSERT_TRUE(Keychain::write("ge&heim", "stream"));
    StreamTestPeer peer;
    Settings::setFlag("stream.enabled", true);
    Settings::setText("stream.host", "127.0.0.1");
    Settings::setInteger("stream.port", peer.port());
    Settings::setText("stream.user", "beheer");
    QByteArray answer = StreamTestPeer::head("HTTP/1.0 200 OK");
    // Captures `answer` by reference, so assigning to that variable changes what the peer replies
    // from then on.
    peer.respond = [&](const QByteArray&) { return Reply{answer}; };
    const QByteArray basic = "Authorization: Basic " + QByteArray("beheer:ge&heim").toBase64() + "\r\n";

    struct Case {
        QString type;
        QByteArray line;
        bool authorized;
    };
    const std::vector<Case> cases = {
        {"icecast", "GET /admin/metadata?mount=%2Fstream&mode=updinfo&song=Ann%20Lee%20-%20Blue%20Sky%20%2B%20More&charset=UTF-8 HTTP/1.1", true},
        {"shoutcast1", "GET /admin.cgi?mode=updinfo&pass=ge%26heim&song=Ann%20Lee%20-%20Blue%20Sky%20%2B%20More HTTP/1.1", false},
        {"shoutcast2", "GET /admin.cgi?sid=1&mode=updinfo&song=Ann%20Lee%20-%20Blue%20Sky%20%2B%20More HTTP/1.1", true},
    };
    for (const Case& c : cases) {
        Settings::setText("stream.type", c.type);
        // Counted before the title is sent, so the wait ends on a new request and not on one from
        // an earlier case.
        const qsizetype before = peer.requests.size();
        publisher->started(song("Blue Sky + More", "Ann Lee"));
        ASSERT_TRUE(rig.settleUntil([&] { return peer.requests.size() > before; })) << c.type.toStdString();
        const QByteArray request = peer.requests.last();
        EXPECT_TRUE(request.startsWith(c.line + "\r\n")) << request.toStdString();
        // Works both ways: the login header must be present for icecast and shoutcast2, and absent
        // for shoutcast1.
        EXPECT_EQ(request.contains(basic), c.authorized) << request.toStdString();
        EXPECT_TRUE(request.contains("User-Agent: Vorn/1.0 (Mozilla compatible)\r\n"));
        EXPECT_TRUE(streamResult("Verstuurd: Ann Lee - Blue Sky + More"));
        publisher->started(song("x", "y")); // a different result for the next case to wait for
        streamResult("Verstuurd: y - x");
    }

    // Answers; the Shoutcast 1 password never shows.
    Settings::setText("stream.type", "shoutcast1");
    struct Answer {
        QByteArray bytes;
        QString starts;
    };
    const std::vector<Answer> answers = {
        {StreamTestPeer::head("HTTP/1.1 500 Internal Server Error"), "Fout: HTTP 500"},
        {StreamTestPeer::head("HTTP/1.1 302 Found", {"Location: http://127.0.0.2:1/steal"}), "Fout: HTTP 302"},
        {StreamTestPeer::head("HTTP/1.1 401 Unauthorized"), "Fout: gebruiker of wachtwoord onjuist (401)"},
        {"garbage\x01\x02 no http at all\r\n\r\n", "Fout: "},
    };
    for (const Answer& a : answers) {
        answer = a.bytes;
        const qsizetype before = peer.requests.size();
        publisher->started(song("Titel", QString::number(before)));
        ASSERT_TRUE(rig.settleUntil([&] { return publisher->lastStream().startsWith(a.starts) &&
                                                 !publisher->lastStream().startsWith("Verstuurd"); }))
            << publisher->lastStream().toStdString();
        // "heim" occurs in the password both as typed and in its escaped form ge%26heim, so one
        // check covers both.
        EXPECT_FALSE(publisher->lastStream().contains("heim")) << publisher->lastStream().toStdString();
        EXPECT_FALSE(publisher->lastStream().contains("pass=")) << publisher->lastStream().toStdString();
        publisher->started(song("x", "y"));
        answer = StreamTestPeer::head("HTTP/1.0 200 OK");
        // Ends each round on a success. Otherwise the failure of one round could satisfy the wait
        // of the next, above all for the last answer, where any text starting with "Fout: " will
        // do.
        streamResult("Verstuurd: y - x");
        answer = a.bytes;
    }
    // The redirect was not followed: every request went to the peer, none elsewhere.
    for (const QByteArray& request : peer.requests) EXPECT_FALSE(request.contains("/steal"));
}

TEST_F(NowPlayingTest, AServerThatHangsEndsAfterFiveSecondsAndBlocksNothing) {
    KeyringSession::shared();
    ASSERT_TRUE(Keychain::write("ge&heim", "stream"));
    StreamTestPeer peer;
    peer.respond = [](const QByteArray&) { return Reply{QByteArray(), false}; }; // says nothing
    Settings::setFlag("stream.enabled", true);
    Settings::setText("stream.type", "shoutcast1");
    Settings::setText("stream.host", "127.0.0.1");
    Settings::setInteger("stream.port", peer.port());
    QElapsedTimer clock;
    clock.start();
    publisher->started(song("Blue Sky", "Ann Lee"));
    // The call must return long before the server's time is up, since a caller held for five
    // seconds would stall with it.
    EXPECT_LT(clock.elapsed(), 100);
    // The 8 s allowed here exceed the five-second limit, so a missing timeout fails the test
    // instead of hanging it.
    ASSERT_TRUE(rig.settleUntil([&] { return publisher->lastStream().startsWith("Fout: "); }, 8000));
    // Qt's transfer timer is a coarse one: it may end up to 5 % early.
    EXPECT_GE(clock.elapsed(), 4750);
    EXPECT_LT(clock.elapsed(), 7000);
    // The request that failed carried the password in its address, so an error text quoting that
    // address would give it away.
    EXPECT_FALSE(publisher->lastStream().contains("heim")) << publisher->lastStream().toStdString();
}
