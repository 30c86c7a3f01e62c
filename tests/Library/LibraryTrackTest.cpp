/*
 * Checks how library tracks are searched, built, compared and hashed, together with the source
 * labels for BPM values and the stored list of categories. Expected search texts and keys are
 * computed with TextTools, so the byte-based routines of the track are held to the same folding as
 * the rest of the library. Rows made by the builder must share memory for repeated texts and still
 * behave as independent values. The category tests work on one key in Settings, state that
 * outlives a single test, so each of them removes that key before it starts.
 */
#include "Library/LibraryTrack.h"
#include "Core/Settings.h"
#include "Core/TextTools.h"
#include "Library/BPMSource.h"
#include "Library/CategoryList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// The title and the album are equal, and the file name repeats them with a number and an
// extension. Notes, category and the numeric values stay unset, which the equality test relies on
// when it sets a number to zero and expects a difference.
LibraryTrack beatlesHelp() {
    LibraryTrack track;
    track.setPath(QStringLiteral("/Music/Beatles/01 Help!.mp3"));
    track.setTitle(QStringLiteral("Help!"));
    track.setArtist(QStringLiteral("The Beatles"));
    track.setAlbum(QStringLiteral("Help!"));
    track.setGenre(QStringLiteral("Pop"));
    track.setYear(QStringLiteral("1965"));
    return track;
}

} // namespace

// Every word of the query must occur as a piece of the searched text, in any order and in any
// field. So "mp3" is found inside "01 Help!.mp3", while "help xyz" fails on its second word, and a
// query without words matches.
TEST(LibraryTrack, FreeTextSearchNeedsEveryWordSomewhereInTheSearchedFields) {
    const LibraryTrack help = beatlesHelp();
    LibraryTrack accented = beatlesHelp();
    accented.setTitle(QStringLiteral("Éénmaal Café"));
    accented.setCategory(QStringLiteral("Jingle"));
    // The rows hold references to the two tracks above, so those must outlive the table.
    const struct {
        const char* query;
        const LibraryTrack& track;
        bool matches;
    } cases[] = {
        {"", help, true},
        {"   ", help, true},
        {"beatles help", help, true},
        {"help beatles", help, true},
        {"BEATLES", help, true},
        {"xhelp", help, false},
        {"help xyz", help, false},
        {"mp3", help, true}, // the file name is searched with its extension
        {"01 help!", help, true},
        {"1965", help, true},
        {"beatleshelp", help, false},
        {"beatles help!", help, true},
        {"help! the", help, true},
        {"pop 1965", help, true},
        {"pop1965", help, false}, // never across two fields
        {"eenmaal cafe", accented, true},
        {"CAFÉ", accented, true},
        {"jingle", accented, true},
        {"help\tbeatles", help, false}, // a tab stays inside the word
    };
    for (const auto& c : cases) EXPECT_EQ(c.track.matches(QString::fromUtf8(c.query)), c.matches) << c.query;
}

TEST(LibraryTrack, TheSearchFoldIsTheLibraryFoldForEveryKindOfText) {
    // The per-character shortcut must agree with the one library-wide fold.
    const char* const texts[] = {"Beyoncé",
                                 "ÉÉNMAAL",
                                 "Motörhead",
                                 "Straße",
                                 "ΣΊΣΥΦΟΣ",
                                 "İstanbul",
                                 "Ærø",
                                 "ﬁne",
                                 "e\xCC\x81t\xC3\xA9",       // decomposed and composed accents
                                 "\xE1\x84\x80\xE1\x85\xA1", // Hangul jamo that compose
                                 "\xF0\x9F\x8E\xB5 muziek",  // outside the basic plane
                                 "\xE0\xAD\x87\xE0\xAC\xBE", // a spacing vowel sign that composes
                                 "Ǆemal",
                                 "Ⅻ",
                                 "Ｆｕｌｌ",
                                 "Ω Kelvin K",
                                 "\xC8\xBA"}; // Ⱥ, whose small letter takes three bytes to its two
    for (const char* text : texts) {
        const QString value = QString::fromUtf8(text);
        QStringList expected;
        // Only the space splits and empty pieces are dropped: "Ω Kelvin K" gives three words.
        // Splitting on other white space here would contradict the tab case of the matching test.
        for (const QString& word : value.split(' ', Qt::SkipEmptyParts))
            expected.append(TextTools::fold(word));
        EXPECT_EQ(LibraryTrack::searchWords(value), expected) << text;
        // Every searched part folds the same way, the file name of the path included.
        LibraryTrack track;
        for (const LibraryTrack::Text field :
             {LibraryTrack::Text::title, LibraryTrack::Text::artist, LibraryTrack::Text::album,
              LibraryTrack::Text::genre, LibraryTrack::Text::year, LibraryTrack::Text::category})
            track.setText(field, value);
        // The folder does not appear in the expected text below; only the name after the last
        // slash is searched.
        track.setPath("/Muziek/" + value);
        // Seven copies: the six fields set above plus the file name, with one space between
        // neighbours.
        const QString joined = QStringList(7, value).join(' ');
        EXPECT_EQ(track.searchText(), TextTools::fold(joined)) << text;
        // The buffer starts filled to show that the text is added behind what is there. The
        // returned offset counts from the start of the whole buffer, prefix included, so it can be
        // passed straight to mid().
        QByteArray appended("prefix");
        const qsizetype fileNameAt = track.appendSearchText(appended);
        EXPECT_EQ(appended, "prefix" + TextTools::fold(joined).toUtf8()) << text;
        EXPECT_EQ(appended.mid(fileNameAt), TextTools::fold(value).toUtf8()) << text;
        EXPECT_TRUE(track.matches(value)) << text;
    }
}

