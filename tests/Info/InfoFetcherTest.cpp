/*
 * Checks InfoFetcher from its text helpers up to whole lookups, whose HTTP requests go to a local
 * peer with scripted answers. A fixture test sets the peer's route, builds a fetcher with make(),
 * and calls run(), which keeps the event loop going until the callback delivers a result.
 * Assertions then read the result and the requests the peer recorded. The fixture's pauses run on
 * a manual clock, so gaps between requests can be compared exactly; the last test leaves the pause
 * function empty and allows a tolerance instead.
 */
#include "Info/InfoFetcher.h"
#include "support/InfoServicePeer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace vorn;
using namespace vorn::test;
using Kind = InfoFetcher::Result::Kind;

namespace {

// ---- the texts of the pipeline ------------------------------------------------------

TEST(InfoTexts, TitlesLoseVersionNotesBracketsAndGuests) {
    // A tail after the last separator goes only when it reads as a version note or a number, so
    // "Part Two" stays. Bracket and tail removal work together: "Song (Live) - 2011 Remaster"
    // loses both. "(Intro)" stays whole, as taking the bracket away would leave an empty title.
    const std::pair<const char*, const char*> cases[] = {
        {"Song (Remastered 2011)", "Song"},
        {"Song [Live]", "Song"},
        {"Song - Radio Edit", "Song"},
        {"Song – 2011", "Song"},
        {"Song - Live at Wembley", "Song"},
        {"Song - Part Two", "Song - Part Two"},
        {"Song feat. Someone", "Song"},
        {"Song FT Someone", "Song"},
        {"(Intro)", "(Intro)"},
        {"Song (Live) - 2011 Remaster", "Song"},
        {"Song -", "Song -"},                 // the separator needs its blank after it
        {"Song - ", "Song"},                  // an empty tail counts as a number tail
        {"A - B - Mono", "A - B"},            // only the last occurrence
        {"\tSong\u00a0 ", "Song"},            // tabs and no-break spaces trimmed
        {"Song\n", "Song\n"},                 // line breaks are not
    };
    for (const auto& [title, clean] : cases)
        EXPECT_EQ(InfoFetcher::cleanTitle(QString::fromUtf8(title)), QString::fromUtf8(clean)) << title;
}

TEST(InfoTexts, MainArtistKeepsTheFirstCredit) {
    // Separators match in either case but need blanks around them, which is why "Boxer" and
    // "Xzibit" keep their x. A cut that would leave nothing before it is not made, so " & Band"
    // stays. A comma does not separate, hence "Earth, Wind".
    const std::pair<const char*, const char*> cases[] = {
        {"Artist feat. Guest", "Artist"}, {"Artist with Band", "Artist"}, {"Artist vs. Other", "Artist"},
        {"Artist x Other", "Artist"},     {"Artist AND Other", "Artist"}, {"Earth, Wind & Fire", "Earth, Wind"},
        {" & Band", " & Band"},           {"Doe en Zoon", "Doe"},         {"AC/DC", "AC/DC"},
        {"Simon + Garfunkel", "Simon"},   {"Boxer", "Boxer"},             {"Xzibit", "Xzibit"},
    };
    for (const auto& [artist, main] : cases)
        EXPECT_EQ(InfoFetcher::mainArtist(QString::fromUtf8(artist)), QString::fromUtf8(main)) << artist;
}

TEST(InfoTexts, WikidataDatesInTheThreeLanguages) {
    struct Case {
        const char* time;
        int precision;
        const char* nl;
        const char* en;
        const char* de;
    };
    // Precision 11 asks for the day, 10 for the month, and 9 or 7 for the year alone. A month or
    // day that cannot exist drops the text to the year form instead of rejecting the date: month
    // 13 at precision 11 still gives "in 1950".
    const Case cases[] = {
        {"+1950-03-12T00:00:00Z", 11, "12 maart 1950", "12 March 1950", "12. März 1950"},
        {"+1950-03-12T00:00:00Z", 10, "maart 1950", "March 1950", "März 1950"},
        {"+1950-03-12T00:00:00Z", 9, "in 1950", "in 1950", "1950"},
        {"+1950-03-00T00:00:00Z", 11, "in 1950", "in 1950", "1950"},  // day 00: the year form
        {"+1950-13-12T00:00:00Z", 11, "in 1950", "in 1950", "1950"},  // month out of range
        {"+1950-00-00T00:00:00Z", 10, "in 1950", "in 1950", "1950"},
        {"-0044-03-15T00:00:00Z", 11, "15 maart 44", "15 March 44", "15. März 44"}, // no sign, no zeros
        {"+0001-01-01T00:00:00Z", 7, "in 1", "in 1", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InfoFetcher::formatDate(c.time, c.precision, "nl"), QString::fromUtf8(c.nl)) << c.time;
        EXPECT_EQ(InfoFetcher::formatDate(c.time, c.precision, "en"), QString::fromUtf8(c.en)) << c.time;
        EXPECT_EQ(InfoFetcher::formatDate(c.time, c.precision, "de"), QString::fromUtf8(c.de)) << c.time;
    }
    // Input that does not parse as a signed full date gives no value at all, not even the year
    // form. That covers a missing sign, a missing day, a letter in the year, a doubled sign and a
    // year of eleven digits.
    for (const char* absurd : {"+99999999999-01-01T00:00:00Z", "1950", "+1950-03", "", "+19x0-03-12T00:00:00Z",
                               "++1950-03-12"})
        EXPECT_EQ(InfoFetcher::formatDate(absurd, 11, "nl"), std::nullopt) << absurd;
}

TEST(InfoTexts, ShorteningCountsCharactersAsTheyAreSeen) {
    const QString exact(420, QLatin1Char('a'));
    EXPECT_EQ(InfoFetcher::shorten(exact, 420), exact);
    // The ellipsis comes on top of the limit, so this result is 421 characters long.
    EXPECT_EQ(InfoFetcher::shorten(exact + u'b', 420), exact + QChar(0x2026));
    // The first 24 characters end in "Een zin. Nog een zin. En". The cut moves back to the
    // sentence end at character 21, and a text ending on a whole sentence gets no ellipsis.
    EXPECT_EQ(InfoFetcher::shorten(QStringLiteral("Een zin. Nog een zin. En dan nog veel meer"), 24),
              QStringLiteral("Een zin. Nog een zin."));
    // "é" written as e with a combining accent is one character, and a flag is one.
    const QString accented = QStringLiteral("e\u0301e\u0301e\u0301");
    // Six UTF-16 units but three visible characters, so a limit of 3 leaves the text alone.
    // Counting units would cut it and could part a letter from its accent.
    EXPECT_EQ(InfoFetcher::shorten(accented, 3), accented);
    EXPECT_EQ(InfoFetcher::shorten(accented, 2), QStringLiteral("e\u0301e\u0301\u2026"));
    // One flag takes two code points, or four UTF-16 units. A limit of 2 therefore keeps eight
    // units, and a cut between the halves of a flag would show stray letters.
    const QString flags = QString::fromUtf8("🇳🇱🇩🇪🇬🇧");
    EXPECT_EQ(InfoFetcher::shorten(flags, 2), QString::fromUtf8("🇳🇱🇩🇪…"));
}

TEST(InfoTexts, LanguagesLabelsRegionsAndIdentifiers) {
    // The asked language comes first, then English, then Dutch, with no language twice. The order
    // matters because later steps try the languages in turn.
    EXPECT_EQ(InfoFetcher::wikiLangs("de"), QStringList({"de", "en", "nl"}));
    EXPECT_EQ(InfoFetcher::wikiLangs("en"), QStringList({"en", "nl"}));
    EXPECT_EQ(InfoFetcher::wikiLangs("nl"), QStringList({"nl", "en"}));
    // The Dutch label holds a number, so both calls below end at the English one: the first
    // because the Dutch value is no string, the second because there is no German label.
    const QJsonObject labels = QJsonDocument::fromJson(R"j({"en":{"value":"London"},"nl":{"value":7}})j").object();
    EXPECT_EQ(InfoFetcher::label(labels, "nl"), "London"); // a label of another type does not count
    EXPECT_EQ(InfoFetcher::label(labels, "de"), "London");
    EXPECT_EQ(InfoFetcher::label(std::nullopt, "nl"), std::nullopt);

    EXPECT_EQ(InfoFetcher::regionName("GB", "nl"), QStringLiteral("Verenigd Koninkrijk"));
    EXPECT_EQ(InfoFetcher::regionName("GB", "en"), QStringLiteral("United Kingdom"));
    EXPECT_EQ(InfoFetcher::regionName("NL", "de"), QStringLiteral("Niederlande"));
    // "XW" has the right shape but names no region; the others fail on length or on characters
    // that are not letters. None of them may come back as if the code itself were a name.
    for (const char* code : {"XW", "", "GBR", "G1", "../"}) EXPECT_EQ(InfoFetcher::regionName(code, "nl"), std::nullopt) << code;

    // The value ends up between double quotes in a search query. A bare quote would end the phrase
    // early, and a bare backslash would escape whatever follows it.
    EXPECT_EQ(InfoFetcher::escapeQueryValue(R"j(a\b"c)j"), R"j(a\\b\"c)j");
    EXPECT_TRUE(InfoFetcher::isArtistID("0383dadf-2a4e-4d10-a46a-e9e041da8eb3"));
    // Artist identifiers become part of a URL path, so the whole string has to match. The entry
    // with a newline at its end matters because a pattern closed with a dollar sign would accept
    // it.
    for (const char* bad : {"../x", "0383dadf-2a4e-4d10-a46a-e9e041da8eb", "0383dadf-2a4e-4d10-a46a-e9e041da8eb3\n",
                            "0383dadf-2a4e-4d10-a46a-e9e041da8eb3/..", ""})
        EXPECT_FALSE(InfoFetcher::isArtistID(bad)) << bad;
    EXPECT_TRUE(InfoFetcher::isItemID("Q15862"));
    // A capital Q followed by digits and nothing else. "P19" is a property, not an item, and is
    // refused as well.
    for (const char* bad : {"Q", "q1", "Q1/..", "Q1\n", "Q1?x", "P19"}) EXPECT_FALSE(InfoFetcher::isItemID(bad)) << bad;
}

TEST(InfoTexts, HostsFromTheEnvironmentOnlyOverHttpsOrToThisMachine) {
    // Nothing is contacted here; the addresses are only parsed. Plain http is accepted for this
    // machine, under its number or as localhost, and https for other hosts.
    qputenv("VORN_INFO_MUSICBRAINZ", "http://127.0.0.1:9/mb");
    qputenv("VORN_INFO_ITUNES", "http://192.0.2.7/it"); // plain http elsewhere: the public host stays
    qputenv("VORN_INFO_WIKIDATA", "https://data.example.org");
    qputenv("VORN_INFO_WIKIPEDIA", "http://localhost:9/wp/{lang}");
    const InfoFetcher::Hosts hosts = InfoFetcher::Hosts::fromEnvironment();
    // Cleared before the first check, since the variables belong to the whole process and would
    // otherwise redirect whatever reads them later.
    for (const char* name : {"VORN_INFO_MUSICBRAINZ", "VORN_INFO_ITUNES", "VORN_INFO_WIKIDATA", "VORN_INFO_WIKIPEDIA"})
        qunsetenv(name);
    EXPECT_EQ(hosts.musicBrainz, QUrl("http://127.0.0.1:9/mb"));
    // A refused value costs only its own service the override; the other three still take theirs.
    EXPECT_EQ(hosts.iTunes, InfoFetcher::Hosts::standard().iTunes);
    EXPECT_EQ(hosts.wikidata, QUrl("https://data.example.org"));
    // The placeholder stays in the stored text and is filled in per call, so one setting serves
    // every language.
    EXPECT_EQ(hosts.wikipediaFor("de"), QUrl("http://localhost:9/wp/de"));
    EXPECT_EQ(InfoFetcher::Hosts::standard().wikipediaFor("nl"), QUrl("https://nl.wikipedia.org"));
    EXPECT_EQ(InfoFetcher::Hosts::standard().musicBrainz.scheme(), "https");
}

// ---- lookups against the services' stand-in ---------------------------------------

constexpr const char* queenID = "0383dadf-2a4e-4d10-a46a-e9e041da8eb3";

// One band's answers, as the services give them (shortened to the members read).
InfoServicePeer::Reply queen(const InfoServicePeer::Request& request) {
    const QString path = request.path;
    if (path == "/mb/ws/2/recording") {
        // Only this exact query finds the song. A change in how the query is put together shows up
        // as a missing release line rather than passing unnoticed.
        if (request.value("query") != R"j(recording:"Bohemian Rhapsody" AND artist:"Queen")j") return InfoServicePeer::json(R"j({"recordings":[]})j");
        // Most entries are there to be passed over. The compilation is older than the studio album
        // and the single is no album, so "A Night at the Opera" has to win. The years 1960 to 1962
        // belong to a low score, a missing score and another artist, and none of them may reach
        // the text. The first title matches only after its remaster note is removed.
        return InfoServicePeer::json(R"j({"recordings":[
            {"score":100,"title":"Bohemian Rhapsody (Remastered 2011)","first-release-date":"1975-10-31",
             "artist-credit":[{"name":"Queen","joinphrase":"","artist":{"id":"0383dadf-2a4e-4d10-a46a-e9e041da8eb3"}}],
             "releases":[
               {"title":"Greatest Hits","date":"1974-01-01","release-group":{"primary-type":"Album","secondary-types":["Compilation"]}},
               {"title":"A Night at the Opera","date":"1975-11-21","release-group":{"primary-type":"Album","secondary-types":[]}},
               {"title":"Bohemian Rhapsody","date":"1975-10-31","release-group":{"primary-type":"Single"}}]},
            {"score":84,"title":"Bohemian Rhapsody","first-release-date":"1960",
             "releases":[{"title":"Vroeg","date":"1960","release-group":{"primary-type":"Album"}}]},
            {"title":"Bohemian Rhapsody","first-release-date":"1961"},
            {"score":95,"title":"Bohemian Rhapsody","first-release-date":"1962","artist-credit":[{"name":"Anderen"}]}
        ]})j");
    }
    // The relation of type "url" also points at an item, but only the one of type "wikidata"
    // counts. Following Q1 would end in a 404 and lose everything Wikidata adds.
    if (path == QStringLiteral("/mb/ws/2/artist/") + queenID)
        return InfoServicePeer::json(R"j({"name":"Queen","type":"Group","country":"GB","relations":[
            {"type":"url","url":{"resource":"https://www.wikidata.org/wiki/Q1"}},
            {"type":"wikidata","url":{"resource":"https://www.wikidata.org/wiki/Q15862"}}]})j");
    // The deprecated claim comes first, so taking the first entry would give 1969 instead of 1970.
    // The place of formation is just an identifier, Q84, whose name needs a request of its own.
    if (path == "/wd/wiki/Special:EntityData/Q15862.json")
        return InfoServicePeer::json(R"j({"entities":{"Q15862":{
            "labels":{"nl":{"value":"Queen"},"en":{"value":"Queen"}},
            "claims":{
              "P571":[{"rank":"deprecated","mainsnak":{"datavalue":{"value":{"time":"+1969-00-00T00:00:00Z","precision":9}}}},
                      {"rank":"normal","mainsnak":{"datavalue":{"value":{"time":"+1970-00-00T00:00:00Z","precision":9}}}}],
              "P740":[{"rank":"normal","mainsnak":{"datavalue":{"value":{"id":"Q84"}}}}]},
            "sitelinks":{"nlwiki":{"title":"Queen (band)"},"enwiki":{"title":"Queen (band)"}}}}})j");
    // The labels differ per language, "Londen" and "London", so the finished text shows which one
    // was picked.
    if (path == "/wd/w/api.php" && request.value("action") == "wbgetentities")
        return InfoServicePeer::json(R"j({"entities":{"Q84":{"labels":{"nl":{"value":"Londen"},"en":{"value":"London"}}}}})j");
    // The search text is title, artist and the language's word for a song. The band's own page is
    // the first hit and has no summary in this route, so the Dutch summary appears only if the
    // second hit is reached too.
    if (path == "/wp/nl/w/api.php" && request.value("srsearch") == "Bohemian Rhapsody Queen nummer")
        return InfoServicePeer::json(R"j({"query":{"search":[{"title":"Queen (band)"},{"title":"Bohemian Rhapsody"}]}})j");
    if (path == "/wp/en/w/api.php" && request.value("srsearch") == "Bohemian Rhapsody Queen song")
        return InfoServicePeer::json(R"j({"query":{"search":[{"title":"Bohemian Rhapsody"}]}})j");
    // Blanks in a page title become underscores in the path.
    if (path == "/wp/nl/api/rest_v1/page/summary/Bohemian_Rhapsody")
        return InfoServicePeer::json(R"j({"type":"standard","extract":"Bohemian Rhapsody is een nummer van de Britse rockband Queen uit 1975."})j");
    if (path == "/wp/en/api/rest_v1/page/summary/Bohemian_Rhapsody")
        return InfoServicePeer::json(R"j({"type":"standard","extract":"Bohemian Rhapsody is a song by the British rock band Queen."})j");
    // Whatever is not listed above gets a 404, which a lookup treats as "no such thing" and not as
    // a failure. A request that strays therefore leaves its part of the text out.
    return InfoServicePeer::status(404);
}

