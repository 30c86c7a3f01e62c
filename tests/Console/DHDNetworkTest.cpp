/*
 * Tests both console links against small cores that run in the test process on loopback ports. The
 * ECP part checks the 16-byte frames alone, then the socket with its losses and retries; the
 * control API part checks log-in, reads, subscriptions, updates and commands as JSON over a
 * WebSocket. The last part runs the whole service with the keyring in between. The cores answer
 * from the test's own event loop, so waits go through QTest::qWaitFor or helpers that let events
 * run, and a reply can be sent once the core has a client.
 */
#include "ConsoleLinkCase.h"

#include "Console/DHDNetwork.h"
#include "Core/AppLog.h"
#include "support/KeyringSession.h"
#include "support/TestCertificates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::Bytes;
using vorn::test::ConsoleLink;
using vorn::test::StationRig;
using Input = DHDControlAPI::Input;

namespace {

// Joins the monitor lines from the given index on, without the first 14 characters of each, so
// that the message text can be compared exactly.
QString monitorText(const DHDControl& control, qsizetype from = 0) {
    QStringList lines;
    for (const QString& line : control.monitor().mid(from)) lines << line.mid(14);
    return lines.join('\n');
}

// ---- ECP frames ------------------------------------------------------------------------

TEST(ECPFrames, CutIntoSixteenBytesWithAtMostEightDataBytes) {
    Bytes buffer(20, 0);
    buffer[0] = 0x03;
    buffer[2] = 0xFF; // only bits 24-28 of the identifier
    buffer[3] = 0x0E;
    buffer[8] = 0x07;
    buffer[1] = buffer[14] = buffer[15] = 0x55; // ignored
    const auto frames = DHDECP::cut(buffer);
    ASSERT_EQ(frames.size(), 1u);
    // The identifier is read high byte first from bytes 2 to 5, the first masked to five bits:
    // 0xFF becomes 0x1F. Byte 0 says three data bytes, which start at byte 6, so the 7 in byte 8
    // comes third.
    EXPECT_EQ(frames[0].id, 0x1F0E0000u);
    EXPECT_EQ(frames[0].data, Bytes({0x00, 0x00, 0x07}));
    EXPECT_EQ(buffer.size(), 4u); // waits for the rest

    // The low four bits of the first byte are the count, capped at 8: 0x17 gives 7, 0x10 gives 0,
    // and 0x0C would say 12 but gives 8.
    const struct {
        uint8_t first;
        size_t count;
    } lengths[] = {{0x0C, 8}, {0x17, 7}, {0x10, 0}, {0x08, 8}, {0x0F, 8}, {0x00, 0}};
    for (const auto& c : lengths) {
        Bytes one(16, 0xAB);
        one[0] = c.first;
        EXPECT_EQ(DHDECP::cut(one).at(0).data.size(), c.count) << int(c.first);
    }
}

TEST(ECPFrames, BuiltWithTheCountAndZeroesBeyondTheData) {
    // Data past eight bytes is cut off: 9 and 10 are gone and the count says 8.
    const auto ten = DHDECP::frame(0x010E0000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(Bytes(ten.begin(), ten.end()), Bytes({8, 0, 0x01, 0x0E, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    // The identifier keeps its low 29 bits, so 0xFFFFFFFF goes out as 1F FF FF FF.
    const auto two = DHDECP::frame(0xFFFFFFFF, {9, 9});
    EXPECT_EQ(Bytes(two.begin(), two.end()),
              Bytes({2, 0, 0x1F, 0xFF, 0xFF, 0xFF, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// ---- ECP over a loopback core --------------------------------------------------------

class ECPCore {
public:
    ECPCore() { server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return server.serverPort(); }
    QTcpSocket* accept() {
        // A connection the event loop has already queued is taken at once; otherwise this waits up
        // to 10 s. The socket returned belongs to the server and is deleted with it.
        if (!server.hasPendingConnections() && !server.waitForNewConnection(10000)) return nullptr;
        return server.nextPendingConnection();
    }
    // Gathers up to count bytes in at most 400 rounds of 25 ms, about 10 s, and lets events run in
    // each round so that a sender on this thread can write. Bytes past count stay in the socket
    // for the next call. When time runs out it returns what has come so far.
    static QByteArray read(QTcpSocket* peer, qsizetype count) {
        QByteArray got;
        for (int i = 0; i < 400 && got.size() < count; ++i) {
            QCoreApplication::processEvents();
            if (peer->bytesAvailable() || peer->waitForReadyRead(25)) got += peer->read(count - got.size());
        }
        return got;
    }
    QTcpServer server;
};

// Fixture for tests that run the service against a core on loopback. A test may change api before
// it calls makeNetworked, which copies it.
class ConsoleNetwork : public ConsoleLink {
protected:
    // Builds the service but leaves it disabled, so that a test can set mappings and connect
    // signals before the first attempt. The rig is held by pointer and must outlive the service;
    // without one no station is set. With the control API the port is part of the host, and those
    // tests pass 0 for ecpPort.
    std::unique_ptr<DHDControl> makeNetworked(DHDControl::Transport transport, const QString& host,
                                              quint16 ecpPort, StationRig* rig = nullptr) {
        DHDControl::Options options;
        if (rig) options.station = [rig]() -> Station& { return *rig->station; };
        options.ecpPort = ecpPort;
        options.ecp.retryMilliseconds = 100;
        options.api = api;
        auto control = std::make_unique<DHDControl>(options);
        control->setHost(host);
        control->setApiTLS(false);
        control->setTransport(transport);
        return control;
    }
    DHDControlAPI::Options api{.retryMilliseconds = 100};
};

TEST_F(ConsoleNetwork, ECPCarriesCommandsAndReports) {
    ECPCore core;
    auto control = makeNetworked(DHDControl::Transport::ecpTCP, QStringLiteral(" 127.0.0.1 "), core.port());
    control->setEnabled(true);
    QTcpSocket* peer = core.accept();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->connected(); }));
    EXPECT_EQ(control->status(), QStringLiteral("Verbonden met 127.0.0.1:%1 (ECP via TCP)").arg(core.port()));
    control->sendLogic(5, true);
    // Count 3, identifier 0x010E0000, then the data 00 05 01: the logic number in two bytes, high
    // byte first, and 1 for on.
    EXPECT_EQ(ECPCore::read(peer, 16), QByteArray::fromHex("0300010E000000050100000000000000"));
    // Eighteen bytes: one frame for logic 7 and the first two of another, 03 00, so the client
    // must keep a remainder between reads. The 14 bytes sent later complete that frame.
    peer->write(QByteArray::fromHex("0300010E0000000701000000000000000300"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->monitor().last().contains("logic 7"); }));
    EXPECT_EQ(control->monitor().last().mid(14), "← logic 7 AAN · ID 0x10E0000 · TCP");
    EXPECT_EQ(monitorText(*control),
              QStringLiteral("Verbinden met 127.0.0.1:%1…\nVerbonden met 127.0.0.1:%1 (ECP via TCP)\n"
                             "→ logic 5 AAN\n← logic 7 AAN · ID 0x10E0000 · TCP")
                  .arg(core.port()));
    // The last two bytes wait for the rest of their frame.
    peer->write(QByteArray::fromHex("010E0000000801"
                                    "00000000000000"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->monitor().last().contains("logic 8"); }));
    EXPECT_EQ(control->monitor().last().mid(14), "← logic 8 AAN · ID 0x10E0000 · TCP");
}

TEST_F(ConsoleNetwork, ECPDropsWhatIsSentBeforeTheConnectionIsReady) {
    ECPCore core;
    // Noted before closing, as a server that has stopped listening no longer reports its port.
    const quint16 port = core.port();
    core.server.close(); // the core is not there yet
    DHDECPSocket socket(DHDECPSocket::Options{100});
    bool up = false;
    QStringList states;
    socket.onState = [&](const QString& text, bool connected) {
        states << text;
        up = connected;
    };
    socket.start(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() == 2; }));
    EXPECT_EQ(states[1], "Wacht op 127.0.0.1: Connection refused");
    socket.send(0x11, {0xAA}); // not kept for later
    ASSERT_TRUE(core.server.listen(QHostAddress::LocalHost, port));
    QTcpSocket* peer = core.accept();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return up; }));
    socket.send(0x22, {0xBB});
    const auto second = DHDECP::frame(0x22, {0xBB});
    // Had the earlier send been queued, its frame with identifier 0x11 would be the first 16 bytes
    // to arrive.
    EXPECT_EQ(ECPCore::read(peer, 16), QByteArray(reinterpret_cast<const char*>(second.data()), 16));
}