// The key is made directly from UTF-8 bytes and must equal the one TextTools makes from a QString,
// also for empty text and text of punctuation alone.
TEST(LibraryTrack, MatchKeysFromUTF8AreTheLibraryKey) {
    const char* const texts[] = {"The Beatles",
                                 "  Help!  (Remastered 2009) ",
                                 "Café del Mar",
                                 "ÉÉN--twee",
                                 "Motörhead",
                                 "Straße",
                                 "ΣΊΣΥΦΟΣ",
                                 "e\xCC\x81t\xC3\xA9",
                                 "\xF0\x9F\x8E\xB5 muziek",
                                 "Ｆｕｌｌ width",
                                 "日本語の歌",
                                 "\xC8\xBA",
                                 "",
                                 "!!!",
                                 "a_b.c"};
    for (const char* text : texts) {
        // One byte is already present, so a routine that cleared or overwrote the buffer would
        // fail.
        QByteArray key("x");
        LibraryTrack::appendMatchKey(text, key);
        EXPECT_EQ(key, "x" + TextTools::key(QString::fromUtf8(text)).toUtf8()) << text;
    }
}

TEST(LibraryTrack, RowsReadTogetherShareTheirTextsAndStayValuesOfTheirOwn) {
    using Text = LibraryTrack::Text;
    LibraryTrack::Builder builder;
    // The path is set before the title, because setTitleFromPath() gets nothing but the track to
    // derive it from. The artist is the one text passed with true as last argument, and it is the
    // one whose bytes are compared for sharing below.
    const auto add = [&](const QByteArray& path, const QByteArray& artist, bool storedTitle) {
        LibraryTrack track = builder.row();
        builder.setText(track, Text::path, path.constData(), path.size(), false);
        builder.setText(track, Text::artist, artist.constData(), artist.size(), true);
        if (storedTitle) builder.setText(track, Text::title, "Titel", 5, false);
        else builder.setTitleFromPath(track);
        return track;
    };
    const LibraryTrack first = add("/m/Één.mp3", "Artiest", false);
    const LibraryTrack second = add("/m/.verborgen", "Artiest", false);
    const QByteArray invalid("Caf\xE9 \xC3", 7); // Latin-1 bytes and a cut-off character
    // This path ends in a slash and so has no file name; the row gets a stored title instead of a
    // derived one.
    LibraryTrack third = add("/m/map/", invalid, true);
    // The rows were handed out before this call, and their texts are read only after it.
    builder.finish();

    EXPECT_EQ(first.title(), QStringLiteral("Één"));
    EXPECT_EQ(second.title(), ".verborgen"); // a leading dot starts the name, not an extension
    EXPECT_EQ(third.title(), "Titel");
    // The repeated artist is stored once: both rows read the same bytes.
    EXPECT_EQ(first.bytes(Text::artist).data(), second.bytes(Text::artist).data());
    // Bytes that are not UTF-8 read as QString reads them, and are kept in that form.
    EXPECT_EQ(third.artist(), QString::fromUtf8(invalid));
    // The stored bytes are the re-encoded text, not the input: QString puts a replacement
    // character where bytes are invalid, and that takes three bytes in UTF-8.
    EXPECT_EQ(QByteArray(third.bytes(Text::artist).data(), qsizetype(third.bytes(Text::artist).size())),
              QString::fromUtf8(invalid).toUtf8());

    // A copy is a value: changing a text or a number of it leaves the row it came from.
    LibraryTrack copy = first;
    EXPECT_EQ(copy, first);
    EXPECT_EQ(qHash(copy), qHash(first));
    copy.setArtist(QStringLiteral("Ander"));
    copy.setMissing(true);
    EXPECT_EQ(first.artist(), "Artiest");
    EXPECT_FALSE(first.missing());
    // This row reads the same artist bytes as the first, so a change written in place through the
    // copy would show up here too.
    EXPECT_EQ(second.artist(), "Artiest");
    EXPECT_EQ(copy.artist(), "Ander");
    EXPECT_EQ(copy.title(), QStringLiteral("Één")); // the other texts come along
    EXPECT_EQ(copy.path(), QStringLiteral("/m/Één.mp3"));
    copy.setArtist(QStringLiteral("Artiest"));
    copy.setMissing(false);
    EXPECT_EQ(copy, first); // equal by content, whatever block holds the texts
    EXPECT_EQ(qHash(copy), qHash(first));
    EXPECT_TRUE(LibraryTrack().isEmpty(Text::notes));
    EXPECT_EQ(LibraryTrack(), LibraryTrack());
}

