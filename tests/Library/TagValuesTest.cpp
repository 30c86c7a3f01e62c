/*
 * Feeds raw tag texts to the static cleaners of TagReader and compares the results with tables of
 * expected values, without reading a file. An empty optional stands for a text that yields no
 * value, which is different from text kept as it was. Genre cleaning depends on the order of the
 * id3Genres list, because a number in a tag is an index into it; the last test therefore checks
 * the list and the cleaner against each other. The merge of two tag sets through fillIn is tested
 * separately.
 */
#include "Library/TagReader.h"

#include "TagPrinters.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {
// Wraps the literal in an optional, so that it can stand beside nullopt in the tables below.
std::optional<QString> text(const char* value) { return QString::fromUtf8(value); }
} // namespace

// Numbers 0 to 79 are looked up, bare or in parentheses, and text after a parenthesised number
// wins over it: (17)Rock & Roll gives Rock & Roll. That remainder is not looked up again, so
// (17)(18) gives (18) and not Techno. 80 and -1 lie outside the table and give nothing, yet a
// number of twenty digits stays as text. Malformed references such as "(17" and "( 17)" also stay
// as they are.
TEST(TagValues, GenreTextsAreCleanedAsTheTableSays) {
    // The NUL goes in as a QChar because text() takes a C string, which would end there. Cleaning
    // turns it into a " / " between the values.
    const QString nulJoined = QStringLiteral("Pop") + QChar(0) + QStringLiteral("Rock");
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"Rock", text("Rock")},
        {"(17)", text("Rock")},
        {"17", text("Rock")},
        {"(17)Rock", text("Rock")},
        {"+5", text("Funk")},
        {"(80)", std::nullopt},
        {"80", std::nullopt},
        {"-1", std::nullopt},
        {"(RX)", text("(RX)")},
        {"(CR)", text("(CR)")},
        {"()", text("()")},
        {"(17)Rock & Roll", text("Rock & Roll")},
        {"(17)(18)", text("(18)")},
        {"( 17)", text("( 17)")},
        {nulJoined, text("Pop / Rock")},
        {"Rock / Pop", text("Rock / Pop")},
        {"(17", text("(17")},
        {" (0) ", text("Blues")},
        {"99999999999999999999", text("99999999999999999999")}};
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(TagReader::cleanGenre(raw), expected) << raw.toStdString();
}

TEST(TagValues, TheGenreTableHasEightyNames) {
    // An assertion rather than an expectation, so that a shorter list stops the test before the
    // indexing below reads past its end.
    ASSERT_EQ(TagReader::id3Genres().size(), 80);
    EXPECT_EQ(TagReader::id3Genres()[40], "Alternative Rock");
    EXPECT_EQ(TagReader::id3Genres()[67], "Psychedelic");
    EXPECT_EQ(TagReader::id3Genres()[79], "Hard Rock");
}

// The first four digits in a row count, wherever they stand: 05/2023 skips the two-digit month,
// '99 / 2001 skips the short year, and 12345 is cut to 1234 rather than refused.
TEST(TagValues, YearsAreTheFirstFourDigits) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"1999", text("1999")},       {"05/2023", text("2023")},          {"", std::nullopt},
        {"2003-05-01", text("2003")}, {"2004-05-01T10:00", text("2004")}, {"12345", text("1234")},
        {"'99", std::nullopt},        {"'99 / 2001", text("2001")}};
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(TagReader::fourDigitYear(raw), expected) << raw.toStdString();
}

// The limits of 40 and 250 are inclusive and apply before rounding to one decimal. 249.96 is
// accepted and becomes 250.0, while 250.04 and 39.96 are refused although they would round to
// 250.0 and 40.0. A decimal comma works like a point, so 128,25 becomes 128.3, and words around
// the number are ignored.
TEST(TagValues, TempoTextsAreReadBetweenFortyAndTwoHundredFifty) {
    const std::vector<std::pair<QString, std::optional<double>>> cases{
        {"120", 120.0},           {"120 BPM", 120.0},      {"bpm: 98,5", 98.5}, {"1.234,5", std::nullopt},
        {"300", std::nullopt},    {"geen", std::nullopt},  {"128,25", 128.3},   {"249.96", 250.0},
        {"250.04", std::nullopt}, {"39.96", std::nullopt}, {"40", 40.0},        {"250", 250.0}};
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(TagReader::bpmValue(raw), expected) << raw.toStdString();
}

