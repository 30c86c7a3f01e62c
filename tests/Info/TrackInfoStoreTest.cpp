/*
 * Runs TrackInfoStore against a real TrackDatabase file and a real InfoFetcher whose requests go
 * to a scripted InfoServicePeer. A lookup travels from the store through the fetcher to the peer;
 * its result comes back into the database, where the tests read it through the store's entries or
 * with SQL from outside. A manual clock sets what counts as now, so ages of days need no waiting.
 * Results arrive while the event loop runs, so a test starts a lookup, checks the busy state,
 * waits until the store is idle and then looks at what was stored. Settings and the app language
 * are shared by the whole process, so the fixture resets them before each test.
 */
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Info/TrackInfoStore.h"
#include "Library/TrackDatabase.h"
#include "Library/TrackDatabaseTestSupport.h"
#include "support/InfoServicePeer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using Kind = InfoFetcher::Result::Kind;

namespace {

const QDateTime start(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// Answers for any song of "Band": a text when the title is "Gevonden", nothing otherwise,
// and the network fails for "Kapot".
InfoServicePeer::Reply band(const InfoServicePeer::Request& request) {
    // The services name their search parameter differently; joining the three values lets one
    // check find the title whichever of them a request uses.
    const QString asked = request.value("query") + request.value("term") + request.value("srsearch");
    // Tested before the path, so that every service fails for this title and none can answer
    // "nothing found" in another's place.
    if (asked.contains("Kapot")) return InfoServicePeer::status(503);
    if (request.path == "/mb/ws/2/recording" && asked.contains("Gevonden"))
        return InfoServicePeer::json(R"j({"recordings":[{"score":100,"title":"Gevonden","first-release-date":"1999"}]})j");
    // A valid but empty answer: it counts as nothing found, which the store records, unlike the
    // 503 above, which leaves the track as it was.
    return InfoServicePeer::json("{}");
}

// Builds a store on its own database for each test. The store is handed plain pointers to the
// database and the fetcher, so both must outlive it.
class Store : public ::testing::Test {
protected:
    ManualClock clock{start};
    SimulatedPauses pauses{clock};
    InfoServicePeer services;
    // A folder of its own per test keeps rows apart; several SQL checks have no WHERE clause and
    // count on finding just this test's tracks.
    const QString folder = TestEnvironment::home() + "/" + TestEnvironment::uniqueName("store");
    const QString databasePath = folder + "/Vorn.sqlite";
    std::unique_ptr<TrackDatabase> database;
    std::unique_ptr<InfoFetcher> fetcher;
    // The store gets these through a callback, so a test can fill the list after the store has
    // been made.
    QList<PlaylistItem> onPlayers;
    std::unique_ptr<TrackInfoStore> store;

    void SetUp() override {
        // Values left by an earlier test would change what is due. Without a language setting the
        // store follows the app language, and without a cut-off the next check writes a new one.
        for (const QString& key : {TrackInfoStore::Keys::autoFetch, TrackInfoStore::Keys::lang, TrackInfoStore::Keys::retryCutoff})
            Settings::remove(key);
        AppLanguage::shared().set("nl");
        QDir().mkpath(folder);
        database = TrackDatabase::openSeparate(databasePath);
        services.route = band;
        fetcher = std::make_unique<InfoFetcher>(InfoFetcher::Options{services.hosts(), pauses.function(), 3});
        store = std::make_unique<TrackInfoStore>(TrackInfoStore::Options{database.get(), fetcher.get(), [this] { return onPlayers; }});
    }
    void TearDown() override {
        // Goes against the order of creation, so that the store is gone before the fetcher and
        // database it points to.
        store.reset();
        fetcher.reset();
        database.reset();
    }

    QString song(const QString& name) { return folder + "/" + name + ".mp3"; }
    // Registers the track so that it has a row to store information in. No audio file is made; the
    // path serves as the key. The default of 180 seconds lies well above the 30 seconds that
    // automatic lookups need.
    PlaylistItem item(const QString& title, double seconds = 180, const QString& artist = "Band") {
        PlaylistItem made(QUrl::fromLocalFile(song(title)), title, artist, seconds);
        database->registerItem(made);
        return made;
    }
    QString sql(const QString& statement) {
        // Writes are queued. Without this wait the query, which reads the file from outside, could
        // miss what the store has just written.
        database->waitForWrites();
        return sqliteCLI(databasePath, statement);
    }
    // Looks at both signs of work, since a batch does not mark its paths busy and a single lookup
    // has no batch status. The wait runs the event loop, which lets the answers come in; after 60
    // seconds the test fails but goes on.
    void waitIdle() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return store->busy().isEmpty() && !store->batchStatus(); }, 60000));
    }
    // Counts recording searches as a measure of lookups: in the tests that use it, each track
    // looked up accounts for one.
    int lookupsAsked() { return int(services.requests("/mb/ws/2/recording").size()); }
};