TEST_F(ConsoleNetwork, ECPReportsALossAndTriesAgainUntilStopped) {
    ECPCore core;
    DHDECPSocket socket(DHDECPSocket::Options{100});
    QStringList states;
    QList<bool> up;
    socket.onState = [&](const QString& text, bool connected) {
        states << text;
        up << connected;
    };
    socket.start(QStringLiteral("127.0.0.1"), core.port());
    QTcpSocket* peer = core.accept();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return up.contains(true); }));
    peer->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 4; })) << states.join(" | ").toStdString();
    const QString connecting = QStringLiteral("Verbinden met 127.0.0.1:%1…").arg(core.port());
    EXPECT_EQ(states.mid(2, 2),
              QStringList({"Verbinding met 127.0.0.1 verbroken – nieuwe poging over 5 s", connecting}));
    EXPECT_FALSE(up[2]);

    // The core goes away: one waiting report, then quiet tries until it is back.
    QTcpSocket* second = core.accept();
    ASSERT_TRUE(second);
    const quint16 port = core.port();
    // The server closes before the peer does, so that the retry after the loss finds no one
    // listening and must report that it waits.
    core.server.close();
    second->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.last().startsWith("Wacht op 127.0.0.1: "); }));
    QTest::qWait(500); // several quiet tries
    EXPECT_EQ(states.filter("Wacht op").size(), 1);
    ASSERT_TRUE(core.server.listen(QHostAddress::LocalHost, port));
    ASSERT_TRUE(core.server.waitForNewConnection(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return up.last(); }));

    // Stopped during a retry: no connection and no report follow.
    QTcpSocket* third = core.server.nextPendingConnection();
    ASSERT_TRUE(third);
    third->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.last().contains("verbroken"); }));
    // Called while the retry after the loss is pending. The reports are counted after the stop, so
    // an extra one could come only from a timer or socket that outlived it.
    socket.stop();
    const qsizetype reports = states.size();
    QTest::qWait(500);
    EXPECT_EQ(states.size(), reports);
}

