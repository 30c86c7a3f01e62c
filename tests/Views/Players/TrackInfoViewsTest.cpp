/*
 * Checks the one-line summary of a track and the details panel that its button opens. A track's
 * notes and information go from a database through a store to the line; closing the panel sends
 * edited notes back the same way. Lookups go from the store through a fetcher to a local peer that
 * plays the web services, with simulated pauses on a manual clock. The fixture builds these parts
 * from the database up and takes them down in reverse. Tracks are registered in the database
 * before notes or information are set for them.
 */
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Info/TrackInfoStore.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/Theme.h"
#include "Views/Players/TrackInfoViews.h"
#include "support/InfoServicePeer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// "Gevonden" has a text at the services, every other title nothing.
InfoServicePeer::Reply services(const InfoServicePeer::Request& request) {
    if (request.path == "/mb/ws/2/recording" && request.value("query").contains("Gevonden"))
        return InfoServicePeer::json(R"j({"recordings":[{"score":100,"title":"Gevonden","first-release-date":"1999"}]})j");
    // An empty but valid JSON object lets a lookup end normally with nothing found, so the store
    // records it as done.
    return InfoServicePeer::json("{}");
}

// Holds the whole chain from database to window for one test. The pauses are built on the clock,
// so the clock has to be declared before them.
class InfoViews : public ::testing::Test {
protected:
    ManualClock clock{QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC)};
    SimulatedPauses pauses{clock};
    InfoServicePeer peer;
    const QString folder = TestEnvironment::home() + "/" + TestEnvironment::uniqueName("views");
    std::unique_ptr<TrackDatabase> database;
    std::unique_ptr<InfoFetcher> fetcher;
    std::unique_ptr<TrackInfoStore> store;
    std::unique_ptr<QWidget> window;

    void SetUp() override {
        // Automatic fetching, language and the retry cutoff all bear on lookups, so values stored
        // by another test are removed before the store is made.
        for (const QString& key : {TrackInfoStore::Keys::autoFetch, TrackInfoStore::Keys::lang, TrackInfoStore::Keys::retryCutoff})
            Settings::remove(key);
        AppLanguage::shared().set("nl");
        QDir().mkpath(folder);
        // The database lies in a uniquely named folder, so no test finds the rows of another.
        database = TrackDatabase::openSeparate(folder + "/Vorn.sqlite");
        peer.route = services;
        fetcher = std::make_unique<InfoFetcher>(InfoFetcher::Options{peer.hosts(), pauses.function(), 3});
        use(database.get());
    }
    void TearDown() override {
        // The order matters: the row in the window refers to the store, and the store holds plain
        // pointers to the fetcher and the database. Each user has to go before what it uses.
        window.reset();
        store.reset();
        fetcher.reset();
        database.reset();
    }
    // Replaces the store. The window goes first because its row still refers to the old one.
    // Passing null makes the store work on the shared database instead of the test's own.
    void use(TrackDatabase* db) {
        window.reset();
        store = std::make_unique<TrackInfoStore>(TrackInfoStore::Options{db, fetcher.get(), {}});
    }

    // The path is made from the title, so two items with the same title share one database entry.
    // No audio file is created. The default of 180 seconds is long enough for an automatic lookup;
    // tests that want none pass 20.
    PlaylistItem item(const QString& title, double seconds = 180, const QString& artist = "Band", TrackDatabase* db = nullptr) {
        PlaylistItem made(QUrl::fromLocalFile(folder + "/" + title + ".mp3"), title, artist, seconds);
        (db ? db : database.get())->registerItem(made);
        return made;
    }
    // Shows a new row in a window of its own. The reference stays valid until the next call of
    // this method or of use(), since both replace the window that owns the row. The dark scheme is
    // applied because the expected colours come from the dark palette.
    TrackInfoLine& line(const PlaylistItem& shown, int width = 400) {
        window = std::make_unique<QWidget>();
        Theme::applyDarkScheme(window.get());
        auto* row = new TrackInfoLine(*store, window.get());
        (new QVBoxLayout(window.get()))->addWidget(row);
        row->setItem(shown);
        window->resize(width, 40);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *row;
    }
    // Expects the panel to be closed, because the button toggles it: a click while it is open
    // would close it.
    TrackInfoDetails& open(TrackInfoLine& row) {
        QTest::mouseClick(row.infoButton(), Qt::LeftButton);
        EXPECT_TRUE(row.showDetails());
        return *row.details();
    }
    // Returns as soon as no lookup is running; the minute is only the upper limit.
    void waitIdle() { EXPECT_TRUE(QTest::qWaitFor([&] { return store->busy().isEmpty(); }, 60000)); }
    static QString symbol(const TrackInfoLine& row) { return row.infoButton()->property("symbol").toString(); }
    static QColor colour(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }
    static QColor secondary() { return Theme::darkPalette().color(QPalette::PlaceholderText); }
};