// A marker counts when it opens the text and is closed. One newline after it belongs to it and a
// second stays in the text: "⟦de⟧\n\nTekst" gives "\nTekst". Anything else comes back whole.
TEST(StoredInformation, SplitsItsLanguageMarker) {
    const struct {
        QString stored;
        // No value means that there is no marker; an empty string means a marker with nothing in
        // it, as in "⟦⟧".
        std::optional<QString> lang;
        QString text;
    } cases[] = {
        {QString::fromUtf8("⟦en⟧\nTekst"), "en", "Tekst"},
        {QString::fromUtf8("⟦de⟧Tekst"), "de", "Tekst"},
        {QString::fromUtf8("⟦de⟧\n\nTekst"), "de", "\nTekst"},
        {QString::fromUtf8("⟦nl zonder slot"), std::nullopt, QString::fromUtf8("⟦nl zonder slot")},
        {"Tekst zonder teken", std::nullopt, "Tekst zonder teken"},
        {QString::fromUtf8("⟦⟧\nLeeg"), "", "Leeg"},
        {QString::fromUtf8("⟦fr⟧\nTexte"), "fr", "Texte"},
        {QString::fromUtf8("x⟦nl⟧\nTekst"), std::nullopt, QString::fromUtf8("x⟦nl⟧\nTekst")},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const TrackInfoStore::Stored split = TrackInfoStore::split(c.stored);
        EXPECT_EQ(split.lang, c.lang) << c.stored.toStdString();
        EXPECT_EQ(split.text, c.text) << c.stored.toStdString();
    }
}

TEST(StoredInformation, LanguageAndAutomaticSettings) {
    Settings::remove(TrackInfoStore::Keys::lang);
    AppLanguage::shared().set("en");
    EXPECT_EQ(TrackInfoStore::currentLang(), "en");
    AppLanguage::shared().set("nl");
    EXPECT_EQ(TrackInfoStore::currentLang(), "nl");
    // The three supported languages stand for themselves. "auto" and the unsupported "fr" fall
    // back to the app language, which is "nl" at this point.
    for (const auto& [value, lang] : {std::pair{"de", "de"}, {"en", "en"}, {"nl", "nl"}, {"auto", "nl"}, {"fr", "nl"}}) {
        Settings::setText(TrackInfoStore::Keys::lang, value);
        EXPECT_EQ(TrackInfoStore::currentLang(), lang) << value;
    }
    Settings::remove(TrackInfoStore::Keys::lang);

    // Of these values just the text "false" switches automatic lookups off; "no" and "0" leave
    // them on, and so does a missing setting.
    for (const auto& [value, on] : {std::pair{"false", false}, {"true", true}, {"no", true}, {"0", true}}) {
        Settings::setText(TrackInfoStore::Keys::autoFetch, value);
        EXPECT_EQ(TrackInfoStore::autoFetch(), on) << value;
    }
    Settings::remove(TrackInfoStore::Keys::autoFetch);
    EXPECT_TRUE(TrackInfoStore::autoFetch());
}