// ---- the control API against a loopback core --------------------------------------------

// The console core's side of the control API: records what the client sends and
// answers as the test tells it.
class APICore {
public:
    // Takes every queued peer and keeps the latest as client, so replies go to the newest link.
    // The received list and the connection count run on over reconnects, which is why tests index
    // messages across connections. Text that is no JSON object is stored as an empty one.
    explicit APICore(QWebSocketServer::SslMode mode = QWebSocketServer::NonSecureMode)
        : server(QStringLiteral("core"), mode) {
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [this] {
            while (QWebSocket* peer = server.nextPendingConnection()) {
                ++connections;
                client = peer;
                QObject::connect(peer, &QWebSocket::textMessageReceived, peer, [this](const QString& text) {
                    received << QJsonDocument::fromJson(text.toUtf8()).object();
                });
                QObject::connect(peer, &QWebSocket::disconnected, peer,
                                 [this, peer] { closeCode = peer->closeCode(); });
            }
        });
    }
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }
    // Needs a connected client; the tests wait for a first message before they call this.
    void reply(const QJsonObject& message) {
        client->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson()));
    }
    void replyText(const QString& text) { client->sendTextMessage(text); }
    bool waitForMessages(qsizetype count) {
        return QTest::qWaitFor([&] { return received.size() >= count; }, 10000);
    }

    QWebSocketServer server;
    QWebSocket* client = nullptr;
    QList<QJsonObject> received;
    int connections = 0;
    std::optional<QWebSocketProtocol::CloseCode> closeCode;
};

QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

