/*
 * Tests how a Station takes in a recorded voice track: the gain worked out from its loudness and
 * peak, and the placing of the take behind a given song. The fixture writes WAV takes into a
 * folder and drives a Station through StationRig, whose clock moves only when a test renders.
 * insertVoiceTrack finishes its work after it returns, so a test hands over a take, waits for the
 * playlist size or a log line, and only then looks at the playlist, decks, database and log. The
 * loudness settings outlive a single test, so their keys are removed to get the defaults back.
 */
#include "Playout/Station/Station.h"

#include "Audio/Analysis/Loudness.h"
#include "Audio/Decks/DecoderFrameSource.h"
#include "Core/AppLog.h"
#include "Core/Settings.h"
#include "Library/TrackDatabase.h"
#include "Library/TrackDatabaseTestSupport.h"
#include "Playout/StationTestRig.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sys/stat.h>

using namespace vorn;
using vorn::test::StationRig;

namespace {

TEST(VoiceTrackGain, NormalisationOfATake) {
    struct Case {
        double target;
        bool preventClipping;
        double lufs, peak;
        std::optional<double> gain;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The gain is target minus lufs, held between -24 and +12 dB and given to a tenth: -23 - (-30)
    // = 7, -16 - (-60) = 44 becomes 12, -23 - 5 = -28 becomes -24, and 7.04 becomes 7.0. With
    // preventClipping it may not exceed -1 - peak either: a peak of -5 allows 4, less than the 7
    // asked for.
    const std::vector<Case> cases{
        {-23, true, -30, -20, 7.0},   // the peak limit (19) lies above
        {-23, true, -30, -5, 4.0},    // the peak lands at -1 dBFS
        {-16, false, -60, -40, 12.0}, // limited
        {-23, false, -2, -1, -21.0},
        {-23, false, 5, 0, -24.0}, // limited
        {-23, false, -30.04, -10, 7.0},
        {-23, false, -inf, -180, std::nullopt}, // a silent take: not measurable
        {-23, true, std::nan(""), -3, std::nullopt},
    };
    for (const Case& c : cases) {
        Settings::setNumber(QString::fromLatin1(Loudness::targetKey), c.target);
        Settings::setFlag(QString::fromLatin1(Loudness::preventClippingKey), c.preventClipping);
        const auto gain = Station::voiceTrackGain(c.lufs, c.peak);
        // An empty optional stands for "not measurable". A mismatch ends the test here, since the
        // comparison below reads both optionals.
        ASSERT_EQ(gain.has_value(), c.gain.has_value()) << c.lufs;
        if (gain) {
            EXPECT_DOUBLE_EQ(*gain, *c.gain) << c.lufs;
        }
    }
    // Removed rather than set to some value: only an absent key brings back the default target of
    // -10 that a later test counts on.
    Settings::remove(QString::fromLatin1(Loudness::targetKey));
    Settings::remove(QString::fromLatin1(Loudness::preventClippingKey));
}

struct VoiceTrackTest : ::testing::Test {
    // The settings are cleared before the rig builds its Station, so no value of an earlier test
    // is in place when it starts.
    void SetUp() override {
        test::clearStationSettings();
        DecoderFrameSource::install();
        Settings::remove(QString::fromLatin1(Loudness::targetKey));
        Settings::remove(QString::fromLatin1(Loudness::preventClippingKey));
        rig = std::make_unique<StationRig>();
        folder = test::TestEnvironment::home() + QStringLiteral("/opnames");
        QDir().mkpath(folder);
    }
    // Destroying the rig ends the station, flushes its queued save and deletes the state file, so
    // the next test does not find this playlist.
    void TearDown() override { rig.reset(); }

    // A take: a 1 kHz sine of that amplitude in both channels (0 gives digital silence).
    QUrl take(const QString& name, double seconds, float amplitude) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".wav");
        // The frame count is rounded, so 3 s gives 144000 frames; at 48000 Hz one period of the
        // tone is 48 frames.
        test::writeWav(path, 48000, std::llround(seconds * 48000), [amplitude](int64_t n) {
            const float v = amplitude * float(std::sin(2 * std::numbers::pi * 1000.0 * double(n) / 48000.0));
            return std::pair{v, v};
        });
        return QUrl::fromLocalFile(path);
    }
    // The playlist size is the sign that a take has been placed. The limit is 10 s instead of the
    // rig's usual 5, as the take must be read and measured first.
    bool settledAt(qsizetype size) {
        return rig->settleUntil([&] { return rig->station->playlist().size() == size; }, 10000);
    }
    // Waits for queued writes first, because the value is read from the database file from outside
    // the program. `what` may be any SQL expression, not just a column name. A NULL comes back as
    // the text null, which a track without a row would not give.
    static QString column(const QString& what, const QString& path) {
        TrackDatabase::shared().waitForWrites();
        return test::sqliteCLI(TrackDatabase::filePath(),
                               "SELECT IFNULL(" + what + ", 'null') FROM tracks WHERE path = '" + path + "'");
    }