// Sorting needs a number for every row, so absent values get a fixed one. For the intro that is
// -1, which keeps a track without an intro apart from one whose intro is 0; for BPM and last
// played, absent and 0 sort alike.
TEST(LibraryTrack, DerivedValuesGiveFixedNumbersForAbsentValues) {
    LibraryTrack track;
    EXPECT_EQ(track.loudnessSort(), -100);
    EXPECT_EQ(track.bpmSort(), 0);
    EXPECT_EQ(track.introSort(), -1);
    EXPECT_EQ(track.lastPlayedSort(), 0);
    track.setLoudness(-14.5);
    track.setBPM(121.5);
    track.setIntro(8);
    track.setLastPlayed(1.7e9);
    EXPECT_EQ(track.loudnessSort(), -14.5);
    EXPECT_EQ(track.bpmSort(), 121.5);
    EXPECT_EQ(track.introSort(), 8);
    EXPECT_EQ(track.lastPlayedSort(), 1.7e9);

    // The year is the first four digits in a row, wherever they stand: "ca. 20231" skips the
    // letters and gives 2023, while "99" is too short and gives no value.
    const std::pair<const char*, std::optional<int>> years[] = {
        {"1999-05-01", 1999}, {"99", std::nullopt}, {"ca. 20231", 2023}, {"", std::nullopt}, {"2003", 2003}};
    // One track is reused, so a value derived from the previous text must not linger: "99" has to
    // give nothing right after 1999.
    for (const auto& [text, value] : years) {
        track.setYear(QString::fromUtf8(text));
        EXPECT_EQ(track.yearValue(), value) << text;
    }
}

TEST(LibraryTrack, EqualityAndHashCoverEveryFieldAndAbsentDiffersFromZero) {
    const LibraryTrack base = beatlesHelp();
    QList<LibraryTrack> variants;
    // Each change is applied to a fresh copy of the base, so a variant differs from it in the
    // changed field alone and a field left out of the comparison is noticed.
    const auto vary = [&](auto change) {
        LibraryTrack changed = base;
        change(changed);
        variants.append(changed);
    };
    vary([](LibraryTrack& t) { t.setPath(t.path() + QStringLiteral("x")); });
    vary([](LibraryTrack& t) { t.setDuration(1); });
    vary([](LibraryTrack& t) { t.setEdited(true); });
    vary([](LibraryTrack& t) { t.setHasMarkers(true); });
    vary([](LibraryTrack& t) { t.setAdded(5); });
    // The base has no loudness, so this sets apart "measured as zero" and "not known". The same
    // holds for the BPM, last played and intro variants, even where the sort value would be 0 in
    // both cases.
    vary([](LibraryTrack& t) { t.setLoudness(0.0); });
    vary([](LibraryTrack& t) { t.setBPM(0.0); });
    vary([](LibraryTrack& t) { t.setBPMSource(BPMSource::tag); });
    vary([](LibraryTrack& t) { t.setCategory(QStringLiteral("Jingle")); });
    vary([](LibraryTrack& t) { t.setLastPlayed(0.0); });
    vary([](LibraryTrack& t) { t.setPlayCount(1); });
    vary([](LibraryTrack& t) { t.setIntro(0.0); });
    vary([](LibraryTrack& t) { t.setMissing(true); });
    vary([](LibraryTrack& t) { t.setNotes(QStringLiteral("n")); });
    QSet<LibraryTrack> set{base};
    for (const LibraryTrack& variant : variants) {
        EXPECT_NE(variant, base);
        set.insert(variant);
    }
    // A set keeps one of each equal value, so 14 variants and the base give 15 only if the
    // variants also differ from one another.
    EXPECT_EQ(set.size(), variants.size() + 1);
    EXPECT_EQ(base.id(), base.path());
}

