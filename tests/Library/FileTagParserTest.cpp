/*
 * Feeds small files and byte blocks, built by hand, to FileTagParser and checks which tags come
 * out. Most tests write a file, parse it without TagLib's help and compare the optional fields;
 * others call the parser's block and number readers directly. ID3, RIFF, AIFF and FLAC each get
 * well-formed input, several sources that compete for the same field, and sizes or counts that
 * promise more than the bytes hold. The expected results pin down which source wins, where a walk
 * through chunks or blocks stops, and what is kept of a damaged file.
 */
#include "Library/FileTagParser.h"

#include "TagTestBytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::test;
using Tags = TagReader::Tags;

namespace {

// Gives each test a temporary directory, which QTemporaryDir removes afterwards, and shortcuts for
// writing a file and parsing it.
class FileTagParserTest : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }
    // What the file says by itself, without TagLib filling in.
    Tags own(const QString& path) {
        FileTagParser::Handle handle(path);
        // A file that parseOwn gives no result for becomes an empty record here. A test that must
        // tell the two apart has to call parseOwn itself.
        return FileTagParser::parseOwn(handle).value_or(Tags());
    }
    Tags own(const char* name, const QByteArray& bytes) {
        return own(file(QString::fromLatin1(name), bytes));
    }

    QTemporaryDir dir;
};

// Builds the content of an INFO list without the LIST chunk around it, so it can be wrapped in a
// chunk or given to riffInfo as it is.
QByteArray info(const QList<std::pair<const char*, QByteArray>>& texts) {
    QByteArray data = "INFO";
    for (const auto& [id, text] : texts) data += riffChunk(id, text);
    return data;
}

// Makes frames in the 2.3 layout, to be put into a tag of that version; 2.4 writes its frame sizes
// differently and has frame4.
QByteArray id3Body(const QList<std::pair<const char*, const char*>>& frames) {
    QByteArray body;
    for (const auto& [id, text] : frames) body += frame3(id, latin1Text(text));
    return body;
}

// Its sixteen bytes are mere filler: the tests need a chunk that the walk has to step over before
// it reaches the tags.
QByteArray fmtChunk() { return riffChunk("fmt ", QByteArray(16, '\1')); }

} // namespace

