#include "Library/Library.h"

#include "Audio/Analysis/Loudness.h"
#include "Audio/Decks/DecoderFrameSource.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "ImportTestSupport.h"
#include "Library/TrackDatabase.h"
#include "TrackDatabaseTestSupport.h"
#include "support/TestEnvironment.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

using namespace vorn;
using namespace vorn::test;

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// A 32-bit float mono WAV of the given samples.
void writeFloatWav(const QString& path, const std::vector<float>& samples, int rate) {
    QByteArray out;
    const auto le32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
    };
    const auto le16 = [&](quint16 v) {
        out.append(char(v & 0xff));
        out.append(char(v >> 8));
    };
    const quint32 bytes = quint32(samples.size() * 4);
    out += "RIFF";
    le32(36 + bytes);
    out += "WAVEfmt ";
    le32(16);
    le16(3);
    le16(1);
    le32(quint32(rate));
    le32(quint32(rate) * 4);
    le16(4);
    le16(32);
    out += "data";
    le32(bytes);
    out.append(reinterpret_cast<const char*>(samples.data()), qsizetype(bytes));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(out);
}

// A band (bass, chord, kick on the beat, hi-hats) and from `voiceAt` on a sung voice
// (vowel formants, vibrato): a song whose intro ends where the voice comes in.
std::vector<float> song(double seconds, double bpm, double voiceAt, int rate) {
    std::vector<float> out(size_t(seconds * rate));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1, 1);
    const double beat = 60 / bpm;
    const double roots[] = {110, 146.83, 130.81, 98};
    const double notes[] = {220, 246.94, 261.63, 196};
    const double formants[3][3] = {{800, 1150, 2900}, {450, 800, 2830}, {400, 2000, 2550}};
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        const double root = roots[int(t / (4 * beat)) % 4];
        double sample = 0.12 * std::sin(twoPi * root / 2 * t);
        for (double ratio : {2.0, 2.52, 3.0}) sample += 0.03 * std::sin(twoPi * root * ratio * t);
        const double sinceBeat = std::fmod(t, beat);
        sample += 0.5 * std::min(1.0, sinceBeat / 0.003) * std::exp(-sinceBeat / 0.06) *
                  std::sin(twoPi * (50 + 80 * std::exp(-sinceBeat / 0.02)) * sinceBeat);
        const double sinceHat = std::fmod(t, beat / 2);
        if (sinceHat < 0.04) sample += 0.02 * std::exp(-sinceHat / 0.01) * noise(random);
        if (t >= voiceAt) {
            const double v = t - voiceAt;
            const int note = int(v / 0.75) % 4;
            const double f0 = notes[note] * (1 + 0.015 * std::sin(twoPi * 5.5 * v));
            phase += twoPi * f0 / rate;
            const double* formant = formants[note % 3];
            double voice = 0;
            for (int h = 1; h * f0 < 5000; ++h) {
                double weight = 0;
                for (int k = 0; k < 3; ++k) {
                    const double d = (h * f0 - formant[k]) / 120;
                    weight += std::exp(-0.5 * d * d) / (k + 1);
                }
                voice += (weight + 0.02) / h * std::sin(h * phase);
            }
            const double inPhrase = std::fmod(v, 3.0);
            sample += 0.4 * (inPhrase > 2.7 ? 0 : std::min(1.0, inPhrase / 0.03)) * voice;
        }
        out[i] = float(sample);
    }
    return out;
}

// ffmpeg's own integrated loudness of a file.
std::optional<double> ffmpegLoudness(const QString& path) {
    QProcess process;
    process.start("ffmpeg", {"-hide_banner", "-nostats", "-i", path, "-af", "ebur128", "-f", "null", "-"});
    if (!process.waitForFinished(60000)) return std::nullopt;
    const QString log = QString::fromUtf8(process.readAllStandardError());
    const auto match = QRegularExpression(R"(I:\s+(-?\d+\.\d)\s+LUFS)").match(log, log.lastIndexOf("Summary"));
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toDouble();
}

class BatchAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl"); // the texts as shown, the forms of a count included
        DecoderFrameSource::install();
        Settings::setFlag("autoMeasureBPM", false);
        TrackDatabase::shared();
        QSignalSpy first(&Library::shared(), &Library::tracksChanged);
        ASSERT_TRUE(first.wait(10000));
        root = TestEnvironment::home() + "/Muziek";
        QDir().mkpath(root);
    }
    // Imports a folder and gives its rows as the library publishes them.
    QList<LibraryTrack> imported(const QString& folder, int count) {
        Library::shared().importFiles({QUrl::fromLocalFile(folder)}, false);
        EXPECT_TRUE(waitForClosing(
            QStringLiteral("%1 %2 verwerkt").arg(count).arg(count == 1 ? "nummer" : "nummers")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Library::shared().tracks().size() == count; }, 10000));
        return Library::shared().tracks();
    }
    // Reloads until the published row of `path` shows what a test wrote into the file
    // (an earlier reload may still publish older rows first).
    static void reloadedUntil(const QString& path, const std::function<bool(const LibraryTrack&)>& shows) {
        Library::shared().reload();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const LibraryTrack* track = trackAt(path);
                return track && shows(*track);
            },
            10000));
    }
    static QString sql(const QString& query) { return sqliteCLI(TrackDatabase::filePath(), query); }
    static QString column(const QString& what, const QString& path) {
        return sql("SELECT IFNULL(" + what + ", 'null') FROM tracks WHERE path = '" + path + "'");
    }
    QString root;
};

} // namespace

// A 1 kHz sine at half scale in both channels measures as BS.1770 and ffmpeg give it,
// read through the decoder (FLAC); its gain follows from the target. A silent file,
// one of 5 ms and one that does not decode are passed over, and the closing text counts only the
// track that was done. The station's playlist items of the batch are made again.
TEST_F(BatchAnalysisTest, LoudnessIsMeasuredStoredWithItsGainAndCountsWhatWasDone) {
    const QString folder = root + "/Luid";
    const QString sine = makeFile(folder + "/sinus.flac", "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=48000:d=6",
                                 {"-sample_fmt", "s32"});
    const QString quiet = makeFile(folder + "/stil.wav", "anullsrc=r=48000:cl=stereo:d=6");
    makeFile(folder + "/kapot.mp3", "sine=f=440:d=3");
    const QString blip = makeFile(folder + "/tik.wav", "sine=f=440:r=48000:d=0.005");
    QStringList reread;
    Library::Hooks hooks;
    hooks.rereadPlaylistItems = [&](const QStringList& paths) { reread += paths; };
    Library::shared().setHooks(hooks);
    QList<LibraryTrack> tracks = imported(folder, 4);
    QFile::resize(folder + "/kapot.mp3", 300); // no longer decodes
    LibraryTrack missing = tracks.first();
    missing.setPath(folder + "/weg.wav");
    missing.setMissing(true);
    tracks.append(missing);

    StatusRecorder recorder;
    QElapsedTimer clock;
    Library::shared().normalizeLoudness(tracks);
    EXPECT_TRUE(Library::shared().importing());
    ASSERT_TRUE(waitForClosing("Luidheid aangepast voor 1 nummer"));
    clock.start();
    EXPECT_EQ(recorder.texts(),
              QStringList({"Luidheid meten…", "Luidheid 1 / 4", "Luidheid 2 / 4", "Luidheid 3 / 4",
                           "Luidheid 4 / 4", "Luidheid aangepast voor 1 nummer"}));
    EXPECT_EQ(recorder.progress.back(), 1.0);

    const double measured = column("loudness", sine).toDouble();
    EXPECT_NEAR(measured, -6.0, 0.1);
    const auto reference = ffmpegLoudness(sine);
    ASSERT_TRUE(reference);
    EXPECT_NEAR(measured, *reference, 0.1);
    // Target −10 LUFS, the peak at −6 dBFS stays below −1: −4 dB.
    EXPECT_EQ(column("printf('%.1f', gain_db)", sine), "-4.0");
    EXPECT_EQ(column("loudness", quiet), "null");
    EXPECT_EQ(column("loudness", folder + "/kapot.mp3"), "null");
    EXPECT_EQ(column("loudness", blip), "null"); // 5 ms: too short to measure
    reread.sort();
    EXPECT_EQ(reread, QStringList({folder + "/kapot.mp3", sine, quiet, blip}));
    ASSERT_TRUE(QTest::qWaitFor([] { return !Library::shared().importStatus(); }, 10000));
    EXPECT_GE(clock.elapsed(), 4500);
}

