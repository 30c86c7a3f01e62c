#include "Library/PlaylistItemFactory.h"

#include "Audio/Engine/AudioFileDecoder.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "TrackDatabaseTestSupport.h"
#include "support/GsmAiff.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vorn;

namespace {

QString musicFolder() {
    const QString folder = test::TestEnvironment::home() + QStringLiteral("/Muziek");
    QDir().mkpath(folder);
    return folder;
}

// A real audio file of exactly `frames` frames, made by ffmpeg with the given tags.
QString makeAudio(const QString& path, qint64 frames, int rate = 44100, const QStringList& tags = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QStringList arguments{"-v",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          QStringLiteral("sine=frequency=440:sample_rate=%1").arg(rate),
                          "-af",
                          QStringLiteral("atrim=end_sample=%1").arg(frames),
                          "-ac",
                          "2"};
    for (const QString& tag : tags) arguments << "-metadata" << tag;
    arguments << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not audio");
}

// A second connection to the database file, as the sqlite3 tool would open it.
struct DatabaseFile {
    sqlite3* handle = nullptr;
    DatabaseFile() {
        TrackDatabase::shared(); // creates the file and its schema
        EXPECT_EQ(sqlite3_open(TrackDatabase::fileURL().toLocalFile().toUtf8().constData(), &handle),
                  SQLITE_OK);
        sqlite3_busy_timeout(handle, 5000);
    }
    ~DatabaseFile() { sqlite3_close(handle); }
    void exec(const QString& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
    int count(const QString& sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK);
        int value = -1;
        if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }
    QString text(const QString& sql) { return test::sqliteText(handle, sql); }
};

// Waits until every write queued so far has reached the file.
void drainDatabase() { TrackDatabase::shared().knownPaths(); }

QString quoted(const QString& text) { return "'" + QString(text).replace("'", "''") + "'"; }

} // namespace

TEST(PlaylistItemFactory, StreamItemsGetTheirLengthTitleAndFadeOut) {
    struct Case {
        QString url;
        QString title;
        double minutes;
        QString expectedTitle;
        double expectedDuration;
    };
    const std::vector<Case> cases{
        {"https://radio.example.nl:8000/live", "", 0.5, "radio.example.nl", 60},
        {"https://radio.example.nl/live", "Nieuws", 2, "Nieuws", 120},
        {"http://radio.example.nl/live", "  ", 90, "  ", 5400},
        {"http://radio.example.nl/live", "", std::nan(""), "radio.example.nl", 60},
        {"urn:stream", "", 1, "urn:stream", 60},
    };
    for (const Case& c : cases) {
        const PlaylistItem item = PlaylistItemFactory::stream(QUrl(c.url), c.title, c.minutes);
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(item.title, c.expectedTitle);
        EXPECT_EQ(item.artist, "Stream");
        EXPECT_DOUBLE_EQ(item.duration, c.expectedDuration);
        EXPECT_DOUBLE_EQ(item.fadeOut.value_or(-1), c.expectedDuration - 3);
        EXPECT_EQ(item.url, QUrl(c.url));
        EXPECT_EQ(item.status, PlaylistItem::Status::pending);
        EXPECT_EQ(item.cueIn, 0);
        EXPECT_FALSE(item.cueOut || item.album || item.fadeIn || item.introEnd);
    }
    EXPECT_TRUE(PlaylistItemFactory::stream(QUrl("https://a.nl/x"), "", 1).isStream());
}