// Fixture for whole lookups. The member order carries meaning: the clock is built before the
// pauses that use it, and the fetcher comes last so that it goes before the peer and the clock. A
// test has to call make() before run(), because run() uses the pointer unchecked.
class Lookups : public ::testing::Test {
protected:
    ManualClock clock{QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC)};
    SimulatedPauses pauses{clock};
    InfoServicePeer services;
    std::unique_ptr<InfoFetcher> fetcher;

    // Replaces the current fetcher, so a reference returned by an earlier call no longer holds.
    InfoFetcher& make(InfoFetcher::Hosts hosts) {
        fetcher = std::make_unique<InfoFetcher>(InfoFetcher::Options{std::move(hosts), pauses.function(), 3});
        return *fetcher;
    }
    InfoFetcher& make() { return make(services.hosts()); }

    // Turns the callback interface into a plain call. The callback fills the optional while the
    // event loop runs below, which lets tests be written as a straight sequence of lookups and
    // checks.
    InfoFetcher::Result run(const QString& artist, const QString& title, const QString& lang = "nl") {
        std::optional<InfoFetcher::Result> result;
        fetcher->lookup(artist, title, lang, [&](InfoFetcher::Result r) { result = std::move(r); });
        // Waits up to 60 seconds of real time. ADD_FAILURE is used because the fatal googletest
        // macros contain a bare return and would not compile in a function with a result. The test
        // therefore goes on with a default Result.
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 60000)) ADD_FAILURE() << "no result";
        return result.value_or(InfoFetcher::Result{});
    }
    // Runs before any member is destroyed, so the fetcher and its open requests go while the peer
    // still exists.
    void TearDown() override { fetcher.reset(); }
};

