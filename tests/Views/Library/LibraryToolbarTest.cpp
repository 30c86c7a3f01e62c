// The library toolbar on the real library: the search keys, the work menu and its
// questions answered as the presenter answers them, and what reaches the file and the disk.
#include "Info/InfoFetcher.h"
#include "Info/TrackInfoStore.h"
#include "Library/FolderWatcher.h"
#include "LibraryViewFixture.h"
#include "Views/OpenedFolders.h"
#include "Playout/StationTestRig.h"
#include "Views/Library/LibraryTable.h"
#include "Views/Library/LibraryToolbar.h"
#include "Views/Library/LibraryView.h"
#include "support/InfoServicePeer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace vorn;
using namespace vorn::test;

namespace {

// Drives the toolbar of a shown library window and checks three outcomes: what the window shows,
// what the database file holds and what lies on disk. A case writes its rows with store(), has the
// library read them with reload() or open(), then triggers menu entries by their Dutch label. A
// dialog keeps its trigger from returning, so the answer has to be queued before the trigger and
// runs from the dialog's own event loop. After a change that reloads the library, a case calls
// published() and then waitForWrites() before it reads the file with value(). The view borrows the
// rig's station, so the view goes first on the way down.
class LibraryToolbarTest : public LibraryViewFixture {
protected:
    void SetUp() override {
        // The base fixture empties the tables and opens the file that store() needs. The station
        // settings are cleared before the rig is built, so the station does not start from what an
        // earlier case left.
        LibraryViewFixture::SetUp();
        clearStationSettings();
        rig = std::make_unique<StationRig>();
    }
    void TearDown() override {
        // The view was built on a reference to the rig's station, so it has to be gone before the
        // rig is. The base fixture closes the database file last.
        view.reset();
        rig.reset();
        LibraryViewFixture::TearDown();
    }
    LibraryView& open() {
        // Marks the publications so far as old before the window asks for its own reload. That
        // reload may finish while qWaitForWindowExposed() runs events: with the mark at 2 and the
        // count at 3 by then, published() returns at once instead of waiting for a fourth.
        expectPublication();
        view = std::make_unique<LibraryView>(*rig->station, infoStore);
        view->resize(1200, 720);
        view->show();
        // An EXPECT, because a fatal ASSERT needs a function that returns void and this one
        // returns the view.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        published();
        return *view;
    }
    // Compares the whole label, the ellipsis included. An unknown label records a failure and
    // gives null, and the callers use the result directly, so a label changed in the menu has to
    // be changed here too.
    QAction* entry(const QString& label) const {
        for (QAction* action : view->toolbar()->maintenanceMenu()->actions())
            if (action->text() == label) return action;
        ADD_FAILURE() << label.toStdString();
        return nullptr;
    }
    // The menu as it is about to show.
    void prepare() { emit view->toolbar()->maintenanceMenu()->aboutToShow(); }

    // Answers the next alert with the button of that text, after reading it.
    struct Seen {
        // These describe the latest alert. They are copied before its button is clicked, so a case
        // can read them once the trigger has returned and the alert is closed.
        QString text, informative, defaultButton;
        QStringList texts; // of every alert so far
        QStringList buttons;
        Qt::WindowModality modality = Qt::NonModal;
        // Counts on through the whole case, as does texts. A case that cancels twice finds 2 here.
        int shown = 0;
    } seen;
    // Call it before the action that opens the alert. It queues a poll and returns; the alert's
    // event loop then runs the poll, which repeats at 10 ms until it sees a visible message box.
    // One call answers one alert. The closure holds the shared pointer to itself so that it can
    // hand itself to the next timer after this function has returned.
    void answer(const QString& button) {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, button, poll] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                // The top-level list also holds hidden widgets and windows of other kinds, so a
                // box counts once it is visible.
                if (!box || !box->isVisible()) continue;
                ++seen.shown;
                seen.text = box->text();
                seen.texts << box->text();
                seen.informative = box->informativeText();
                seen.modality = box->windowModality();
                // Emptied for each alert, so that the list holds the buttons of the latest one
                // alone, in the order the box gives them.
                seen.buttons.clear();
                for (QAbstractButton* each : box->buttons()) seen.buttons << each->text();
                seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
                // The text has to match a button exactly. Without a match nothing is clicked, and
                // the polling still ends at the return below.
                for (QAbstractButton* each : box->buttons())
                    if (each->text() == button) each->click();
                return;
            }
            QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(0, *poll);
    }

    // The order of these members matters: the fetcher takes its hosts from the peer and the store
    // takes the fetcher's address. They are built from top to bottom and destroyed in reverse, so
    // each outlives what uses it.
    InfoServicePeer services;
    InfoFetcher fetcher{InfoFetcher::Options{services.hosts(), [](double) {}, 1}};
    TrackInfoStore infoStore{TrackInfoStore::Options{&TrackDatabase::shared(), &fetcher, {}}};
    std::unique_ptr<StationRig> rig;
    std::unique_ptr<LibraryView> view;
};

} // namespace

