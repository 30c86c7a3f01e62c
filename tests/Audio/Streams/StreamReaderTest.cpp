#include "Audio/Streams/StreamReader.h"

#include "support/StreamTestPeer.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StreamTestPeer;

namespace {

struct Outcome {
    std::optional<StreamReader::Response> response;
    QByteArray body;
    bool completed = false;
    std::optional<QString> error;
};

// Runs one GET on the test's own thread until it ends (or `seconds` pass).
Outcome fetch(const QUrl& url, StreamReader::Limits limits = {}, double seconds = 5,
              std::function<qint64()> budget = {}) {
    StreamReader reader;
    reader.setLimits(limits);
    Outcome outcome;
    reader.onResponse = [&](const StreamReader::Response& response) {
        outcome.response = response;
        return true;
    };
    reader.onData = [&](const char* data, qint64 size) { outcome.body.append(data, size); };
    reader.onComplete = [&](std::optional<QString> error) {
        outcome.completed = true;
        outcome.error = std::move(error);
    };
    reader.budget = std::move(budget);
    reader.start(url);
    (void)QTest::qWaitFor([&] { return outcome.completed; }, int(seconds * 1000));
    return outcome;
}

} // namespace

TEST(StreamReader, ParsesHttpAndIcyHeadsAndRefusesMalformedOnes) {
    struct Case {
        const char* head;
        int status; // 0: refused
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nicy-metaint: 16000\r\n", 200},
        {"ICY 200 OK\nicy-name: Radio\nicy-metaint:8192\n", 200},
        {"HTTP/1.0 404 Not Found\r\n", 404},
        {"HTTP/1.1 200\r\nX-Folded: a\r\n  b\r\n", 200},
        {"garbage\r\nmore garbage\r\n", 0},
        {"HTTP/1.1 2000 OK\r\n", 0},
        {"HTTP/1.1 abc OK\r\n", 0},
        {"HTTP/1.1 200 OK\r\nno colon here\r\n", 0},
        {"HTTP/1.1 200 OK\r\n: empty name\r\n", 0},
        {"HTTP/1.1 200 OK\r\nBad Name: x\r\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        const auto response = StreamReader::parseHead(c.head);
        EXPECT_EQ(response ? response->status : 0, c.status) << c.head;
    }
    const auto icy = StreamReader::parseHead(
        "ICY 200 OK\nicy-name: Radio\nicy-metaint:8192\nContent-Type: Audio/AACP; x=1\n");
    ASSERT_TRUE(icy);
    EXPECT_EQ(icy->header("icy-metaint"), "8192");
    EXPECT_EQ(icy->header("icy-name"), "Radio");
    EXPECT_EQ(icy->mimeType(), "audio/aacp");
    EXPECT_EQ(StreamReader::parseHead("HTTP/1.1 200\r\nX-Folded: a\r\n  b\r\n")->header("x-folded"), "a b");
}

TEST(StreamReader, ReadsChunkSizeLines) {
    const std::pair<QByteArray, std::optional<qint64>> cases[] = {
        {"1a", 26},
        {"0", 0},
        {"10;name=value", 16},
        {" 7 ; ext", 7},
        {"FFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFll},
        {"1000000000000000", std::nullopt}, // sixteen digits: more than a body can hold
        {"-1", std::nullopt},
        {"zz", std::nullopt},
        {"", std::nullopt},
        {";ext", std::nullopt},
    };
    for (const auto& [line, size] : cases) EXPECT_EQ(StreamReader::parseChunkSize(line), size) << line.data();
}

TEST(StreamReader, RequestCarriesPathQueryHostAndHeadersAndCredentialsOnlyWhenAsked) {
    const QUrl url(QStringLiteral("http://user:p%40ss@radio.example:8000/live/stream.mp3?sid=1&x=a%20b"));
    const QByteArray wire =
        StreamReader::request(url, {{"Icy-MetaData", "1"}, {"User-Agent", "Vorn Playout"}}, true);
    EXPECT_TRUE(wire.startsWith("GET /live/stream.mp3?sid=1&x=a%20b HTTP/1.1\r\n")) << wire.toStdString();
    EXPECT_TRUE(wire.contains("\r\nHost: radio.example:8000\r\n")) << wire.toStdString();
    EXPECT_TRUE(wire.contains("\r\nIcy-MetaData: 1\r\n"));
    EXPECT_TRUE(wire.contains("\r\nUser-Agent: Vorn Playout\r\n"));
    EXPECT_TRUE(wire.contains("\r\nAuthorization: Basic " + QByteArray("user:p@ss").toBase64() + "\r\n"))
        << wire.toStdString();
    EXPECT_TRUE(wire.endsWith("\r\n\r\n"));
    EXPECT_FALSE(wire.contains("user:")); // never in the request line or Host

    const QByteArray plain = StreamReader::request(url, {}, false);
    EXPECT_FALSE(plain.contains("Authorization"));
    EXPECT_TRUE(StreamReader::request(QUrl(QStringLiteral("http://[::1]:8000")), {}, false)
                    .startsWith("GET / HTTP/1.1\r\nHost: [::1]:8000\r\n"));
}

TEST(StreamReader, BodyEndsByCloseByLengthOrByLastChunkAndADropIsAnError) {
    StreamTestPeer peer;
    peer.respond = [](const QByteArray& request) -> StreamTestPeer::Reply {
        if (request.startsWith("GET /close "))
            return {StreamTestPeer::head("ICY 200 OK", {"icy-name: x"}) + "until the end"};
        if (request.startsWith("GET /length "))
            return {StreamTestPeer::head("HTTP/1.1 200 OK", {"Content-Length: 5"}) + "12345", false};
        if (request.startsWith("GET /short "))
            return {StreamTestPeer::head("HTTP/1.1 200 OK", {"Content-Length: 50"}) + "12345"};
        if (request.startsWith("GET /chunked "))
            return {StreamTestPeer::head("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked"}) +
                        "4;ext=1\r\nWiki\r\n0B\r\npedia in \r\n\r\n0\r\nTrailer: x\r\n\r\n",
                    false};
        if (request.startsWith("GET /chunk-drop "))
            return {StreamTestPeer::head("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked"}) +
                    "10\r\nonly a bit"};
        if (request.startsWith("GET /chunk-bad "))
            return {StreamTestPeer::head("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked"}) + "zz\r\nxx\r\n",
                    false};
        // A size line longer than its limit is refused; the rest of it is no chunk data.
        if (request.startsWith("GET /chunk-long-line "))
            return {StreamTestPeer::head("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked"}) + "5;" +
                        QByteArray(1022, 'x') + "abcde\r\n0\r\n\r\n",
                    false};
        if (request.startsWith("GET /chunk-long-trailer "))
            return {StreamTestPeer::head("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked"}) +
                        "2\r\nok\r\n0\r\nX-T: " + QByteArray(1016, 'y') + "\r\n\r\n",
                    false};
        return {StreamTestPeer::head("HTTP/1.1 404 Not Found")};
    };
    struct Case {
        const char* path;
        QByteArray body;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"/close", "until the end", std::nullopt},
        {"/length", "12345", std::nullopt},
        {"/short", "12345", QStringLiteral("De netwerkverbinding is verbroken.")},
        {"/chunked", "Wikipedia in \r\n", std::nullopt},
        {"/chunk-drop", "only a bit", QStringLiteral("De netwerkverbinding is verbroken.")},
        {"/chunk-bad", "", QStringLiteral("Ongeldig antwoord van de server.")},
        {"/chunk-long-line", "", QStringLiteral("Ongeldig antwoord van de server.")},
        {"/chunk-long-trailer", "ok", std::nullopt},
    };
    for (const Case& c : cases) {
        const Outcome outcome = fetch(peer.url(QString::fromLatin1(c.path)));
        ASSERT_TRUE(outcome.completed) << c.path;
        EXPECT_EQ(outcome.body, c.body) << c.path;
        EXPECT_EQ(outcome.error, c.error) << c.path;
    }
}

