/*
 * Checks how playlists are turned into text and back, and how their files are read and written.
 * SortedJson supplies the stable JSON layout, PlaylistFile builds the program's own list format on
 * it and also reads M3U lists. Nearly all tests work on texts in memory; the last two use real
 * files, a FIFO, devices and a small mounted disk to reach the failures. A reader that cannot
 * accept its input returns an empty optional, which differs from a valid list without entries, and
 * the tests keep those two apart.
 */
#include "Playout/Stored/PlaylistFile.h"
#include "Playout/Stored/SortedJson.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorn;

namespace {

// The unique name gives each call a folder of its own, so files left by another test cannot
// influence a result.
QString folder(const QString& name) {
    const QString path = test::TestEnvironment::home() + QLatin1Char('/') + test::TestEnvironment::uniqueName(name);
    QDir().mkpath(path);
    return path;
}

// A file that cannot be opened gives the same empty array as an empty file, so compare only with
// contents that are not empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The keys of every object in the text, in the order they are written.
QStringList writtenKeys(const QByteArray& text) {
    QStringList keys;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Relies on the layout SortedJson writes: one key per line with a space before the colon.
        // In `"carts" : [],` the closing quote is at index 6, so mid(1, 5) yields carts. JSON with
        // the colon directly after the quote would give no keys at all.
        const qsizetype colon = trimmed.indexOf("\" : ");
        if (trimmed.startsWith('"') && colon > 0) keys.append(QString::fromUtf8(trimmed.mid(1, colon - 1)));
    }
    return keys;
}

TEST(SortedJson, SortsTheKeysOfEveryObjectAndReadsBackTheSame) {
    QJsonObject inner{{"zeta", 1}, {"alpha", QJsonArray{QJsonObject{{"b", true}, {"a", QJsonValue::Null}}}}};
    QJsonObject outer{{"playlist", inner}, {"carts", QJsonArray{}}, {"jinglePage", 3}, {"jingles", QJsonObject{}}};
    const QByteArray text = SortedJson::write(outer);
    // Sorting is done per object, not across the text: the keys a and b of the object inside alpha
    // come after alpha and before its neighbour zeta.
    EXPECT_EQ(writtenKeys(text),
              (QStringList{"carts", "jinglePage", "jingles", "playlist", "alpha", "a", "b", "zeta"}));
    EXPECT_EQ(QJsonDocument::fromJson(text).object(), outer);
    // Empty arrays and objects stay on the line of their key; the exact indent and comma are part
    // of the check.
    EXPECT_TRUE(text.contains("\n  \"carts\" : [],\n")) << text.constData();
    EXPECT_TRUE(text.contains("\"jingles\" : {}")) << text.constData();
}

TEST(SortedJson, TextsAndNumbersSurviveExactly) {
    // Covers what needs escaping (quote, backslash, newline, tab, a control character) and
    // characters of two, three and four bytes in UTF-8, the last of which is a surrogate pair
    // inside QString.
    const QString awkward = QStringLiteral("\"quote\" \\ back\nnew\ttab \x01 é ☃ \U0001F3B5");
    // Includes the largest finite double. 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, so the literal is already 9007199254740992 and that value has to survive.
    const QJsonArray values{awkward, 0.1, 1e-300, 1.7976931348623157e308, -0.5, 42, 9007199254740993.0, 123456789012.0,
                            false};
    const QByteArray text = SortedJson::write(values);
    EXPECT_EQ(QJsonDocument::fromJson(text).array(), values) << text.constData();
    // Never a decimal comma, whatever the locale.
    EXPECT_TRUE(text.contains("0.1")) << text.constData();
    // A whole number is written without a decimal part.
    EXPECT_TRUE(text.contains(" 42,")) << text.constData();
    // JSON has no infinity, so null takes its place. The text ends with a newline.
    EXPECT_EQ(SortedJson::write(QJsonArray{std::numeric_limits<double>::infinity()}), "[\n  null\n]\n");
}

