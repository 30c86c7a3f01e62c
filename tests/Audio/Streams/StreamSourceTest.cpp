#include "Audio/Streams/StreamSource.h"
#include "Core/AppLanguage.h"

#include "support/StreamTestPeer.h"
#include "support/IcecastServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace vorn;
using vorn::test::IcecastServer;
using vorn::test::StreamTestPeer;

namespace {

// ---- building stream bodies ------------------------------------------------------

QByteArray metadataBlock(const QByteArray& text) {
    QByteArray block = text;
    block.append(QByteArray((16 - block.size() % 16) % 16, '\0'));
    return char(block.size() / 16) + block;
}

// Audio with an ICY block after every `interval` bytes.
QByteArray withMetadata(const QByteArray& audio, int interval, const QByteArray& text) {
    QByteArray out;
    for (qsizetype at = 0; at < audio.size(); at += interval) {
        out += audio.mid(at, interval);
        if (at + interval <= audio.size()) out += metadataBlock(text);
    }
    return out;
}

// An MP3 (or ADTS) of the fixture's stereo tone, made by ffmpeg once per process.
QByteArray encodedTone(const QString& format, double seconds) {
    const QString path =
        QDir(test::TestEnvironment::home()).filePath(QStringLiteral("tone-%1-%2").arg(format).arg(seconds));
    if (!QFile::exists(path)) {
        QProcess ffmpeg;
        ffmpeg.start(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("aevalsrc=0.5*sin(440*2*PI*t)|0.5*sin(660*2*PI*t):s=44100:d=%1").arg(seconds),
             QStringLiteral("-b:a"), QStringLiteral("128k"), QStringLiteral("-f"), format, path});
        if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---- listening to a source -------------------------------------------------------

struct Listener {
    QStringList errors;
    QStringList titles;
    std::optional<AudioFormat> format;
    std::shared_ptr<StreamRing> ring = std::make_shared<StreamRing>();

    std::unique_ptr<StreamSource> play(const QUrl& url) {
        auto source = std::make_unique<StreamSource>(url, ring);
        source->onError = [this](const QString& text) { errors << text; };
        source->onTitle = [this](const QString& text) { titles << text; };
        source->onFormat = [this](AudioFormat f) { format = f; };
        if (StreamSource::isPlaylistAddress(url)) source->resolvePlaylist();
        else source->connect(url);
        return source;
    }

    // Reads what has been decoded so far (the deck's render thread would).
    std::vector<float> drain() {
        std::vector<float> out;
        const AudioFormat f = ring->format();
        if (f.sampleRate <= 0) return out;
        std::vector<float> block(4096 * f.channels);
        while (int64_t n = ring->read(block.data(), 4096))
            out.insert(out.end(), block.begin(), block.begin() + n * f.channels);
        return out;
    }
};

bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000) {
    return QTest::qWaitFor(condition, milliseconds);
}

// Sign changes per second of one channel: twice its frequency for a pure tone. A
// quarter second at either end is left out: joining a live stream may start with a
// resync, and a file ends in the encoder's padding.
double frequency(const std::vector<float>& interleaved, unsigned channels, unsigned channel, double rate) {
    const int64_t frames = int64_t(interleaved.size() / channels);
    const int64_t from = int64_t(rate / 4), to = frames - int64_t(rate / 4);
    if (to - from < int64_t(rate / 2)) return 0;
    int64_t changes = 0;
    for (int64_t i = from + 1; i < to; ++i)
        if ((interleaved[size_t(i - 1) * channels + channel] < 0) !=
            (interleaved[size_t(i) * channels + channel] < 0))
            ++changes;
    return changes / 2.0 / (double(to - from) / rate);
}

int64_t virtualPeakKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmPeak:")) return line.mid(7).trimmed().split(' ').first().toLongLong();
    return 0;
}

double peak(const std::vector<float>& samples) {
    double p = 0;
    for (float s : samples) p = std::max(p, double(std::fabs(s)));
    return p;
}

} // namespace

// ---- the ICY layout and the texts in it ------------------------------------------