    std::unique_ptr<StationRig> rig;
    QString folder;
};

// The main road: X playing on A takes its new start-next marker at once; the
// take follows X directly, normalised, with its own start-next marker.
TEST_F(VoiceTrackTest, PlacedAfterItsSongWithTheRecordedTransitions) {
    Station& s = *rig->station;
    const PlaylistItem x = rig->item("X", 30);
    const PlaylistItem y = rig->item("Y", 30);
    s.setPlaylist({x, y});
    ASSERT_TRUE(rig->ready(s.playerA()));
    s.start(s.playerA(), false, 0);
    // Rendering runs faster than real time, so the file readers get a real pause before the first
    // blocks are pulled.
    rig->letReadersFill();
    rig->render(0.5);
    // Created after the start, so that only changes caused by the insertion are counted.
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);

    const QUrl url = take("presentatie", 20, 0.5f);
    // 27.5 is a position in X and becomes the start-next marker of X; 12.0 is a position in the
    // take and becomes its own.
    s.insertVoiceTrack(url, x.id, 27.5, 12.0, QStringLiteral("Presentatie"));
    ASSERT_TRUE(settledAt(3));
    const PlaylistItem& placed = s.playlist()[1];
    EXPECT_EQ(placed.url, url);
    EXPECT_EQ(placed.title, "Presentatie");
    EXPECT_EQ(placed.artist, "Voice track");
    EXPECT_EQ(placed.voiceTrack, true);
    EXPECT_EQ(placed.status, PlaylistItem::Status::loaded);
    EXPECT_EQ(placed.startNext, 12.0);
    EXPECT_NEAR(placed.duration, 20.0, 0.001);
    // Half-scale sine: -6 LUFS, peak -6 dBFS; the default target -10 gives -4.0 dB.
    EXPECT_EQ(placed.gainDB, -4.0);
    // The stored loudness is a measurement and gets a tolerance; the gain derived from it is
    // rounded to a tenth and can be compared exactly.
    EXPECT_NEAR(column("loudness", url.path()).toDouble(), -6.0, 0.1);
    EXPECT_EQ(column("printf('%.1f', gain_db)", url.path()), "-4.0");

    EXPECT_EQ(s.playlist()[0].id, x.id);
    EXPECT_EQ(s.playlist()[0].startNext, 27.5);
    EXPECT_EQ(s.playlist()[2].id, y.id);
    EXPECT_GE(changes.count(), 2); // X's marker, the insertion, then B's exchange
    EXPECT_EQ(s.playerA().state(), DeckPlayer::State::playing);
    ASSERT_TRUE(s.playerA().item());
    // The marker has to reach the item in the playing deck too, not just the playlist entry: the
    // countdown checked below follows the deck.
    EXPECT_EQ(s.playerA().item()->startNext, 27.5);
    ASSERT_TRUE(s.playerB().item());
    EXPECT_EQ(s.playerB().item()->id, placed.id) << "the idle deck that held Y takes the take, so it is not skipped";
    // Y was loaded in deck B until the take replaced it there, so its entry must fall back to
    // pending.
    EXPECT_EQ(s.playlist()[2].status, PlaylistItem::Status::pending);
    EXPECT_TRUE(test::logHas(QStringLiteral("Voice track toegevoegd na “X”")));

    // The automation now counts A down to the recorded moment.
    s.setAutoMode(true);
    // Five blocks of 10 ms let the station's timers run with the automation on; without rendering,
    // simulated time stands still.
    rig->render(0.05);
    EXPECT_EQ(s.playerA().transitionTarget(), 27.5);
    s.setAutoMode(false);
    s.stopAndEject(s.playerA());
}