TEST_F(Lookups, OneBandInDutchAndEnglish) {
    services.route = queen;
    make();
    const InfoFetcher::Result dutch = run("Queen", "Bohemian Rhapsody");
    EXPECT_EQ(dutch.kind, Kind::found);
    EXPECT_EQ(dutch.lang, "nl");
    // The parts come from different services: the first line from MusicBrainz, the founding from
    // Wikidata, the summary from Wikipedia. The last line names only services that contributed,
    // with the language of the article used.
    EXPECT_EQ(dutch.text, QString::fromUtf8(
                              "Uitgebracht in 1975 · album “A Night at the Opera” (1975) · Queen – groep uit Verenigd Koninkrijk\n"
                              "\n"
                              "Over Queen:\n"
                              "• Opgericht in 1970 in Londen\n"
                              "\n"
                              "Bohemian Rhapsody is een nummer van de Britse rockband Queen uit 1975.\n"
                              "\n"
                              "Bron: MusicBrainz, Wikidata, Wikipedia (nl)"));

    // The same fetcher serves the second lookup, which is what lets the spacing check further down
    // span both.
    const InfoFetcher::Result english = run("Queen", "Bohemian Rhapsody", "en");
    EXPECT_EQ(english.lang, "en");
    EXPECT_EQ(english.text, QString::fromUtf8(
                                "Released in 1975 · album “A Night at the Opera” (1975) · Queen – group from United Kingdom\n"
                                "\n"
                                "About Queen:\n"
                                "• Formed in 1970 in London\n"
                                "\n"
                                "Bohemian Rhapsody is a song by the British rock band Queen.\n"
                                "\n"
                                "Source: MusicBrainz, Wikidata, Wikipedia (en)"));

    // Every request names the program and asks for JSON; the recording search is quoted
    // and escaped, and the labels of a batch go in one request.
    const QList<InfoServicePeer::Request> all = services.requests();
    // Without this an empty list would let the loop below pass with nothing checked.
    ASSERT_FALSE(all.isEmpty());
    for (const auto& request : all) {
        EXPECT_EQ(request.headers.value("user-agent"), "Vorn/1.0 (https://vorn.nl/playout)") << request.target.constData();
        EXPECT_EQ(request.headers.value("accept"), "application/json") << request.target.constData();
    }
    const auto recordings = services.requests("/mb/ws/2/recording");
    // One search for each lookup: the first query matched, so no second attempt was needed.
    ASSERT_EQ(recordings.size(), 2);
    EXPECT_EQ(recordings[0].value("limit"), "15");
    EXPECT_EQ(recordings[0].value("fmt"), "json");
    const auto labels = services.requests("/wd/w/api.php");
    ASSERT_EQ(labels.size(), 2);
    // London is the only claim here that needs a name, so it is the only identifier asked for. The
    // languages are joined in the order of wikiLangs, with the asked one first.
    EXPECT_EQ(labels[0].value("ids"), "Q84");
    EXPECT_EQ(labels[0].value("languages"), "nl|en");
    EXPECT_EQ(labels[1].value("languages"), "en|nl");
    EXPECT_TRUE(services.requests("/it").isEmpty()); // MusicBrainz had the line

    // MusicBrainz requests start 1.1 s apart, across both lookups.
    const auto musicBrainz = services.requests("/mb");
    // The path prefix takes in both recording and artist requests, as they share one limit. The
    // two recordings asserted above guarantee at least one gap to compare, and the 1e-9 absorbs
    // floating-point rounding.
    for (qsizetype i = 1; i < musicBrainz.size(); ++i)
        EXPECT_GE(musicBrainz[i].time - musicBrainz[i - 1].time, 1.1 - 1e-9) << i;
}