TEST(StreamReader, BoundsTheHeadAndRefusesGarbage) {
    StreamTestPeer peer;
    peer.respond = [](const QByteArray& request) -> StreamTestPeer::Reply {
        if (request.startsWith("GET /long-line "))
            return {"HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(40000, 'a'), false};
        if (request.startsWith("GET /many-lines ")) {
            QByteArray head = "HTTP/1.1 200 OK\r\n";
            for (int i = 0; i < 150; ++i) head += "X-" + QByteArray::number(i) + ": y\r\n";
            return {head + "\r\n", false};
        }
        if (request.startsWith("GET /endless-head "))
            return {"HTTP/1.1 200 OK\r\n", false, "X-More: and more and more\r\n"};
        if (request.startsWith("GET /garbage "))
            return {QByteArray("\x01\x02\xff garbage \x7f\r\n\r\nbody"), false};
        return {"HTTP/1.1 200 OK\r\n"}; // closed before the head ends
    };
    for (const char* path : {"/long-line", "/many-lines", "/endless-head", "/garbage"}) {
        const Outcome outcome = fetch(peer.url(QString::fromLatin1(path)));
        ASSERT_TRUE(outcome.completed) << path;
        EXPECT_FALSE(outcome.response) << path;
        EXPECT_EQ(outcome.error, QStringLiteral("Ongeldig antwoord van de server.")) << path;
    }
    const Outcome cut = fetch(peer.url(QStringLiteral("/cut")));
    EXPECT_EQ(cut.error, QStringLiteral("De netwerkverbinding is verbroken."));
}

TEST(StreamReader, TheHeadLimitsHoldToTheByteAndTheLine) {
    // 16 KiB with the blank line that ends the head; 100 lines with the status line.
    const auto padded = [](qsizetype total) {
        const QByteArray start = "HTTP/1.1 200 OK\r\nX-Pad: ";
        return start + QByteArray(total - start.size() - 4, 'p') + "\r\n\r\n";
    };
    const auto lines = [](int headerLines) {
        QByteArray head = "HTTP/1.1 200 OK\r\n";
        for (int i = 0; i < headerLines; ++i) head += "X-" + QByteArray::number(i) + ": y\r\n";
        return head + "\r\n";
    };
    StreamTestPeer peer;
    peer.respond = [&](const QByteArray& request) -> StreamTestPeer::Reply {
        if (request.startsWith("GET /bytes-16384 ")) return {padded(16384) + "body"};
        if (request.startsWith("GET /bytes-16385 ")) return {padded(16385) + "body"};
        if (request.startsWith("GET /lines-99 ")) return {lines(99) + "body"};
        return {lines(100) + "body"};
    };
    const std::pair<const char*, bool> cases[] = {
        {"/bytes-16384", true}, {"/bytes-16385", false}, {"/lines-99", true}, {"/lines-100", false}};
    for (const auto& [path, accepted] : cases) {
        const Outcome outcome = fetch(peer.url(QString::fromLatin1(path)));
        ASSERT_TRUE(outcome.completed) << path;
        EXPECT_EQ(outcome.response.has_value(), accepted) << path;
        EXPECT_EQ(outcome.body, accepted ? "body" : "") << path;
        EXPECT_EQ(outcome.error, accepted ? std::nullopt
                                          : std::optional<QString>(QStringLiteral("Ongeldig antwoord van de server.")))
            << path;
    }
}

TEST(StreamReader, FollowsAtMostFiveRedirectsAndKeepsCredentialsOnTheirHost) {
    StreamTestPeer peer;
    const quint16 port = peer.port();
    peer.respond = [port](const QByteArray& request) -> StreamTestPeer::Reply {
        const QByteArray line = request.left(request.indexOf('\r'));
        if (line.startsWith("GET /loop "))
            return {StreamTestPeer::head("HTTP/1.1 302 Found", {"Location: /loop"})};
        // /hop/N redirects to /hop/N-1 (relative), /hop/0 answers.
        if (line.startsWith("GET /hop/")) {
            const int n = line.mid(9, line.indexOf(' ', 9) - 9).toInt();
            if (n > 0)
                return {StreamTestPeer::head("HTTP/1.1 307 Temporary Redirect",
                                             {"Location: " + QByteArray::number(n - 1)})};
            return {StreamTestPeer::head("HTTP/1.1 200 OK") + "arrived"};
        }
        if (line.startsWith("GET /elsewhere "))
            return {StreamTestPeer::head(
                "HTTP/1.1 301 Moved", {"Location: http://localhost:" + QByteArray::number(port) + "/hop/0"})};
        if (line.startsWith("GET /scheme "))
            return {StreamTestPeer::head("HTTP/1.1 302 Found", {"Location: file:///etc/passwd"})};
        return {StreamTestPeer::head("HTTP/1.1 404 Not Found")};
    };

    const Outcome five = fetch(peer.url(QStringLiteral("/hop/5")));
    EXPECT_EQ(five.error, std::nullopt);
    EXPECT_EQ(five.body, "arrived");
    ASSERT_TRUE(five.response);
    EXPECT_EQ(five.response->url.path(), QStringLiteral("/hop/0"));

    peer.requests.clear();
    const Outcome six = fetch(peer.url(QStringLiteral("/hop/6")));
    EXPECT_EQ(six.error, QStringLiteral("Te veel doorverwijzingen"));
    EXPECT_EQ(peer.requests.size(), 6);

    peer.requests.clear();
    const Outcome loop = fetch(peer.url(QStringLiteral("/loop")));
    EXPECT_EQ(loop.error, QStringLiteral("Te veel doorverwijzingen"));
    EXPECT_EQ(peer.requests.size(), 6);

    EXPECT_EQ(fetch(peer.url(QStringLiteral("/scheme"))).error, QStringLiteral("Niet-ondersteunde URL"));

    // Same host: the credentials go along; another host never sees them.
    peer.requests.clear();
    QUrl withUser = peer.url(QStringLiteral("/hop/1"));
    withUser.setUserInfo(QStringLiteral("dj:secret"));
    EXPECT_EQ(fetch(withUser).body, "arrived");
    ASSERT_EQ(peer.requests.size(), 2);
    for (const QByteArray& request : peer.requests)
        EXPECT_TRUE(request.contains("Authorization: Basic ")) << request.toStdString();

    peer.requests.clear();
    withUser.setPath(QStringLiteral("/elsewhere"));
    EXPECT_EQ(fetch(withUser).body, "arrived");
    ASSERT_EQ(peer.requests.size(), 2);
    EXPECT_TRUE(peer.requests[0].contains("Authorization: Basic "));
    EXPECT_FALSE(peer.requests[1].contains("Authorization")) << peer.requests[1].toStdString();
}

TEST(StreamReader, TimesOutWhenThePeerStallsOrTheWholeRequestTakesTooLong) {
    StreamTestPeer peer;
    peer.respond = [](const QByteArray& request) -> StreamTestPeer::Reply {
        if (request.startsWith("GET /stall "))
            return {StreamTestPeer::head("HTTP/1.1 200 OK") + "abc", false};
        if (request.startsWith("GET /flowing ")) return {StreamTestPeer::head("HTTP/1.1 200 OK"), false, "data"};
        return {StreamTestPeer::head("HTTP/1.1 200 OK") + QByteArray(1000, 'x')};
    };
    StreamReader::Limits quick;
    quick.idleTimeout = 0.3;
    const Outcome stalled = fetch(peer.url(QStringLiteral("/stall")), quick, 3);
    ASSERT_TRUE(stalled.completed);
    EXPECT_EQ(stalled.body, "abc");
    EXPECT_EQ(stalled.error, QStringLiteral("Er is een time-out opgetreden voor het verzoek."));

    StreamReader::Limits shortLived;
    shortLived.totalTimeout = 0.5;
    const Outcome flowing = fetch(peer.url(QStringLiteral("/flowing")), shortLived, 3);
    ASSERT_TRUE(flowing.completed);
    EXPECT_GE(flowing.body.size(), 40); // it kept flowing until the limit
    EXPECT_EQ(flowing.error, QStringLiteral("Er is een time-out opgetreden voor het verzoek."));

    // A receiver that takes nothing for longer than the time-out pauses the reading,
    // and no time-out is counted meanwhile; every byte then still arrives.
    QElapsedTimer since;
    since.start();
    const Outcome paused = fetch(peer.url(QStringLiteral("/paused")), quick, 5,
                                 [&since]() -> qint64 { return since.elapsed() < 1000 ? 0 : 100; });
    ASSERT_TRUE(paused.completed);
    EXPECT_EQ(paused.error, std::nullopt);
    EXPECT_EQ(paused.body, QByteArray(1000, 'x'));
}

TEST(StreamReader, ConnectionFailuresAreReportedInDutch) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    EXPECT_EQ(fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort))).error,
              QStringLiteral("Kan geen verbinding maken met de server."));
    EXPECT_EQ(fetch(QUrl(QStringLiteral("ftp://127.0.0.1/x"))).error,
              QStringLiteral("Niet-ondersteunde URL"));
}