TEST(StreamSource, SplitsMetadataFromAudioHoweverTheBytesArrive) {
    // The metaint-16000 example: after 16000 audio bytes the length byte 2 announces
    // 32 bytes holding the title, a further field and zero fill.
    QByteArray audio(40000, '\0');
    for (int i = 0; i < audio.size(); ++i) audio[i] = char('a' + i % 23);
    QByteArray wire = audio.left(16000);
    QByteArray block = "StreamTitle='Artist - Song';X=1;";
    ASSERT_EQ(block.size(), 32);
    wire += char(2) + block;
    wire += audio.mid(16000, 16000);
    wire += char(0); // no metadata this time
    wire += audio.mid(32000);

    const std::vector<qsizetype> splits = {1, 7, 16000, 16001, 16002, 16017, 65536};
    for (qsizetype step : splits) {
        StreamSource::MetadataSplitter splitter(16000);
        QByteArray heard;
        QStringList titles;
        for (qsizetype at = 0; at < wire.size(); at += step)
            splitter.feed(
                wire.constData() + at, std::min(step, wire.size() - at),
                [&](const char* data, qint64 n) { heard.append(data, n); },
                [&](const QByteArray& b) {
                    if (auto t = StreamSource::streamTitle(b)) titles << *t;
                });
        EXPECT_EQ(heard, audio) << "step " << step;
        EXPECT_EQ(titles, QStringList{QStringLiteral("Artist - Song")}) << "step " << step;
    }
}