// A core that takes the connection and then falls silent: before the WebSocket upgrade,
// after it, or after the log-in, leaving every ping unanswered.
class SilentCore {
public:
    // Each value goes one step further than the one before: nothing stays silent from the start,
    // upgrade completes the handshake, and logIn also accepts the log-in.
    enum class Answers { nothing, upgrade, logIn };
    explicit SilentCore(Answers answers) : answers(answers) {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* peer = server.nextPendingConnection()) {
                ++connections;
                // The state of one connection, held by the handler's own copy of the pointer and
                // released with it, so a retry starts from an empty request.
                auto talk = std::make_shared<Talk>();
                QObject::connect(peer, &QTcpSocket::readyRead, peer,
                                 [this, peer, talk] { hear(*peer, *talk); });
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }
    int connections = 0;

private:
    struct Talk {
        QByteArray request;
        bool upgraded = false;
        bool loggedIn = false;
    };
    // The HTTP request may come in pieces, so it is gathered up to the blank line that ends it.
    // After the upgrade frames are not decoded: the next bytes are taken for the log-in, and what
    // follows the welcome is read and dropped, pings included.
    void hear(QTcpSocket& peer, Talk& talk) {
        const QByteArray bytes = peer.readAll();
        if (answers == Answers::nothing || talk.loggedIn) return;
        if (!talk.upgraded) {
            talk.request += bytes;
            if (!talk.request.contains("\r\n\r\n")) return;
            talk.upgraded = true;
            peer.write(upgraded(talk.request));
        } else if (answers == Answers::logIn) { // what follows the upgrade is the log-in
            talk.loggedIn = true;
            const QByteArray welcome = R"({"method":"auth","success":true})";
            // 0x81 marks a final text frame; then come the length, here 32, and the unmasked
            // payload. One length byte holds at most 125, so a longer welcome would need another
            // header.
            peer.write(QByteArray("\x81") + char(welcome.size()) + welcome); // one short text frame
        }
    }
    // Builds the handshake answer. The accept value is the Base64 of the SHA-1 over the client's
    // key and the fixed WebSocket GUID; a client that checks it refuses the upgrade when it is
    // wrong.
    static QByteArray upgraded(const QByteArray& request) {
        const QRegularExpression keyLine("Sec-WebSocket-Key: *([^\r]+)\r\n",
                                         QRegularExpression::CaseInsensitiveOption);
        const QByteArray key = keyLine.match(QString::fromLatin1(request)).captured(1).toLatin1();
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                .toBase64();
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Accept: " +
               accept + "\r\n\r\n";
    }
    Answers answers;
    QTcpServer server;
};

class ControlAPI : public ::testing::Test {
protected:
    void SetUp() override {
        api.onState = [this](const QString& text, bool connected) {
            states << text;
            up = connected;
        };
        api.onInput = [this](const Input& input) { inputs << input; };
        api.onLog = [this](const QString& text) { logs << text; };
        api.onNames = [this](const QMap<int, QString>& logics, const QMap<int, QString>& faders) {
            logicNames = logics;
            faderLabels = faders;
        };
    }
    // Started and logged in; the core has seen the log-in and the four reads.
    void logIn(APICore& core, int mixer) {
        api.start(core.host(), QStringLiteral("geheim"), false, mixer);
        ASSERT_TRUE(core.waitForMessages(1));
        core.reply(object("{\"method\":\"auth\",\"success\":true}"));
        // The log-in, two gets and two subscriptions make five messages, so the next one a test
        // causes is number 6, at index 5.
        ASSERT_TRUE(core.waitForMessages(5));
    }
    DHDControlAPI api{DHDControlAPI::Options{100, 20000, 4 * 1024 * 1024}};
    QStringList states;
    bool up = false;
    QList<Input> inputs;
    QStringList logs;
    QMap<int, QString> logicNames, faderLabels;
};

TEST_F(ControlAPI, LogsInThenReadsAndSubscribesInOrder) {
    APICore core;
    ASSERT_TRUE(core.listen());
    logIn(core, 2);
    // Numbering starts at 1 with the log-in, and the mixer number goes into the fader path. Both
    // gets precede the subscriptions, so the starting values are asked for before the changes are.
    EXPECT_EQ(core.received[0], object("{\"method\":\"auth\",\"token\":\"geheim\",\"msgID\":1}"));
    EXPECT_EQ(core.received[1], object("{\"method\":\"get\",\"path\":\"/control/logics\",\"msgID\":2}"));
    EXPECT_EQ(core.received[2],
              object("{\"method\":\"get\",\"path\":\"/audio/mixers/2/faders\",\"msgID\":3}"));
    EXPECT_EQ(core.received[3],
              object("{\"method\":\"subscribe\",\"path\":\"/control/logics\",\"msgID\":4}"));
    EXPECT_EQ(core.received[4],
              object("{\"method\":\"subscribe\",\"path\":\"/audio/mixers/2/faders\",\"msgID\":5}"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return up; }));
    EXPECT_EQ(states, QStringList({"Verbinden met ws://" + core.host() + "/api/ws…",
                                   "Verbonden met " + core.host() + " (Control API, mixer 2)"}));

    // A reconnection goes on counting.
    core.client->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.connections == 2; }, 10000));
    // The sixth message is the log-in of the second connection, because received is not cleared.
    ASSERT_TRUE(core.waitForMessages(6));
    EXPECT_EQ(core.received[5].value("msgID").toInt(), 6);
    EXPECT_TRUE(
        states.filter(QRegularExpression("^Verbinding met .* verbroken: .* – nieuwe poging over 5 s$"))
            .size() == 1);
}