// The second member of the result tells whether the text came from the notes (true) or from the
// information (false). The colour of the summary follows from that.
TEST(InfoLine, NotesEndTheirFirstLineAtAnyLineBreakInformationAtLineFeeds) {
    for (const char16_t separator : {u'\n', u'\r', u'\v', u'\f', char16_t(0x0085), char16_t(0x2028), char16_t(0x2029)}) {
        const QString notes = QStringLiteral("Eerste") + QChar(separator) + QStringLiteral("Tweede");
        EXPECT_EQ(TrackInfoLine::line(notes, "Info"), (TrackInfoLine::Line{"Eerste", true})) << int(separator);
    }
    // The cut falls at the carriage return, so the line feed after it does not end up in the text.
    EXPECT_EQ(TrackInfoLine::line("Eerste\r\nTweede", ""), (TrackInfoLine::Line{"Eerste", true}));
    // Here the carriage return and U+2028 stay inside the line, and only the line feed before D
    // ends it.
    EXPECT_EQ(TrackInfoLine::line("", "Een\rB\u2028C\nD"), (TrackInfoLine::Line{QString::fromUtf8("Een\rB\u2028C"), false}));
    EXPECT_EQ(TrackInfoLine::line("", ""), (TrackInfoLine::Line{"", false}));
}

TEST_F(InfoViews, NotesShowInTheWarningColourAndTintTheButton) {
    const PlaylistItem song = item("Kort", 20); // too short for an automatic lookup
    database->setNotes(TrackInfoStore::pathOf(song), "Eerste\rTweede");
    TrackInfoLine& row = line(song);
    EXPECT_EQ(row.summary()->fullText(), "Eerste");
    EXPECT_EQ(colour(row.summary()), Theme::warn());
    EXPECT_TRUE(row.infoButton()->property("tinted").toBool());
    EXPECT_EQ(row.infoButton()->palette().color(QPalette::Button), Theme::warn());
    EXPECT_EQ(row.infoButton()->text(), "Info");
    EXPECT_EQ(row.infoButton()->toolTip(), "Informatie en notities bij dit nummer");
    EXPECT_EQ(symbol(row), "info.circle.fill");
    EXPECT_TRUE(store->busy().isEmpty());

    const PlaylistItem plain = item("Leeg", 20);
    // The same row is used again, so the warning colour and the tint of the previous item have to
    // be taken back and not just the text.
    row.setItem(plain);
    EXPECT_EQ(row.summary()->fullText(), "");
    EXPECT_EQ(colour(row.summary()), secondary());
    EXPECT_FALSE(row.infoButton()->property("tinted").toBool());
}

TEST_F(InfoViews, BlankNotesAreSavedEmptyAndTheLineFallsBackToTheInformation) {
    const PlaylistItem song = item("Kort", 20);
    const QString path = TrackInfoStore::pathOf(song);
    database->setNotes(path, "Oud");
    // The first line marks the language of the information. It is stripped before display, so both
    // the panel and the summary begin at the second line.
    database->setInfo(path, QString::fromUtf8("⟦nl⟧\nEerste regel\nTweede regel"));
    TrackInfoLine& row = line(song);
    TrackInfoDetails& details = open(row);
    EXPECT_EQ(details.notesEditor()->toPlainText(), "Oud");
    EXPECT_EQ(details.infoText()->toPlainText(), "Eerste regel\nTweede regel");
    EXPECT_EQ(details.fetchButton()->text(), "Opnieuw ophalen");
    // Consists of white space only, including the Unicode line separator, so trimming leaves
    // nothing and the old note is cleared.
    details.notesEditor()->setPlainText(" \n\t \u2028");
    QSignalSpy version(store.get(), &TrackInfoStore::versionChanged);
    details.close();
    EXPECT_FALSE(row.showDetails());
    // The spy was made after the panel opened, so the single signal belongs to the save on
    // closing.
    EXPECT_EQ(version.count(), 1);
    EXPECT_EQ(store->entry(path).notes, "");
    EXPECT_EQ(row.summary()->fullText(), "Eerste regel");
    EXPECT_EQ(colour(row.summary()), secondary());
    // The store has the new notes at once, but the database writes later. Reading it back without
    // this wait could still give the old text.
    database->waitForWrites();
    EXPECT_EQ(database->info(path)->notes, "");
}