TEST(PlaylistItemFactory, FoldersExpandToTheirAudioFilesInFileBrowserOrder) {
    const QString root = musicFolder();
    for (const char* name :
         {"Map/b10.mp3", "Map/B9.MP3", "Map/notes.txt", "Map/.intro.wav", "Map/sub/a2.wav",
          "Map/sub/a10.flac", "Map/.verborgen/x.mp3", "Map/cover.jpg", "los.wav", "tekst.txt"})
        touch(root + "/" + name);
    QDir().mkpath(root + "/Map/Album.mp3"); // a folder is never an audio file itself
    ASSERT_TRUE(QFile::link(root + "/Map", root + "/Map/sub/terug")); // a link back up is not followed

    const QUrl folder = QUrl::fromLocalFile(root + "/Map");
    const QUrl loose = QUrl::fromLocalFile(root + "/los.wav");
    const QUrl missing = QUrl::fromLocalFile(root + "/bestaat-niet.mp3");
    const QList<QUrl> result =
        PlaylistItemFactory::expandAudioFiles({loose, QUrl::fromLocalFile(root + "/tekst.txt"), folder,
                                               missing, loose, QUrl("https://a.nl/stream.mp3")});

    QStringList paths;
    for (const QUrl& url : result)
        paths.append(url.isLocalFile() ? url.toLocalFile().mid(root.size() + 1) : url.toString());
    EXPECT_EQ(paths.join(" | ").toStdString(), "los.wav | Map/B9.MP3 | Map/b10.mp3 | Map/sub/a2.wav | "
                                               "Map/sub/a10.flac | bestaat-niet.mp3 | los.wav | "
                                               "https://a.nl/stream.mp3");
    EXPECT_TRUE(
        PlaylistItemFactory::expandAudioFiles({QUrl::fromLocalFile(root + "/leeg-onbestaand")}).isEmpty());

    // Several drops expanded at once, each thread in the same order from its first compare.
    std::vector<std::future<QList<QUrl>>> runs;
    for (int i = 0; i < 8; ++i)
        runs.push_back(
            std::async(std::launch::async, [&] { return PlaylistItemFactory::expandAudioFiles({folder}); }));
    const QList<QUrl> once = PlaylistItemFactory::expandAudioFiles({folder});
    ASSERT_EQ(once.size(), 4);
    for (auto& run : runs) EXPECT_EQ(run.get(), once);
}

TEST(PlaylistItemFactory, FileLengthsAreCountedInFrames) {
    const QString root = musicFolder();
    struct Case {
        QString name;
        qint64 frames;
        int rate;
    };
    // Lossless containers state their length exactly; these lengths are no multiple of any block size.
    for (const Case& c :
         std::vector<Case>{{"a.wav", 100001, 44100}, {"b.aiff", 48013, 48000}, {"c.flac", 220507, 96000}}) {
        const auto length =
            PlaylistItemFactory::audioLength(makeAudio(root + "/" + c.name, c.frames, c.rate));
        ASSERT_TRUE(length) << c.name.toStdString();
        EXPECT_EQ(length->frames, c.frames) << c.name.toStdString();
        EXPECT_EQ(length->sampleRate, c.rate) << c.name.toStdString();
    }
    // Lossy files: the encoder's delay and padding, which their headers state, do not count.
    for (const Case& c : std::vector<Case>{{"d.mp3", 441011, 44100}, {"e.m4a", 96000, 48000}}) {
        const auto length =
            PlaylistItemFactory::audioLength(makeAudio(root + "/" + c.name, c.frames, c.rate));
        ASSERT_TRUE(length) << c.name.toStdString();
        EXPECT_EQ(length->frames, c.frames) << c.name.toStdString();
        EXPECT_EQ(length->sampleRate, c.rate) << c.name.toStdString();
    }

    touch(root + "/kapot.wav");
    EXPECT_FALSE(PlaylistItemFactory::audioLength(root + "/kapot.wav"));
    EXPECT_FALSE(PlaylistItemFactory::audioLength(root + "/bestaat-niet.wav"));
    EXPECT_FALSE(PlaylistItemFactory::audioLength(root));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pijp.wav").constData(), 0600), 0);
    EXPECT_FALSE(
        PlaylistItemFactory::audioLength(root + "/pijp.wav")); // returns instead of waiting for a writer
}

TEST(PlaylistItemFactory, ArtistAndTitleAreGuessedFromTheFileName) {
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"Artist - Title.mp3", "Artist", "Title"},
        {"A - B - C.mp3", "A", "B - C"},
        {"Artist-Title.mp3", "", "Artist-Title"},
        {" \tArtist  -  Title\t.wav", "Artist", "Title"},
        {"  Alleen titel .wav", "", "  Alleen titel "},
        {"live.2001 - set.mp3", "live.2001", "set"},
        {"Artist - .mp3", "Artist", ""},
    };
    for (const auto& [name, artist, title] : cases) {
        const auto guess = PlaylistItemFactory::guessFromFileName("/map/" + name);
        EXPECT_EQ(guess.artist, artist) << name.toStdString();
        EXPECT_EQ(guess.title, title) << name.toStdString();
    }
}

TEST(PlaylistItemFactory, UnopenableAddressesGiveNothingAndTouchNoDatabase) {
    const QString root = musicFolder();
    touch(root + "/Nep - Nummer.mp3");
    for (const QUrl& url :
         {QUrl("https://radio.example.nl/live.mp3"), QUrl::fromLocalFile(root + "/Nep - Nummer.mp3"),
          QUrl::fromLocalFile(root + "/Weg - Kwijt.wav")}) {
        auto future = PlaylistItemFactory::make(url);
        future.waitForFinished();
        EXPECT_FALSE(future.result()) << url.toString().toStdString();
    }
    drainDatabase();
    EXPECT_TRUE(TrackDatabase::shared().knownPaths().isEmpty());
}

