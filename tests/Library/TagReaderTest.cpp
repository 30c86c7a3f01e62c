#include "Library/TagReader.h"
#include "Library/FileTagParser.h"

#include "TagTestBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;
using Tags = TagReader::Tags;
using TagReader::MetadataItem;

namespace {

MetadataItem textItem(const char* identifier, const char* value) {
    return MetadataItem{QString::fromLatin1(identifier), QString::fromUtf8(value), std::nullopt,
                        std::nullopt};
}
MetadataItem numberItem(const char* identifier, double value) {
    return MetadataItem{QString::fromLatin1(identifier), std::nullopt, value, std::nullopt};
}

Tags fromItems(std::vector<MetadataItem> items, std::vector<MetadataItem> common = {}) {
    return TagReader::fromMediaMetadata({std::move(common), std::move(items)});
}

QByteArray id3v1(const char* title, const char* artist, const char* album, const char* year) {
    auto field = [](const char* text, int width) {
        return QByteArray(text).leftJustified(width, '\0', true);
    };
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + field("", 30) +
           char(17);
}

class TagReaderFiles : public ::testing::Test {
protected:
    QString audio(const char* name, const QStringList& arguments) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(makeAudioFile(path, arguments)) << name;
        return path;
    }
    QTemporaryDir dir;
};

const QList<std::pair<const char*, QString>> fullTags{
    {"title", "Titel"}, {"artist", "Artiest"}, {"album", "Album"}, {"genre", "(17)"}, {"date", "2003-05-01"}};

} // namespace

TEST(TagReaderMetadata, GenreItemsFollowTheirFormatsNumbering) {
    EXPECT_EQ(fromItems({numberItem("mov/gnre", 18)}).genre, "Rock");
    EXPECT_EQ(fromItems({numberItem("mov/gnre", 0), textItem("mov/genre", "Pop")}).genre, "Pop");
    // Out of range: no genre, and no fall-back to the item's own text.
    EXPECT_EQ(fromItems({MetadataItem{"mov/gnre", QString("Rock"), 81, std::nullopt}}).genre, std::nullopt);
    EXPECT_EQ(
        fromItems({MetadataItem{"mov/gnre", std::nullopt, std::nullopt, QByteArray("\0\x12", 2)}}).genre,
        "Rock");
    EXPECT_EQ(fromItems({MetadataItem{"mov/gnre", QString("(2)"), std::nullopt, QByteArray("\1", 1)}}).genre,
              "Country");
    EXPECT_EQ(fromItems({textItem("itunes/%A9gen", "(17)")}).genre, "Rock");
    EXPECT_EQ(fromItems({textItem("id3/TCON", "17")}).genre, "Rock");
}

TEST(TagReaderMetadata, YearsTemposAndTextsComeFromTheFirstFittingItem) {
    const Tags tags =
        fromItems({textItem("mp3/date", "geen jaar"), textItem("mp3/tdrc", "2011-05-06"),
                   textItem("mp3/tbpm", "300"), numberItem("mov/tmpo", 120), textItem("ogg/bpm", "90"),
                   MetadataItem{"x/title", QString("  "), 7, std::nullopt}, textItem("x/artist", " A ")},
                  {textItem("common/artist", "Gewoon"), textItem("common/date", "1999")});
    EXPECT_EQ(tags.year, "2011");
    EXPECT_EQ(tags.bpm, 120.0);
    EXPECT_EQ(tags.title, "7");
    EXPECT_EQ(tags.artist, "Gewoon");
    EXPECT_FALSE(tags.album);
    // Without any year item the common creation date is the last resort.
    EXPECT_EQ(fromItems({}, {textItem("common/date", "2011-05-06")}).year, "2011");
    // Only the first common item with an identifier counts.
    EXPECT_FALSE(fromItems({}, {textItem("common/title", " "), textItem("common/title", "Tweede")}).title);
}