TEST_F(InfoViews, ClosingThePanelUnchangedWritesNothing) {
    const PlaylistItem song = item("Kort", 20);
    database->setNotes(TrackInfoStore::pathOf(song), "Blijft");
    TrackInfoLine& row = line(song);
    QSignalSpy version(store.get(), &TrackInfoStore::versionChanged);
    TrackInfoDetails& details = open(row);
    // Trimming turns this into the stored note, so closing finds no difference and the version
    // stays as it was.
    details.notesEditor()->setPlainText("  Blijft\n"); // the same once trimmed
    details.close();
    EXPECT_EQ(version.count(), 0);
    // A second click on the button opens a new panel, the next one closes it.
    row.toggleDetails();
    EXPECT_TRUE(row.showDetails());
    row.toggleDetails();
    EXPECT_FALSE(row.showDetails());
    EXPECT_EQ(version.count(), 0);
}

TEST_F(InfoViews, InfoToNotesAppendsAfterOneLineFeedAndIsSavedTrimmed) {
    const PlaylistItem song = item("Kort", 20);
    const QString path = TrackInfoStore::pathOf(song);
    database->setInfo(path, QString::fromUtf8("⟦nl⟧\nDe tekst"));
    TrackInfoLine& row = line(song);
    TrackInfoDetails& details = open(row);
    ASSERT_TRUE(details.copyButton()->isEnabled());
    // With empty notes the information is copied without a line feed in front. The second copy
    // below has text to follow and gets exactly one.
    QTest::mouseClick(details.copyButton(), Qt::LeftButton);
    EXPECT_EQ(details.notesEditor()->toPlainText(), "De tekst");
    details.notesEditor()->setPlainText("Mijn aankondiging");
    QTest::mouseClick(details.copyButton(), Qt::LeftButton);
    EXPECT_EQ(details.notesEditor()->toPlainText(), "Mijn aankondiging\nDe tekst");
    EXPECT_EQ(store->entry(path).notes, ""); // nothing stored until the panel goes
    // Adds empty lines at the end, which the save on closing has to trim off.
    details.notesEditor()->appendPlainText("\n\n");
    details.close();
    EXPECT_EQ(store->entry(path).notes, "Mijn aankondiging\nDe tekst");
    EXPECT_EQ(row.summary()->fullText(), "Mijn aankondiging");
    database->waitForWrites();
    EXPECT_EQ(database->info(path)->notes, "Mijn aankondiging\nDe tekst");
}

TEST_F(InfoViews, AShortItemStartsNoLookupButOphalenDoes) {
    // This title is the one the peer has an answer for, and at 20 seconds the item stays below the
    // limit for automatic lookups. Only the button can start one.
    const PlaylistItem song = item("Gevonden", 20);
    TrackInfoLine& row = line(song);
    EXPECT_TRUE(store->busy().isEmpty());
    TrackInfoDetails& details = open(row);
    EXPECT_EQ(details.infoText()->toPlainText(), "Nog niet opgehaald.");
    EXPECT_EQ(details.fetchButton()->text(), "Ophalen");
    EXPECT_FALSE(details.copyButton()->isEnabled());
    QTest::mouseClick(details.fetchButton(), Qt::LeftButton);
    // While the lookup runs: the turning indicator instead of the button, and the busy symbol.
    EXPECT_EQ(symbol(row), "ellipsis.circle");
    // isHidden() looks at the widget's own flag and not at whether its parents are on screen, so
    // it shows what the panel chose. These checks come before the event loop runs again, while the
    // lookup is still busy.
    EXPECT_FALSE(details.progress()->isHidden());
    EXPECT_TRUE(details.fetchButton()->isHidden());
    waitIdle();
    EXPECT_EQ(symbol(row), "info.circle.fill");
    EXPECT_TRUE(details.progress()->isHidden());
    EXPECT_EQ(details.fetchButton()->text(), "Opnieuw ophalen");
    // The year comes from the first release date in the peer's reply, and a source line is added
    // below it. The summary shows only the first line.
    EXPECT_EQ(details.infoText()->toPlainText(), "Uitgebracht in 1999\n\nBron: MusicBrainz");
    EXPECT_TRUE(details.copyButton()->isEnabled());
    EXPECT_EQ(row.summary()->fullText(), "Uitgebracht in 1999");

    // An item without artist cannot be looked up from the panel.
    details.close();
    row.setItem(item("Anoniem", 20, ""));
    EXPECT_FALSE(open(row).fetchButton()->isEnabled());
}

// Both items have the default length and an artist, so the row starts their lookups without a
// click.
TEST_F(InfoViews, TheRowLooksUpWhenShownAndWhenItsItemChanges) {
    const PlaylistItem first = item("Eerste");
    TrackInfoLine& row = line(first);
    EXPECT_TRUE(store->busy().contains(TrackInfoStore::pathOf(first)));
    waitIdle();
    // A lookup without a result is stored with its time as well, which is how the panel can tell
    // nothing found from not yet fetched.
    EXPECT_EQ(store->entry(TrackInfoStore::pathOf(first)).fetched, Clock::now());
    // Nothing found: the summary stays empty, the panel says so.
    EXPECT_EQ(row.summary()->fullText(), "");
    TrackInfoDetails& details = open(row);
    EXPECT_EQ(details.infoText()->toPlainText(), "Niets gevonden op MusicBrainz en Wikipedia.");
    EXPECT_FALSE(details.copyButton()->isEnabled());
    details.close();

    const PlaylistItem second = item("Tweede");
    row.setItem(second);
    EXPECT_TRUE(store->busy().contains(TrackInfoStore::pathOf(second)));
    waitIdle();
    // One search for each item: opening the panel on the first did not send another.
    EXPECT_EQ(peer.requests("/mb/ws/2/recording").size(), 2);
}