TEST_F(LibraryToolbarTest, SearchKeysAndTheMenu) {
    store({pathOf("a.mp3"), "Zomer", "Kim", 60});
    store({pathOf("b.mp3"), "Nacht", "Ray", 60});
    reload();
    open();
    QLineEdit* search = view->toolbar()->searchField();
    EXPECT_EQ(search->placeholderText(), "Zoek in bibliotheek: titel, artiest, genre, album, jaar…");
    // A widget has the focus only in the active window, so the window is activated before the
    // focus is checked.
    QApplication::setActiveWindow(view.get());
    view->table()->setFocus();
    // The key goes to the table and not to the field, which shows that the shortcut works from the
    // rows.
    QTest::keyClick(view->table(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search->hasFocus());
    QTest::keyClicks(search, "zom");
    // "zom" finds "Zomer" whatever the case and not "Nacht", so one of the two rows is left.
    EXPECT_EQ(view->query(), "zom");
    EXPECT_EQ(view->rows().size(), 1);
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(view->rows().size(), 2);

    // Takes the menu as one list with a dash for a separator, so that a moved entry or a changed
    // grouping fails as well as a changed label.
    QStringList entries;
    for (QAction* action : view->toolbar()->maintenanceMenu()->actions())
        entries << (action->isSeparator() ? "—" : action->text());
    EXPECT_EQ(entries, (QStringList{"Bewaakte mappen opnieuw scannen", "Mappen automatisch bewaken",
                                    "Tags van alle nummers opnieuw lezen",
                                    "Informatie ophalen voor muziek zonder informatie",
                                    "Tempo meten van muziek zonder BPM",
                                    "Alles analyseren (tempo, intro, luidheid) waar het nog ontbreekt", "—",
                                    "Laatst gespeeld wissen voor alle nummers…", "—",
                                    "Ontbrekende bestanden uit bibliotheek verwijderen", "Dubbelen verwijderen…", "—",
                                    "Database opschonen (VACUUM)", "—", "Database exporteren als CSV…",
                                    "Database-backup bewaren (SQLite)…", "Database tonen in Bestanden"}));
    // "Importeren…" opens the library's own panel for files and folders.
    auto* import = view->findChild<QPushButton*>("libraryImport");
    EXPECT_EQ(import->text(), "Importeren…");
    QString accept;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&accept, poll] {
        if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            accept = panel->labelText(QFileDialog::Accept);
            // Rejected, so nothing is imported. The panel's closing is also what lets the click
            // below return.
            panel->reject();
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    // Queued before the click, since the poll has to run inside the panel's event loop.
    QTimer::singleShot(0, *poll);
    import->click();
    EXPECT_EQ(accept, "Importeren");
}

TEST_F(LibraryToolbarTest, WatchingFollowsItsEntry) {
    FolderWatcher& watcher = FolderWatcher::shared();
    storeFolder(folder);
    reload();
    open();
    // Watching need not have begun when the window is up, so it is polled for up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.watching(); }, 5000));
    prepare();
    EXPECT_TRUE(entry("Mappen automatisch bewaken")->isChecked()); // never written: on
    // Showing the tick must not write the setting: an absent key means on, and it stays absent
    // until the entry is triggered.
    EXPECT_FALSE(Settings::contains("library.watch"));
    entry("Mappen automatisch bewaken")->trigger();
    EXPECT_EQ(Settings::flag("library.watch"), false);
    // Read without a wait: the trigger itself has to stop the watcher, and further down start it
    // again.
    EXPECT_FALSE(watcher.watching());
    prepare();
    EXPECT_FALSE(entry("Mappen automatisch bewaken")->isChecked());
    entry("Mappen automatisch bewaken")->trigger();
    EXPECT_EQ(Settings::flag("library.watch"), true);
    EXPECT_TRUE(watcher.watching());
}

TEST_F(LibraryToolbarTest, DuplicatesGoAfterTheQuestion) {
    // Two groups: three copies of one song (a fourth is 3 s longer: another version), two of
    // another; one file of each group stays.
    for (int i = 0; i < 4; ++i) {
        // The lengths run 200, 201, 202 and 203 s. The last is 1 s from its neighbour but 3 s from
        // the first and stays out of the group, so closeness is not passed on from copy to copy.
        StoredTrack copy{pathOf(QString("zomer%1.mp3").arg(i)), "Zomer", "Kim", 200.0 + i};
        copy.added = 1700000000.0 + i; // the oldest stays
        store(copy);
    }
    for (int i = 0; i < 2; ++i) {
        StoredTrack copy{pathOf(QString("nacht%1.mp3").arg(i)), "Nacht", "Ray", 150};
        copy.added = 1700000000.0 + i;
        store(copy);
    }
    reload();
    open();
    // Counts the files that would go, not the groups or their members: 3 - 1 for "Zomer" and 2 - 1
    // for "Nacht" make 3.
    ASSERT_EQ(Library::shared().duplicateCount(), 3);
    // Starts from the duplicates filter, so that the move to all tracks further down is a visible
    // change.
    view->setFilter(LibraryFilter::duplicates());

    answer("Annuleren");
    prepare();
    ASSERT_TRUE(entry("Dubbelen verwijderen…")->isEnabled());
    entry("Dubbelen verwijderen…")->trigger();
    EXPECT_EQ(seen.text, "3 dubbele nummers verwijderen?");
    EXPECT_TRUE(seen.informative.startsWith("Per nummer blijft één versie over"));
    EXPECT_EQ(seen.buttons, (QStringList{"Alleen uit bibliotheek", "Ook bestanden naar Prullenmand", "Annuleren"}));
    EXPECT_EQ(seen.modality, Qt::WindowModal);
    // The four and two stored rows are still there after cancelling.
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks"), "6");
    EXPECT_EQ(view->filter(), LibraryFilter::all()); // cancelled, yet the sidebar moves to all tracks

    // Into the trash: the surplus files leave their folder, the kept ones stay.
    answer("Ook bestanden naar Prullenmand");
    entry("Dubbelen verwijderen…")->trigger();
    // First the library publishes the list without the removed rows, then the pending writes reach
    // the file. value() reads through a connection of its own, so it needs the second wait.
    published();
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks"), "3");
    for (const char* kept : {"zomer0.mp3", "zomer3.mp3", "nacht0.mp3"}) EXPECT_TRUE(QFileInfo::exists(pathOf(kept))) << kept;
    for (const char* gone : {"zomer1.mp3", "zomer2.mp3", "nacht1.mp3"}) {
        EXPECT_FALSE(QFileInfo::exists(pathOf(gone))) << gone;
        // Finding the file in the desktop trash of the user's data directory tells a move to the
        // trash from a plain deletion.
        EXPECT_TRUE(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                      "/Trash/files/" + gone))
            << gone;
    }
    // Nothing left to remove: the entry is off.
    prepare();
    EXPECT_FALSE(entry("Dubbelen verwijderen…")->isEnabled());
}