TEST_F(TagReaderFiles, EveryFormatIsReadEndToEnd) {
    struct Case {
        const char* name;
        QStringList arguments;
        std::optional<double> bpm;
        bool ownCovers;
    };
    const std::vector<Case> cases{
        {"nummer.mp3", metadata(fullTags) + metadata({{"TBPM", "120"}}), 120.0, true},
        {"nummer.wav", metadata(fullTags), std::nullopt, true},
        {"nummer.aiff", QStringList{"-write_id3v2", "1"} + metadata(fullTags) + metadata({{"TBPM", "120"}}),
         120.0, true},
        {"nummer.flac", metadata(fullTags) + metadata({{"BPM", "120"}}), 120.0, true},
        {"nummer.m4a", QStringList{"-c:a", "aac"} + metadata(fullTags) + metadata({{"tmpo", "120"}}), 120.0,
         false},
        {"nummer.ogg", QStringList{"-c:a", "libvorbis"} + metadata(fullTags) + metadata({{"BPM", "120"}}),
         120.0, false},
    };
    for (const auto& c : cases) {
        const QString path = audio(c.name, c.arguments);
        const Tags tags = TagReader::read(path);
        EXPECT_EQ(tags.title, "Titel") << c.name;
        EXPECT_EQ(tags.artist, "Artiest") << c.name;
        EXPECT_EQ(tags.album, "Album") << c.name;
        EXPECT_EQ(tags.genre, "Rock") << c.name;
        EXPECT_EQ(tags.year, "2003") << c.name;
        EXPECT_EQ(tags.bpm, c.bpm) << c.name;
        FileTagParser::Handle handle(path);
        EXPECT_EQ(FileTagParser::parseOwn(handle).value_or(Tags()).hasAllTexts(), c.ownCovers) << c.name;
    }
}

TEST_F(TagReaderFiles, TextsTagLibReadsKeepCharactersBeyondTheBasicPlane) {
    const QString title = QString::fromUtf8("Caf\u00e9 \U0001F3B5");
    const QList<std::pair<const char*, QString>> tags{{"title", title}, {"artist", "Artiest"}};
    for (const auto& [name, codec] : {std::pair{"ster.ogg", "libvorbis"}, std::pair{"ster.m4a", "aac"}}) {
        const QString path = audio(name, QStringList{"-c:a", codec} + metadata(tags));
        EXPECT_EQ(FileTagParser::coreAudio(path).title, title) << name;
    }
}

TEST_F(TagReaderFiles, TheMediaMetadataIsAskedOnlyWhileTextsAreMissing) {
    // Only FFmpeg reads the user-defined "tmpo" frame, so a tempo shows whether it was asked.
    const QStringList tempo = metadata({{"tmpo", "122"}});
    EXPECT_EQ(TagReader::read(audio("compleet.mp3", metadata(fullTags) + tempo)).bpm, std::nullopt);
    const Tags partial = TagReader::read(audio("zonder-album.mp3", metadata(fullTags.mid(0, 2)) + tempo));
    EXPECT_EQ(partial.bpm, 122.0);
    EXPECT_EQ(partial.title, "Titel");
    EXPECT_FALSE(partial.album);
    // Matroska is FFmpeg's alone here.
    const Tags mka = TagReader::read(audio("nummer.mka", QStringList{"-c:a", "flac"} + metadata(fullTags)));
    EXPECT_EQ(mka.title, "Titel");
    EXPECT_EQ(mka.artist, "Artiest");
    EXPECT_EQ(mka.album, "Album");
    EXPECT_EQ(mka.genre, "Rock");
    EXPECT_EQ(mka.year, "2003");
}

TEST_F(TagReaderFiles, TheOwnParsersFieldsWinOverThePlatformsAndTheGapsAreFilled) {
    // An MP3 whose ID3v2 tag has title and artist only, with an ID3v1 tag at its end.
    const QString plain = audio("kaal.mp3", QStringList{"-id3v2_version", "0", "-write_xing", "0"});
    QFile audioFile(plain);
    ASSERT_TRUE(audioFile.open(QIODevice::ReadOnly));
    const QByteArray frames = audioFile.readAll();
    const QByteArray tag =
        id3Tag(3, 0, frame3("TIT2", latin1Text("Eigen titel")) + frame3("TPE1", latin1Text("Eigen")));
    const QString path = dir.filePath("gemengd.mp3");
    ASSERT_TRUE(writeBytes(path, tag + frames + id3v1("V1 titel", "V1 artiest", "V1 album", "1999")));
    const Tags tags = TagReader::read(path);
    EXPECT_EQ(tags.title, "Eigen titel");
    EXPECT_EQ(tags.artist, "Eigen");
    EXPECT_EQ(tags.album, "V1 album");
    EXPECT_EQ(tags.year, "1999");
    EXPECT_EQ(tags.genre, "Rock");
    // A file neither reader understands gives an empty record.
    ASSERT_TRUE(writeBytes(dir.filePath("ruis.mp3"), QByteArray(4096, '\x5A')));
    EXPECT_EQ(TagReader::read(dir.filePath("ruis.mp3")), Tags());
}