TEST_F(Store, AFoundTextIsStoredWithItsMarkerAndTime) {
    const PlaylistItem found = item("Gevonden");
    const QString path = TrackInfoStore::pathOf(found);
    QSignalSpy busy(store.get(), &TrackInfoStore::busyChanged);
    store->fetch(found.artist, found.title, path);
    // The path is busy as soon as fetch returns, before any answer has come in.
    EXPECT_TRUE(store->busy().contains(path));
    waitIdle();
    EXPECT_EQ(store->version(), 1);
    const TrackInfoStore::Entry entry = store->entry(path);
    EXPECT_EQ(entry.info, QString::fromUtf8("Uitgebracht in 1999\n\nBron: MusicBrainz"));
    EXPECT_EQ(entry.infoLang, "nl");
    EXPECT_EQ(entry.fetched, Clock::now()); // when the result was stored
    // The cast to BLOB makes substr count bytes instead of characters. The nine bytes are E29FA6
    // for ⟦, 6E6C for nl, E29FA7 for ⟧ and 0A for the newline.
    EXPECT_EQ(sql("SELECT hex(substr(CAST(info AS BLOB), 1, 9)) FROM tracks;"), "E29FA66E6CE29FA70A");
    // The column holds seconds with a fraction; times 1000 and rounded it can be compared with the
    // clock's milliseconds.
    EXPECT_EQ(sql("SELECT CAST(round(info_fetched * 1000) AS INTEGER) FROM tracks;"),
              QString::number(Clock::now().toMSecsSinceEpoch()));
    // One signal when the path became busy and one when it was released.
    EXPECT_EQ(busy.count(), 2);
}

TEST_F(Store, NothingFoundIsStoredEmptyAndANetworkFailureNotAtAll) {
    const PlaylistItem missing = item("Onbekend");
    store->fetch(missing.artist, missing.title, TrackInfoStore::pathOf(missing));
    waitIdle();
    EXPECT_EQ(store->version(), 1);
    // NULL with a time means looked up without result. A track that was never looked up has NULL
    // in both columns, and this difference decides when it is due again.
    EXPECT_EQ(sql("SELECT quote(info), info_fetched IS NOT NULL FROM tracks;"), "NULL|1");
    EXPECT_TRUE(store->entry(TrackInfoStore::pathOf(missing)).info.isEmpty());
    EXPECT_EQ(store->entry(TrackInfoStore::pathOf(missing)).fetched, Clock::now());

    const PlaylistItem broken = item("Kapot");
    const QString brokenPath = TrackInfoStore::pathOf(broken);
    const TrackInfoStore::Entry before = store->entry(brokenPath);
    store->fetch(broken.artist, broken.title, brokenPath);
    EXPECT_TRUE(store->busy().contains(brokenPath));
    waitIdle();
    EXPECT_FALSE(store->busy().contains(brokenPath));
    // A failed lookup stores nothing, so the version stays at the 1 that the empty result above
    // gave it.
    EXPECT_EQ(store->version(), 1);
    EXPECT_EQ(store->entry(brokenPath), before);
    // In SQL, joining with NULL gives NULL; quote() first turns each into the word NULL, so that
    // both columns show in the result.
    EXPECT_EQ(sql("SELECT quote(info) || quote(info_fetched) FROM tracks WHERE path LIKE '%Kapot%';"), "NULLNULL");
    EXPECT_TRUE(store->needsFetch(brokenPath)); // tried again at its next occasion
}

// The language belongs to the lookup from its start. Labelling the Dutch text with the language
// set at its end would mark it as English and hide that it is still due.
TEST_F(Store, ATextFoundInTheFormerLanguageKeepsItsOwnMarkerAndStaysDue) {
    const PlaylistItem found = item("Gevonden");
    const QString path = TrackInfoStore::pathOf(found);
    store->fetch(found.artist, found.title, path);
    // The lookup waits for the services (they answer on this thread); the language changes meanwhile.
    Settings::setText(TrackInfoStore::Keys::lang, "en");
    waitIdle();
    EXPECT_EQ(store->entry(path).infoLang, "nl");
    EXPECT_TRUE(store->entry(path).info.startsWith("Uitgebracht"));
    EXPECT_EQ(sql("SELECT hex(substr(CAST(info AS BLOB), 1, 8)) FROM tracks;"), "E29FA66E6CE29FA7");
    EXPECT_TRUE(store->needsFetch(path));
}