TEST_F(ControlAPI, ChangesOfKnownValuesBecomeInputs) {
    APICore core;
    ASSERT_TRUE(core.listen());
    logIn(core, 0);
    // Values from a get are taken as the starting state and cause no input. Key "x" is no number
    // and 8 holds no object, so neither gives a logic.
    core.reply(object("{\"method\":\"get\",\"path\":\"/control/"
                      "logics\",\"payload\":{\"7\":{\"_name\":\"Mic\",\"value\":true},"
                      "\"x\":{\"value\":true},\"8\":5}}"));
    // Fader 2 has an empty label, so its default label is used. Fader 5 carries channel 12, and
    // its "0" reads as off.
    core.reply(
        object("{\"method\":\"get\",\"path\":\"/audio/mixers/0/faders\",\"payload\":{\"2\":{\"pfl1\":false,"
               "\"label\":\"\",\"_defaultlabel\":\"Fader "
               "3\",\"sourceid\":3},\"5\":{\"sourceid\":12,\"on\":\"0\"}}}"));
    // Noise: no JSON, wrong types, an oversized key; a logic and a fader key nobody read before.
    core.replyText(QStringLiteral("niet json"));
    core.reply(
        object("{\"method\":\"update\",\"payload\":{\"control\":{\"logics\":{\"99999999999\":{\"value\":1},"
               "\"9\":{\"value\":true}}}},\"success\":[1]}"));
    // Fader 4 is first seen here, which sets its start state to on without an input. The source
    // given as the string "13" is not taken over: channel 12 is still found on fader 5 below.
    core.reply(object(
        "{\"method\":\"update\",\"payload\":{\"audio\":{\"mixers\":{\"0\":{\"faders\":{\"a\":{\"pfl1\":true},"
        "\"4\":{\"_faderstart\":true},\"5\":{\"sourceid\":\"13\"}}}}}}}"));
    // The two updates for logic 7, this one and the next, yield a single input between them.
    core.reply(
        object("{\"method\":\"update\",\"payload\":{\"control\":{\"logics\":{\"7\":{\"value\":{}}}}}}"));
    core.reply(
        object("{\"method\":\"update\",\"payload\":{\"control\":{\"logics\":{\"7\":{\"value\":false}}}}}"));
    // Against the known states these are three changes: PFL of fader 2 goes on by the string
    // "true", the start of fader 4 goes off, and fader 5 is switched on by the number 1.
    core.reply(object("{\"method\":\"update\",\"payload\":{\"audio\":{\"mixers\":{\"0\":{\"faders\":{\"2\":{"
                      "\"pfl1\":\"true\"},\"4\":{\"_faderstart\":false},"
                      "\"5\":{\"on\":1}}}}}}}"));
    core.reply(object("{\"method\":\"subscribe\",\"path\":\"/control/logics\",\"success\":1,"
                      "\"error\":{\"message\":\"traag\",\"code\":42}}"));
    // The subscribe reply was sent last and messages arrive in order, so its two log lines mean
    // that the ones before it have been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logs.size() == 2; }));
    // A fader key first seen in an update only takes its state, as a logic does.
    EXPECT_EQ(inputs, QList<Input>({{Input::Kind::logic, 7, false},
                                    {Input::Kind::faderPFL, 3, true},
                                    {Input::Kind::faderStart, 5, false},
                                    {Input::Kind::faderOn, 6, true}}));
    EXPECT_EQ(logs, QStringList({"Fout van de core (subscribe /control/logics): traag [42]",
                                 "Geabonneerd op /control/logics"}));
    EXPECT_EQ(logicNames.value(7), "Mic");
    // Faders count from 0 in the paths and from 1 in labels and inputs: path fader 2 is label 3.
    // Logics keep their number.
    EXPECT_EQ(faderLabels.value(3), "Fader 3");

    // A channel is set on the fader it lies on; one on no fader is only reported.
    api.setChannel(12, QStringLiteral("on"), true);
    api.setChannel(4, QStringLiteral("on"), true);
    api.setFader(0, QStringLiteral("pfl1"), true);
    api.setLogic(5, false);
    // Three of the four calls send a message. Channel 4 is the source of no fader, so nothing goes
    // out for it and the log says why. setFader takes the number as the path has it, from 0.
    ASSERT_TRUE(core.waitForMessages(8));
    EXPECT_EQ(
        core.received[5],
        object("{\"method\":\"set\",\"path\":\"/audio/mixers/0/faders/5/on\",\"payload\":true,\"msgID\":6}"));
    EXPECT_EQ(
        core.received[6],
        object(
            "{\"method\":\"set\",\"path\":\"/audio/mixers/0/faders/0/pfl1\",\"payload\":true,\"msgID\":7}"));
    EXPECT_EQ(
        core.received[7],
        object("{\"method\":\"set\",\"path\":\"/control/logics/5/value\",\"payload\":false,\"msgID\":8}"));
    EXPECT_EQ(logs.last(), "Kanaal 4 ligt nu op geen enkele fader van mixer 0");
}

