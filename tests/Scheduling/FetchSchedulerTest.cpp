#include "Scheduling/FetchScheduler.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Keychain.h"
#include "Core/PathRoots.h"
#include "Library/ImportTestSupport.h"
#include "Library/PlaylistItemFactory.h"
#include "Scheduling/SchedulingTestSupport.h"
#include "support/KeyringSession.h"
#include "support/StreamTestPeer.h"
#include "support/TestCertificates.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>
#include <QNetworkRequest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;
using Reply = StreamTestPeer::Reply;

namespace {

QDateTime at(int h, int m, int s = 0, int day = 5) { return QDateTime(QDate(2024, 3, day), QTime(h, m, s)); }

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The audio the peer serves, made once per test program.
struct Fixtures {
    QByteArray tenSeconds, twoSeconds, mp3, sunAudio;
    QString sunAudioPath;
    static const Fixtures& shared() {
        static const Fixtures made = [] {
            const QString folder = TestEnvironment::home() + QStringLiteral("/fixtures");
            Fixtures f;
            f.tenSeconds = contents(makeFile(folder + "/ten.wav", "sine=f=440:d=10"));
            f.twoSeconds = contents(makeFile(folder + "/two.wav", "sine=f=440:d=2"));
            f.mp3 = contents(makeFile(folder + "/six.mp3", "sine=f=440:d=6"));
            f.sunAudioPath = makeFile(folder + "/ten.au", "sine=f=440:d=10");
            f.sunAudio = contents(f.sunAudioPath);
            return f;
        }();
        return made;
    }
};

class Fetching : public SchedulingFolder {
protected:
    void SetUp() override {
        SchedulingFolder::SetUp();
        Fixtures::shared(); // made before any peer answers with them
        if (!AppLog::shared().lines().isEmpty()) mark = AppLog::shared().lines().back().id;
        QDir(folder).removeRecursively();
        QDir(downloading).removeRecursively();
        QDir().mkpath(folder);
        FetchScheduler::Options options;
        options.timers = [this](int ms, std::function<void()> tick) {
            interval = ms;
            check = std::move(tick);
            return std::make_unique<QObject>();
        };
        options.limits.idleMilliseconds = 2000;
        options.limits.largestBytes = 4 * 1024 * 1024;
        options.limits.folder = downloading;
        QDir().mkpath(downloading);
        scheduler = std::make_unique<FetchScheduler>(options);
    }
    void TearDown() override {
        scheduler.reset();
        SchedulingFolder::TearDown();
    }