TEST_F(Store, WhatIsDueByLanguageAndAge) {
    const QString dutch = TrackInfoStore::pathOf(item("Nederlands"));
    const QString german = TrackInfoStore::pathOf(item("Duits"));
    const QString unmarked = TrackInfoStore::pathOf(item("Zonder"));
    const QString never = TrackInfoStore::pathOf(item("Nooit"));
    // Writes texts straight into the database, so their markers can be chosen without a lookup.
    database->setInfo(dutch, QString::fromUtf8("⟦nl⟧\nTekst"));
    database->setInfo(german, QString::fromUtf8("⟦de⟧\nText"));
    database->setInfo(unmarked, "Oude tekst");
    database->waitForWrites();
    clock.advance(1000.0 * 86400); // a found text never becomes due by age

    EXPECT_FALSE(store->needsFetch(dutch));
    // A text without a marker is treated as Dutch: not due while the language is "nl", due once it
    // becomes "en".
    EXPECT_FALSE(store->needsFetch(unmarked));
    EXPECT_TRUE(store->needsFetch(german));
    EXPECT_TRUE(store->needsFetch(never));
    Settings::setText(TrackInfoStore::Keys::lang, "en");
    EXPECT_TRUE(store->needsFetch(dutch));
    EXPECT_TRUE(store->needsFetch(unmarked));
    Settings::setText(TrackInfoStore::Keys::lang, "de");
    EXPECT_FALSE(store->needsFetch(german));
}

TEST_F(Store, EmptyResultsAreTriedAgainAfterThirtyDaysOrOnceAcrossTheCutOff) {
    const QString old = TrackInfoStore::pathOf(item("Oud"));
    database->setInfo(old, ""); // stored before the first run with a cut-off
    database->waitForWrites();
    // Puts an hour between the empty result and the cut-off, which takes the time of the first
    // check.
    clock.advance(3600);
    EXPECT_FALSE(Settings::contains(TrackInfoStore::Keys::retryCutoff));
    // This check finds no cut-off and writes one at start + 3600 s. The result dates from start,
    // before it, and is therefore due although it is just an hour old.
    EXPECT_TRUE(store->needsFetch(old));
    const QString written = Settings::text(TrackInfoStore::Keys::retryCutoff).value_or(QString());
    EXPECT_EQ(QDateTime::fromString(written, Qt::ISODateWithMs), start.addSecs(3600)) << written.toStdString();

    const QString young = TrackInfoStore::pathOf(item("Jong"));
    const QString older = TrackInfoStore::pathOf(item("Ouder"));
    // Stored 60 seconds after the cut-off, these two are not covered by it and must wait for their
    // age.
    clock.advance(60);
    database->setInfo(young, "");
    database->setInfo(older, "");
    database->waitForWrites();
    // A fresh store (a new run) keeps the stored cut-off; its empty results are due by age only.
    auto nextRun = std::make_unique<TrackInfoStore>(TrackInfoStore::Options{database.get(), fetcher.get(), {}});
    // At 29 days an empty result is not yet due; two more days make 31, past the limit of thirty.
    clock.advance(29.0 * 86400);
    EXPECT_FALSE(nextRun->needsFetch(young));
    clock.advance(2.0 * 86400);
    EXPECT_TRUE(nextRun->needsFetch(older));
    EXPECT_EQ(Settings::text(TrackInfoStore::Keys::retryCutoff), written);

    // A cut-off that does not read as a date counts as absent and is replaced.
    Settings::setText(TrackInfoStore::Keys::retryCutoff, "gisteren");
    auto third = std::make_unique<TrackInfoStore>(TrackInfoStore::Options{database.get(), fetcher.get(), {}});
    EXPECT_TRUE(third->needsFetch(young)); // before the new cut-off of now
    EXPECT_EQ(QDateTime::fromString(*Settings::text(TrackInfoStore::Keys::retryCutoff), Qt::ISODateWithMs), Clock::now());
}

