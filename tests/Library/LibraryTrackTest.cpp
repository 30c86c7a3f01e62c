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

LibraryTrack beatlesHelp() {
    LibraryTrack track;
    track.path = QStringLiteral("/Music/Beatles/01 Help!.mp3");
    track.title = QStringLiteral("Help!");
    track.artist = QStringLiteral("The Beatles");
    track.album = QStringLiteral("Help!");
    track.genre = QStringLiteral("Pop");
    track.year = QStringLiteral("1965");
    return track;
}

} // namespace

TEST(LibraryTrack, FreeTextSearchNeedsEveryWordSomewhereInTheSearchedFields) {
    const LibraryTrack help = beatlesHelp();
    LibraryTrack accented = beatlesHelp();
    accented.title = QStringLiteral("Éénmaal Café");
    accented.category = QStringLiteral("Jingle");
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
                                 "Ω Kelvin K"};
    for (const char* text : texts) {
        const QString value = QString::fromUtf8(text);
        QStringList expected;
        for (const QString& word : value.split(' ', Qt::SkipEmptyParts))
            expected.append(TextTools::fold(word));
        EXPECT_EQ(LibraryTrack::searchWords(value), expected) << text;
        LibraryTrack track;
        track.title = value;
        LibraryTrack kept = track;
        kept.refreshSearchText();
        EXPECT_EQ(kept.searchText(), TextTools::fold(value + "      ")) << text;
        EXPECT_TRUE(kept.matches(value)) << text;
    }
}

TEST(LibraryTrack, TheKeptSearchTextFollowsARefreshAndIsNotPartOfTheValue) {
    LibraryTrack track = beatlesHelp();
    track.refreshSearchText();
    const LibraryTrack unfolded = beatlesHelp();
    EXPECT_EQ(track, unfolded);
    EXPECT_EQ(qHash(track), qHash(unfolded));
    EXPECT_EQ(track.searchText(), unfolded.searchText());
    track.title = QStringLiteral("Yesterday");
    track.refreshSearchText();
    EXPECT_TRUE(track.matches(QStringLiteral("yesterday")));
    EXPECT_FALSE(track.matchesWords(LibraryTrack::searchWords(QStringLiteral("help! 1965 mp3 xyz"))));
}

TEST(LibraryTrack, DerivedValuesGiveFixedNumbersForAbsentValues) {
    LibraryTrack track;
    EXPECT_EQ(track.loudnessSort(), -100);
    EXPECT_EQ(track.bpmSort(), 0);
    EXPECT_EQ(track.introSort(), -1);
    EXPECT_EQ(track.lastPlayedSort(), 0);
    track.loudness = -14.5;
    track.bpm = 121.5;
    track.intro = 8;
    track.lastPlayed = 1.7e9;
    EXPECT_EQ(track.loudnessSort(), -14.5);
    EXPECT_EQ(track.bpmSort(), 121.5);
    EXPECT_EQ(track.introSort(), 8);
    EXPECT_EQ(track.lastPlayedSort(), 1.7e9);

    const std::pair<const char*, std::optional<int>> years[] = {
        {"1999-05-01", 1999}, {"99", std::nullopt}, {"ca. 20231", 2023}, {"", std::nullopt}, {"2003", 2003}};
    for (const auto& [text, value] : years) {
        track.year = QString::fromUtf8(text);
        EXPECT_EQ(track.yearValue(), value) << text;
    }
}

TEST(LibraryTrack, EqualityAndHashCoverEveryFieldAndAbsentDiffersFromZero) {
    const LibraryTrack base = beatlesHelp();
    QList<LibraryTrack> variants;
    const auto vary = [&](auto change) {
        LibraryTrack changed = base;
        change(changed);
        variants.append(changed);
    };
    vary([](LibraryTrack& t) { t.path += QStringLiteral("x"); });
    vary([](LibraryTrack& t) { t.duration = 1; });
    vary([](LibraryTrack& t) { t.edited = true; });
    vary([](LibraryTrack& t) { t.hasMarkers = true; });
    vary([](LibraryTrack& t) { t.added = 5; });
    vary([](LibraryTrack& t) { t.loudness = 0.0; });
    vary([](LibraryTrack& t) { t.bpm = 0.0; });
    vary([](LibraryTrack& t) { t.bpmSource = BPMSource::tag; });
    vary([](LibraryTrack& t) { t.category = QStringLiteral("Jingle"); });
    vary([](LibraryTrack& t) { t.lastPlayed = 0.0; });
    vary([](LibraryTrack& t) { t.playCount = 1; });
    vary([](LibraryTrack& t) { t.intro = 0.0; });
    vary([](LibraryTrack& t) { t.missing = true; });
    vary([](LibraryTrack& t) { t.notes = QStringLiteral("n"); });
    QSet<LibraryTrack> set{base};
    for (const LibraryTrack& variant : variants) {
        EXPECT_NE(variant, base);
        set.insert(variant);
    }
    EXPECT_EQ(set.size(), variants.size() + 1);
    EXPECT_EQ(base.id(), base.path);
}

TEST(BPMSource, RawValuesCompareExactlyAndLabelsAreDutch) {
    for (const BPMSource source : {BPMSource::tag, BPMSource::measured, BPMSource::manual})
        EXPECT_EQ(bpmSourceFromString(toString(source)), source);
    EXPECT_EQ(bpmSourceFromString(QStringLiteral("Manual")), std::nullopt);
    EXPECT_EQ(bpmSourceFromString(QString()), std::nullopt);
    EXPECT_EQ(label(BPMSource::tag), QStringLiteral("uit tag"));
    EXPECT_EQ(label(BPMSource::measured), QStringLiteral("gemeten"));
    EXPECT_EQ(label(BPMSource::manual), QStringLiteral("handmatig"));
}

TEST(CategoryList, StandardUntilAListOfTextsIsStored) {
    const QStringList standard{"Jingle", "Station-ID", "Tune", "Promo", "Reclame"};
    EXPECT_EQ(CategoryList::standard(), standard);
    EXPECT_EQ(CategoryList::current(), standard);
    // Anything but a list of texts under the key reads as the standard list.
    for (const char* stored : {"\"Jingle\"", "{\"a\":1}", "[\"Jingle\", 3]", "not json"}) {
        Settings::setText(CategoryList::settingsKey, QString::fromUtf8(stored));
        EXPECT_EQ(CategoryList::current(), standard) << stored;
    }
    Settings::setJson(CategoryList::settingsKey, QJsonDocument(QJsonArray{"Jingle", "Sponsor"}));
    EXPECT_EQ(CategoryList::current(), (QStringList{"Jingle", "Sponsor"}));
    Settings::setJson(CategoryList::settingsKey, QJsonDocument(QJsonArray{}));
    EXPECT_EQ(CategoryList::current(), QStringList());
}

TEST(CategoryList, AddingAppendsOnceIgnoringCaseAndStoresTheStandardNamesFirst) {
    CategoryList::add(QStringLiteral("jingle"));
    EXPECT_FALSE(Settings::contains(CategoryList::settingsKey)); // nothing written
    CategoryList::add(QStringLiteral("Sponsor"));
    const QStringList expected{"Jingle", "Station-ID", "Tune", "Promo", "Reclame", "Sponsor"};
    EXPECT_EQ(CategoryList::current(), expected);
    const auto stored = Settings::json(CategoryList::settingsKey);
    ASSERT_TRUE(stored && stored->isArray());
    EXPECT_EQ(stored->array().toVariantList().size(), 6);
    CategoryList::add(QStringLiteral("SPONSOR"));
    EXPECT_EQ(CategoryList::current(), expected);
}