TEST(SortedJson, ByteOrderMarkIsStripped) {
    EXPECT_EQ(SortedJson::withoutBOM("\xEF\xBB\xBF[1]"), "[1]");
    EXPECT_EQ(SortedJson::withoutBOM("[1]"), "[1]");
    // Two of the three bytes are no byte order mark and stay where they are.
    EXPECT_EQ(SortedJson::withoutBOM("\xEF\xBB"), "\xEF\xBB");
}

TEST(OwnList, WritesEveryItemPendingWithSortedKeysAndReadsWithNewIds) {
    // Items with a status other than pending and with several optional fields set, so that both
    // the reset of the status and the survival of the rest can be seen.
    PlaylistItem a(QUrl::fromLocalFile("/muziek/a b.mp3"), "Een", "Artiest", 181.5);
    a.status = PlaylistItem::Status::playing;
    a.cueOut = 170;
    a.fadeShape = FadeShape::linear;
    a.linkNext = true;
    PlaylistItem b(QUrl("https://radio.example/stream"), "Stream", "", 3600);
    b.status = PlaylistItem::Status::played;
    const QByteArray text = PlaylistFile::encode({a, b});
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    ASSERT_EQ(array.size(), 2);
    for (const QJsonValue& element : array) EXPECT_EQ(element.toObject().value("status").toString(), "pending");
    // Takes as many keys as the first item has. The keys of the second item start over from the
    // front of the alphabet, so the full list would not be sorted.
    const QStringList keys = writtenKeys(text).mid(0, array[0].toObject().size());
    QStringList sorted = keys;
    sorted.sort();
    EXPECT_EQ(keys, sorted);

    const auto first = PlaylistFile::decode(text);
    const auto second = PlaylistFile::decode(text);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->size(), 2);
    EXPECT_NE((*first)[0].id, a.id);
    EXPECT_NE((*first)[0].id, (*second)[0].id) << "every open gives new ids";
    // Only id and status may differ from the item that was encoded. With those two taken over, one
    // comparison covers the remaining fields, cueOut, fadeShape and linkNext among them.
    PlaylistItem expected = a;
    expected.id = (*first)[0].id;
    expected.status = PlaylistItem::Status::pending;
    EXPECT_EQ((*first)[0], expected);
    EXPECT_EQ((*first)[1].url, b.url);
    EXPECT_EQ((*first)[1].status, PlaylistItem::Status::pending);
}

TEST(OwnList, BadTextsDecodeToNothing) {
    PlaylistItem a(QUrl::fromLocalFile("/a.mp3"), "A", "", 10);
    QJsonObject good = a.toJson();
    QJsonObject unknownStatus = good;
    unknownStatus["status"] = "gespeeld";
    QJsonObject noTitle = good;
    noTitle.remove("title");
    // Written by QJsonDocument, not by SortedJson: decoding must not depend on key order or
    // spacing.
    const QByteArray goodText = QJsonDocument(QJsonArray{good}).toJson();
    EXPECT_TRUE(PlaylistFile::decode("\xEF\xBB\xBF" + goodText)) << "a leading BOM is skipped";
    // An empty list is valid and differs from a text that cannot be decoded.
    EXPECT_TRUE(PlaylistFile::decode("[]"));
    // Decoding is all or nothing: a good item before one with an unknown status does not save the
    // list. The other texts are valid JSON of the wrong shape, an item without a title, no JSON,
    // nothing, and a list cut off halfway.
    for (const QByteArray& bad :
         {QByteArray("{}"), QByteArray("not json"), QByteArray(""), QByteArray("[1]"),
          QJsonDocument(QJsonArray{good, unknownStatus}).toJson(), QJsonDocument(QJsonArray{noTitle}).toJson(),
          goodText.left(goodText.size() / 2)})
        EXPECT_FALSE(PlaylistFile::decode(bad)) << bad.constData();
}