TEST(TagValues, FillingInKeepsPresentFieldsAndTakesTheRest) {
    TagReader::Tags own;
    own.title = "Eigen";
    own.bpm = 120.0;
    TagReader::Tags other;
    other.title = "Ander";
    other.artist = "Artiest";
    other.bpm = 90.0;
    other.year = "2001";
    // The title and tempo are set on both sides with different values, so an overwrite would show.
    // Artist and year are set only in the other set and have to be taken over.
    own.fillIn(other);
    EXPECT_EQ(own.title, "Eigen");
    EXPECT_EQ(own.artist, "Artiest");
    EXPECT_EQ(own.year, "2001");
    EXPECT_EQ(own.bpm, 120.0);
    // Absent on both sides, the album has to stay absent and not turn into an empty text.
    EXPECT_FALSE(own.album);
}

// The whole table as the ID3v1 numbering has it: stored genre references and other
// programs' files depend on every name at its number.
TEST(TagValues, TheGenreTableIsTheWholeID3v1List) {
    // The position in this list is the genre number, counted from 0: Blues is 0, Rock is 17 and
    // Hard Rock is 79. An inserted or moved name shifts the meaning of the numbers after it.
    const QStringList expected{"Blues",
                               "Classic Rock",
                               "Country",
                               "Dance",
                               "Disco",
                               "Funk",
                               "Grunge",
                               "Hip-Hop",
                               "Jazz",
                               "Metal",
                               "New Age",
                               "Oldies",
                               "Other",
                               "Pop",
                               "R&B",
                               "Rap",
                               "Reggae",
                               "Rock",
                               "Techno",
                               "Industrial",
                               "Alternative",
                               "Ska",
                               "Death Metal",
                               "Pranks",
                               "Soundtrack",
                               "Euro-Techno",
                               "Ambient",
                               "Trip-Hop",
                               "Vocal",
                               "Jazz+Funk",
                               "Fusion",
                               "Trance",
                               "Classical",
                               "Instrumental",
                               "Acid",
                               "House",
                               "Game",
                               "Sound Clip",
                               "Gospel",
                               "Noise",
                               "Alternative Rock",
                               "Bass",
                               "Soul",
                               "Punk",
                               "Space",
                               "Meditative",
                               "Instrumental Pop",
                               "Instrumental Rock",
                               "Ethnic",
                               "Gothic",
                               "Darkwave",
                               "Techno-Industrial",
                               "Electronic",
                               "Pop-Folk",
                               "Eurodance",
                               "Dream",
                               "Southern Rock",
                               "Comedy",
                               "Cult",
                               "Gangsta",
                               "Top 40",
                               "Christian Rap",
                               "Pop/Funk",
                               "Jungle",
                               "Native American",
                               "Cabaret",
                               "New Wave",
                               "Psychedelic",
                               "Rave",
                               "Showtunes",
                               "Trailer",
                               "Lo-Fi",
                               "Tribal",
                               "Acid Punk",
                               "Acid Jazz",
                               "Polka",
                               "Retro",
                               "Musical",
                               "Rock & Roll",
                               "Hard Rock"};
    // Guards expected[i] in the loop below against a list that was edited to another length.
    ASSERT_EQ(expected.size(), 80);
    EXPECT_EQ(TagReader::id3Genres(), expected);
    for (int i = 0; i < 80; ++i) {
        // Both spellings of a number have to reach the same name, so 14 and (14) both give R&B.
        EXPECT_EQ(TagReader::cleanGenre(QStringLiteral("(%1)").arg(i)), expected[i]) << i;
        EXPECT_EQ(TagReader::cleanGenre(QString::number(i)), expected[i]) << i;
    }
}