TEST_F(Lookups, QueryValuesAreEncodedWhole) {
    // One answer serves both searches: an empty "recordings" for MusicBrainz and an empty
    // "results" for the store.
    services.route = [](const InfoServicePeer::Request&) { return InfoServicePeer::json(R"j({"recordings":[],"results":[]})j"); };
    make();
    EXPECT_EQ(run(R"j(AC+DC & "Friends")j", "Back in Black?#").kind, Kind::nothingFound);
    const auto recordings = services.requests("/mb/ws/2/recording");
    ASSERT_FALSE(recordings.isEmpty());
    // The value is compared after decoding. Quotes inside the artist carry the backslash of the
    // query syntax, while the plus, ampersand, question mark and hash arrive unchanged.
    EXPECT_EQ(recordings[0].value("query"), R"j(recording:"Back in Black?#" AND artist:"AC+DC & \"Friends\"")j");
    // Looks at the raw target, because a bare plus in a query string may be read as a blank and
    // the decoded value alone would not show how it was sent.
    EXPECT_TRUE(recordings[0].target.contains("AC%2BDC")) << recordings[0].target.constData();
    const auto store = services.requests("/it/search");
    ASSERT_EQ(store.size(), 1);
    // The store gets the main artist only, so everything from " & " on is gone, whereas
    // MusicBrainz was asked for the full credit.
    EXPECT_EQ(store[0].value("term"), "AC+DC Back in Black?#");
    EXPECT_EQ(store[0].value("media"), "music");
    EXPECT_EQ(store[0].value("entity"), "song");
    EXPECT_EQ(store[0].value("limit"), "25");
}

TEST_F(Lookups, ABusyServiceIsAskedOnceMoreAfterTwoSeconds) {
    int recordingAsked = 0;
    services.route = [&](const InfoServicePeer::Request& request) {
        // Only the first recording search is answered as busy; the second reaches the normal
        // answers, so the lookup must end as if nothing had happened.
        if (request.path == "/mb/ws/2/recording" && ++recordingAsked == 1) return InfoServicePeer::status(503);
        return queen(request);
    };
    make();
    const InfoFetcher::Result result = run("Queen", "Bohemian Rhapsody");
    EXPECT_EQ(result.kind, Kind::found);
    const auto recordings = services.requests("/mb/ws/2/recording");
    ASSERT_EQ(recordings.size(), 2);
    // Two seconds is more than the 1.1 s spacing, so the retry pause decides the gap. The manual
    // clock makes the exact comparison possible.
    EXPECT_DOUBLE_EQ(recordings[1].time - recordings[0].time, 2.0);
}

TEST_F(Lookups, TooManyRequestsIsNotRetriedAndFailsTheLookup) {
    services.route = [](const InfoServicePeer::Request& request) {
        // The prefix covers the artist search too, so MusicBrainz gives nothing at all, while the
        // other services answer with an empty object.
        if (request.path.startsWith("/mb")) return InfoServicePeer::status(429);
        return InfoServicePeer::json("{}");
    };
    make();
    // The other services did answer, but without a match. With nothing to show and one service
    // failed, the lookup reports the failure, since "nothing found" would claim more than is
    // known.
    EXPECT_EQ(run("Queen", "Bohemian Rhapsody").kind, Kind::networkFailure);
    EXPECT_EQ(services.requests("/mb/ws/2/recording").size(), 1);

    // A 503 that stays busy fails too; a 404 is no failure.
    services.route = [](const InfoServicePeer::Request& request) {
        if (request.path == "/mb/ws/2/recording") return InfoServicePeer::status(503);
        return InfoServicePeer::status(404);
    };
    EXPECT_EQ(run("Queen", "Bohemian Rhapsody").kind, Kind::networkFailure);
    // With a 404 from every service the outcome is a plain "nothing found", as each of them did
    // give an answer.
    services.route = [](const InfoServicePeer::Request&) { return InfoServicePeer::status(404); };
    EXPECT_EQ(run("Queen", "Bohemian Rhapsody").kind, Kind::nothingFound);
}

TEST_F(Lookups, EachLookupKeepsItsOwnFailures) {
    // Side by side: every request for "Kapot" fails, every one for "Heel" answers without a match.
    services.route = [](const InfoServicePeer::Request& request) {
        // Each service receives its search text under its own parameter: MusicBrainz in "query",
        // the store in "term", Wikipedia in "srsearch". Joining them lets one test recognise the
        // artist wherever it is asked for.
        const QString asked = request.value("query") + request.value("term") + request.value("srsearch");
        if (asked.contains("Kapot")) return InfoServicePeer::status(500);
        return InfoServicePeer::json(R"j({"recordings":[],"results":[],"artists":[]})j");
    };
    make();
    std::optional<InfoFetcher::Result> broken;
    std::optional<InfoFetcher::Result> whole;
    // Both lookups start before the event loop is awaited, so their requests overlap in one
    // fetcher. A failure flag shared between them would turn the second result into a failure as
    // well.
    fetcher->lookup("Kapot", "Nummer een", "nl", [&](InfoFetcher::Result r) { broken = r; });
    fetcher->lookup("Heel", "Nummer twee", "en", [&](InfoFetcher::Result r) { whole = r; });
    // Fatal on purpose: the lines below read both optionals, which must hold a value by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return broken && whole; }, 60000));
    EXPECT_EQ(broken->kind, Kind::networkFailure);
    // The language travels with the result even when there is no text, so a caller can tell which
    // request an empty result belongs to.
    EXPECT_EQ(broken->lang, "nl");
    EXPECT_EQ(whole->kind, Kind::nothingFound);
    EXPECT_EQ(whole->lang, "en");
}

TEST_F(Lookups, NoNetworkIsAFailureAndNoMatchIsNothingFound) {
    // A port nothing listens on: every request fails to connect.
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The server is gone at the end of this block,
        // leaving a number at which connections are refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closedPort);
    // The Wikipedia address is passed as text and not as a QUrl, because it still contains the
    // language placeholder.
    make({QUrl(base + "/mb"), QUrl(base + "/it"), QUrl(base + "/wd"), base + "/wp/{lang}"});
    EXPECT_EQ(run("Queen", "Bohemian Rhapsody").kind, Kind::networkFailure);

    services.route = [](const InfoServicePeer::Request&) {
        return InfoServicePeer::json(R"j({"recordings":[],"results":[],"artists":[],"query":{"search":[]}})j");
    };
    // Builds a new fetcher aimed at the peer; the previous one keeps pointing at the closed port.
    make();
    const InfoFetcher::Result none = run("Queen", "Bohemian Rhapsody (Live)");
    EXPECT_EQ(none.kind, Kind::nothingFound);
    EXPECT_TRUE(none.text.isEmpty());
    // The cleaned title is tried again at MusicBrainz; the store gets it cleaned.
    const auto recordings = services.requests("/mb/ws/2/recording");
    ASSERT_EQ(recordings.size(), 2);
    EXPECT_EQ(recordings[1].value("query"), R"j(recording:"Bohemian Rhapsody" AND artist:"Queen")j");
    // value(0) gives a default request when the list is empty, so a missing store search fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(services.requests("/it/search").value(0).value("term"), "Queen Bohemian Rhapsody");
}

TEST_F(Lookups, IdentifiersFromAnswersEnterPathsOnlyWhenWellFormed) {
    // Both ways to an artist identifier are spoiled: the credit in the recording and the artist
    // search that follows when that credit is of no use.
    services.route = [](const InfoServicePeer::Request& request) {
        if (request.path == "/mb/ws/2/recording")
            return InfoServicePeer::json(R"j({"recordings":[{"score":100,"title":"Song","artist-credit":[{"name":"Band","artist":{"id":"../x"}}]}]})j");
        if (request.path == "/mb/ws/2/artist")
            return InfoServicePeer::json(R"j({"artists":[{"score":100,"name":"Band","id":"../../admin"}]})j");
        return InfoServicePeer::status(404);
    };
    make();
    // The recording does match, but it has no date and no release, and its artist cannot be looked
    // up, so there is nothing to put in a text.
    EXPECT_EQ(run("Band", "Song").kind, Kind::nothingFound);
    for (const auto& request : services.requests()) {
        // The raw target shows dots sent as they are; the decoded path also reveals dots that were
        // percent-encoded.
        EXPECT_FALSE(request.target.contains("..")) << request.target.constData();
        EXPECT_FALSE(request.path.contains("..")) << request.target.constData();
    }
    // The slash at the end restricts this to requests for one artist; the artist search itself has
    // no slash and is allowed.
    EXPECT_TRUE(services.requests("/mb/ws/2/artist/").isEmpty());

    // Item identifiers of relations and claims likewise: "Q1/.." and "Q5 x" never go out.
    services.route = [](const InfoServicePeer::Request& request) {
        if (request.path == "/mb/ws/2/recording")
            return InfoServicePeer::json(QByteArray(R"j({"recordings":[{"score":100,"title":"Song","artist-credit":[{"name":"Band","artist":{"id":")j") +
                                         queenID + R"j("}}]}]})j");
        if (request.path.startsWith("/mb/ws/2/artist/"))
            return InfoServicePeer::json(R"j({"name":"Band","relations":[
                {"type":"wikidata","url":{"resource":"https://www.wikidata.org/wiki/Q7"}},
                {"type":"wikidata","url":{"resource":"https://www.wikidata.org/wiki/Q1%2F..?a=b"}}]})j");
        // "Q5|Q6" would slip a second identifier into the label request, where the bar separates
        // values. It is dropped while Q11 in the next claim is still used, so one bad claim does
        // not cost the others.
        if (request.path == "/wd/wiki/Special:EntityData/Q7.json")
            return InfoServicePeer::json(R"j({"entities":{"Q7":{"claims":{
                "P136":[{"mainsnak":{"datavalue":{"value":{"id":"Q5|Q6"}}}},{"mainsnak":{"datavalue":{"value":{"id":"Q11"}}}}]}}}})j");
        if (request.path == "/wd/w/api.php")
            return InfoServicePeer::json(R"j({"entities":{"Q11":{"labels":{"nl":{"value":"rock"}}}}})j");
        return InfoServicePeer::status(404);
    };
    // Forgets the first half of the test in all three records at once, so that the identifiers
    // checked below come from the second lookup.
    services.peer.requests.clear();
    services.peer.times.clear();
    services.peer.bodies.clear();
    const InfoFetcher::Result result = run("Band", "Song");
    // Without date, album, type or country the first line shrinks to the artist's name. Wikipedia
    // only answered 404 and is therefore not named as a source.
    EXPECT_EQ(result.text, QString::fromUtf8("Band\n\nOver Band:\n• Genre: rock\n\nBron: MusicBrainz, Wikidata"));
    EXPECT_EQ(services.requests("/wd/w/api.php").value(0).value("ids"), "Q11");
}