// A named pipe, a socket or a device under an audio name gives no item, at once.
TEST(PlaylistItemFactory, FilesThatAreNotRegularGiveNothingWithoutWaiting) {
    const QString root = musicFolder();
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pijp.mp3").constData(), 0600), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(root + "/socket.wav").constData(),
                 sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", root + "/nul.flac"));
    for (const char* name : {"pijp.mp3", "socket.wav", "nul.flac"}) {
        auto future = PlaylistItemFactory::make(QUrl::fromLocalFile(root + "/" + name));
        QElapsedTimer timer;
        timer.start();
        while (!future.isFinished() && timer.elapsed() < 10000) QThread::msleep(10);
        if (!future.isFinished()) {
            ADD_FAILURE() << "the factory hangs on " << name;
            std::_Exit(1); // the reader cannot be stopped; do not wait for it at exit
        }
        EXPECT_FALSE(future.result()) << name;
    }
    ::close(listening);
}

TEST(PlaylistItemFactory, AFileGetsItsTagsARowAndTheTagTempo) {
    const QString root = musicFolder();
    const QString tagged =
        makeAudio(root + "/Gok Artiest - Gok Titel.mp3", 88200, 44100,
                  {"title=Tag Titel", "album=Tag Album", "genre=Rock", "date=1999-05-01", "TBPM=128"});
    const QString bare = makeAudio(root + "/Kaal Artiest - Kaal Titel.wav", 22050, 44100);

    auto taggedFuture = PlaylistItemFactory::make(QUrl::fromLocalFile(tagged));
    auto bareFuture = PlaylistItemFactory::make(QUrl::fromLocalFile(bare));
    taggedFuture.waitForFinished();
    bareFuture.waitForFinished();
    ASSERT_TRUE(taggedFuture.result());
    ASSERT_TRUE(bareFuture.result());

    // Tags win field by field; the tag without an artist leaves the guessed one.
    const PlaylistItem item = *taggedFuture.result();
    EXPECT_EQ(item.title, "Tag Titel");
    EXPECT_EQ(item.artist, "Gok Artiest");
    EXPECT_EQ(item.album, "Tag Album");
    EXPECT_EQ(item.genre, "Rock");
    EXPECT_EQ(item.year, "1999");
    EXPECT_NEAR(item.duration, 2.0, 0.06);
    EXPECT_EQ(item.cueIn, 0);
    EXPECT_EQ(item.status, PlaylistItem::Status::pending);
    EXPECT_FALSE(item.cueOut || item.fadeIn || item.fadeOut || item.gainDB || item.speed || item.fadeShape ||
                 item.linkNext || item.voiceTrack);

    const PlaylistItem plain = *bareFuture.result();
    EXPECT_EQ(plain.artist, "Kaal Artiest");
    EXPECT_EQ(plain.title, "Kaal Titel");
    EXPECT_DOUBLE_EQ(plain.duration, 0.5);
    EXPECT_FALSE(plain.album || plain.genre || plain.year);

    drainDatabase();
    DatabaseFile file;
    EXPECT_EQ(
        file.text("SELECT title || '|' || artist || '|' || album || '|' || genre || '|' || year || '|' || "
                  "bpm || '|' || bpm_source || '|' || edited FROM tracks WHERE path = " +
                  quoted(tagged)),
        "Tag Titel|Gok Artiest|Tag Album|Rock|1999|128.0|tag|0");
    EXPECT_EQ(
        file.text(
            "SELECT title || '|' || artist || '|' || IFNULL(album, 'null') || '|' || duration || '|' || "
            "IFNULL(bpm, 'null') FROM tracks WHERE path = " +
            quoted(bare)),
        "Kaal Titel|Kaal Artiest|null|0.5|null");
}