TEST(OwnList, ExtensionDecidesTheReader) {
    struct Case {
        const char* path;
        bool m3u;
    };
    // Only the last extension counts, in upper or lower case. A file simply called m3u has no
    // extension and is not an M3U list.
    for (const Case c : {Case{"/l/a.m3u", true}, Case{"/l/a.m3u8", true}, Case{"/l/X.M3U8", true},
                         Case{"/l/x.M3u", true}, Case{"/l/a.m3u.txt", false}, Case{"/l/a.vornlist", false},
                         Case{"/l/m3u", false}, Case{"/l/a.json", false}})
        EXPECT_EQ(PlaylistFile::isM3U(QUrl::fromLocalFile(c.path)), c.m3u) << c.path;
}

TEST(M3UText, StrictUTF8) {
    EXPECT_EQ(PlaylistFile::strictUTF8("\xEF\xBB\xBF#EXTM3U\n"), QStringLiteral("#EXTM3U\n"));
    EXPECT_EQ(PlaylistFile::strictUTF8("caf\xC3\xA9"), QStringLiteral("café"));
    // In order: a Latin-1 é, a sequence cut short, an overlong form of the slash, a surrogate
    // (U+D800), a value above U+10FFFF (U+110000), and a UTF-16 byte order mark. Each is refused
    // outright instead of decoded with replacement characters.
    for (const QByteArray& bad : {QByteArray("caf\xE9"), QByteArray("a\xC3"), QByteArray("\xC0\xAF"),
                                  QByteArray("\xED\xA0\x80"), QByteArray("\xF4\x90\x80\x80"),
                                  QByteArray("\xFF\xFE#")})
        EXPECT_FALSE(PlaylistFile::strictUTF8(bad)) << bad.toHex().constData();
}