TEST_F(Lookups, BadAnswersLeaveTheirStepEmpty) {
    // Each case spoils one service; the band's other answers still make a text.
    struct Case {
        const char* name;
        // Returns an answer to replace the normal one, or nullopt to let the request through, so
        // that each case touches a single service.
        std::function<std::optional<InfoServicePeer::Reply>(const InfoServicePeer::Request&)> spoil;
        const char* expectedStart;
    };
    // One byte above the limit, the smallest body that has to be refused. The last case captures
    // it by reference, so it must outlive the table.
    const QByteArray huge(InfoFetcher::maximumBody + 1, ' ');
    const Case cases[] = {
        {"html error page",
         [](const auto& r) -> std::optional<InfoServicePeer::Reply> {
             if (r.path == "/mb/ws/2/recording") return InfoServicePeer::html("<html><body>Oops</body></html>");
             return std::nullopt;
         },
         "Over Queen:"},
        {"cut body",
         [](const auto& r) -> std::optional<InfoServicePeer::Reply> {
             if (r.path == "/mb/ws/2/recording") return InfoServicePeer::json(R"j({"recordings":[{"score":100,"tit)j");
             return std::nullopt;
         },
         "Over Queen:"},
        {"wrong member types",
         [](const auto& r) -> std::optional<InfoServicePeer::Reply> {
             // A score given as text, a score that is no whole number and an entry that is no
             // object. Each must be skipped without stopping the lookup.
             if (r.path == "/mb/ws/2/recording")
                 return InfoServicePeer::json(R"j({"recordings":[{"score":"100","title":"Bohemian Rhapsody"},{"score":99.5,"title":"Bohemian Rhapsody"},7]})j");
             return std::nullopt;
         },
         "Over Queen:"},
        {"absurd dates",
         [](const auto& r) -> std::optional<InfoServicePeer::Reply> {
             if (r.path == "/wd/wiki/Special:EntityData/Q15862.json")
                 return InfoServicePeer::json(R"j({"entities":{"Q15862":{"claims":{
                     "P571":[{"mainsnak":{"datavalue":{"value":{"time":"+99999999999-01-01T00:00:00Z","precision":1e300}}}}],
                     "P569":[{"mainsnak":{"datavalue":{"value":{"time":"+1946-09-05T00:00:00Z","precision":-7}}}}]},
                     "sitelinks":{"nlwiki":{"title":"Queen (band)"}}}}})j");
             return std::nullopt;
         },
         "Uitgebracht in 1975"},
        {"body above the limit",
         [&huge](const auto& r) -> std::optional<InfoServicePeer::Reply> {
             // An oversized answer counts as no answer, so the details from Wikidata are missing
             // but the release line remains.
             if (r.path == "/wd/wiki/Special:EntityData/Q15862.json") return InfoServicePeer::json(huge);
             return std::nullopt;
         },
         "Uitgebracht in 1975"},
    };
    make();
    for (const Case& c : cases) {
        services.route = [&](const InfoServicePeer::Request& request) {
            if (auto spoiled = c.spoil(request)) return *spoiled;
            // Needed when the recording step is spoiled: without a credit the artist has to be
            // found by name. This is also why those cases start with "Over Queen:", as there is no
            // release line above it.
            if (request.path == "/mb/ws/2/artist") // the artist search when the recording gave nothing
                return InfoServicePeer::json(QByteArray(R"j({"artists":[{"score":100,"name":"Queen","id":")j") + queenID + R"j("}]})j");
            return queen(request);
        };
        const InfoFetcher::Result result = run("Queen", "Bohemian Rhapsody");
        EXPECT_EQ(result.kind, Kind::found) << c.name;
        EXPECT_TRUE(result.text.startsWith(QString::fromUtf8(c.expectedStart))) << c.name << ": " << result.text.toStdString();
    }
}