TEST_F(LibraryToolbarTest, MissingTracksGoOnlyWhenTheAnswerIsRemove) {
    store({pathOf("hier.mp3"), "Hier", "Kim", 60});
    open();
    // Nothing missing: nothing asked, nothing removed.
    entry("Ontbrekende bestanden uit bibliotheek verwijderen")->trigger();
    EXPECT_EQ(seen.shown, 0);

    // Cancelled once with one missing track and once with two, to get both the singular and the
    // plural question. The rows add up: "Hier" and the two missing ones are the 3 counted below.
    for (const char* name : {"weg1.mp3", "weg2.mp3"}) {
        StoredTrack gone{pathOf(name), name, "Kim", 60};
        // store() then writes a row but no file, so the reload finds the path missing.
        gone.present = false;
        gone.notes = "cue vroeg";
        store(gone);
        reload();
        answer("Annuleren");
        entry("Ontbrekende bestanden uit bibliotheek verwijderen")->trigger();
    }
    EXPECT_EQ(seen.shown, 2);
    EXPECT_EQ(seen.texts, (QStringList{"1 ontbrekend nummer uit de bibliotheek verwijderen?",
                                       "2 ontbrekende nummers uit de bibliotheek verwijderen?"}));
    EXPECT_EQ(seen.informative,
              "De bestanden zijn nu niet te vinden (bijvoorbeeld op een schijf die niet is aangesloten). Cue-punten, "
              "opmerkingen en het aantal keer gespeeld gaan verloren.");
    EXPECT_EQ(seen.buttons, (QStringList{"Verwijderen", "Annuleren"}));
    // Return pressed without reading has to cancel, because the removal loses cue points and
    // notes.
    EXPECT_EQ(seen.defaultButton, "Annuleren");
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks"), "3");

    answer("Verwijderen");
    entry("Ontbrekende bestanden uit bibliotheek verwijderen")->trigger();
    published();
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks"), "1");
    EXPECT_EQ(value("SELECT title FROM tracks"), "Hier");
}