TEST_F(Store, AutomaticLookupsNeedThirtySecondsOfAirTimeAndTheSetting) {
    // Just under the limit: 29.9 seconds start nothing.
    store->fetchIfDue(item("Kort", 29.9));
    EXPECT_TRUE(store->busy().isEmpty());
    PlaylistItem thirty = item("Dertig", 40);
    // Air time leaves out what lies before the cue-in: 40 - 10 = 30 seconds, which is exactly
    // enough.
    thirty.cueIn = 10;
    store->fetchIfDue(thirty);
    EXPECT_TRUE(store->busy().contains(TrackInfoStore::pathOf(thirty)));
    waitIdle();
    EXPECT_EQ(lookupsAsked(), 1);
    store->fetchIfDue(thirty); // looked up now, nothing found a moment ago: not due
    EXPECT_TRUE(store->busy().isEmpty());

    // The setting governs fetchIfDue alone; a direct fetch goes ahead without asking it.
    Settings::setFlag(TrackInfoStore::Keys::autoFetch, false);
    const PlaylistItem song = item("Lang");
    store->fetchIfDue(song);
    EXPECT_TRUE(store->busy().isEmpty());
    store->fetch(song.artist, song.title, TrackInfoStore::pathOf(song)); // "Ophalen" still works
    EXPECT_FALSE(store->busy().isEmpty());
    waitIdle();
    EXPECT_EQ(lookupsAsked(), 2);
}

TEST_F(Store, SingleLookupsAreIgnoredWithoutArtistOrTitleOrWhileBusy) {
    const PlaylistItem song = item("Dubbel");
    const QString path = TrackInfoStore::pathOf(song);
    QSignalSpy busy(store.get(), &TrackInfoStore::busyChanged);
    store->fetch("", song.title, path);
    store->fetch(song.artist, "", path);
    EXPECT_EQ(busy.count(), 0);
    store->fetch(song.artist, song.title, path);
    // The first call cannot have finished, since no event loop has run in between. The path is
    // still busy, so this one is dropped without a signal or a second lookup.
    store->fetch(song.artist, song.title, path);
    EXPECT_EQ(busy.count(), 1);
    waitIdle();
    EXPECT_EQ(lookupsAsked(), 1);
}

TEST_F(Store, ABatchCountsItsTracksAndASecondOneIsDropped) {
    QList<LibraryTrack> tracks;
    // Five tracks in all, of which a batch takes three: the one with a category and the one
    // without an artist are passed over.
    for (const char* title : {"Een", "Gevonden", "Drie"}) item(title);
    item("Jingle");
    database->setCategory({song("Jingle")}, QStringLiteral("Jingle"));
    item("Anoniem", 180, "");
    tracks = database->allTracks();
    ASSERT_EQ(tracks.size(), 5);

    QStringList statuses;
    // Records each change as it happens, with "<geen>" standing for no status, so that the order
    // and the end of the batch can both be checked.
    QObject::connect(store.get(), &TrackInfoStore::batchStatusChanged, store.get(),
            [&] { statuses << store->batchStatus().value_or("<geen>"); });
    store->fetchBatch(tracks, false);
    store->fetchBatch(tracks, false); // while one runs: nothing, not even the status
    EXPECT_EQ(statuses, QStringList{"Informatie 0 / 3"});
    EXPECT_TRUE(store->busy().isEmpty()); // batches do not mark paths busy
    waitIdle();
    EXPECT_EQ(statuses, QStringList({"Informatie 0 / 3", "Informatie 1 / 3", "Informatie 2 / 3", "Informatie 3 / 3", "<geen>"}));
    EXPECT_EQ(lookupsAsked(), 3);
    // The version goes up once per stored result, and the two empty ones count as well.
    EXPECT_EQ(store->version(), 3);

    // Only the missing ones: empty results are taken again, a text in the language is not.
    statuses.clear();
    // With true, a batch takes the tracks that have no text in the current language. "Een" and
    // "Drie" came back empty a moment ago and are taken at once, without the thirty days of
    // automatic lookups: 3 + 2 = 5 lookups.
    store->fetchBatch(tracks, true);
    waitIdle();
    EXPECT_EQ(statuses.value(0), "Informatie 0 / 2");
    EXPECT_EQ(lookupsAsked(), 5);
    // Nothing selected: no status at all.
    statuses.clear();
    QList<LibraryTrack> skipped;
    for (const LibraryTrack& track : tracks)
        if (!track.category().isEmpty() || track.artist().isEmpty()) skipped << track;
    ASSERT_EQ(skipped.size(), 2);
    store->fetchBatch(skipped, false);
    EXPECT_TRUE(statuses.isEmpty());

    AppLanguage::shared().set("en");
    // Changing the language while no batch runs must not create a status; the next batch then
    // words its status in the new language.
    EXPECT_EQ(store->batchStatus(), std::nullopt);
    store->fetchBatch(tracks, false);
    EXPECT_EQ(store->batchStatus(), "Information 0 / 3");
    waitIdle();
    AppLanguage::shared().set("nl");
}