// The readers one after another as the merge order has it, each asked in full: the own
// parser, TagLib filling in, then FFmpeg while a text is missing.
Tags everyReaderAsked(const QString& path) {
    FileTagParser::Handle handle(path);
    const auto own = FileTagParser::parseOwn(handle);
    if (!own) return {};
    Tags tags = *own;
    tags.fillIn(FileTagParser::coreAudio(path));
    if (!tags.hasAllTexts()) tags.fillIn(TagReader::readAVFoundation(path));
    return tags;
}

// Readers after the own parser are skipped where it read every tag block they read; the
// merged record must be the one all readers give, file by file, with and without each field.
TEST_F(TagReaderFiles, SkippingReadersThatCouldAddNothingKeepsTheMergedResult) {
    struct Format {
        const char* extension;
        QStringList arguments;
        const char* tempoKey;
        bool readWhole; // with title and artist only: by the own parser, or by TagLib for Ogg and MP4
    };
    const std::vector<Format> formats{
        {"mp3", {}, "TBPM", true},
        {"wav", {}, "TBPM", true},
        {"aiff", {"-write_id3v2", "1"}, "TBPM", true},
        {"flac", {}, "BPM", true},
        {"m4a", {"-c:a", "aac"}, "tmpo", true},
        {"ogg", {"-c:a", "libvorbis"}, "BPM", true},
    };
    using Pairs = QList<std::pair<const char*, QString>>;
    for (const Format& format : formats) {
        const Pairs every = fullTags + Pairs{{format.tempoKey, "120"}};
        QList<Pairs> variants{every, {}, every.mid(0, 2)};
        for (qsizetype left = 0; left < every.size(); ++left) {
            auto without = every;
            without.removeAt(left);
            variants.append(without);
        }
        // Written side by side, then read one by one.
        std::vector<std::unique_ptr<QProcess>> writers;
        QStringList paths;
        for (const auto& fields : variants) {
            paths.append(dir.filePath(QStringLiteral("v%1.%2").arg(paths.size()).arg(format.extension)));
            writers.push_back(startAudioFile(paths.back(), format.arguments + metadata(fields)));
        }
        for (qsizetype i = 0; i < paths.size(); ++i) {
            ASSERT_TRUE(finished(*writers[size_t(i)])) << paths[i].toStdString();
            EXPECT_EQ(TagReader::read(paths[i]), everyReaderAsked(paths[i]))
                << paths[i].toStdString() << " with " << variants[i].size() << " fields";
        }
        // The title and artist alone, as most ripped files carry them, leave FFmpeg unasked.
        FileTagParser::Handle handle(paths[2]);
        EXPECT_EQ(FileTagParser::readWhole(handle, paths[2]).whole, format.readWhole) << format.extension;
    }
}