TEST(M3UText, LinesSplitAtEveryBreakAndAreTrimmed) {
    const QString text = QStringLiteral("a\r\nb\rc\nd\u000Be\u000Cf\u0085g\u2028h\u2029i\n\n  \t\u00A0j\u3000  \r\n\r\n");
    EXPECT_EQ(PlaylistFile::lines(text), (QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
    EXPECT_TRUE(PlaylistFile::lines(QStringLiteral("\n \r\n\t")).isEmpty());
}

TEST(M3UText, EntriesTitlesAndPaths) {
    // A title waits for the next entry and is used up by it, whatever that entry is: a.mp3
    // consumes "Niet voor een bestand", so vier has no title, and the invalid address does the
    // same before zes. A plain comment does not count as an entry. The title is all that follows
    // the first comma, trimmed; without a comma there is none.
    const QByteArray text = "#EXTM3U\r\n"
                            "#EXTINF:123,Radio Een\r\n"
                            "# a comment keeps the pending title\r\n"
                            "http://radio.example/een\r\n"
                            "HTTPS://RADIO.EXAMPLE/TWEE\r\n"
                            "#EXTINF:-1,Artiest, met komma's \r\n"
                            "https://radio.example/drie\r\n"
                            "#EXTINF:5,Niet voor een bestand\r\n"
                            "a.mp3\u2028"
                            "http://radio.example/vier\r\n"
                            "#EXTINF:zonder komma\r\n"
                            "https://radio.example/vijf\r\n"
                            "#EXTINF:1,Weg door een ongeldig adres\r\n"
                            "http://[ongeldig\r\n"
                            "https://radio.example/zes\r\n"
                            "/abs/b c.mp3\r\n"
                            "file:///abs/d%20e.flac\r\n"
                            "file://niet geldig\r\n"
                            "FILE:///relatief-want-hoofdletters.mp3\r\n"
                            "../boven/f.mp3\r\n"
                            "sub\\g.wav\r\n";
    const auto list = PlaylistFile::readM3U(text, "/lijsten");
    ASSERT_TRUE(list);
    struct Stream {
        const char* url;
        const char* title;
    };
    const std::vector<Stream> streams{{"http://radio.example/een", "Radio Een"},
                                      {"https://RADIO.EXAMPLE/TWEE", ""},
                                      {"https://radio.example/drie", "Artiest, met komma's"},
                                      {"http://radio.example/vier", ""},
                                      {"https://radio.example/vijf", ""},
                                      {"https://radio.example/zes", ""}};
    // Streams and files land in separate lists, each in the order of the text. The invalid http
    // address appears in neither, and the size check guards the indexing below.
    ASSERT_EQ(list->streams.size(), qsizetype(streams.size()));
    for (size_t i = 0; i < streams.size(); ++i) {
        EXPECT_EQ(list->streams[qsizetype(i)].url, QUrl(streams[i].url)) << i;
        EXPECT_EQ(list->streams[qsizetype(i)].title, QString::fromUtf8(streams[i].title)) << i;
    }
    const QStringList files{"/lijsten/a.mp3", "/abs/b c.mp3", "/abs/d e.flac",
                            "/lijsten/FILE:///relatief-want-hoofdletters.mp3", "/lijsten/../boven/f.mp3",
                            "/lijsten/sub\\g.wav"};
    QStringList got;
    for (const QUrl& url : list->files) got.append(url.toLocalFile());
    EXPECT_EQ(got, files);
}

TEST(M3UText, CommentsOnlyAndInvalidText) {
    const auto comments = PlaylistFile::readM3U("#EXTM3U\n#EXTINF:1,Titel\n\n", "/l");
    // A text with only comments is a valid list with nothing in it.
    ASSERT_TRUE(comments);
    EXPECT_TRUE(comments->streams.isEmpty());
    EXPECT_TRUE(comments->files.isEmpty());
    // One bad byte rejects the whole text, including the good entry before it.
    EXPECT_FALSE(PlaylistFile::readM3U("a.mp3\n\xFF.mp3\n", "/l"));
}

TEST(PlaylistFiles, OnlyRegularFilesAreRead) {
    const QString dir = folder("regular");
    const QString file = dir + "/list.m3u";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("a.mp3\n");
    out.close();
    EXPECT_EQ(PlaylistFile::readRegularFile(file), QByteArray("a.mp3\n"));
    const QString fifo = dir + "/fifo.m3u";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(PlaylistFile::readRegularFile(fifo)) << "a FIFO would never end";
    EXPECT_FALSE(PlaylistFile::readRegularFile(dir));
    EXPECT_FALSE(PlaylistFile::readRegularFile(dir + "/missing.m3u"));
    // A device can be opened, but reading to its end would never finish.
    EXPECT_FALSE(PlaylistFile::readRegularFile("/dev/zero"));
}

TEST(PlaylistFiles, AFailedWriteLeavesTheEarlierFileWhole) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root in a private mount namespace";
    const QString disk = folder("small-disk");
    // The small tmpfs makes a full disk reproducible: 200 KiB cannot fit in 64 KiB, while the
    // short list written first does.
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k"), 0);
    const QString path = disk + "/Playlist.vornlist";
    const QByteArray earlier = PlaylistFile::encode({PlaylistItem(QUrl::fromLocalFile("/a.mp3"), "A", "", 1)});
    ASSERT_TRUE(PlaylistFile::writeAtomically(path, earlier));
    EXPECT_FALSE(PlaylistFile::writeAtomically(path, QByteArray(200 * 1024, ' '))) << "the disk is full";
    EXPECT_EQ(contents(path), earlier);
    // Hidden files are listed as well, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{"Playlist.vornlist"})
        << "no temporary file stays behind";
    // A write small enough to sit in the file's buffer fails as clearly.
    const QString filler = disk + "/filler";
    QFile fill(filler);
    ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
    // Flushing after every block matters: QFile buffers, so write() alone can report success on a
    // full disk. The loop ends at the first block that no longer fits.
    while (fill.write(QByteArray(4096, 'x')) == 4096 && fill.flush()) {
    }
    fill.close();
    // Two bytes fit in any buffer, so the error shows up only when the data is pushed to the disk,
    // and it must still be reported.
    EXPECT_FALSE(PlaylistFile::writeAtomically(path, QByteArray("[]"))) << "the disk is full";
    EXPECT_EQ(contents(path), earlier);
    QFile::remove(filler);
    ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
}

} // namespace