TEST_F(InfoViews, NotesFromTheTagEditorShowAtOnce) {
    use(nullptr); // the library writes through the shared database
    TrackDatabase& shared = TrackDatabase::shared();
    store->connectLibrary(Library::shared());
    // The shared database is not replaced between tests, so the title is unique to keep this entry
    // apart from others.
    const PlaylistItem song = item(TestEnvironment::uniqueName("Tag"), 20, "Band", &shared);
    shared.setNotes(TrackInfoStore::pathOf(song), "Oud");
    TrackInfoLine& row = line(song);
    EXPECT_EQ(row.summary()->fullText(), "Oud");
    const int before = store->version();
    TrackDatabase::TagEdit edit;
    edit.notes = QStringLiteral("Nieuw\nmet tweede regel");
    Library::shared().updateTags({TrackInfoStore::pathOf(song)}, edit);
    // Read straight after the edit, without running the event loop, so the change has to reach the
    // store and the row within the call.
    EXPECT_EQ(store->version(), before + 1);
    EXPECT_EQ(row.summary()->fullText(), "Nieuw");
    Library::shared().updateTags({TrackInfoStore::pathOf(song)}, edit); // unchanged: nothing
    EXPECT_EQ(store->version(), before + 1);
    shared.waitForWrites();
    EXPECT_EQ(shared.info(TrackInfoStore::pathOf(song))->notes, "Nieuw\nmet tweede regel");
    // The library is shared and lives on after this test, so its hooks are cleared before the
    // store they report to is destroyed.
    Library::shared().setHooks({});
}

TEST_F(InfoViews, OutsideTextShowsAsTyped) {
    PlaylistItem song = item("Kort", 20, "<i>Band</i>");
    // Changed after registering, so the path still comes from the plain title and the notes are
    // found under it.
    song.title = "<b>Titel</b>";
    const QString markup = "<b>vet</b> <img src=x> &amp;";
    database->setNotes(TrackInfoStore::pathOf(song), markup);
    TrackInfoLine& row = line(song);
    EXPECT_EQ(row.summary()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.summary()->fullText(), markup);
    EXPECT_EQ(row.summary()->accessibleName(), markup);
    const QString tip = row.summary()->toolTip();
    // Qt guesses whether a tooltip is rich text, so the note has to be escaped. An ampersand
    // entity typed by the user becomes &amp;amp; and is displayed as typed.
    EXPECT_TRUE(tip.contains("&lt;b&gt;vet&lt;/b&gt; &lt;img src=x&gt; &amp;amp;")) << tip.toStdString();
    EXPECT_TRUE(Qt::mightBeRichText(tip)); // so the escapes are read back as the characters

    TrackInfoDetails& details = open(row);
    QLabel* title = nullptr;
    // The heading is found by its text. It has to join artist and title with their tags as plain
    // characters.
    for (QLabel* label : details.findChildren<QLabel*>())
        if (label->text().contains("Titel")) title = label;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QString::fromUtf8("<i>Band</i> – <b>Titel</b>"));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(details.width(), TrackInfoDetails::panelWidth);
}

TEST_F(InfoViews, ALongSummaryIsCutAtItsEnd) {
    const PlaylistItem song = item("Kort", 20);
    // Ten times 28 characters less the trimmed space gives 279, far too long for a window 220
    // pixels wide.
    const QString longNote = QString("Een heel lange aankondiging ").repeated(10).trimmed();
    database->setNotes(TrackInfoStore::pathOf(song), longNote + "\nrest");
    TrackInfoLine& row = line(song, 220);
    EXPECT_EQ(row.summary()->fullText(), longNote);
    // Only the visible text is shortened and ends in an ellipsis. The full first line stays
    // available through fullText() and the tooltip.
    EXPECT_TRUE(row.summary()->text().endsWith(QChar(0x2026))) << row.summary()->text().toStdString();
    EXPECT_LT(row.summary()->text().size(), longNote.size());
    EXPECT_TRUE(row.summary()->toolTip().contains(longNote));
    EXPECT_LE(row.infoButton()->width(), row.infoButton()->sizeHint().width()); // the button keeps its size
}

} // namespace