TEST_F(ControlAPI, ARefusedLogInClosesNormallyAndStaysDown) {
    APICore core;
    ASSERT_TRUE(core.listen());
    api.start(core.host(), QStringLiteral("fout"), false, 0);
    ASSERT_TRUE(core.waitForMessages(1));
    api.setLogic(3, true); // before the log-in: dropped
    core.reply(object("{\"method\":\"auth\",\"success\":false}"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.closeCode.has_value(); }));
    EXPECT_EQ(*core.closeCode, QWebSocketProtocol::CloseCodeNormal);
    QTest::qWait(500); // five retry periods
    // A refused token is not tried again: the first connection is still the sole one, and its
    // log-in the sole message.
    EXPECT_EQ(core.connections, 1);
    EXPECT_EQ(core.received.size(), 1);
    EXPECT_EQ(
        states.last(),
        "Aanmelden bij de core geweigerd: controleer het token (DHD WebApp → System App → User Management)");
}

TEST_F(ControlAPI, AnUnverifiedCertificateIsRefusedAndTriedAgain) {
    APICore core(QWebSocketServer::SecureMode);
    const auto certificates =
        vorn::test::TestCertificates::make(vorn::test::TestEnvironment::home() + "/certs");
    core.server.setSslConfiguration(certificates.serverConfiguration());
    ASSERT_TRUE(core.listen());
    api.start(core.host(), QStringLiteral("geheim"), true, 0);
    // Two losses show that a refused certificate, unlike a refused token, leads to another
    // attempt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.filter("verbroken").size() >= 2; }, 10000));
    EXPECT_TRUE(states.first().startsWith("Verbinden met wss://" + core.host()));
    EXPECT_TRUE(core.received.isEmpty()); // the token never left
    EXPECT_FALSE(up);
}

// A message past the client's limit ends that connection, never the client: it logs in
// again and reads what comes next.
TEST_F(ControlAPI, AnOversizedMessageCostsOnlyItsConnection) {
    DHDControlAPI small(DHDControlAPI::Options{100, 20000, 1024});
    QList<Input> got;
    small.onInput = [&](const Input& input) { got << input; };
    APICore core;
    ASSERT_TRUE(core.listen());
    small.start(core.host(), QStringLiteral("t"), false, 0);
    ASSERT_TRUE(core.waitForMessages(1));
    // Some 4100 bytes against a limit of 1024, sent before the log-in is answered, so the limit
    // holds from the first message on.
    core.replyText(
        QStringLiteral("{\"method\":\"update\",\"pad\":\"%1\"}").arg(QString(4096, QLatin1Char('x'))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.connections == 2; }, 10000));
    ASSERT_TRUE(core.waitForMessages(2));
    EXPECT_EQ(core.received[1].value("method").toString(), "auth");
    core.reply(object("{\"method\":\"auth\",\"success\":true}"));
    ASSERT_TRUE(core.waitForMessages(6));
    // The get makes logic 4 known as off; without it the update below would be a first sight and
    // give no input.
    core.reply(
        object("{\"method\":\"get\",\"path\":\"/control/logics\",\"payload\":{\"4\":{\"value\":false}}}"));
    core.reply(
        object("{\"method\":\"update\",\"payload\":{\"control\":{\"logics\":{\"4\":{\"value\":true}}}}}"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got.front(), (Input{Input::Kind::logic, 4, true}));
}

TEST(ControlAPIAddress, AHostThatChangesTheAddressIsRefused) {
    EXPECT_EQ(DHDControlAPI::address("10.0.0.5", true), QUrl("wss://10.0.0.5/api/ws"));
    EXPECT_EQ(DHDControlAPI::address("core.studio:8080", false), QUrl("ws://core.studio:8080/api/ws"));
    // These hosts would bring in a path, a user, a query or a fragment, or are no valid host at
    // all, so no address comes back.
    for (const char* host :
         {"10.0.0.5/x", "user@10.0.0.5", "10.0.0.5?a", "10.0.0.5#a", "10.0 .0.5", "", "[::1"})
        EXPECT_FALSE(DHDControlAPI::address(host, true)) << host;
    // A number counts as on when it is not 0, so 0.5 does, and a string when it is "true" or "1".
    // A string such as "ja", an array, an object and null count as off.
    for (const auto& [value, on] : std::initializer_list<std::pair<QJsonValue, bool>>{{true, true},
                                                                                      {false, false},
                                                                                      {1, true},
                                                                                      {0, false},
                                                                                      {0.5, true},
                                                                                      {"true", true},
                                                                                      {"1", true},
                                                                                      {"ja", false},
                                                                                      {QJsonArray{1}, false},
                                                                                      {QJsonObject{}, false},
                                                                                      {QJsonValue(), false}})
        EXPECT_EQ(DHDControlAPI::state(value), on);
}