TEST_F(Lookups, TheStoreSearchStandsInForMusicBrainz) {
    services.route = [](const InfoServicePeer::Request& request) {
        // Facts are gathered from several hits. The year is the earliest matching one, 1999, and
        // "Other" from 1990 does not count because its title differs. The compilation and the
        // single are passed over as albums, leaving "Early Days (Deluxe)", shown without its
        // bracket and with its own year, 2003. Only the hit by "The Band" has a genre, so the
        // article before a name must not prevent a match.
        if (request.path == "/it/search")
            return InfoServicePeer::json(R"j({"results":[
                {"trackName":"Song (Remastered)","artistName":"The Band","releaseDate":"2001-05-01T07:00:00Z","collectionName":"Greatest Hits","primaryGenreName":"Pop"},
                {"trackName":"Song","artistName":"Band","releaseDate":"1999-03-01T07:00:00Z","collectionName":"Song - Single","collectionArtistName":"Various Artists"},
                {"trackName":"Song","artistName":"Band","releaseDate":"2003-01-01T07:00:00Z","collectionName":"Early Days (Deluxe)"},
                {"trackName":"Other","artistName":"Band","releaseDate":"1990-01-01T07:00:00Z","collectionName":"First"}]})j");
        return InfoServicePeer::json("{}");
    };
    make();
    const InfoFetcher::Result result = run("Band", "Song");
    EXPECT_EQ(result.text, QString::fromUtf8("Uitgebracht in 1999 · album “Early Days” (2003) · genre: Pop\n\nBron: iTunes"));
    const InfoFetcher::Result german = run("Band", "Song", "de");
    // The facts are the same, but German has its own wording, quotation marks and source label,
    // and puts no "in" before the year.
    EXPECT_EQ(german.text, QString::fromUtf8("Erschienen 1999 · Album „Early Days“ (2003) · Genre: Pop\n\nQuelle: iTunes"));
    const auto store = services.requests("/it");
    ASSERT_EQ(store.size(), 2);
    // The store has a spacing of its own, 3 seconds, wider than the one for MusicBrainz.
    EXPECT_DOUBLE_EQ(store[1].time - store[0].time, 3.0);
}