TEST(StreamSource, TakesTheTitleFromAMetadataBlock) {
    struct Case {
        QByteArray block;
        std::optional<QString> title;
    };
    const Case cases[] = {
        {"StreamTitle='Artist - Song';StreamUrl='';", QStringLiteral("Artist - Song")},
        {"StreamTitle='  Padded  ';", QStringLiteral("Padded")},
        {"StreamTitle='';", std::nullopt},
        {"StreamTitle='   ';", std::nullopt},
        {"StreamTitle='no end", std::nullopt},
        {"StreamUrl='x';", std::nullopt},
        {"StreamTitle='It's mine';", QStringLiteral("It's mine")},
        {"StreamTitle='Caf\xc3\xa9 Noir';", QStringLiteral("Café Noir")}, // UTF-8
        {"StreamTitle='Caf\xe9 Noir';", QStringLiteral("Café Noir")},     // ISO Latin-1
        {QByteArray("StreamTitle='A';\0\0\0\0", 20), QStringLiteral("A")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreamSource::streamTitle(c.block), c.title) << c.block.toStdString();
}

TEST(StreamSource, FindsTheStreamAddressInAPlayList) {
    struct Case {
        QByteArray body;
        std::optional<QString> address;
    };
    const Case cases[] = {
        {"[playlist]\nNumberOfEntries=1\nFile1=http://radio.example/live\nTitle1=Radio\n",
         QStringLiteral("http://radio.example/live")},
        {"#EXTM3U\r\n#EXTINF:-1,Radio\r\nhttps://radio.example:8443/a.aac\r\n",
         QStringLiteral("https://radio.example:8443/a.aac")},
        {"\xef\xbb\xbfhttp://radio.example/bom\n", QStringLiteral("http://radio.example/bom")},
        {"[playlist]\rfile1= http://radio.example/cr-only\r", QStringLiteral("http://radio.example/cr-only")},
        {"# comment\xe2\x80\xa8http://radio.example/line-separator",
         QStringLiteral("http://radio.example/line-separator")},
        {"httpfoo://nope\nftp://nope/x\nhttp://\nhttp://radio.example/second\n",
         QStringLiteral("http://radio.example/second")},
        {"[playlist]\nNumberOfEntries=0\n", std::nullopt},
        {"", std::nullopt},
        {"<html>404 Not Found</html>", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = StreamSource::playlistAddress(c.body);
        EXPECT_EQ(found ? std::optional<QString>(found->toString()) : std::nullopt, c.address)
            << c.body.toStdString();
    }
}

TEST(StreamSource, JudgesTheResponseByStatusMimeTypeAndAddress) {
    const QString hls = QStringLiteral(
        "HLS-streams (.m3u8) worden niet ondersteund. Gebruik het MP3- of AAC-adres van de stream.");
    const QString ogg =
        QStringLiteral("Ogg-streams worden niet ondersteund. Gebruik het MP3- of AAC-adres van de stream.");
    const QUrl plain(QStringLiteral("http://radio.example/live"));
    struct Case {
        int status;
        const char* mime;
        QUrl url;
        std::optional<QString> failure;
        StreamSource::Container container;
    };
    const Case cases[] = {
        {200, "audio/mpeg", plain, std::nullopt, StreamSource::Container::mp3},
        {200, "", plain, std::nullopt, StreamSource::Container::mp3},
        {206, "audio/aacp", plain, std::nullopt, StreamSource::Container::aac},
        {200, "audio/aac", plain, std::nullopt, StreamSource::Container::aac},
        {200, "audio/mp4", plain, std::nullopt, StreamSource::Container::aac},
        {200, "application/ogg", plain, ogg, StreamSource::Container::mp3},
        {200, "application/vnd.apple.mpegurl", plain, hls, StreamSource::Container::mp3},
        {200, "audio/x-mpegurl", plain, hls, StreamSource::Container::mp3},
        {200, "audio/mpeg", QUrl(QStringLiteral("http://radio.example/live.M3U8")), hls,
         StreamSource::Container::mp3},
        {404, "audio/mpeg", plain, QStringLiteral("Stream gaf HTTP 404"), StreamSource::Container::mp3},
        {199, "audio/mpeg", plain, QStringLiteral("Stream gaf HTTP 199"), StreamSource::Container::mp3},
        {300, "audio/mpeg", plain, QStringLiteral("Stream gaf HTTP 300"), StreamSource::Container::mp3},
    };
    for (const Case& c : cases) {
        const auto verdict = StreamSource::judge(c.status, QString::fromLatin1(c.mime), {}, c.url);
        EXPECT_EQ(verdict.failure, c.failure) << c.status << " " << c.mime;
        if (!c.failure) {
            EXPECT_EQ(verdict.container, c.container) << c.mime;
        }
    }
    struct Interval {
        QByteArray header;
        int interval;
    };
    for (const Interval& i :
         {Interval{"16000", 16000}, Interval{"+8192", 8192}, Interval{"-5", 0}, Interval{"0", 0},
          Interval{"12abc", 0}, Interval{"", 0}, Interval{"99999999999", 0}})
        EXPECT_EQ(StreamSource::judge(200, {}, i.header, plain).metaInterval, i.interval)
            << i.header.toStdString();
}

TEST(StreamSource, ShowsAddressesWithoutCredentialsAndKnowsPlayLists) {
    EXPECT_EQ(StreamSource::displayAddress(QUrl(QStringLiteral("https://dj:secret@radio.example/live?x=1"))),
              QStringLiteral("https://radio.example/live?x=1"));
    for (const char* list : {"http://r.example/a.pls", "http://r.example/a.M3U?x=1"})
        EXPECT_TRUE(StreamSource::isPlaylistAddress(QUrl(QString::fromLatin1(list)))) << list;
    for (const char* stream : {"http://r.example/a.m3u8", "http://r.example/a.mp3", "http://r.example/pls",
                               "http://r.example/.pls"})
        EXPECT_FALSE(StreamSource::isPlaylistAddress(QUrl(QString::fromLatin1(stream)))) << stream;
}

// ---- against a scripted peer -----------------------------------------------------

class StreamSourcePeer : public ::testing::Test {
protected:
    void SetUp() override {
        mp3 = encodedTone(QStringLiteral("mp3"), 4);
        ASSERT_FALSE(mp3.isEmpty());
        peer.respond = [this](const QByteArray& request) {
            return reply(request.left(request.indexOf('\r')));
        };
    }

    StreamTestPeer::Reply reply(const QByteArray& line) {
        const QByteArray base = "http://127.0.0.1:" + QByteArray::number(peer.port());
        auto ok = [](QList<QByteArray> headers) { return StreamTestPeer::head("HTTP/1.0 200 OK", headers); };
        if (line.startsWith("GET /live "))
            return {ok({"Content-Type: audio/mpeg", "icy-metaint: 4000"}) +
                    withMetadata(mp3, 4000, "StreamTitle='Artist - Song';")};
        if (line.startsWith("GET /endless "))
            return {ok({"Content-Type: audio/mpeg", "icy-metaint: 1000"}), false,
                    withMetadata(mp3.left(4000), 1000, "StreamTitle='Again';")};
        if (line.startsWith("GET /list.pls "))
            return {ok({"Content-Type: audio/x-scpls"}) + "[playlist]\nNumberOfEntries=1\nFile1=" + base +
                    "/live\n"};
        if (line.startsWith("GET /list.m3u ")) return {ok({}) + "#EXTM3U\n" + base + "/live\n"};
        if (line.startsWith("GET /hls.pls ")) return {ok({}) + "[playlist]\nFile1=" + base + "/x.m3u8\n"};
        if (line.startsWith("GET /mp3.pls ")) return {ok({}) + "[playlist]\nFile1=" + base + "/mp3.m3u8\n"};
        if (line.startsWith("GET /x.m3u8 "))
            return {ok({"Content-Type: application/vnd.apple.mpegurl"}) + "#EXTM3U\n"};
        if (line.startsWith("GET /mp3.m3u8 ")) return {ok({"Content-Type: audio/mpeg"}) + mp3};
        if (line.startsWith("GET /empty.pls ")) return {ok({}) + "[playlist]\nNumberOfEntries=0\n"};
        if (line.startsWith("GET /huge.m3u ")) return {ok({}), false, QByteArray(64 * 1024, 'x'), 40};
        if (line.startsWith("GET /ogg ")) return {ok({"Content-Type: application/ogg"}) + "OggS", false};
        if (line.startsWith("GET /claims-too-much "))
            return {ok({"Content-Type: audio/mpeg", "icy-metaint: 4000"}) + mp3.left(4000) + char(255) +
                    "StreamTitle='Never';"};
        if (line.startsWith("GET /garbage ")) return {ok({"Content-Type: audio/mpeg"}), true, garbage(), 100};
        if (line.startsWith("GET /stall "))
            return {ok({"Content-Type: audio/mpeg"}) + mp3.left(20000), false};
        if (line.startsWith("GET /tagged "))
            return {ok({"Content-Type: audio/mpeg"}) + id3Tag(3000, 3000) + mp3};
        if (line.startsWith("GET /huge-tag "))
            return {ok({"Content-Type: audio/mpeg"}) + id3Tag(0x0FFFFFFF, 200'000'000), true, garbage(), 500};
        return {StreamTestPeer::head("HTTP/1.0 404 Not Found")};
    }

    static QByteArray syncsafe(uint32_t n) {
        return QByteArray() + char((n >> 21) & 0x7f) + char((n >> 14) & 0x7f) + char((n >> 7) & 0x7f) +
               char(n & 0x7f);
    }
    // An ID3v2.4 tag head announcing `tagSize` bytes, with a picture frame announcing
    // `frameSize` bytes; the bytes that follow are what the peer sends, not that much.
    static QByteArray id3Tag(uint32_t tagSize, uint32_t frameSize) {
        QByteArray tag = QByteArray("ID3\x04\x00\x00", 6) + syncsafe(tagSize);
        tag += "APIC" + syncsafe(frameSize) + QByteArray(2, '\0');
        QByteArray body = QByteArray("\0image/jpeg\0\x03\0", 14);
        for (int i = 0; body.size() < 2000; ++i) body += "\xff\xfb\x90\x64"; // looks like MP3 frame heads
        if (tagSize < 0x0FFFFFFF) tag += body.leftJustified(qsizetype(tagSize) - 10, '\0', true);
        else tag += body;
        return tag;
    }

    QByteArray garbage() {
        std::mt19937 random(7);
        QByteArray bytes(4000, '\0');
        for (char& b : bytes) b = char(random());
        return bytes;
    }

    StreamTestPeer peer;
    QByteArray mp3;
    Listener listener;
};

TEST_F(StreamSourcePeer, PlaysTheStreamShowsItsTitleAndReportsTheEnd) {
    auto source = listener.play(peer.url(QStringLiteral("/live")));
    ASSERT_TRUE(waitFor([&] { return !listener.errors.isEmpty(); }));
    EXPECT_EQ(listener.errors, QStringList{QStringLiteral("De stream is gestopt")});
    ASSERT_FALSE(listener.titles.isEmpty());
    for (const QString& title : listener.titles) EXPECT_EQ(title, QStringLiteral("Artist - Song"));
    EXPECT_EQ(listener.titles.size(), mp3.size() / 4000); // the same title again with every block

    // The ICY bytes never reach the decoder: all four seconds of the tone arrive, clean.
    // The decoder's thread tells the format, maybe only after the network told the end.
    ASSERT_TRUE(waitFor([&] { return listener.format.has_value(); }));
    EXPECT_EQ(*listener.format, (AudioFormat{44100, 2}));
    ASSERT_TRUE(waitFor([&] { return listener.ring->framesWritten() >= int64_t(3.9 * 44100); }));
    const std::vector<float> audio = listener.drain();
    EXPECT_NEAR(frequency(audio, 2, 0, 44100), 440, 5);
    EXPECT_NEAR(frequency(audio, 2, 1, 44100), 660, 5);
    EXPECT_NEAR(peak(audio), 0.5, 0.05);

    const QByteArray& request = peer.requests.at(0);
    EXPECT_TRUE(request.contains("\r\nIcy-MetaData: 1\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nUser-Agent: Vorn Playout\r\n")) << request.toStdString();
}

TEST_F(StreamSourcePeer, ResolvesPlayListsToTheirStreamAddress) {
    for (const char* list : {"/list.pls", "/list.m3u"}) {
        Listener one;
        peer.requests.clear();
        auto source = one.play(peer.url(QString::fromLatin1(list)));
        ASSERT_TRUE(waitFor([&] { return !one.errors.isEmpty(); })) << list;
        EXPECT_EQ(one.errors, QStringList{QStringLiteral("De stream is gestopt")}) << list;
        EXPECT_FALSE(one.titles.isEmpty()) << list;
        ASSERT_EQ(peer.requests.size(), 2) << list;
        EXPECT_TRUE(peer.requests[1].startsWith("GET /live HTTP/1.1\r\n"));
        EXPECT_FALSE(peer.requests[0].contains("Icy-MetaData"))
            << "a play list is fetched as a plain document";
    }

    Listener none;
    auto empty = none.play(peer.url(QStringLiteral("/empty.pls")));
    ASSERT_TRUE(waitFor([&] { return !none.errors.isEmpty(); }));
    EXPECT_EQ(none.errors, QStringList{QStringLiteral("Geen stream-adres gevonden in de playlist")});

    // A list that never ends (an audio stream behind a .m3u name) is read only so far.
    Listener huge;
    auto endless = huge.play(peer.url(QStringLiteral("/huge.m3u")));
    ASSERT_TRUE(waitFor([&] { return !huge.errors.isEmpty(); }));
    EXPECT_EQ(huge.errors, QStringList{QStringLiteral("Geen stream-adres gevonden in de playlist")});
    EXPECT_TRUE(waitFor([&] { return peer.openConnections() == 0; }));
}

TEST_F(StreamSourcePeer, AnM3u8EntryIsRefusedOnlyWhenItsServerSaysHls) {
    Listener hls;
    auto refused = hls.play(peer.url(QStringLiteral("/hls.pls")));
    ASSERT_TRUE(waitFor([&] { return !hls.errors.isEmpty(); }));
    EXPECT_EQ(
        hls.errors,
        QStringList{QStringLiteral(
            "HLS-streams (.m3u8) worden niet ondersteund. Gebruik het MP3- of AAC-adres van de stream.")});

    Listener mp3Behind;
    auto played = mp3Behind.play(peer.url(QStringLiteral("/mp3.pls")));
    ASSERT_TRUE(waitFor([&] { return !mp3Behind.errors.isEmpty(); }));
    EXPECT_EQ(mp3Behind.errors, QStringList{QStringLiteral("De stream is gestopt")});
    EXPECT_TRUE(waitFor([&] { return mp3Behind.ring->framesWritten() > 44100; }));
}

TEST_F(StreamSourcePeer, RefusedResponsesPlayNothingAndAreCancelled) {
    struct Case {
        const char* path;
        QString error;
    };
    const Case cases[] = {
        {"/missing", QStringLiteral("Stream gaf HTTP 404")},
        {"/ogg",
         QStringLiteral("Ogg-streams worden niet ondersteund. Gebruik het MP3- of AAC-adres van de stream.")},
    };
    for (const Case& c : cases) {
        Listener one;
        auto source = one.play(peer.url(QString::fromLatin1(c.path)));
        ASSERT_TRUE(waitFor([&] { return !one.errors.isEmpty(); })) << c.path;
        // The ogg peer keeps its side open: the source is the one that hangs up.
        EXPECT_TRUE(waitFor([&] { return peer.openConnections() == 0; })) << c.path;
        QTest::qWait(200);
        EXPECT_EQ(one.errors, QStringList{c.error}) << "one text, no second one for the cancel";
        EXPECT_EQ(one.ring->framesWritten(), 0);
        EXPECT_EQ(one.format, std::nullopt);
    }
}

TEST_F(StreamSourcePeer, AMetadataBlockClaimingMoreThanArrivesGivesNoTitle) {
    auto source = listener.play(peer.url(QStringLiteral("/claims-too-much")));
    ASSERT_TRUE(waitFor([&] { return !listener.errors.isEmpty(); }));
    EXPECT_EQ(listener.errors, QStringList{QStringLiteral("De stream is gestopt")});
    EXPECT_TRUE(listener.titles.isEmpty());
}

TEST_F(StreamSourcePeer, GarbageIsNotPlayed) {
    auto source = listener.play(peer.url(QStringLiteral("/garbage")));
    ASSERT_TRUE(waitFor([&] { return !listener.errors.isEmpty(); }, 15000));
    EXPECT_EQ(listener.errors.last(), QStringLiteral("De stream is gestopt"));
    const std::vector<float> audio = listener.drain();
    EXPECT_LT(peak(audio), 0.001) << audio.size() << " samples decoded from noise";
}

TEST_F(StreamSourcePeer, AnId3TagAtTheStartIsSkippedWhateverItClaims) {
    auto tagged = listener.play(peer.url(QStringLiteral("/tagged")));
    ASSERT_TRUE(waitFor([&] { return !listener.errors.isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return listener.ring->framesWritten() >= int64_t(3.9 * 44100); }));
    EXPECT_NEAR(frequency(listener.drain(), 2, 0, 44100), 440, 5);

    // A tag that claims a quarter of a gigabyte makes no one reserve it.
    const int64_t before = virtualPeakKilobytes();
    Listener huge;
    auto claimed = huge.play(peer.url(QStringLiteral("/huge-tag")));
    ASSERT_TRUE(waitFor([&] { return !huge.errors.isEmpty(); }, 20000));
    EXPECT_EQ(huge.errors, QStringList{QStringLiteral("De stream is gestopt")})
        << "running out of bytes is no second failure";
    EXPECT_LT(virtualPeakKilobytes() - before, 100 * 1024);
    EXPECT_EQ(huge.ring->framesWritten(), 0);
}

TEST_F(StreamSourcePeer, StoppingEndsEveryCallbackAndTheConnection) {
    auto source = listener.play(peer.url(QStringLiteral("/endless")));
    ASSERT_TRUE(waitFor([&] { return listener.titles.size() >= 3; }));
    EXPECT_EQ(listener.titles.first(), QStringLiteral("Again"));
    source->stop();
    const int titles = int(listener.titles.size());
    EXPECT_TRUE(waitFor([&] { return peer.openConnections() == 0; }));
    QTest::qWait(300);
    EXPECT_EQ(listener.titles.size(), titles);
    EXPECT_TRUE(listener.errors.isEmpty()) << listener.errors.join(u'|').toStdString();
    source.reset();
    QTest::qWait(100);
    EXPECT_EQ(listener.titles.size(), titles);
}

TEST_F(StreamSourcePeer, AFullRingHoldsTheStreamBackInsteadOfDroppingAudio) {
    // A ring of 2 s that nobody drains: the decoder waits, the reader stops reading.
    listener.ring = std::make_shared<StreamRing>(2 * 44100);
    auto source = listener.play(peer.url(QStringLiteral("/endless")));
    ASSERT_TRUE(waitFor([&] { return listener.ring->space() == 0; }));
    QTest::qWait(500);
    EXPECT_EQ(listener.ring->space(), 0);
    EXPECT_TRUE(listener.errors.isEmpty());
    // Draining it lets the stream go on.
    EXPECT_GE(listener.drain().size(), size_t(listener.ring->capacityFrames()) * 2);
    EXPECT_TRUE(waitFor([&] { return listener.ring->available() > 44100; }));
    source->stop();
}

TEST_F(StreamSourcePeer, AStalledPeerEndsAfterFifteenSecondsWithTheTimeOutText) {
    QElapsedTimer since;
    since.start();
    auto source = listener.play(peer.url(QStringLiteral("/stall")));
    ASSERT_TRUE(waitFor([&] { return listener.ring->framesWritten() > 0; }));
    ASSERT_TRUE(waitFor([&] { return !listener.errors.isEmpty(); }, 25000));
    EXPECT_GE(since.elapsed(), 14900);
    EXPECT_EQ(listener.errors,
              QStringList{QStringLiteral("Er is een time-out opgetreden voor het verzoek.")});
}

// ---- against a real Icecast server -----------------------------------------------

class StreamSourceIcecast : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }
    IcecastServer server;
    Listener listener;
};

