/*
 * Builds ID3v2 tag bodies byte by byte in memory and checks what the parser reads from them, so no
 * audio file is needed. The frame helpers produce the layout of version 2, 3 or 4, and parseID3
 * gets the matching version number, the tag-wide flag byte and the body without the tag header.
 * Text decoding is also checked on its own, on the content of a frame including its leading
 * encoding byte. The tests share only small byte-building helpers and no state, so they can run in
 * any order.
 */
#include "Library/ID3v2Body.h"

#include "TagTestBytes.h"

#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using FileTagParser::decodeText;
using FileTagParser::parseID3;

namespace {

// Gives an optional so that expected texts and std::nullopt fit the same column of a table of
// cases.
std::optional<QString> text(const char* utf8) { return QString::fromUtf8(utf8); }

// What an unsynchronising writer stores: a 00 after every FF.
QByteArray unsynchronise(const QByteArray& bytes) {
    QByteArray out;
    for (const char c : bytes) {
        out.append(c);
        // The cast matters where char is signed: there the byte FF reads as -1 and would never
        // equal 0xFF. FF FF becomes FF 00 FF 00.
        if (std::uint8_t(c) == 0xFF) out.append('\0');
    }
    return out;
}

QByteArray utf16le(const QString& text) {
    QByteArray out;
    // One code unit at a time, low byte first: "Hé" gives 48 00 E9 00. No byte-order mark or
    // terminator is added, so callers put those in themselves.
    for (const QChar c : text) out += le(c.unicode(), 2);
    return out;
}

} // namespace

TEST(ID3v2Body, WholeTagUnsynchronisationIsUndoneBeforeTheFramesAreRead) {
    // The artist's 255-byte size field ends in FF, so its frame only lines up once the
    // inserted 00 bytes are gone again.
    const QByteArray artist = latin1Text(QByteArray(254, 'x').constData());
    // The FF in the title gains a 00 as well; left in place, it would shift the start of TPE1 by
    // one byte. The album comes last, so reading it shows that the walk stayed in step through
    // both frames.
    const QByteArray body =
        frame3("TIT2", latin1Text("a\xFF")) + frame3("TPE1", artist) + frame3("TALB", latin1Text("Album"));
    const auto tags = parseID3(3, 0x80, unsynchronise(body));
    EXPECT_EQ(tags.title, QString::fromLatin1("a\xFF"));
    EXPECT_EQ(tags.artist, QString(254, QLatin1Char('x')));
    EXPECT_EQ(tags.album, "Album");

    // Version 4 marks unsynchronisation per frame; the tag-wide flag alone changes nothing.
    const auto v4 = parseID3(4, 0x80, frame4("TIT2", QByteArray("\0a\xFF\0b", 5)));
    // The content is 00 61 FF 00 62. The 00 after the FF is kept and parts two Latin-1 values,
    // hence the slash; had it been removed, the title would be one value.
    EXPECT_EQ(v4.title, QString::fromLatin1("a\xFF / b"));
}

TEST(ID3v2Body, TheExtendedHeaderIsSkipped) {
    const QByteArray frames = frame3("TIT2", latin1Text("Titel"));
    // Version 3: the size excludes its own four bytes.
    EXPECT_EQ(parseID3(3, 0x40, be(6, 4) + QByteArray(6, '\0') + frames).title, "Titel");
    // Version 4: a syncsafe size that counts the whole extended header.
    EXPECT_EQ(
        parseID3(4, 0x40, syncsafeBytes(6) + QByteArray(2, '\0') + frame4("TIT2", latin1Text("Titel"))).title,
        "Titel");
    // An extended header that claims more than the body holds leaves nothing to read.
    EXPECT_EQ(parseID3(3, 0x40, be(0xFFFFFFFF, 4) + frames), TagReader::Tags());
    // Without the flag the same bytes are not skipped.
    EXPECT_EQ(parseID3(3, 0x00, frames).title, "Titel");
}