// Click tracks at 90, 120 and 128 BPM, read through the decoder from three formats,
// measure within half a beat per minute; a tempo from a tag or a person is measured
// and counted, but stays.
TEST_F(BatchAnalysisTest, TempoIsMeasuredAndStoredUnlessATagOrAPersonSetIt) {
    const QString folder = root + "/Tempo";
    const QString a = makeClicks(folder + "/90.mp3", 90, 60), b = makeClicks(folder + "/120.m4a", 120, 60),
                  c = makeClicks(folder + "/128.flac", 128, 60), tagged = makeClicks(folder + "/tag.wav", 120, 20);
    const QList<LibraryTrack> tracks = imported(folder, 4);
    sql("UPDATE tracks SET bpm = 77, bpm_source = 'manual' WHERE path = '" + tagged + "';");
    reloadedUntil(tagged, [](const LibraryTrack& track) { return track.bpm().has_value(); });

    Library::shared().measureBPM(Library::shared().tracks(), true); // only those without a tempo
    ASSERT_TRUE(waitForClosing("Tempo gemeten: 3 van 3 nummers"));
    EXPECT_NEAR(column("bpm", a).toDouble(), 90, 0.5);
    EXPECT_NEAR(column("bpm", b).toDouble(), 120, 0.5);
    EXPECT_NEAR(column("bpm", c).toDouble(), 128, 0.5);
    EXPECT_EQ(column("bpm_source", c), "measured");

    Library::shared().measureBPM(Library::shared().tracks(), false);
    ASSERT_TRUE(waitForClosing("Tempo gemeten: 4 van 4 nummers"));
    EXPECT_EQ(column("bpm || ' ' || bpm_source", tagged), "77.0 manual");
}

// The intro of a song is found where its voice comes in, stored and handed to the
// station; jingles are skipped even when asked for; with onlyMissing the full pass
// runs only what a track lacks, with its stored tempo for the beat snap.
TEST_F(BatchAnalysisTest, IntrosAreFoundStoredAndHandedToTheStation) {
    const QString folder = root + "/Intro";
    const QString music = folder + "/lied.wav";
    writeFloatWav(music, song(40, 120, 12.0, 48000), 48000);
    const QString jingle = folder + "/jingle.wav";
    writeFloatWav(jingle, song(20, 120, 6.0, 48000), 48000);
    imported(folder, 2);
    sql("UPDATE tracks SET category = 'Jingle' WHERE path = '" + jingle + "';");
    reloadedUntil(jingle, [](const LibraryTrack& track) { return !track.category().isEmpty(); });
    QList<std::pair<QString, double>> applied;
    Library::Hooks hooks;
    hooks.applyIntro = [&](const QString& path, double introEnd) { applied.append({path, introEnd}); };
    Library::shared().setHooks(hooks);

    StatusRecorder recorder;
    Library::shared().suggestIntros(Library::shared().tracks(), false);
    ASSERT_TRUE(waitForClosing("Intro gevonden bij 1 van 1 nummer (voorstel; luister het na)"));
    EXPECT_EQ(recorder.texts().mid(0, 2), QStringList({"Intro's zoeken…", "Intro 1 / 1"}));
    const double intro = column("intro_end", music).toDouble();
    EXPECT_NEAR(intro, 12.0, 0.3);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0].first, music);
    EXPECT_DOUBLE_EQ(applied[0].second, intro);
    EXPECT_EQ(column("intro_end", jingle), "null");

    // The full pass (one decode for its three measures): tempo, intro and loudness.
    {
        const LibraryTrack* row = trackAt(music);
        ASSERT_TRUE(row);
        Library::shared().analyzeAll({*row}, false);
    }
    ASSERT_TRUE(waitForClosing("Klaar: tempo 1, intro 1, luidheid 1 (van 1 nummer)"));
    EXPECT_NEAR(column("bpm", music).toDouble(), 120, 0.5);
    EXPECT_NEAR(column("intro_end", music).toDouble(), 12.0, 0.3); // now snapped to the measured beat
    const auto reference = ffmpegLoudness(music);
    ASSERT_TRUE(reference);
    EXPECT_NEAR(column("loudness", music).toDouble(), *reference, 0.1);

    // Tempo and loudness stored, intro cleared: only the intro step runs.
    sql("UPDATE tracks SET intro_end = NULL, bpm = 120, bpm_source = 'manual', loudness = -20 WHERE path = '" +
        music + "';");
    reloadedUntil(music, [](const LibraryTrack& track) { return track.bpm() && track.loudness() && !track.intro(); });
    applied.clear();
    const LibraryTrack* row = trackAt(music);
    StatusRecorder full;
    Library::shared().analyzeAll({*row}, true);
    const QString closing = "Klaar: tempo 0, intro 1, luidheid 0 (van 1 nummer)";
    ASSERT_TRUE(waitForClosing(closing)) << full.texts().join(" | ").toStdString();
    EXPECT_EQ(logCount(closing), 1);
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(column("loudness", music), "-20.0");
    EXPECT_NEAR(column("intro_end", music).toDouble(), 12.0, 0.3);
}