TEST_F(StreamSourceIcecast, PlaysAnMp3MountAndFollowsItsTitle) {
    server.startSource(QStringLiteral("/radio.mp3"), IcecastServer::Codec::mp3);
    auto source = listener.play(server.url(QStringLiteral("/radio.mp3")));
    ASSERT_TRUE(waitFor([&] { return listener.ring->framesWritten() > 44100; }));
    EXPECT_EQ(*listener.format, (AudioFormat{44100, 2}));
    EXPECT_TRUE(listener.titles.isEmpty()) << "no title was set yet";

    ASSERT_TRUE(server.setTitle(QStringLiteral("/radio.mp3"), QStringLiteral("Artist - Song")));
    ASSERT_TRUE(waitFor([&] { return !listener.titles.isEmpty(); }));
    EXPECT_EQ(listener.titles.last(), QStringLiteral("Artist - Song"));
    ASSERT_TRUE(server.setTitle(QStringLiteral("/radio.mp3"), QStringLiteral("Zanger – Liedje é")));
    ASSERT_TRUE(waitFor([&] { return listener.titles.last() != QStringLiteral("Artist - Song"); }));
    EXPECT_EQ(listener.titles.last(), QStringLiteral("Zanger – Liedje é"));

    const std::vector<float> audio = listener.drain();
    EXPECT_NEAR(frequency(audio, 2, 0, 44100), 440, 5);
    EXPECT_NEAR(frequency(audio, 2, 1, 44100), 660, 5);
    EXPECT_TRUE(listener.errors.isEmpty());

    server.stopSource(QStringLiteral("/radio.mp3"));
    ASSERT_TRUE(waitFor([&] { return !listener.errors.isEmpty(); }));
    EXPECT_EQ(listener.errors, QStringList{QStringLiteral("De stream is gestopt")});
}