TEST(ID3v2Body, TheFrameWalkEndsAtTheFirstBadFrameAndKeepsWhatCameBefore) {
    const QByteArray title = frame3("TIT2", latin1Text("Titel"));
    const QByteArray artist = frame3("TPE1", latin1Text("Artiest"));
    const std::vector<std::pair<const char*, QByteArray>> endings{
        {"zero padding", QByteArray(64, '\0')},
        {"size past the end", QByteArray("TPE1") + be(1000, 4) + "\0\0" + latin1Text("Artiest")},
        {"size 0xFFFFFFFF", QByteArray("TPE1") + be(0xFFFFFFFF, 4) + "\0\0" + latin1Text("Artiest")},
        {"size zero", QByteArray("TPE1") + be(0, 4) + QByteArray(2, '\0') + artist},
        {"lower-case id", frame3("Tpe1", latin1Text("Artiest")) + artist},
        {"NUL in the id", frame3(QByteArray("TP\0"
                                            "1",
                                            4)
                                     .constData(),
                                 latin1Text("Artiest")) +
                              artist},
        {"cut-off header", QByteArray("TPE1\0\0")},
    };
    // Three of the tails (size zero, lower-case id, NUL in the id) have a readable TPE1 behind the
    // bad frame. The artist must still be empty, which shows that the walk stops there and does
    // not search for the next good frame.
    for (const auto& [what, tail] : endings) {
        const auto tags = parseID3(3, 0, title + tail);
        EXPECT_EQ(tags.title, "Titel") << what;
        EXPECT_FALSE(tags.artist) << what;
    }
    // Seven bytes cannot hold the ten-byte frame header, so no field is set.
    EXPECT_EQ(parseID3(3, 0, QByteArray("TIT2\0\0\0", 7)), TagReader::Tags());
    EXPECT_EQ(parseID3(3, 0, QByteArray()), TagReader::Tags());
}

TEST(ID3v2Body, FirstTextsWinAndNormalisedFieldsStayOpenUntilAFrameFits) {
    // Encoding 1, a little-endian mark, then two values each closed by a two-byte NUL. The last
    // terminator must not add an empty third artist.
    const QByteArray twoArtists = QByteArray("\1\xFF\xFE", 3) + utf16le(QStringLiteral("Artist A")) +
                                  QByteArray(2, '\0') + utf16le(QStringLiteral("Artist B")) +
                                  QByteArray(2, '\0');
    // The order of the frames is the test. "(80)" yields no genre, so Pop fills the field and Jazz
    // comes too late; "'99" yields no year, so TDRC does; a tempo of 0 is passed over for 120, and
    // the 90 in TXXX no longer counts.
    const QByteArray body = frame3("TIT2", latin1Text("Eerste")) + frame3("TIT2", latin1Text("Tweede")) +
                            frame3("TPE1", twoArtists) + frame3("TCON", latin1Text("(80)")) +
                            frame3("TCON", latin1Text("Pop")) + frame3("TCON", latin1Text("Jazz")) +
                            frame3("TYER", latin1Text("'99")) + frame3("TDRC", latin1Text("2004-05-01")) +
                            frame3("TBPM", latin1Text("0")) + frame3("TBPM", latin1Text("120")) +
                            frame3("TXXX", QByteArray("\0BPM\0"
                                                      "90",
                                                      7)) +
                            frame3("TALB", utf8Text("Één"));
    const auto tags = parseID3(3, 0, body);
    EXPECT_EQ(tags.title, "Eerste");
    EXPECT_EQ(tags.artist, "Artist A / Artist B");
    EXPECT_EQ(tags.genre, "Pop");
    EXPECT_EQ(tags.year, "2004");
    EXPECT_EQ(tags.bpm, 120.0);
    EXPECT_EQ(tags.album, text("Één"));

    // Genre 17 is Rock in the ID3v1 list. In brackets, in brackets with its name behind it, or as
    // a bare number, it must give the name once.
    EXPECT_EQ(parseID3(3, 0, frame3("TCON", latin1Text("(17)"))).genre, "Rock");
    EXPECT_EQ(parseID3(3, 0, frame3("TCON", latin1Text("(17)Rock"))).genre, "Rock");
    EXPECT_EQ(parseID3(4, 0, frame4("TCON", utf8Text("17"))).genre, "Rock");
    EXPECT_EQ(parseID3(4, 0, frame4("TDOR", latin1Text("1987"))).year, "1987");
}