TEST_F(FileTagParserTest, FilesTooShortOrMissingGiveAnEmptyRecord) {
    EXPECT_EQ(FileTagParser::read(dir.filePath("bestaat-niet.mp3")), Tags());
    EXPECT_EQ(FileTagParser::read(file("leeg.mp3", {})), Tags());
    EXPECT_EQ(FileTagParser::read(file("kort.mp3", "ID3")), Tags());
    EXPECT_EQ(FileTagParser::read(dir.path()), Tags());
    const QString pipe = dir.filePath("pijp.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(FileTagParser::read(pipe), Tags()); // no writer: must not wait for one
    FileTagParser::Handle shortFile(file("kort.wav", "RIF"));
    // Three bytes cannot hold a chunk id, so there is no result at all, rather than an empty
    // record.
    EXPECT_FALSE(FileTagParser::parseOwn(shortFile));
    // "ID3" with a header cut short: no own tags.
    EXPECT_EQ(own("afgebroken.mp3", QByteArray("ID3\3\0\0\0\0", 8)), Tags());
}

TEST_F(FileTagParserTest, ReadsNeverAllocateMoreThanTheFileHolds) {
    FileTagParser::Handle handle(file("klein.bin", "0123456789"));
    // Offset 4 in a file of ten bytes leaves six, and those come back although a thousand million
    // were asked for.
    EXPECT_EQ(FileTagParser::read(handle, 4, 1'000'000'000), "456789");
    EXPECT_EQ(FileTagParser::read(handle, 10, 4), QByteArray());
    // The largest offset plus 4 wraps around to 3 in 64 bits, so a bounds check on that sum would
    // wrongly let it through.
    EXPECT_EQ(FileTagParser::read(handle, ~std::uint64_t(0), 4), QByteArray());
    EXPECT_EQ(FileTagParser::read(handle, 0, 0), QByteArray());
    EXPECT_EQ(FileTagParser::read(handle, 0, -5), QByteArray());
    // Three bytes are one short for an id or a 32-bit number. The readers then give an empty
    // string or 0 instead of reading past the end.
    EXPECT_EQ(FileTagParser::fourCC(QByteArray("abc"), 0), QString());
    // The same four bytes are 1 with the lowest byte first and 0x01000000 with the highest first.
    EXPECT_EQ(FileTagParser::le32(QByteArray("\1\0\0\0", 4), 0), 1u);
    EXPECT_EQ(FileTagParser::be32(QByteArray("\1\0\0\0", 4), 0), 0x01000000u);
    EXPECT_EQ(FileTagParser::be32(QByteArray("\1\0\0", 3), 0), 0u);
}

TEST_F(FileTagParserTest, LeadingID3TagsAreReadWithinTheirClaimedSize) {
    const QByteArray body = id3Body({{"TIT2", "Titel"}, {"TPE1", "Artiest"}});
    EXPECT_EQ(own("tag.mp3", id3Tag(3, 0, body) + QByteArray(100, '\xAA')).artist, "Artiest");
    // A tag claiming the largest syncsafe size in a small file keeps what the file holds.
    QByteArray huge = id3Tag(3, 0, body);
    // The tag's size is in bytes 6 to 9 of its header, seven bits in each. Four times 7F makes
    // 268,435,455 bytes, far more than this file has.
    huge.replace(6, 4, QByteArray("\x7F\x7F\x7F\x7F", 4));
    EXPECT_EQ(own("groot.mp3", huge).title, "Titel");
    // Syncsafe bytes with their top bits set are read without them.
    QByteArray highBits = id3Tag(3, 0, body);
    // Sets the bit that a syncsafe byte leaves clear. If it were counted, the size would come out
    // wrong.
    for (int i = 6; i < 10; ++i) highBits[i] = char(highBits[i] | 0x80);
    EXPECT_EQ(own("hoog.mp3", highBits + QByteArray(10, '\0')).title, "Titel");
    // A FLAC file that starts with an ID3 tag is read as an ID3 file.
    const QByteArray flac = "fLaC" + flacBlock(4, vorbisBlock({"ALBUM=Vorbis"}), true);
    const Tags both = own("id3.flac", id3Tag(3, 0, body) + flac);
    EXPECT_EQ(both.title, "Titel");
    // The album is given just by the Vorbis comment, so its absence shows that the FLAC blocks
    // behind the ID3 tag were not used.
    EXPECT_FALSE(both.album);
}

TEST_F(FileTagParserTest, ATagWithEveryStructuralFeatureLosesOnlyTheUnreadableFrame) {
    // 2.4: extended header, frame unsynchronisation, a compressed frame, a footer.
    const QByteArray body4 = syncsafeBytes(6) + QByteArray("\1\0", 2) + frame4("TIT2", latin1Text("Titel")) +
                             frame4("TALB", be(40, 4) + "x\x9c\x0b\x01", 0x0009) +
                             frame4("TPE1", QByteArray("\0Art\xFF\0iest", 10), 0x0002) +
                             frame4("TCON", latin1Text("(17)")) + frame4("TDRC", latin1Text("2003-05-01"));
    // The header flags announce unsynchronisation (0x80), an extended header (0x40) and a footer
    // (0x10). The extended header's size of 6 includes its own four bytes. Among the frames,
    // 0x0009 marks the album as compressed with a data length in front, and 0x0002 marks the
    // artist as unsynchronised.
    QByteArray tag4 = id3Tag(4, 0x80 | 0x40 | 0x10, body4);
    // The footer repeats the header's version, flags and size, seven bytes from offset 3, behind
    // the reversed mark "3DI".
    tag4 += "3DI" + tag4.mid(3, 7);
    const Tags v4 = own("volledig24.mp3", tag4 + QByteArray(200, '\xAA'));
    EXPECT_EQ(v4.title, "Titel");
    // The zero after FF was put in by unsynchronisation and must go, while FF itself belongs to
    // the text.
    EXPECT_EQ(v4.artist, QString::fromLatin1("Art\xFFiest"));
    EXPECT_FALSE(v4.album);
    // A number in brackets refers to the ID3 genre list, where 17 is Rock.
    EXPECT_EQ(v4.genre, "Rock");
    EXPECT_EQ(v4.year, "2003");

    // 2.3: extended header and whole-tag unsynchronisation, an encrypted frame.
    QByteArray body3 = be(6, 4) + QByteArray(6, '\0') + frame3("TIT2", latin1Text("Titel\xFF")) +
                       frame3("TALB", "\x81" + latin1Text("Geheim"), 0x0040) +
                       frame3("TBPM", latin1Text("128"));
    // In 2.3 the extra zeros go in after the frames have got their sizes. A reader has to take
    // them out of the whole tag before it walks the frames; otherwise everything behind the title
    // is one byte off and the tempo is lost.
    body3.replace("\xFF", QByteArray("\xFF\0", 2));
    const Tags v3 = own("volledig23.mp3", id3Tag(3, 0x80 | 0x40, body3));
    EXPECT_EQ(v3.title, QString::fromLatin1("Titel\xFF"));
    EXPECT_FALSE(v3.album);
    EXPECT_EQ(v3.bpm, 128.0);
}

TEST_F(FileTagParserTest, RiffInfoAndEmbeddedID3ChunksCombine) {
    const QByteArray id3 =
        riffChunk("id3 ", id3Tag(3, 0, id3Body({{"TIT2", "ID3 titel"}, {"TCON", "(17)"}})));
    // Texts are padded in various ways: zeros at the end and a space in front are dropped, and an
    // album of nothing but zeros and a space counts as absent.
    const QByteArray list = riffChunk("LIST", info({{"INAM", QByteArray("Info titel\0\0", 12)},
                                                    {"IART", QByteArray(" Artiest\0", 9)},
                                                    {"IPRD", QByteArray("\0 \0", 3)},
                                                    {"ICRD", "2001-03-04"}}));
    const Tags tags = own("combi.wav", riffFile(fmtChunk() + list + id3));
    // Both sources have a title and the one from the INFO list, which comes first, stands. The
    // genre occurs in the ID3 tag alone and fills the gap.
    EXPECT_EQ(tags.title, "Info titel");
    EXPECT_EQ(tags.artist, "Artiest");
    EXPECT_FALSE(tags.album);
    EXPECT_EQ(tags.genre, "Rock");
    EXPECT_EQ(tags.year, "2001");

    for (const char* id : {"LIST", "List", "list"})
        EXPECT_EQ(own("lijst.wav", riffFile(fmtChunk() + riffChunk(id, info({{"INAM", "Titel"}})))).title,
                  "Titel")
            << id;
    // A LIST chunk of another type than INFO is no source of tags, even when it has an INAM chunk
    // inside.
    EXPECT_EQ(own("adtl.wav", riffFile(riffChunk("LIST", "adtl" + riffChunk("INAM", "Titel")))), Tags());
    // E9 by itself is not valid UTF-8 and is read as Latin-1, while C3 A9 is read as UTF-8; both
    // give é. A genre number works without brackets too.
    EXPECT_EQ(FileTagParser::riffInfo(info({{"INAM", "Caf\xE9"}, {"IART", "Caf\xC3\xA9"}, {"IGRE", "17"}})),
              [] {
                  Tags t;
                  t.title = "Café";
                  t.artist = "Café";
                  t.genre = "Rock";
                  return t;
              }());
}

TEST_F(FileTagParserTest, RiffWalksStopAtPlaceholdersLimitsAndTheFileEnd) {
    const QByteArray list = riffChunk("LIST", info({{"INAM", "Titel"}}));
    // RF64: the data chunk's placeholder size ends the walk before the LIST chunk.
    const QByteArray placeholder = QByteArray("data") + le(0xFFFFFFFF, 4) + QByteArray(32, '\0');
    EXPECT_EQ(own("rf64.wav", riffFile(placeholder + list, "RF64")), Tags());
    // Tags that come before the placeholder have been read by the time the walk ends.
    EXPECT_EQ(own("rf64-voor.wav", riffFile(list + placeholder, "RF64")).title, "Titel");
    // More than 200 chunks before the tags.
    QByteArray many;
    // Each of these takes ten bytes: eight of header, one of content and one of padding. Leaving
    // out ten bytes below thus removes exactly one chunk, which makes the list number 200, the
    // last one still read.
    for (int i = 0; i < 200; ++i) many += riffChunk("junk", "x");
    EXPECT_EQ(own("veel.wav", riffFile(many + list)), Tags());
    EXPECT_EQ(own("genoeg.wav", riffFile(many.mid(10) + list)).title, "Titel");
    // A LIST chunk claiming more than the file holds, and a 2 GB id3 chunk: read as far as they go.
    QByteArray cut = riffFile(riffChunk("LIST", info({{"INAM", "Titel"}, {"IART", "Artiest"}})));
    // Offset 16 is the size field of the first chunk: twelve bytes of file header, then four of
    // chunk id.
    cut.replace(16, 4, le(0x7FFFFFFF, 4));
    EXPECT_EQ(own("afgekapt.wav", cut.left(cut.size() - 4)).title, "Titel");
    QByteArray bigID3 = riffFile(riffChunk("id3 ", id3Tag(3, 0, id3Body({{"TPE1", "Artiest"}}))));
    // 0x80000000 does not fit in a signed 32-bit number, where it would turn negative.
    bigID3.replace(16, 4, le(0x80000000, 4));
    EXPECT_EQ(own("id3-groot.wav", bigID3).artist, "Artiest");
    // Odd-sized chunks are followed by a pad byte.
    EXPECT_EQ(own("oneven.wav", riffFile(riffChunk("junk", "abc") + list)).title, "Titel");
}

TEST_F(FileTagParserTest, AiffNameAndAuthorChunksAndEmbeddedTags) {
    const QByteArray longName(1500, 'n');
    Tags tags =
        own("lang.aiff", aiffFile(aiffChunk("COMM", QByteArray(18, '\0')) + aiffChunk("NAME", longName) +
                                  aiffChunk("AUTH", "Auteur") +
                                  aiffChunk("ID3 ", id3Tag(4, 0,
                                                           frame4("TPE1", latin1Text("ID3 artiest")) +
                                                               frame4("TALB", latin1Text("Album"))))));
    // Of the 1500 letters, 1000 are kept.
    EXPECT_EQ(tags.title, QString(1000, QLatin1Char('n')));
    // The AUTH chunk comes before the ID3 chunk and keeps the artist; the ID3 tag still supplies
    // the album.
    EXPECT_EQ(tags.artist, "Auteur");
    EXPECT_EQ(tags.album, "Album");

    // An empty name chunk gives an empty title that stands against later chunks.
    tags = own("leeg.aiff",
               aiffFile(aiffChunk("NAME", {}) + aiffChunk("NAME", "Tweede") +
                        aiffChunk("id3 ", id3Tag(3, 0, id3Body({{"TIT2", "ID3"}, {"TPE1", "A"}})))));
    // An absent title would not equal QString(), so this proves that the field is present and
    // empty.
    EXPECT_EQ(tags.title, QString());
    EXPECT_EQ(tags.artist, "A");
    // UTF-8 as ffmpeg writes it, ISO Latin-1 otherwise; a pad byte counted in the size is no text.
    tags = own("tekst.aiff",
               aiffFile(aiffChunk("NAME", QByteArray("Caf\xC3\xA9\0", 6)) + aiffChunk("AUTH", "Caf\xE9")));
    EXPECT_EQ(tags.title, "Café");
    EXPECT_EQ(tags.artist, "Café");
    // Chunk ids are compared exactly here.
    EXPECT_EQ(own("klein.aiff", aiffFile(aiffChunk("name", "Titel") + aiffChunk("junk", "12345678"))),
              Tags());
}

TEST_F(FileTagParserTest, FlacBlocksAndVorbisComments) {
    const QByteArray first =
        vorbisBlock({"title=Foo", "TITLE=", "zonder gelijkteken", "GENRE=(80)", "DATE=1999-01-01"});
    const QByteArray second =
        vorbisBlock({"TITLE=Bar", "ARTIST= Artiest\t", "GENRE=Pop", "TEMPO=98,5", "YEAR=2000"});
    // Block type 4 holds comments, and the last argument says whether a block is the final one.
    // The second comment block is final, so the album after it must not be read.
    Tags tags = own("twee.flac", "fLaC" + flacBlock(0, QByteArray(34, '\0'), false) +
                                     flacBlock(4, first, false) + flacBlock(4, second, true) +
                                     flacBlock(4, vorbisBlock({"ALBUM=Na het einde"}), true));
    // Names are matched without regard to case, and the first title found withstands both the
    // empty one after it and the one in the next block.
    EXPECT_EQ(tags.title, "Foo");
    EXPECT_EQ(tags.artist, "Artiest");
    // The reference "(80)" does not hold the field here; the plain text from the second block is
    // used.
    EXPECT_EQ(tags.genre, "Pop");
    EXPECT_EQ(tags.year, "1999");
    // A comma is accepted as the decimal sign.
    EXPECT_EQ(tags.bpm, 98.5);
    EXPECT_FALSE(tags.album);

    // A chain of blocks that never says "last" is walked for 64 blocks.
    QByteArray chain = "fLaC";
    // Each block takes 4 + 8 = 12 bytes. These 64 use up the limit, so the title behind them is
    // number 65 and is missed; with 63 of them it is number 64 and is found.
    for (int i = 0; i < 64; ++i) chain += flacBlock(1, QByteArray(8, '\0'), false);
    EXPECT_EQ(own("eindeloos.flac", chain + flacBlock(4, vorbisBlock({"TITLE=Te laat"}), true)), Tags());
    EXPECT_EQ(
        own("op-tijd.flac", chain.left(4 + 63 * 12) + flacBlock(4, vorbisBlock({"TITLE=Op tijd"}), false))
            .title,
        "Op tijd");
    // A block cut off by the end of the file keeps the comments that fit.
    QByteArray cut = "fLaC" + flacBlock(4, vorbisBlock({"TITLE=Heel", "ARTIST=Afgekapt"}), true);
    // The missing three bytes belong to the last comment, whose stated length now runs past the
    // end; the title before it is complete.
    EXPECT_EQ(own("afgekapt.flac", cut.left(cut.size() - 3)).title, "Heel");
}

TEST_F(FileTagParserTest, VorbisCommentBlocksAreBounded) {
    // With 999 fillers the artist is comment number 1000, the last one read, and the title is
    // number 1001.
    QList<QByteArray> comments(999, "X=y");
    comments << "ARTIST=Nummer duizend"
             << "TITLE=Nummer duizend een";
    const Tags tags = FileTagParser::vorbisComments(vorbisBlock(comments, 5000));
    EXPECT_EQ(tags.artist, "Nummer duizend");
    EXPECT_FALSE(tags.title);
    // No comments announced: the one that follows is not read.
    EXPECT_EQ(FileTagParser::vorbisComments(le(6, 4) + "vendor" + le(0, 4) + le(7, 4) + "TITLE=x"), Tags());
    // The vendor text claims almost 4 GiB while nothing follows it.
    EXPECT_EQ(FileTagParser::vorbisComments(le(0xFFFFFFFF, 4)), Tags());
    // An empty vendor text and three announced comments, the first of which claims nearly 4 GiB
    // with seven bytes left: the block gives no tags and nothing is read beyond its end.
    EXPECT_EQ(FileTagParser::vorbisComments(le(0, 4) + le(3, 4) + le(0xFFFFFFF0, 4) + "TITLE=x"), Tags());
    EXPECT_EQ(FileTagParser::vorbisComments(QByteArray()), Tags());
}