// ---- the service with the control API and the keyring ------------------------------------

TEST_F(ConsoleNetwork, TheTokenStaysInTheKeyringAndInputsReachTheMappings) {
    vorn::test::KeyringSession::shared();
    StationRig rig;
    APICore core;
    ASSERT_TRUE(core.listen());
    const QString token = QStringLiteral("tok-3e1f9a");
    ASSERT_TRUE(DHDTokenStore::write(token));
    ASSERT_TRUE(DHDTokenStore::write(token + "2")); // replaced in place
    EXPECT_EQ(vorn::test::KeyringSession::lookup({"service", "nl.vorn.playout.dhd.token"}), (token + "2").toUtf8());

    auto control = makeNetworked(DHDControl::Transport::controlAPI, core.host(), 0, &rig);
    control->setMappings({row(7, "", "OFFAIR")});
    control->setEnabled(true);
    ASSERT_TRUE(core.waitForMessages(1));
    EXPECT_EQ(core.received[0].value("token").toString(), token + "2");
    core.reply(object("{\"method\":\"auth\",\"success\":true}"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->connected(); }));
    EXPECT_EQ(control->status(), "Verbonden met " + core.host() + " (Control API, mixer 0)");
    core.reply(object("{\"method\":\"get\",\"path\":\"/control/"
                      "logics\",\"payload\":{\"7\":{\"_name\":\"Mic\",\"value\":true}}}"));
    // The get above made logic 7 known as on, so this is a change and reaches the mapping. The
    // name "Mic" from that get also appears in the monitor line.
    core.reply(
        object("{\"method\":\"update\",\"payload\":{\"control\":{\"logics\":{\"7\":{\"value\":false}}}}}"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !OnAir::shared().isOn(); }));
    EXPECT_EQ(control->monitor().last().mid(14), "← logic 7 (Mic) uit");
    EXPECT_EQ(control->logicName(7), "Mic");

    // Flushes pending settings, so that the file read next holds what was stored.
    Settings::sync();
    QFile stored(QSettings(QSettings::IniFormat, QSettings::UserScope, "Vorn", "Vorn Playout").fileName());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The beginning shared by both tokens is searched for, which finds either of them. The monitor
    // and the application log are searched the same way.
    EXPECT_FALSE(stored.readAll().contains("tok-3e1f9a"));
    EXPECT_FALSE(monitorText(*control).contains(token));
    for (const AppLog::Line& line : AppLog::shared().lines()) EXPECT_FALSE(line.text.contains(token));

    // Writing an empty token leaves none to read, and after reconnect() the status line asks for
    // one instead of reporting a connection.
    ASSERT_TRUE(DHDTokenStore::write(QString()));
    EXPECT_FALSE(DHDTokenStore::read().password);
    control->reconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->status().startsWith("Vul het DHD-token in"); }));
    EXPECT_FALSE(control->connected());
}

TEST_F(ConsoleNetwork, AKeyringThatCannotBeReadHoldsTheClientUntilItIsBack) {
    vorn::test::KeyringSession::shared();
    APICore core;
    ASSERT_TRUE(core.listen());
    ASSERT_TRUE(DHDTokenStore::write(QStringLiteral("sleutel")));
    vorn::test::KeyringSession::shared().stopDaemon();
    auto control = makeNetworked(DHDControl::Transport::controlAPI, core.host(), 0);
    control->setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return control->status() == "Het DHD-token is niet te lezen uit de sleutelbos"; }, 60000))
        << control->status().toStdString();
    EXPECT_EQ(core.connections, 0);
    vorn::test::KeyringSession::shared().startDaemon();
    // No call from the test starts this attempt; the service tries the keyring again by itself.
    ASSERT_TRUE(core.waitForMessages(1)) << monitorText(*control).toStdString();
    EXPECT_EQ(core.received[0].value("token").toString(), "sleutel");
}