TEST_F(VoiceTrackTest, MarkersByWhatTheRecorderGave) {
    struct Case {
        const char* what;
        std::optional<double> outroAt, nextAt;
        std::optional<double> previousStartNext, takeStartNext;
    };
    const double nan = std::nan("");
    // The two markers are treated differently: nextAt is cut to the take's length, so 99 becomes
    // 3, while outroAt is kept even beyond the song, so 250 stays 250 on a song of 10 s.
    const std::vector<Case> cases{
        {"nextAt beyond the take: its length", 5.0, 99.0, 5.0, 3.0},
        {"neither given", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"outroAt taken unchanged", 250.0, std::nullopt, 250.0, std::nullopt},
        {"numbers that are none count as not given", nan, nan, std::nullopt, std::nullopt},
    };
    Station& s = *rig->station;
    int n = 0;
    for (const Case& c : cases) {
        const PlaylistItem x = rig->item(QStringLiteral("X%1").arg(n), 10);
        // Deck A is emptied and the playlist replaced, so nothing of the previous round remains
        // and the new X can load into A.
        s.playerA().eject();
        s.setPlaylist({x});
        // n goes up only here, after X has used it, so song and take of one round share a number
        // and no round writes over the files of another.
        const QUrl url = take(QStringLiteral("take%1").arg(n++), 3, 0.25f);
        s.insertVoiceTrack(url, x.id, c.outroAt, c.nextAt, QStringLiteral("Tussentekst"));
        ASSERT_TRUE(settledAt(2)) << c.what;
        EXPECT_EQ(s.playlist()[0].startNext, c.previousStartNext) << c.what;
        EXPECT_EQ(s.playlist()[1].startNext, c.takeStartNext) << c.what;
        EXPECT_TRUE(s.playlist()[1].gainDB) << c.what;
        ASSERT_TRUE(s.playerA().item());
        EXPECT_EQ(s.playerA().item()->startNext, c.previousStartNext) << c.what;
    }
}

// A silent take has no loudness to normalise to: no +12 dB, nothing stored, still placed.
TEST_F(VoiceTrackTest, ASilentTakeIsPlacedWithoutNormalisation) {
    Station& s = *rig->station;
    const PlaylistItem x = rig->item("X", 10);
    s.setPlaylist({x});
    const QUrl url = take("stil", 5, 0.0f);
    s.insertVoiceTrack(url, x.id, std::nullopt, std::nullopt, QStringLiteral("Stil"));
    ASSERT_TRUE(settledAt(2));
    EXPECT_EQ(s.playlist()[1].title, "Stil");
    EXPECT_FALSE(s.playlist()[1].gainDB);
    EXPECT_EQ(column("loudness", url.path()), "null");
    // The take was placed, so its missing gain is a deliberate "none" and not a write that has yet
    // to land: column() has waited for those.
    EXPECT_EQ(column("IFNULL(gain_db, 'null')", url.path()), "null");
}

TEST_F(VoiceTrackTest, AnUnreadableTakeOrAGoneSongChangesNothing) {
    Station& s = *rig->station;
    const PlaylistItem x = rig->item("X", 10);
    const PlaylistItem y = rig->item("Y", 10);
    s.setPlaylist({x, y});
    QFile broken(folder + QStringLiteral("/kapot.wav"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("geen audio");
    broken.close();
    const QString pipe = folder + QStringLiteral("/pijp.wav"); // would hang a reader that waits for a writer
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    for (const QString& path : {broken.fileName(), pipe}) {
        const QString name = QFileInfo(path).fileName();
        s.insertVoiceTrack(QUrl::fromLocalFile(path), x.id, 5.0, 1.0, QStringLiteral("Kapot"));
        // The log line holds the file name, so the second round cannot be satisfied by the line of
        // the first.
        ASSERT_TRUE(rig->settleUntil([&] { return test::logHas(QStringLiteral("Voice track niet te openen: ") + name); },
                                     10000)) << name.toStdString();
        EXPECT_EQ(test::lastLogContaining(QStringLiteral("Voice track niet te openen"))->kind, AppLog::Kind::error);
        EXPECT_EQ(s.playlist().size(), 2);
        // 5.0 was handed over as the marker for X, yet X stays without one: marker and take go in
        // together or not at all.
        EXPECT_FALSE(s.playlist()[0].startNext);
    }

    // X goes before the take is handed over; the take after Y shows the first one is done.
    s.insertVoiceTrack(take("weg", 3, 0.25f), x.id, 5.0, 1.0, QStringLiteral("Weg"));
    s.setPlaylist({y});
    s.insertVoiceTrack(take("na-y", 3, 0.25f), y.id, std::nullopt, std::nullopt, QStringLiteral("Na Y"));
    ASSERT_TRUE(settledAt(2));
    // A size of two would also fit Y followed by the wrong take, so the title decides.
    EXPECT_EQ(s.playlist()[1].title, "Na Y");
    // Another test of this fixture logs exactly this text; logHas only looks at lines written
    // since the running case began.
    EXPECT_FALSE(test::logHas(QStringLiteral("Voice track toegevoegd na “X”")));
}

} // namespace