TEST(ID3v2Body, VersionTwoReadsLikeVersionThree) {
    const std::vector<std::pair<const char*, const char*>> pairs{
        {"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TAL", "TALB"}, {"TCO", "TCON"}, {"TYE", "TYER"}, {"TBP", "TBPM"}};
    const std::vector<const char*> values{"Titel", "Artiest", "Album", "(17)", "1999", "128,25"};
    QByteArray v2, v3;
    for (size_t i = 0; i < pairs.size(); ++i) {
        v2 += frame2(pairs[i].first, latin1Text(values[i]));
        v3 += frame3(pairs[i].second, latin1Text(values[i]));
    }
    const auto tags = parseID3(2, 0, v2);
    EXPECT_EQ(tags, parseID3(3, 0, v3));
    // Two empty results would also be equal, so some values are checked by themselves.
    EXPECT_EQ(tags.title, "Titel");
    EXPECT_EQ(tags.genre, "Rock");
    // The comma counts as a decimal point and 128.25 is rounded up to one decimal.
    EXPECT_EQ(tags.bpm, 128.3);
}

TEST(ID3v2Body, FramesWhoseContentIsCompressedOrEncryptedAreSkipped) {
    // The same id as the unreadable frame before it: reading this title shows both that the walk
    // stepped over that frame by its size and that the frame did not claim the field.
    const QByteArray laterTitle = frame3("TIT2", latin1Text("Leesbaar"));
    // Version 3: compression 0x0080 (four size bytes first), encryption 0x0040.
    EXPECT_EQ(parseID3(3, 0, frame3("TIT2", be(20, 4) + "x\x9c\x01\x02", 0x0080) + laterTitle).title,
              "Leesbaar");
    EXPECT_EQ(parseID3(3, 0, frame3("TIT2", "\x80" + latin1Text("Geheim"), 0x0040) + laterTitle).title,
              "Leesbaar");
    // Version 4: compression 0x0008, encryption 0x0004.
    const QByteArray laterTitle4 = frame4("TIT2", latin1Text("Leesbaar"));
    // 0x0009 is compression plus 0x0001, the data length indicator, which accounts for the four
    // bytes in front.
    EXPECT_EQ(parseID3(4, 0, frame4("TIT2", be(20, 4) + "x\x9c\x01\x02", 0x0009) + laterTitle4).title,
              "Leesbaar");
    EXPECT_EQ(parseID3(4, 0, frame4("TIT2", "\x80" + latin1Text("Geheim"), 0x0004) + laterTitle4).title,
              "Leesbaar");
}

// Prefix bytes come before the encoding byte, so one left behind would be taken for the encoding.
// Flags 0x0041 announce one group byte and four length bytes; with those five gone, six remain:
// the encoding byte and the letters of Groep.
TEST(ID3v2Body, FramePrefixesAndPerFrameUnsynchronisationAreTakenOff) {
    // Version 3 group identity byte.
    EXPECT_EQ(parseID3(3, 0, frame3("TIT2", "\x07" + latin1Text("Groep"), 0x0020)).title, "Groep");
    // Version 4 group byte and data length indicator.
    EXPECT_EQ(parseID3(4, 0, frame4("TIT2", "\x07" + syncsafeBytes(6) + latin1Text("Groep"), 0x0041)).title,
              "Groep");
    // Version 4 frame unsynchronisation: the byte-order mark FF FE was stored as FF 00 FE.
    const QByteArray utf16 = QByteArray("\1\xFF\xFE", 3) + utf16le(QStringLiteral("ÿé"));
    // The letter ÿ is itself FF 00 in little-endian and is stored as FF 00 00. Just one 00 may go
    // after each FF, or the letter loses its high byte and the rest shifts.
    EXPECT_EQ(parseID3(4, 0, frame4("TIT2", unsynchronise(utf16), 0x0002)).title, QStringLiteral("ÿé"));
    // A prefix longer than the frame leaves nothing to read.
    EXPECT_EQ(parseID3(4, 0, frame4("TIT2", "\x07\x01", 0x0041)), TagReader::Tags());
}