// The library window stays on top: every dialog it opens belongs to it, so it opens above
// it. Each is cancelled as soon as it shows.
TEST_F(LibraryToolbarTest, ItsDialogsOpenAboveTheLibraryWindow) {
    // One missing track, because without one the alert about missing tracks would not appear.
    StoredTrack gone{pathOf("weg.mp3"), "Weg", "Kim", 60};
    gone.present = false;
    store(gone);
    reload();
    open();
    QPushButton* importButton = nullptr;
    for (QPushButton* button : view->toolbar()->findChildren<QPushButton*>())
        if (button->text() == "Importeren…") importButton = button;
    ASSERT_TRUE(importButton);
    // The openers run one after the other, and each has to come back once the poll has rejected
    // its dialog.
    const struct {
        const char* name;
        std::function<void()> open;
    } dialogs[] = {
        {"the import panel", [&] { importButton->click(); }},
        {"the export panel", [&] { view->toolbar()->exportDatabase(true); }},
        {"the missing tracks' alert", [&] { view->toolbar()->confirmRemoveMissing(); }},
        {"the new category's question", [&] { view->askNewCategory({pathOf("weg.mp3")}); }},
    };
    for (const auto& dialog : dialogs) {
        // Fresh for each dialog, so one that does not appear cannot pass on the result of the one
        // before it.
        QWidget* owner = nullptr;
        bool shown = false;
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [&, poll] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* open = qobject_cast<QDialog*>(top); open && open->isVisible()) {
                    shown = true;
                    // Read before the rejection. The owner has to be the window itself; the
                    // toolbar as parent would fail here.
                    owner = open->parentWidget();
                    open->reject();
                    return;
                }
            QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(0, *poll);
        dialog.open();
        EXPECT_TRUE(shown) << dialog.name;
        EXPECT_EQ(owner, view.get()) << dialog.name;
    }
}

TEST_F(LibraryToolbarTest, LastPlayedTimesAreClearedForAllAfterTheQuestion) {
    for (const char* name : {"a", "b"}) {
        StoredTrack played{pathOf(QString(name) + ".mp3"), name, "Kim", 60};
        played.lastPlayed = 1780000000.0;
        // Stands in the last query too: clearing the time has to leave the count at 4.
        played.playCount = 4;
        store(played);
    }
    reload();
    open();
    answer("Annuleren");
    entry("Laatst gespeeld wissen voor alle nummers…")->trigger();
    EXPECT_EQ(seen.text, "Laatst gespeeld wissen voor alle nummers?");
    EXPECT_EQ(seen.buttons, (QStringList{"Wissen", "Annuleren"}));
    // Waits even after a cancel, so that a write made by mistake would be in the file before it is
    // read.
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks WHERE last_played IS NULL"), "0");
    answer("Wissen");
    entry("Laatst gespeeld wissen voor alle nummers…")->trigger();
    published();
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks WHERE last_played IS NULL AND play_count = 4"), "2");
}