TEST(PlaylistItemFactory, AnEditedRecordWinsAndIsNotRegisteredAgain) {
    const QString root = musicFolder();
    const QString path =
        makeAudio(root + "/Bewerkt - Nummer.mp3", 441000, 44100, {"title=Nieuwe Tagtitel", "TBPM=90"});
    const QString shapeless = makeAudio(root + "/Vorm - Onbekend.wav", 44100, 44100);

    PlaylistItem edited(QUrl::fromLocalFile(path), "Eigen Titel", "Eigen Artiest", 10);
    edited.album = "Eigen Album";
    edited.cueIn = 300; // beyond the file's end: the item starts at its end
    edited.cueOut = 9;
    edited.fadeIn = 0.5;
    edited.introEnd = 4;
    edited.startNext = 8;
    edited.fadeOut = 7;
    edited.gainDB = -2;
    edited.speed = 1.1;
    edited.fadeShape = FadeShape::linear;
    TrackDatabase::shared().saveEdited(edited);
    PlaylistItem other(QUrl::fromLocalFile(shapeless), "Vorm", "Onbekend", 1);
    TrackDatabase::shared().saveEdited(other);
    drainDatabase();
    DatabaseFile file;
    file.exec("UPDATE tracks SET fade_shape = 'bogus', updated = 1 WHERE path = " + quoted(shapeless));
    file.exec("UPDATE tracks SET updated = 1 WHERE path = " + quoted(path));

    auto future = PlaylistItemFactory::make(QUrl::fromLocalFile(path));
    future.waitForFinished();
    ASSERT_TRUE(future.result());
    const PlaylistItem item = *future.result();
    EXPECT_EQ(item.title, "Eigen Titel");
    EXPECT_EQ(item.artist, "Eigen Artiest");
    EXPECT_EQ(item.album, "Eigen Album");
    EXPECT_FALSE(item.genre);
    EXPECT_NEAR(item.duration, 10.0, 0.06);
    EXPECT_DOUBLE_EQ(item.cueIn, item.duration);
    EXPECT_EQ(item.cueOut, 9);
    EXPECT_EQ(item.fadeIn, 0.5);
    EXPECT_EQ(item.introEnd, 4);
    EXPECT_EQ(item.startNext, 8);
    EXPECT_EQ(item.fadeOut, 7);
    EXPECT_EQ(item.gainDB, -2);
    EXPECT_EQ(item.speed, 1.1);
    EXPECT_EQ(item.fadeShape, FadeShape::linear);

    auto shapeFuture = PlaylistItemFactory::make(QUrl::fromLocalFile(shapeless));
    shapeFuture.waitForFinished();
    ASSERT_TRUE(shapeFuture.result());
    EXPECT_FALSE(shapeFuture.result()->fadeShape);

    // The edited row keeps its data untouched, and the tag tempo is stored all the same.
    drainDatabase();
    EXPECT_EQ(
        file.text(
            "SELECT title || '|' || updated || '|' || bpm || '|' || bpm_source FROM tracks WHERE path = " +
            quoted(path)),
        "Eigen Titel|1.0|90.0|tag");
    EXPECT_EQ(file.count("SELECT COUNT(*) FROM tracks"), 2);
}

namespace {

// The frames ffmpeg's own decode delivers for a file, gapless delay and padding removed.
std::optional<qint64> ffmpegFrames(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "quiet", "-i", path, "-ac", "1", "-f", "s16le", "-"});
    if (!ffmpeg.waitForStarted(10000)) return std::nullopt;
    qint64 bytes = 0;
    while (ffmpeg.state() != QProcess::NotRunning) {
        ffmpeg.waitForReadyRead(1000);
        bytes += ffmpeg.readAllStandardOutput().size();
    }
    bytes += ffmpeg.readAllStandardOutput().size();
    return bytes / 2;
}

bool runFfmpeg(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

// GSM 6.10 in an AIFF-C file, as other programs write it (ffmpeg's muxer cannot): the
// header states the frame count, which is no whole number of 160-frame blocks.
void writeGsmAiff(const QString& source, const QString& path, quint32 frames) {
    const QString raw = path + ".gsm";
    ASSERT_TRUE(runFfmpeg({"-i", source, "-ac", "1", "-af",
                           QStringLiteral("aresample=8000,atrim=end_sample=%1").arg(frames), "-c:a", "libgsm",
                           "-f", "gsm", raw}));
    QFile rawFile(raw);
    ASSERT_TRUE(rawFile.open(QIODevice::ReadOnly));
    const QByteArray blocks = rawFile.readAll();
    QFile::remove(raw);
    const QByteArray file = test::gsmAiff(blocks, frames);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
}

void truncateCopy(const QString& from, const QString& to, qint64 size) {
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to));
    ASSERT_TRUE(QFile::resize(to, size));
}

} // namespace