TEST(ID3v2Body, SyncsafeNumbersIgnoreTheTopBits) {
    // Each byte gives seven bits, so four give 28. Below, 2 * 128 + 1 = 257.
    EXPECT_EQ(FileTagParser::syncsafe(QByteArray("\xFF\xFF\xFF\xFF", 4), 0), 0x0FFFFFFFu);
    EXPECT_EQ(FileTagParser::syncsafe(QByteArray("\x00\x00\x02\x01", 4), 0), 257u);
    // A version 4 frame size with its top bits set still reads as 6.
    const QByteArray frame = QByteArray("TIT2\x80\x80\x80\x86\0\0", 10) + latin1Text("Titel");
    // The artist is checked because it lies behind the title: it is found only if 80 80 80 86 was
    // read as 6.
    EXPECT_EQ(parseID3(4, 0, frame + frame4("TPE1", latin1Text("Artiest"))).artist, "Artiest");
}

// Literals holding a NUL need an explicit length, or they would end at it. Some are split because
// a hex escape takes in every hex digit that follows: "\xD8A" would be one escape.
TEST(ID3v2Body, TextFramesDecodeInEveryEncoding) {
    const QByteArray bom = "\xFF\xFE";
    const std::vector<std::tuple<const char*, QByteArray, std::optional<QString>>> cases{
        {"empty", QByteArray(), std::nullopt},
        {"encoding only", QByteArray(1, '\0'), std::nullopt},
        {"latin-1", QByteArray("\0Caf\xE9", 5), text("Café")},
        {"latin-1 values", QByteArray("\0 A \0\0B\n\0", 9), text("A / B")},
        {"only NULs and blanks", QByteArray("\0 \0\t\0", 5), std::nullopt},
        {"utf-16 LE mark", "\1" + bom + utf16le("Hé"), text("Hé")},
        {"utf-16 BE mark", QByteArray("\1\xFE\xFF\0H\0\xE9", 7), text("Hé")},
        {"utf-16 no mark", "\1" + utf16le("Hé"), text("Hé")},
        {"utf-16 odd length", "\1" + bom + utf16le("Hé") + "\x41", text("Hé")},
        {"utf-16 one byte", QByteArray("\1\x41", 2), std::nullopt},
        {"utf-16 mark per value",
         "\1" + bom + utf16le("A") + QByteArray(2, '\0') + QByteArray("\xFE\xFF\0B", 4), text("A / B")},
        {"utf-16 lone surrogate",
         "\1" + bom +
             QByteArray("\x3D\xD8"
                        "A\0",
                        4),
         text("\xEF\xBF\xBD"
              "A")},
        {"utf-16 BE", QByteArray("\2\0H\0\xE9\0\0", 7), text("Hé")},
        {"utf-8", utf8Text("Één\n"), text("Één")},
        {"utf-8 invalid", QByteArray("\3ab\xC3", 4), std::nullopt},
        {"unknown encoding as utf-8", QByteArray("\x09") + "Titel", text("Titel")},
    };
    // A text without content must come back as nullopt, not as an empty string. Broken input
    // differs by encoding: a lone surrogate becomes U+FFFD and the rest is kept, while an
    // unfinished UTF-8 sequence rejects the whole text.
    for (const auto& [what, data, expected] : cases) EXPECT_EQ(decodeText(data), expected) << what;
}