TEST_F(Lookups, TheArtistsPageStandsInForASongArticle) {
    // The song search finds nothing that names the artist; the item's page gives the summary.
    services.route = [](const InfoServicePeer::Request& request) {
        // The search offers a page with the right title in both languages, but its summary is
        // about a film and never names the artist, so it must be refused.
        if (request.path == "/wp/nl/w/api.php" || request.path == "/wp/en/w/api.php")
            return InfoServicePeer::json(R"j({"query":{"search":[{"title":"Bohemian Rhapsody"}]}})j");
        if (request.path == "/wp/nl/api/rest_v1/page/summary/Bohemian_Rhapsody" ||
            request.path == "/wp/en/api/rest_v1/page/summary/Bohemian_Rhapsody")
            return InfoServicePeer::json(R"j({"extract":"Een film uit 2018."})j");
        // This title comes from the Dutch site link in the band's Wikidata item, not from a
        // search.
        if (request.path == "/wp/nl/api/rest_v1/page/summary/Queen_(band)")
            return InfoServicePeer::json(R"j({"type":"standard","extract":"Queen is een Britse rockband."})j");
        return queen(request);
    };
    make();
    const InfoFetcher::Result result = run("Queen", "Bohemian Rhapsody");
    // Only the end is compared, since the lines above it do not depend on which page supplied the
    // summary.
    EXPECT_TRUE(result.text.endsWith(QString::fromUtf8("\n\nQueen is een Britse rockband.\n\nBron: MusicBrainz, Wikidata, Wikipedia (nl)")))
        << result.text.toStdString();
    EXPECT_EQ(services.requests("/wp/nl/api/rest_v1/page/summary/Queen_(band)").size(), 1);

    // A disambiguation page never gives a summary.
    services.route = [](const InfoServicePeer::Request& request) {
        // The extract does mention Queen, so a check on the artist's name alone would let it
        // through; the page type has to rule it out.
        if (request.path.contains("/api/rest_v1/page/summary/"))
            return InfoServicePeer::json(R"j({"type":"disambiguation","extract":"Queen kan verwijzen naar"})j");
        return queen(request);
    };
    const InfoFetcher::Result plain = run("Queen", "Bohemian Rhapsody");
    // Wikipedia was asked but gave nothing usable, so both the summary and its mention in the
    // source line are absent.
    EXPECT_EQ(plain.text, QString::fromUtf8("Uitgebracht in 1975 · album “A Night at the Opera” (1975) · Queen – groep uit "
                                            "Verenigd Koninkrijk\n\nOver Queen:\n• Opgericht in 1970 in Londen\n\nBron: "
                                            "MusicBrainz, Wikidata"));
}