TEST_F(LibraryToolbarTest, ExportAsksWhereAndShowsTheFile) {
    // Fixes the date that goes into the proposed file names, hence 2026-06-01 below.
    ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    // A semicolon and double quotes in one title: the export has to put the field in quotes and
    // double the inner ones, giving "Zomer; de ""hit""".
    store({pathOf("a.mp3"), "Zomer; de \"hit\"", "Kim", 60});
    reload();
    open();
    OpenedFolders folders;
    const QString target = folder + "/export.csv";
    QString proposed;
    Qt::WindowModality modality = Qt::NonModal;
    // Like answer(), to be called before the trigger. It notes what the panel proposes, then picks
    // the given path and accepts.
    const auto choose = [&](const QString& path) {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [&, path, poll] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* panel = qobject_cast<QFileDialog*>(top); panel && panel->isVisible()) {
                    // Read before selectFile() replaces the proposal; value(0) gives an empty
                    // string when nothing is selected.
                    proposed = panel->selectedFiles().value(0);
                    modality = panel->windowModality();
                    panel->selectFile(path);
                    // QFileDialog::accept() is protected, so it is called by name through the
                    // meta-object.
                    QMetaObject::invokeMethod(panel, "accept");
                    return;
                }
            QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(0, *poll);
    };
    choose(target);
    entry("Database exporteren als CSV…")->trigger();
    EXPECT_TRUE(proposed.endsWith("/Vorn Playout bibliotheek 2026-06-01.csv")) << proposed.toStdString();
    EXPECT_EQ(modality, Qt::WindowModal);
    ASSERT_TRUE(QFileInfo::exists(target));
    QFile csv(target);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().contains("\"Zomer; de \"\"hit\"\"\""));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !folders.opened.isEmpty(); }, 5000));
    EXPECT_EQ(folders.opened.last(), QUrl::fromLocalFile(folder));

    choose(folder + "/kopie.sqlite");
    entry("Database-backup bewaren (SQLite)…")->trigger();
    EXPECT_TRUE(proposed.endsWith("/Vorn Playout backup 2026-06-01.sqlite")) << proposed.toStdString();
    EXPECT_TRUE(QFileInfo(folder + "/kopie.sqlite").size() > 0);

    // Emptied, so that the wait below is not met at once by the folder the export opened.
    folders.opened.clear();
    entry("Database tonen in Bestanden")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !folders.opened.isEmpty(); }, 5000));
    EXPECT_EQ(folders.opened.last(), QUrl::fromLocalFile(QFileInfo(TrackDatabase::filePath()).absolutePath()));
}

TEST_F(LibraryToolbarTest, InformationAndTempoOnlyForMusic) {
    // Answers each request with 404, so the batch runs to its end without finding information.
    services.route = [](const InfoServicePeer::Request&) { return InfoServicePeer::status(404); };
    store({pathOf("a.mp3"), "Zomer", "Kim", 60});
    store({pathOf("b.mp3"), "Nacht", "Ray", 60});
    // The sixth value is the category, which sets this track apart from music.
    store({pathOf("j.mp3"), "Ident", "Radio", 8, "", "Jingle"});
    reload();
    open();
    entry("Informatie ophalen voor muziek zonder informatie")->trigger();
    ASSERT_TRUE(infoStore.batchStatus());
    // Of the three tracks the jingle is left out, so the batch starts at 0 of 2.
    EXPECT_EQ(*infoStore.batchStatus(), "Informatie 0 / 2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !infoStore.batchStatus(); }, 20000));
    const auto requests = services.requests();
    // Without a request the loop below would have nothing to check and would pass.
    EXPECT_FALSE(requests.isEmpty());
    for (const auto& request : requests) EXPECT_FALSE(request.target.contains("Ident")) << request.target.toStdString();
}