// A batch asked for while another runs, or for tracks that are all missing or have
// what onlyMissing asks for, does nothing and shows nothing.
TEST_F(BatchAnalysisTest, NothingToDoOrBusyMeansNoEffect) {
    const QString folder = root + "/Niets";
    makeFile(folder + "/a.wav", "sine=f=440:d=1");
    QList<LibraryTrack> tracks = imported(folder, 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Library::shared().importStatus(); }, 10000));
    StatusRecorder recorder;
    Library& library = Library::shared();

    LibraryTrack done = tracks.first();
    done.setBPM(100);
    done.setLoudness(-12);
    done.setIntro(5);
    LibraryTrack gone = tracks.first();
    gone.setMissing(true);
    library.measureBPM({done}, true);
    library.suggestIntros({done}, true);
    library.analyzeAll({done}, true);
    library.normalizeLoudness({gone});
    LibraryTrack jingle = tracks.first();
    jingle.setCategory("Jingle");
    library.suggestIntros({jingle}, false);
    EXPECT_FALSE(library.importing());

    library.setImporting(true);
    library.normalizeLoudness(tracks);
    library.measureBPM(tracks, false);
    library.analyzeAll(tracks, false);
    QTest::qWait(300);
    library.setImporting(false);
    EXPECT_TRUE(recorder.statuses.empty());
    EXPECT_EQ(column("loudness", folder + "/a.wav"), "null");
}

// The playlist's job picks the library tracks of its file items: streams and files the
// library does not know never go on; loudness leaves out what plays, tempo and intro do not.
TEST(PlaylistRun, TheTracksOfThePlaylistsFiles) {
    const auto file = [](const QString& name, PlaylistItem::Status status = PlaylistItem::Status::pending) {
        PlaylistItem made(QUrl::fromLocalFile("/muziek/" + name + ".mp3"), name, "Artiest", 180);
        made.status = status;
        return made;
    };
    const PlaylistItem playing = file("speelt", PlaylistItem::Status::playing), waiting = file("wacht"),
                       played = file("gespeeld", PlaylistItem::Status::played), unknown = file("onbekend");
    PlaylistItem stream(QUrl("http://radio.example/muziek/wacht.mp3"), "Radio", "", 3600);
    const QList<PlaylistItem> playlist{playing, stream, waiting, unknown, played};
    QList<LibraryTrack> rows;
    for (const char* name : {"gespeeld", "wacht", "speelt", "elders"}) {
        LibraryTrack row;
        row.setPath(QString("/muziek/%1.mp3").arg(name));
        rows << row;
    }
    const auto paths = [&](Library::PlaylistTask task, const std::optional<QSet<QUuid>>& ids) {
        QStringList result;
        for (const LibraryTrack& track : Library::playlistTracks(task, playlist, ids, rows)) result << track.path();
        return result.join(' ');
    };
    using Task = Library::PlaylistTask;
    EXPECT_EQ(paths(Task::loudness, std::nullopt), "/muziek/gespeeld.mp3 /muziek/wacht.mp3"); // the rows' order
    EXPECT_EQ(paths(Task::tempo, std::nullopt), "/muziek/gespeeld.mp3 /muziek/wacht.mp3 /muziek/speelt.mp3");
    EXPECT_EQ(paths(Task::intro, std::nullopt), "/muziek/gespeeld.mp3 /muziek/wacht.mp3 /muziek/speelt.mp3");
    const QSet<QUuid> chosen{playing.id, stream.id, unknown.id};
    EXPECT_EQ(paths(Task::loudness, chosen), "");
    EXPECT_EQ(paths(Task::tempo, chosen), "/muziek/speelt.mp3");
}

// Over the whole playlist the tempo is measured only where it is missing; over chosen
// items it is measured again.
TEST_F(BatchAnalysisTest, ThePlaylistsTempoJobFillsInOnlyWhatIsMissing) {
    const QString folder = root + "/Playlist";
    const QString measured = makeClicks(folder + "/90.wav", 90, 20), missing = makeClicks(folder + "/120.wav", 120, 20);
    imported(folder, 2);
    sql("UPDATE tracks SET bpm = 90, bpm_source = 'measured' WHERE path = '" + measured + "';");
    reloadedUntil(measured, [](const LibraryTrack& track) { return track.bpm().has_value(); });
    const PlaylistItem first(QUrl::fromLocalFile(measured), "90", "", 20), second(QUrl::fromLocalFile(missing), "120", "", 20);

    Library::shared().run(Library::PlaylistTask::tempo, {first, second}, std::nullopt);
    ASSERT_TRUE(waitForClosing("Tempo gemeten: 1 van 1 nummer"));
    EXPECT_NEAR(column("bpm", missing).toDouble(), 120, 0.5);
    Library::shared().run(Library::PlaylistTask::tempo, {first, second}, QSet<QUuid>{first.id, second.id});
    ASSERT_TRUE(waitForClosing("Tempo gemeten: 2 van 2 nummers"));
}