// ---- pacing on the real clock ------------------------------------------------------

TEST(RequestPacing, SlotsAreReservedBeforeTheWait) {
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
    RequestPacer pacer(1.1);
    // reserve() returns the moment at which a request may start, not the time to wait, and books
    // that slot at once. Callers that ask one after the other before any has started thus get
    // different slots.
    EXPECT_DOUBLE_EQ(pacer.reserve(), 0.0);
    EXPECT_DOUBLE_EQ(pacer.reserve(), 1.1); // a second one waiting beside the first
    EXPECT_DOUBLE_EQ(pacer.reserve(), 2.2);
    clock.advance(10);
    // The next slot would have been 3.3, which has passed by now, so the request may start
    // immediately. Unused time is not saved up for a burst later.
    EXPECT_DOUBLE_EQ(pacer.reserve(), 10.0);
    // The spacing alone would allow 11.1, the pause asks for 10 + 2 = 12, and the later of the two
    // wins. The next slot then counts from there: 12 + 1.1 = 13.1.
    EXPECT_DOUBLE_EQ(pacer.reserve(2.0), 12.0); // a retry: at least its pause, and in its own slot
    EXPECT_DOUBLE_EQ(pacer.reserve(), 13.1);
}

TEST(RequestPacing, ABatchAndASingleLookupShareTheSpacingAtThePeer) {
    // Nothing matches, so every lookup asks MusicBrainz twice and the store once.
    InfoServicePeer services;
    services.route = [](const InfoServicePeer::Request&) {
        return InfoServicePeer::json(R"j({"recordings":[],"results":[],"artists":[]})j");
    };
    // No pause function is given, so this test takes several seconds of real time.
    InfoFetcher fetcher({services.hosts(), {}, 3});
    int done = 0;
    // Kept in a std::function so that the callback can start the next round by calling it again.
    // The count is captured by value because the callback runs after this call has returned.
    std::function<void(int)> batch = [&](int left) {
        fetcher.lookup("Band", QStringLiteral("Batch %1").arg(left), "nl", [&, left](InfoFetcher::Result) {
            ++done;
            if (left > 1) batch(left - 1);
        });
    };
    batch(2);
    // Starts while the first lookup of the batch is still under way, so the two compete for the
    // same slots.
    fetcher.lookup("Band", "Single", "nl", [&](InfoFetcher::Result) { ++done; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 3; }, 60000));

    // Arrival times carry the peer's own delays on a busy machine; a lookup that did not
    // reserve its slot would start beside the other one, a gap of nothing.
    const auto check = [](const QList<InfoServicePeer::Request>& requests, double interval) {
        ASSERT_GE(requests.size(), 3);
        // A single gap may fall half a second short, as a late arrival shortens the gap that
        // follows: 0.6 s is enough for MusicBrainz, 2.5 s for the store.
        for (qsizetype i = 1; i < requests.size(); ++i)
            EXPECT_GE(requests[i].time - requests[i - 1].time, interval - 0.5) << i;
        // Limits the shortfall over the whole run, so that gaps cannot each be half a second
        // short. Three store requests must span at least 2 × 3 - 0.5 = 5.5 s.
        EXPECT_GE(requests.last().time - requests.first().time, (requests.size() - 1) * interval - 0.5);
    };
    check(services.requests("/mb"), 1.1);
    check(services.requests("/it"), 3.0);
}

} // namespace