TEST_F(StreamSourceIcecast, PlaysAnAacMountAtItsOwnRate) {
    server.startSource(QStringLiteral("/radio.aac"), IcecastServer::Codec::aac, 48000);
    auto source = listener.play(server.url(QStringLiteral("/radio.aac")));
    ASSERT_TRUE(waitFor([&] { return listener.ring->framesWritten() > 48000; }));
    EXPECT_EQ(*listener.format, (AudioFormat{48000, 2}));
    ASSERT_TRUE(server.setTitle(QStringLiteral("/radio.aac"), QStringLiteral("Artist - Song")));
    ASSERT_TRUE(waitFor([&] { return !listener.titles.isEmpty(); }));
    EXPECT_EQ(listener.titles.last(), QStringLiteral("Artist - Song"));
    const std::vector<float> audio = listener.drain();
    EXPECT_NEAR(frequency(audio, 2, 0, 48000), 440, 5);
    EXPECT_NEAR(frequency(audio, 2, 1, 48000), 660, 5);
    EXPECT_TRUE(listener.errors.isEmpty());
}

TEST_F(StreamSourceIcecast, AMissingMountGivesTheHttpStatus) {
    auto source = listener.play(server.url(QStringLiteral("/nothing.mp3")));
    ASSERT_TRUE(waitFor([&] { return !listener.errors.isEmpty(); }));
    QTest::qWait(200);
    EXPECT_EQ(listener.errors, QStringList{QStringLiteral("Stream gaf HTTP 404")});
    EXPECT_EQ(listener.ring->framesWritten(), 0);
}

TEST(StreamSource, FailureTextsFollowTheInterfaceLanguage) {
    const QUrl plain(QStringLiteral("http://radio.example/live"));
    AppLanguage::shared().set(QStringLiteral("en"));
    EXPECT_EQ(StreamSource::judge(503, {}, {}, plain).failure, QStringLiteral("Stream returned HTTP 503"));
    EXPECT_EQ(StreamSource::judge(200, QStringLiteral("application/ogg"), {}, plain).failure,
              QStringLiteral("Ogg streams are not supported. Use the stream's MP3 or AAC address."));
    AppLanguage::shared().set(QStringLiteral("nl"));
    EXPECT_EQ(StreamSource::judge(503, {}, {}, plain).failure, QStringLiteral("Stream gaf HTTP 503"));
}