// Past the limit for an answer the link closes, says why in its status line and once in
// the monitor, and tries again on its normal schedule.
TEST_F(ConsoleNetwork, ACoreThatFallsSilentIsLeftAtTheLimitAndTriedAgain) {
    vorn::test::KeyringSession::shared();
    ASSERT_TRUE(DHDTokenStore::write(QStringLiteral("t")));
    // Set before makeNetworked copies the options; 1000 ms appears as "1 s" in the reasons below.
    api.answerMilliseconds = 1000;
    api.pingMilliseconds = 300; // within the wait for the log-in as well
    using Answers = SilentCore::Answers;
    const struct {
        Answers answers;
        const char* why;
    } cases[] = {{Answers::nothing, "geen antwoord op de WebSocket-upgrade binnen 1 s"},
                 {Answers::upgrade, "geen antwoord op het aanmelden binnen 1 s"},
                 {Answers::logIn, "geen antwoord op de ping binnen 1 s"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Settings::remove(Keys::enabled); // as the case before left it
        SilentCore core(c.answers);
        auto control = makeNetworked(DHDControl::Transport::controlAPI, core.host(), 0);
        QStringList statuses;
        QObject::connect(control.get(), &DHDControl::statusChanged, control.get(),
                         [&] { statuses << control->status(); });
        control->setEnabled(true);
        const QString connecting = "Verbinden met ws://" + core.host() + "/api/ws…";
        // A second attempt, seen on both sides, means that the monitor holds the first one from
        // start to loss.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return texts(*control).count(connecting) >= 2 && core.connections >= 2; }, 20000))
            << texts(*control).join('\n').toStdString();
        // The whole first round in order: connecting, connected in the logIn case alone, the loss
        // with its reason once, and connecting again.
        QStringList expected{connecting};
        if (c.answers == Answers::logIn)
            expected << "Verbonden met " + core.host() + " (Control API, mixer 0)";
        expected << "Verbinding met " + core.host() + " verbroken: " + c.why + " – nieuwe poging over 5 s"
                 << connecting;
        // Compared up to the expected length, because further retries may have added lines by now.
        EXPECT_EQ(texts(*control).mid(0, expected.size()), expected);
        EXPECT_EQ(statuses.mid(0, expected.size()), expected);
    }
}

TEST_F(ConsoleNetwork, TheCommandsGoThroughTheControlAPI) {
    vorn::test::KeyringSession::shared();
    APICore core;
    ASSERT_TRUE(core.listen());
    ASSERT_TRUE(DHDTokenStore::write(QStringLiteral("t")));
    auto control = makeNetworked(DHDControl::Transport::controlAPI, core.host(), 0);
    control->setEnabled(true);
    ASSERT_TRUE(core.waitForMessages(1));
    core.reply(object("{\"method\":\"auth\",\"success\":true}"));
    ASSERT_TRUE(core.waitForMessages(5));
    core.reply(object(
        "{\"method\":\"get\",\"path\":\"/audio/mixers/0/faders\",\"payload\":{\"3\":{\"label\":\"Gast\"}}}"));
    // The label is reported for fader 4, while the path calls it 3; sendPFL(4) below goes to path
    // 3 in turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->faderLabels().value(4) == "Gast"; }));
    control->sendPFL(4, true, false);
    control->sendChannelOn(12, true, true);
    control->sendLogic(0, true); // nothing
    control->sendLogic(3, true);
    // Two commands reach the core, at indexes 5 and 6. Channel 12 lies on no fader and stays out,
    // though its command is still shown in the monitor; logic 0 leaves no trace in either.
    ASSERT_TRUE(core.waitForMessages(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitorText(*control).contains("Kanaal 12 ligt"); }));
    EXPECT_EQ(core.received[5].value("path").toString(), "/audio/mixers/0/faders/3/pfl1");
    EXPECT_EQ(core.received[6].value("path").toString(), "/control/logics/3/value");
    for (const char* line : {"→ PFL fader 4 (Gast) AAN", "→ kanaal 12 AAN", "→ logic 3 AAN",
                             "Kanaal 12 ligt nu op geen enkele fader van mixer 0"})
        EXPECT_TRUE(monitorText(*control).contains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(monitorText(*control).contains("logic 0"));
    // The slash would turn part of the host into a path, so the service reports the address as
    // invalid.
    control->setHost(QStringLiteral("10.0.0.5/../x"));
    control->reconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->status() == "Ongeldig adres: 10.0.0.5/../x"; }));
}

} // namespace