TEST(BPMSource, RawValuesCompareExactlyAndLabelsAreDutch) {
    // Each value must survive the trip to its raw text and back, since that text is what
    // identifies it.
    for (const BPMSource source : {BPMSource::tag, BPMSource::measured, BPMSource::manual})
        EXPECT_EQ(bpmSourceFromString(toString(source)), source);
    // Case counts here, unlike in category names: a capital makes the text unknown, and unknown or
    // null text gives no value instead of a default.
    EXPECT_EQ(bpmSourceFromString(QStringLiteral("Manual")), std::nullopt);
    EXPECT_EQ(bpmSourceFromString(QString()), std::nullopt);
    EXPECT_EQ(label(BPMSource::tag), QStringLiteral("uit tag"));
    EXPECT_EQ(label(BPMSource::measured), QStringLiteral("gemeten"));
    EXPECT_EQ(label(BPMSource::manual), QStringLiteral("handmatig"));
}

TEST(CategoryList, StandardUntilAListOfTextsIsStored) {
    Settings::remove(CategoryList::settingsKey);
    const QStringList standard{"Jingle", "Station-ID", "Tune", "Promo", "Reclame"};
    EXPECT_EQ(CategoryList::standard(), standard);
    EXPECT_EQ(CategoryList::current(), standard);
    // Anything but a list of texts under the key reads as the standard list.
    for (const char* stored : {"\"Jingle\"", "{\"a\":1}", "[\"Jingle\", 3]", "not json"}) {
        // Written as raw text, so that malformed JSON can be stored as well. The mixed array is
        // refused as a whole; its valid "Jingle" is not kept.
        Settings::setText(CategoryList::settingsKey, QString::fromUtf8(stored));
        EXPECT_EQ(CategoryList::current(), standard) << stored;
    }
    Settings::setJson(CategoryList::settingsKey, QJsonDocument(QJsonArray{"Jingle", "Sponsor"}));
    EXPECT_EQ(CategoryList::current(), (QStringList{"Jingle", "Sponsor"}));
    // An empty array is a valid list, so it reads as no categories and does not fall back to the
    // standard names.
    Settings::setJson(CategoryList::settingsKey, QJsonDocument(QJsonArray{}));
    EXPECT_EQ(CategoryList::current(), QStringList());
}

TEST(CategoryList, AddingAppendsOnceIgnoringCaseAndStoresTheStandardNamesFirst) {
    Settings::remove(CategoryList::settingsKey);
    // The name is compared with the standard list even though nothing is stored yet, and "Jingle"
    // already covers it.
    CategoryList::add(QStringLiteral("jingle"));
    EXPECT_FALSE(Settings::contains(CategoryList::settingsKey)); // nothing written
    // The first real addition writes the five standard names along with the new one. Storing
    // "Sponsor" alone would make the standard names vanish, because a stored list replaces them.
    CategoryList::add(QStringLiteral("Sponsor"));
    const QStringList expected{"Jingle", "Station-ID", "Tune", "Promo", "Reclame", "Sponsor"};
    EXPECT_EQ(CategoryList::current(), expected);
    const auto stored = Settings::json(CategoryList::settingsKey);
    // This must stop the test on failure, as the next line dereferences the optional.
    ASSERT_TRUE(stored && stored->isArray());
    EXPECT_EQ(stored->array().toVariantList().size(), 6);
    // Now the duplicate is found in the stored list, and the spelling that was added first stays.
    CategoryList::add(QStringLiteral("SPONSOR"));
    EXPECT_EQ(CategoryList::current(), expected);
}