// Items the own parser does not take, which TagLib or FFmpeg read as a field, keep the
// readers after it asked: the merged record is again the one all readers give.
TEST_F(TagReaderFiles, ItemsOnlyOtherReadersTakeKeepThemAsked) {
    using Pairs = QList<std::pair<const char*, QString>>;
    const Pairs sparse = fullTags.mid(0, 2);
    struct Case {
        const char* name;
        QStringList arguments;
    };
    const std::vector<Case> cases{
        {"eigen-genre.mp3", metadata(sparse + Pairs{{"mygenre", "Jazz"}})},
        {"uitgave.mp3", QStringList{"-id3v2_version", "4"} + metadata(sparse + Pairs{{"TDRL", "1988"}})},
        {"oorspronkelijk.mp3", QStringList{"-id3v2_version", "3"} + metadata(sparse + Pairs{{"TORY", "1977"}})},
        {"jaar.ogg", QStringList{"-c:a", "libvorbis"} + metadata(sparse + Pairs{{"YEAR", "1999"}})},
        {"oorspronkelijk.flac", metadata(sparse + Pairs{{"ORIGINALDATE", "1966"}})},
        {"subgenre.flac", metadata(sparse + Pairs{{"SUBGENRE", "Ska"}})},
    };
    for (const auto& c : cases) {
        const QString path = audio(c.name, c.arguments);
        const Tags tags = TagReader::read(path);
        EXPECT_EQ(tags, everyReaderAsked(path)) << c.name;
        EXPECT_GT(int(bool(tags.album)) + int(bool(tags.genre)) + int(bool(tags.year)), 0)
            << c.name << ": the item only another reader takes was not found";
    }
    // Hand-made: a user-defined text named after a field, a compressed title, a frame walk
    // cut short and a tag followed by a second one are read by the other readers too.
    QFile audioFile(audio("kaal.mp3", QStringList{"-id3v2_version", "0", "-write_xing", "0"}));
    ASSERT_TRUE(audioFile.open(QIODevice::ReadOnly));
    const QByteArray frames = audioFile.readAll();
    const QByteArray title = frame3("TIT2", latin1Text("Titel")) + frame3("TPE1", latin1Text("Artiest"));
    const std::pair<const char*, QByteArray> built[] = {
        {"txxx.mp3", id3Tag(3, 0, title + frame3("TXXX", latin1Text("BPM") + '\0' + "128")) + frames},
        {"comm.mp3", id3Tag(3, 0, title + frame3("COMM", QByteArray("\0nld", 4) + "genre" + '\0' + "Jazz")) + frames},
        {"afgebroken.mp3", id3Tag(3, 0, title + "XXXX" + QByteArray(20, '\1')) + frames},
        {"twee.mp3", id3Tag(3, 0, title) + id3Tag(3, 0, frame3("TALB", latin1Text("Album"))) + frames},
    };
    for (const auto& [name, bytes] : built) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(writeBytes(path, bytes));
        FileTagParser::Handle handle(path);
        EXPECT_FALSE(FileTagParser::readWhole(handle, path).whole) << name;
        EXPECT_EQ(TagReader::read(path), everyReaderAsked(path)) << name;
    }
    // The same tag as a plain file, without the extra items, is read whole; so is MPEG
    // audio without any tag, until an ID3v1 tag follows it.
    const std::pair<const char*, QByteArray> plain[] = {
        {"eigen.mp3", id3Tag(3, 0, title + QByteArray(64, '\0')) + frames},
        {"zonder.mp3", frames},
    };
    for (const auto& [name, bytes] : plain) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(writeBytes(path, bytes));
        FileTagParser::Handle handle(path);
        EXPECT_TRUE(FileTagParser::readWhole(handle, path).whole) << name;
        EXPECT_EQ(TagReader::read(path), everyReaderAsked(path)) << name;
    }
    const QString v1 = dir.filePath("v1.mp3");
    ASSERT_TRUE(writeBytes(v1, frames + id3v1("Titel", "Artiest", "Album", "1999")));
    FileTagParser::Handle handle(v1);
    EXPECT_FALSE(FileTagParser::readWhole(handle, v1).whole);
    EXPECT_EQ(TagReader::read(v1).album, "Album");
}

// A name that is not a regular file: every reader returns at once with nothing, never
// waiting for a writer or reading a device's endless stream.
TEST(TagReaderSpecialFiles, NamedPipesSocketsDevicesAndFoldersReturnAtOnce) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pijp.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString socketPath = dir.filePath("socket.mp3");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const QString device = dir.filePath("nul.flac");
    ASSERT_TRUE(QFile::link("/dev/zero", device)); // a device under an audio name
    const QString folder = dir.filePath("map.ogg");
    ASSERT_TRUE(QDir().mkpath(folder));

    const std::pair<const char*, std::function<bool(const QString&)>> readers[] = {
        {"TagReader::read", [](const QString& p) { return TagReader::read(p) == Tags(); }},
        {"FileTagParser::read", [](const QString& p) { return FileTagParser::read(p) == Tags(); }},
        {"coreAudio", [](const QString& p) { return FileTagParser::coreAudio(p) == Tags(); }},
        {"loadMediaMetadata", [](const QString& p) { return TagReader::loadMediaMetadata(p).items.empty(); }},
    };
    for (const QString& path : {pipe, socketPath, device, folder, QStringLiteral("/dev/zero")}) {
        for (const auto& [name, reader] : readers) {
            auto done = std::async(std::launch::async, reader, path);
            if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                ADD_FAILURE() << name << " hangs on " << path.toStdString();
                std::_Exit(1); // the reader cannot be stopped; do not wait for it at exit
            }
            EXPECT_TRUE(done.get()) << name << " " << path.toStdString();
        }
    }
    ::close(listening);
}