TEST_F(Store, ALanguageChangeEmptiesTheCacheAndLooksUpThePlayersAgain) {
    // The version rises even with empty players, because entries shown elsewhere must be read
    // again.
    store->languageChanged(); // nothing on the players
    EXPECT_EQ(store->version(), 1);
    EXPECT_EQ(lookupsAsked(), 0);

    const PlaylistItem a = item("Gevonden");
    // Ten seconds is below the air time for automatic lookups, so this item must stay out of the
    // ones started by a language change.
    const PlaylistItem b = item("Kort", 10);
    store->fetch(a.artist, a.title, TrackInfoStore::pathOf(a));
    waitIdle();
    EXPECT_EQ(store->version(), 2);
    onPlayers = {a, b};
    store->languageChanged(); // the Dutch text is not due in Dutch
    EXPECT_EQ(store->version(), 3);
    EXPECT_TRUE(store->busy().isEmpty());

    Settings::setText(TrackInfoStore::Keys::lang, "en");
    store->languageChanged();
    // The Dutch text became due when the language turned to English, and busy is set before
    // languageChanged returns.
    EXPECT_EQ(store->busy(), QSet<QString>{TrackInfoStore::pathOf(a)}); // the short one never
    waitIdle();
    EXPECT_EQ(store->entry(TrackInfoStore::pathOf(a)).infoLang, "en");
    EXPECT_TRUE(store->entry(TrackInfoStore::pathOf(a)).info.startsWith("Released in 1999"));
}

TEST_F(Store, BadStoredTextsAndABrokenDatabase) {
    const PlaylistItem messy = item("Rommel");
    // The bytes are the marker ⟦nl⟧ with its newline, then FF, which cannot occur in UTF-8, then
    // 41 for "A". The row is changed before the store first reads it, so no cached entry hides it.
    sql("UPDATE tracks SET info = CAST(X'E29FA66E6CE29FA70AFF41' AS TEXT), notes = 'n';");
    const TrackInfoStore::Entry entry = store->entry(TrackInfoStore::pathOf(messy));
    EXPECT_EQ(entry.infoLang, "nl");
    // The unreadable byte becomes one replacement character; the marker before it and the letter
    // after it survive.
    EXPECT_EQ(entry.info, QString(QChar::ReplacementCharacter) + "A");
    EXPECT_EQ(entry.notes, "n");

    // A database that did not open: empty entries, and what is found lives in the cache.
    const QString garbage = folder + "/kapot.sqlite";
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 8192 bytes of "x" do not start with SQLite's file header. openSeparate still returns an
    // object, which reports that it is not open.
    file.write(QByteArray(8192, 'x'));
    file.close();
    auto broken = TrackDatabase::openSeparate(garbage);
    ASSERT_FALSE(broken->isOpen());
    TrackInfoStore cached(TrackInfoStore::Options{broken.get(), fetcher.get(), {}});
    const QString path = song("Gevonden");
    EXPECT_EQ(cached.entry(path), TrackInfoStore::Entry{});
    cached.fetch("Band", "Gevonden", path);
    // waitIdle watches the fixture's store, so this separate one needs a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cached.busy().isEmpty(); }, 60000));
    EXPECT_TRUE(cached.entry(path).info.startsWith("Uitgebracht"));
    // The cached text is in the current language, so even without a database the track is not
    // looked up again and again.
    EXPECT_FALSE(cached.needsFetch(path));
}

} // namespace