TEST(StreamReader, HttpsRefusesACertificateItCannotVerify) {
    ASSERT_TRUE(QSslSocket::supportsSsl());
    // A self-signed certificate for 127.0.0.1, made for this test only.
    const QString folder = test::TestEnvironment::home();
    const QString key = folder + QStringLiteral("/peer.key"),
                  certificate = folder + QStringLiteral("/peer.crt");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0)
        << openssl.readAllStandardError().toStdString();

    QSslServer server;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QFile keyFile(key), certificateFile(certificate);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly));
    configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
    configuration.setLocalCertificate(QSslCertificate(&certificateFile));
    server.setSslConfiguration(configuration);
    int served = 0;
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &served] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                ++served;
                socket->write(StreamTestPeer::head("HTTP/1.1 200 OK") + "secret audio");
                socket->disconnectFromHost();
            });
        }
    });
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

    const Outcome outcome = fetch(QUrl(QStringLiteral("https://127.0.0.1:%1/live").arg(server.serverPort())));
    ASSERT_TRUE(outcome.completed);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->startsWith(QStringLiteral(
        "Er is een SSL-fout opgetreden; een beveiligde verbinding met de server is niet mogelijk.")))
        << outcome.error->toStdString();
    EXPECT_TRUE(outcome.body.isEmpty());
    EXPECT_EQ(served, 0) << "the request never reached an unverified peer";

    // Once the certificate is trusted, the same peer is read.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(
        QSslCertificate(certificateFile.reset() ? certificateFile.readAll() : QByteArray()));
    QSslConfiguration::setDefaultConfiguration(trusting);
    const Outcome trusted = fetch(QUrl(QStringLiteral("https://127.0.0.1:%1/live").arg(server.serverPort())));
    EXPECT_EQ(trusted.error, std::nullopt);
    EXPECT_EQ(trusted.body, "secret audio");
    EXPECT_EQ(served, 1);
}