    FetchJob job(const QUrl& url, const QString& file = QStringLiteral("Nieuws.wav")) {
        FetchJob j;
        j.name = "Nieuws";
        j.url = url.toString();
        j.target = folder + "/" + file;
        return j;
    }
    const FetchJob& stored(int index = 0) const { return scheduler->jobs().at(index); }
    // Runs the job and waits until its result is stored.
    bool fetch(const QUuid& id, int timeout = 20000) {
        scheduler->run(id);
        return waitIdle(timeout);
    }
    bool waitIdle(int timeout = 20000) {
        return QTest::qWaitFor([&] { return scheduler->running().isEmpty(); }, timeout);
    }
    QStringList leftovers() const {
        QStringList names = QDir(folder).entryList({".vorn-*"}, QDir::Files | QDir::Hidden);
        names += QDir(downloading).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        return names;
    }
    std::optional<AppLog::Line> lastLine() const {
        const auto& lines = AppLog::shared().lines();
        if (lines.isEmpty() || lines.back().id == mark) return std::nullopt;
        return lines.back();
    }
    void writeTarget(const QByteArray& bytes, const QString& file = QStringLiteral("Nieuws.wav")) {
        QFile old(folder + "/" + file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(bytes);
    }

    const QString folder = TestEnvironment::home() + QStringLiteral("/doel");
    const QString downloading = TestEnvironment::home() + QStringLiteral("/tijdelijk");
    QUuid mark;
    StreamTestPeer peer;
    std::unique_ptr<FetchScheduler> scheduler;
    int interval = 0;
    std::function<void()> check;
};

} // namespace

TEST_F(Fetching, AGoodFileReplacesTheTarget) {
    peer.respond = [](const QByteArray&) {
        return Reply{StreamTestPeer::ok(Fixtures::shared().tenSeconds, "audio/wav")};
    };
    writeTarget("oud");
    const FetchJob j = job(peer.url("/nieuws/laatste.wav"));
    scheduler->setJobs({j});
    ASSERT_TRUE(fetch(j.id));
    EXPECT_TRUE(contents(j.target) == Fixtures::shared().tenSeconds);
    EXPECT_EQ(stored().lastResult, "0:10 · Nieuws.wav");
    EXPECT_TRUE(stored().lastOK);
    ASSERT_TRUE(stored().lastRun);
    ASSERT_TRUE(lastLine());
    EXPECT_EQ(lastLine()->text, "Opgehaald: Nieuws (0:10 · Nieuws.wav)");
    EXPECT_EQ(lastLine()->kind, AppLog::Kind::info);
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_TRUE(peer.requests[0].startsWith("GET /nieuws/laatste.wav HTTP/1.1"));
    EXPECT_EQ(StreamTestPeer::header(peer.requests[0], "User-Agent"), "Vorn Playout");
    EXPECT_TRUE(StreamTestPeer::header(peer.requests[0], "Authorization").isEmpty());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    EXPECT_TRUE(FetchScheduler().jobs().value(0).lastOK) << "stored";
}

TEST_F(Fetching, TheReplacementKeepsTheOldFilesModeAndGroupAndANewFileFollowsTheUmask) {
    peer.respond = [](const QByteArray&) { return Reply{StreamTestPeer::ok(Fixtures::shared().tenSeconds)}; };
    const gid_t otherGroup = 65534; // nogroup: not the group a new file of ours gets
    const struct {
        const char* file;
        std::optional<mode_t> oldMode; // none: no file there yet
        gid_t oldGroup;
        mode_t umask;
        mode_t mode;
        gid_t group;
    } cases[] = {
        {"Leesbaar.wav", 0644, ::getegid(), 022, 0644, ::getegid()},
        {"Groep.wav", 0640, otherGroup, 022, 0640, otherGroup},
        {"Nieuw.wav", std::nullopt, 0, 022, 0644, ::getegid()},
        {"Streng.wav", std::nullopt, 0, 027, 0640, ::getegid()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const FetchJob j = job(peer.url("/nieuws.wav"), c.file);
        if (c.oldMode) {
            writeTarget("oud", c.file);
            ASSERT_EQ(::chmod(QFile::encodeName(j.target).constData(), *c.oldMode), 0);
            ASSERT_EQ(::chown(QFile::encodeName(j.target).constData(), uid_t(-1), c.oldGroup), 0);
        }
        const mode_t before = ::umask(c.umask);
        scheduler->setJobs({j});
        const bool fetched = fetch(j.id);
        ::umask(before);
        ASSERT_TRUE(fetched);
        ASSERT_TRUE(stored().lastOK) << stored().lastResult.value_or(QString()).toStdString();
        struct stat now {};
        ASSERT_EQ(::stat(QFile::encodeName(j.target).constData(), &now), 0);
        EXPECT_EQ(now.st_mode & 07777, c.mode);
        EXPECT_EQ(now.st_gid, c.group);
    }
}

TEST_F(Fetching, AnMP3InTheDownloadsFolderUnderTheJobsName) {
    peer.respond = [](const QByteArray&) {
        return Reply{StreamTestPeer::ok(Fixtures::shared().mp3, "audio/mpeg")};
    };
    FetchJob j = job(peer.url("/uitzending.MP3?token=geheim"));
    j.target.clear();
    j.name = "Ochtend 08:00";
    scheduler->setJobs({j});
    ASSERT_TRUE(fetch(j.id));
    const QString target = PathRoots::music() + "/Downloads/Ochtend 08-00.mp3";
    EXPECT_TRUE(contents(target) == Fixtures::shared().mp3);
    EXPECT_EQ(stored().lastResult, "0:06 · Ochtend 08-00.mp3");
    QFile::remove(target);
}

TEST_F(Fetching, EveryFailureLeavesTheOldFileAndSaysWhy) {
    const QByteArray longBody(64 * 1024, 'x');
    const struct {
        const char* what;
        Reply reply;
        QString message;
    } cases[] = {
        {"404", {StreamTestPeer::head("HTTP/1.1 404 Not Found", {"Content-Length: 0"})}, "HTTP 404"},
        {"500",
         {StreamTestPeer::head("HTTP/1.1 500 Internal Server Error", {"Content-Length: 0"})},
         "HTTP 500"},
        {"304", {StreamTestPeer::head("HTTP/1.1 304 Not Modified")}, "HTTP 304"},
        {"html",
         {StreamTestPeer::ok("<html><body>Niet gevonden</body></html>", "text/html")},
         "Geen afspeelbaar audiobestand ontvangen"},
        {"empty", {StreamTestPeer::ok("")}, "Geen afspeelbaar audiobestand ontvangen"},
        // A playlist naming a file the check must never open.
        {"playlist",
         {StreamTestPeer::ok("#EXTM3U\n#EXTINF:10,x\n/etc/passwd\n", "audio/x-mpegurl")},
         "Geen afspeelbaar audiobestand ontvangen"},
        {"short", {StreamTestPeer::ok(Fixtures::shared().twoSeconds, "audio/wav")}, "Te kort (2.0 s)"},
        // Audio, but of a kind the program does not play: no demuxer outside its list reads it.
        {"sun audio",
         {StreamTestPeer::ok(Fixtures::shared().sunAudio, "audio/basic")},
         "Geen afspeelbaar audiobestand ontvangen"},
        {"cut off",
         {StreamTestPeer::head("HTTP/1.1 200 OK", {"Content-Length: 900000"}) +
          Fixtures::shared().tenSeconds.left(1000)},
         "De netwerkverbinding is verbroken."},
        {"stall",
         {StreamTestPeer::head("HTTP/1.1 200 OK", {"Content-Length: 900000"}) +
              Fixtures::shared().tenSeconds.left(1000),
          false},
         "Er is een time-out opgetreden voor het verzoek."},
        {"endless",
         {StreamTestPeer::head("HTTP/1.1 200 OK", {"Content-Type: audio/mpeg"}), false, longBody},
         "Te groot (meer dan 4 MB)"},
        {"garbage", {"SPREEKT GEEN HTTP\r\n\r\n"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeTarget("het vorige bestand");
        peer.respond = [&](const QByteArray&) { return c.reply; };
        FetchJob j = job(peer.url("/nieuws.wav"));
        scheduler->setJobs({j});
        ASSERT_TRUE(fetch(j.id));
        EXPECT_EQ(contents(j.target), "het vorige bestand");
        EXPECT_FALSE(stored().lastOK);
        ASSERT_TRUE(stored().lastResult);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(*stored().lastResult, c.message);
        }
        EXPECT_FALSE(stored().lastResult->isEmpty());
        ASSERT_TRUE(lastLine());
        EXPECT_EQ(lastLine()->text,
                  "Ophalen mislukt: Nieuws – " + *stored().lastResult + ". Het vorige bestand blijft staan.");
        EXPECT_EQ(lastLine()->kind, AppLog::Kind::error);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
        peer.closeAll();
    }
}

TEST_F(Fetching, OnlyTheProgramsOwnAudioDemuxersReadADownload) {
    using PlaylistItemFactory::FileOrigin;
    const QString au = Fixtures::shared().sunAudioPath;
    ASSERT_TRUE(PlaylistItemFactory::audioLength(au)) << "a file of the program's own opens";
    EXPECT_FALSE(PlaylistItemFactory::audioLength(au, FileOrigin::outside));
    const auto wav = makeFile(folder + "/los.wav", "sine=f=440:d=1");
    EXPECT_TRUE(PlaylistItemFactory::audioLength(wav, FileOrigin::outside));
    const auto m4a = makeFile(folder + "/los.m4a", "sine=f=440:d=1");
    EXPECT_TRUE(PlaylistItemFactory::audioLength(m4a, FileOrigin::outside));
}

TEST_F(Fetching, ResultTextsUnderADutchLocaleUseAPoint) {
    // The whole program runs under nl_NL in the normal suite; the figure keeps its point.
    peer.respond = [](const QByteArray&) { return Reply{StreamTestPeer::ok(Fixtures::shared().twoSeconds)}; };
    FetchJob j = job(peer.url("/kort.wav"));
    scheduler->setJobs({j});
    ASSERT_TRUE(fetch(j.id));
    EXPECT_EQ(stored().lastResult, "Te kort (2.0 s)");
    j = stored();
    j.minSeconds = 2;
    scheduler->setJobs({j});
    ASSERT_TRUE(fetch(j.id));
    EXPECT_EQ(stored().lastResult, "0:02 · Nieuws.wav");
}

TEST_F(Fetching, AFailedReplaceLeavesNoStagingFile) {
    peer.respond = [](const QByteArray&) { return Reply{StreamTestPeer::ok(Fixtures::shared().tenSeconds)}; };
    // A folder where the file should go: the final rename cannot replace it.
    QDir().mkpath(folder + "/Nieuws.wav/inhoud");
    FetchJob j = job(peer.url("/nieuws.wav"));
    scheduler->setJobs({j});
    ASSERT_TRUE(fetch(j.id));
    EXPECT_FALSE(stored().lastOK);
    EXPECT_TRUE(QFileInfo(j.target).isDir());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
}

TEST_F(Fetching, AddressesThatAreNoWebAddressesReachNoPeer) {
    peer.respond = [](const QByteArray&) { return Reply{StreamTestPeer::ok(Fixtures::shared().tenSeconds)}; };
    for (const QString& address : {QStringLiteral("ftp://127.0.0.1/nieuws.wav"), QStringLiteral("geen adres"),
                                   QStringLiteral("http://"), QStringLiteral("")}) {
        FetchJob j = job(QUrl());
        j.url = address;
        scheduler->setJobs({j});
        scheduler->run(j.id);
        EXPECT_TRUE(scheduler->running().isEmpty());
        EXPECT_EQ(stored().lastResult, "Geen geldig http(s)-adres");
        EXPECT_EQ(lastLine()->text,
                  "Ophalen mislukt: Nieuws – Geen geldig http(s)-adres. Het vorige bestand blijft staan.");
    }
    EXPECT_TRUE(peer.requests.isEmpty());
    // Blanks and tabs around an address are no part of it.
    FetchJob j = job(peer.url("/nieuws.wav"));
    j.url = "  \t" + j.url + " ";
    scheduler->setJobs({j});
    ASSERT_TRUE(fetch(j.id));
    EXPECT_TRUE(stored().lastOK);
}

TEST_F(Fetching, RedirectsAreFollowedOnTheSameFooting) {
    StreamTestPeer other;
    other.respond = [](const QByteArray&) {
        return Reply{StreamTestPeer::ok(Fixtures::shared().tenSeconds)};
    };
    peer.respond = [&](const QByteArray& request) {
        if (request.startsWith("GET /eerst"))
            return Reply{StreamTestPeer::head("HTTP/1.1 302 Found", {"Location: /dan"})};
        if (request.startsWith("GET /dan"))
            return Reply{StreamTestPeer::head(
                             "HTTP/1.1 307 Temporary Redirect",
                             {"Location: " + other.url("/echt.wav").toEncoded(), "Content-Length: 3"}) +
                         "abc"};
        return Reply{StreamTestPeer::head("HTTP/1.1 404 Not Found")};
    };
    FetchJob j = job(peer.url("/eerst"));
    scheduler->setJobs({j});
    ASSERT_TRUE(fetch(j.id));
    EXPECT_TRUE(stored().lastOK) << stored().lastResult.value_or("").toStdString();
    EXPECT_TRUE(contents(j.target) == Fixtures::shared().tenSeconds);
    EXPECT_EQ(peer.requests.size(), 2);
    EXPECT_EQ(other.requests.size(), 1);
    // A redirect loop ends with Qt's number of hops: the first request and that many more.
    peer.respond = [&](const QByteArray&) {
        return Reply{StreamTestPeer::head("HTTP/1.1 302 Found", {"Location: /rond"})};
    };
    peer.requests.clear();
    ASSERT_TRUE(fetch(j.id));
    EXPECT_EQ(stored().lastResult, "Te veel doorverwijzingen");
    EXPECT_EQ(peer.requests.size(), 1 + QNetworkRequest().maximumRedirectsAllowed());
}

TEST_F(Fetching, ErrorTextsNeverShowPasswordsOrQueries) {
    EXPECT_EQ(FetchDownload::withoutSecrets(
                  "Error transferring https://wie:geheim@x.example:8443/a.mp3?token=abc#d "
                  "- server replied: Forbidden"),
              "Error transferring https://x.example:8443/a.mp3 - server replied: Forbidden");
    EXPECT_EQ(FetchDownload::withoutSecrets("Host x.example not found"), "Host x.example not found");
}

TEST_F(Fetching, TheScheduleRunsEachMomentOnceWithinTenMinutes) {
    peer.respond = [](const QByteArray&) { return Reply{StreamTestPeer::head("HTTP/1.1 404 Not Found")}; };
    ManualClock clock(at(14, 54, 59));
    FetchJob hourly = job(peer.url("/uur.wav"));
    hourly.lastRun = at(13, 55, 40);
    FetchJob late = job(peer.url("/laat.wav"), "Laat.wav");
    late.hourly = false;
    late.times = {23 * 3600 + 58 * 60};
    late.lastRun = at(23, 58, 5, 3);
    FetchJob disabled = job(peer.url("/uit.wav"), "Uit.wav");
    disabled.enabled = false;
    scheduler->setJobs({hourly, late, disabled});
    scheduler->start();
    ASSERT_EQ(interval, 10000);
    const auto requestsAfter = [&](const QDateTime& moment) {
        clock.set(moment);
        check();
        EXPECT_TRUE(waitIdle());
        return peer.requests.size();
    };
    EXPECT_EQ(requestsAfter(at(14, 54, 59)), 0);
    EXPECT_EQ(requestsAfter(at(14, 55, 0)), 1);
    EXPECT_EQ(requestsAfter(at(14, 55, 10)), 1) << "it has run since";
    EXPECT_EQ(requestsAfter(at(15, 5, 0)), 1);
    EXPECT_EQ(requestsAfter(at(15, 54, 50)), 1);
    EXPECT_EQ(requestsAfter(at(15, 55, 0)), 2);
    // A moment of yesterday is not due after midnight.
    EXPECT_EQ(requestsAfter(at(0, 3, 0, 6)), 2);
    EXPECT_EQ(requestsAfter(at(0, 55, 5, 6)), 3);
    EXPECT_FALSE(disabled.next(at(0, 0)));
    // The fetch-now command fetches a disabled job all the same.
    scheduler->run(disabled.id);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(peer.requests.size(), 4);
    EXPECT_TRUE(peer.requests.last().startsWith("GET /uit.wav"));
}

TEST_F(Fetching, StartedLateTheMissedMomentWaitsForTheNext) {
    peer.respond = [](const QByteArray&) { return Reply{StreamTestPeer::head("HTTP/1.1 404 Not Found")}; };
    ManualClock clock(at(15, 6));
    FetchJob hourly = job(peer.url("/uur.wav"));
    hourly.lastRun = at(13, 55);
    scheduler->setJobs({hourly});
    scheduler->start();
    for (const QDateTime& moment : {at(15, 6), at(15, 30), at(15, 54, 59)}) {
        clock.set(moment);
        check();
    }
    EXPECT_TRUE(waitIdle());
    EXPECT_TRUE(peer.requests.isEmpty());
    clock.set(at(15, 55, 1));
    check();
    EXPECT_TRUE(waitIdle());
    EXPECT_EQ(peer.requests.size(), 1);
}

TEST_F(Fetching, AJobDeletedDuringItsDownloadKeepsNoResult) {
    peer.respond = [](const QByteArray&) {
        return Reply{StreamTestPeer::head("HTTP/1.1 200 OK", {"Content-Length: 900000"}), false};
    };
    FetchJob j = job(peer.url("/traag.wav"));
    scheduler->setJobs({j});
    scheduler->run(j.id);
    EXPECT_TRUE(scheduler->running().contains(j.id));
    scheduler->run(j.id); // once at a time
    scheduler->setJobs({});
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(scheduler->jobs().isEmpty());
    EXPECT_EQ(peer.requests.size(), 1);
    EXPECT_TRUE(leftovers().isEmpty());
}

class SecureFetching : public Fetching {
protected:
    static const TestCertificates& certificates() {
        static const TestCertificates made = [] {
            TestCertificates c = TestCertificates::make(TestEnvironment::home() + QStringLiteral("/tls"));
            c.trustInThisProcess();
            return c;
        }();
        return made;
    }
    void SetUp() override {
        Fetching::SetUp();
        KeyringSession::shared();
    }
};

TEST_F(SecureFetching, BasicAuthorizationOnlyToTheJobsOwnServer) {
    StreamTestPeer secure(certificates().serverConfiguration());
    StreamTestPeer elsewhere(certificates().serverConfiguration());
    elsewhere.respond = [](const QByteArray&) {
        return Reply{StreamTestPeer::ok(Fixtures::shared().tenSeconds)};
    };
    secure.respond = [&](const QByteArray& request) {
        if (request.startsWith("GET /weg"))
            return Reply{StreamTestPeer::head("HTTP/1.1 302 Found",
                                              {"Location: " + elsewhere.url("/daar.wav").toEncoded()})};
        return Reply{StreamTestPeer::ok(Fixtures::shared().tenSeconds)};
    };
    FetchJob j = job(secure.url("/nieuws.wav"));
    j.user = "news";
    ASSERT_TRUE(Keychain::write("pw", j.passwordAccount()));
    scheduler->setJobs({j});
    ASSERT_TRUE(fetch(j.id));
    EXPECT_TRUE(stored().lastOK) << stored().lastResult.value_or("").toStdString();
    ASSERT_EQ(secure.requests.size(), 1);
    EXPECT_EQ(StreamTestPeer::header(secure.requests[0], "Authorization"), "Basic bmV3czpwdw==");

    // No password stored: the user name and the colon all the same.
    ASSERT_TRUE(Keychain::write("", j.passwordAccount()));
    ASSERT_TRUE(fetch(j.id));
    EXPECT_EQ(StreamTestPeer::header(secure.requests[1], "Authorization"), "Basic bmV3czo=");

    // Sent on to another port: that server gets no password.
    ASSERT_TRUE(Keychain::write("pw", j.passwordAccount()));
    j = stored();
    j.url = secure.url("/weg").toString();
    scheduler->setJobs({j});
    ASSERT_TRUE(fetch(j.id));
    EXPECT_TRUE(stored().lastOK) << stored().lastResult.value_or("").toStdString();
    EXPECT_EQ(StreamTestPeer::header(secure.requests[2], "Authorization"), "Basic bmV3czpwdw==");
    ASSERT_EQ(elsewhere.requests.size(), 1);
    EXPECT_TRUE(StreamTestPeer::header(elsewhere.requests[0], "Authorization").isEmpty());
    Keychain::write("", j.passwordAccount());
}

TEST_F(SecureFetching, NeverFromHttpsToHttpAndNeverAnUntrustedServer) {
    StreamTestPeer secure(certificates().serverConfiguration());
    secure.respond = [&](const QByteArray&) {
        return Reply{
            StreamTestPeer::head("HTTP/1.1 302 Found", {"Location: " + peer.url("/plat.wav").toEncoded()})};
    };
    peer.respond = [](const QByteArray&) { return Reply{StreamTestPeer::ok(Fixtures::shared().tenSeconds)}; };
    FetchJob j = job(secure.url("/nieuws.wav"));
    scheduler->setJobs({j});
    ASSERT_TRUE(fetch(j.id));
    EXPECT_EQ(stored().lastResult, "Doorverwijzing van https naar http geweigerd");
    EXPECT_TRUE(peer.requests.isEmpty());

    // A certificate our authority did not sign (the peer's own, self-signed).
    const TestCertificates stranger =
        TestCertificates::make(TestEnvironment::home() + QStringLiteral("/vreemd"));
    StreamTestPeer untrusted(stranger.serverConfiguration());
    untrusted.respond = [](const QByteArray&) {
        return Reply{StreamTestPeer::ok(Fixtures::shared().tenSeconds)};
    };
    j = stored();
    j.url = untrusted.url("/nieuws.wav").toString();
    scheduler->setJobs({j});
    ASSERT_TRUE(fetch(j.id));
    EXPECT_FALSE(stored().lastOK);
    EXPECT_TRUE(stored().lastResult->startsWith("Er is een SSL-fout opgetreden"))
        << stored().lastResult->toStdString();
    EXPECT_TRUE(untrusted.requests.isEmpty());
}