// One PCM source in every format the factory accepts (and some it meets by content
// under another name), whole and cut short: the item's length is always the number of
// frames a decode of the file delivers, as ffmpeg counts them and as the decoder plays them.
TEST(PlaylistItemFactory, LengthsAreTheFramesADecodeDelivers) {
    const QString root = musicFolder();
    const QString source = root + "/bron.wav";
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i",
                           "aevalsrc=0.4*sin(2*PI*440*t)|0.3*sin(2*PI*660*t):s=44100:d=7.3", "-af",
                           "atrim=end_sample=321987", "-c:a", "pcm_s16le", source}));
    struct Format {
        const char* file;
        QStringList codec;
        // MP4 states its own end in the edit list; ffmpeg's program decodes past it.
        bool editList = false;
    };
    const std::vector<Format> formats{
        {"a.wav", {"-c:a", "pcm_s24le"}},
        {"b.aiff", {"-c:a", "pcm_s16be"}},
        {"c.aifc", {"-c:a", "pcm_s16be", "-f", "aiff"}},
        {"d.flac", {"-c:a", "flac"}},
        {"e.mp3", {"-c:a", "libmp3lame", "-b:a", "160k"}},
        {"f.mp2", {"-c:a", "mp2", "-b:a", "192k"}},
        {"g.m4a", {"-c:a", "aac", "-b:a", "128k"}, true},
        {"h.mp4", {"-c:a", "aac", "-b:a", "96k"}, true},
        {"i.aac", {"-c:a", "aac", "-b:a", "128k", "-f", "adts"}},
        {"j.caf", {"-c:a", "pcm_s16le"}},
        {"k.caf", {"-c:a", "alac"}}, // packets without lengths
        {"l.m4a", {"-c:a", "alac"}},
        // Content under an audio name: the decoder judges the content. Matroska's
        // millisecond time stamps and Ogg's block-size changes do not add up to the
        // frames; the codec's own frame lengths and Ogg's time stamps do.
        {"mkv.m4a", {"-c:a", "libvorbis", "-f", "matroska"}},
        {"mkaflac.flac", {"-c:a", "flac", "-f", "matroska"}},
        {"vorbis.mp3", {"-c:a", "libvorbis", "-q:a", "4", "-f", "ogg"}},
        {"opus.m4a", {"-c:a", "libopus", "-b:a", "96k", "-f", "ogg"}},
    };
    struct File {
        QString path;
        bool editList;
        std::optional<qint64> stated; // the frame count the header states, where ffmpeg ignores it
    };
    std::vector<File> files;
    for (const Format& f : formats) {
        const QString path = root + "/" + f.file;
        ASSERT_TRUE(runFfmpeg(QStringList{"-i", source} + f.codec + QStringList{path})) << f.file;
        files.push_back({path, f.editList, std::nullopt});
        // A cut-off last frame is no part of the length. A cut MP4 has lost its index
        // (the moov box comes last) and opens as nothing.
        const QString cut = root + "/kort-" + f.file;
        truncateCopy(path, cut, QFileInfo(path).size() * 3 / 5);
        files.push_back({cut, false, std::nullopt});
    }
    // GSM blocks hold 160 frames; the header says where the last one ends (ffmpeg
    // reads the count as blocks and plays all 8000).
    writeGsmAiff(source, root + "/gsm.aiff", 7954);
    files.push_back({root + "/gsm.aiff", false, 7954});
    truncateCopy(root + "/d.flac", root + "/kop.flac", 1000); // a header and no whole frame
    files.push_back({root + "/kop.flac", false, std::nullopt});

    for (const File& file : files) {
        const QString& path = file.path;
        SCOPED_TRACE(path.toStdString());
        const auto decoded = ffmpegFrames(path);
        ASSERT_TRUE(decoded);
        const auto length = PlaylistItemFactory::audioLength(path);
        const auto decoder = AudioFileDecoder::open(QFile::encodeName(path).toStdString());
        if (*decoded == 0) {
            EXPECT_FALSE(length);
            EXPECT_FALSE(decoder.decoder);
            continue;
        }
        ASSERT_TRUE(length);
        ASSERT_TRUE(decoder.decoder) << decoder.error;
        EXPECT_EQ(length->frames, decoder.decoder->length());
        EXPECT_EQ(length->sampleRate, int(decoder.decoder->format().sampleRate));
        if (file.editList) {
            // The edit list's end lies within the last AAC frame that ffmpeg hands out whole.
            EXPECT_LE(length->frames, *decoded);
            EXPECT_GT(length->frames, *decoded - 1024);
            EXPECT_NEAR(length->frames, 321987, 64);
        } else if (file.stated) {
            EXPECT_EQ(*decoded, 8000);
            EXPECT_EQ(length->frames, *file.stated);
        } else {
            EXPECT_EQ(length->frames, *decoded);
        }
    }
}
