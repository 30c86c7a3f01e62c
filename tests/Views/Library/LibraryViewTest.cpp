// The library window on the real library and an offline station: the sidebar's entries
// and counts, the rows and their order, the selection, the status line, the row menu and a
// row dragged onto the playlist.
#include "Views/Library/LibraryView.h"
#include "Info/InfoFetcher.h"
#include "Info/TrackInfoStore.h"
#include "LibraryViewFixture.h"
#include "Playout/StationTestRig.h"
#include "Views/Kit/Theme.h"
#include "Views/Library/LibraryCells.h"
#include "Views/Library/LibrarySidebar.h"
#include "Views/Library/LibraryStatusBar.h"
#include "Views/Library/LibraryTable.h"
#include "Views/Library/LibraryTableModel.h"
#include "Views/Library/SidebarRowDelegate.h"
#include "Views/Library/TagEditSheet.h"
#include "support/InfoServicePeer.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <limits>

using namespace vorn;
using namespace vorn::test;

namespace {

// Opens the library window on rows written straight into the database file and compares what it
// shows with plain string lists. A case stores rows, reloads, opens the window and then acts
// through the mouse, the keys, a row menu or the view's own methods. Static helpers turn the rows
// and the sidebar into lists and find entries by label. A change goes through the library, which
// publishes new rows, and then to the file; cases wait with published() for the first and
// writesDone() for the second. The window is a local of each case, so it is gone before TearDown()
// drops the station it refers to.
class LibraryViewTest : public LibraryViewFixture {
protected:
    void SetUp() override {
        LibraryViewFixture::SetUp();
        clearStationSettings();
        rig = std::make_unique<StationRig>();
    }
    void TearDown() override {
        rig.reset();
        LibraryViewFixture::TearDown();
    }

    // The window as the presenter opens it: shown, and the reload it asks for published.
    std::unique_ptr<LibraryView> open(TrackInfoStore* store = nullptr) {
        // The mark is set before the window exists, since its reload can finish while the window
        // is still coming up and would otherwise not be told from an older one.
        expectPublication();
        // Without a store the view is built by its constructor that takes the station alone. A
        // store passed in has to outlive the returned view.
        auto view = store ? std::make_unique<LibraryView>(*rig->station, *store)
                          : std::make_unique<LibraryView>(*rig->station);
        view->resize(1200, 720);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        published();
        return view;
    }

    // view.rows() holds positions in the library's track list in the order shown. They are looked
    // up in the current list, so call this after published() when the library has changed.
    static QStringList titles(const LibraryView& view) {
        QStringList list;
        for (const qsizetype row : view.rows()) list << Library::shared().tracks()[row].title();
        return list;
    }
    // The labels of one sidebar section, a count after a bar: "Rock|2".
    static QStringList section(const LibraryView& view, int index) {
        QStringList list;
        QTreeWidgetItem* heading = view.sidebar()->list()->topLevelItem(index);
        // topLevelItem() gives null for an index out of range; the list then stays empty.
        for (int i = 0; heading && i < heading->childCount(); ++i) {
            const QTreeWidgetItem* item = heading->child(i);
            // Entries with a count in the second column come out as "Pop|2". Those that carry it
            // in the label, such as "Alle nummers (7)", leave that column empty and come out as
            // they are.
            list << (item->text(1).isEmpty() ? item->text(0) : item->text(0) + "|" + item->text(1));
        }
        return list;
    }
    // Searches each level of the tree for the whole label and takes the first match, or gives
    // null. A count in the label is part of it: "Dubbelen (3)" is no longer found once the count
    // changes.
    static QTreeWidgetItem* sidebarItem(const LibraryView& view, const QString& label) {
        const auto found = view.sidebar()->list()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Goes through submenus depth first and returns null when no entry matches, which cases also
    // use to show that an entry is absent.
    static QAction* entry(QMenu* menu, const QString& label) {
        for (QAction* action : menu->actions()) {
            // Qt writes a literal ampersand in a menu text as two, so the pair is folded before
            // comparing. An entry's own text is tried before its submenu.
            if (action->text().replace("&&", "&") == label) return action;
            if (action->menu())
                if (QAction* inner = entry(action->menu(), label)) return inner;
        }
        return nullptr;
    }
    // The menu has the view as its parent but is owned by the returned pointer. Drop it before the
    // view, as locals declared after the view do.
    std::unique_ptr<QMenu> menuFor(LibraryView& view, const QSet<QString>& ids) {
        return std::unique_ptr<QMenu>(view.makeRowMenu(ids, &view));
    }
    // The point is in the coordinates of the table's viewport, so clicks have to be sent to the
    // viewport and not to the table.
    QPoint rowCentre(const LibraryView& view, int row) {
        return view.table()->visualRect(view.model()->index(row, 0)).center();
    }
    // Call it before value(), which reads the file through another connection and would miss
    // writes still waiting.
    static void writesDone() { ASSERT_TRUE(TrackDatabase::shared().waitForWrites()); }

    std::unique_ptr<StationRig> rig;
};

} // namespace

TEST_F(LibraryViewTest, AnEmptyLibraryShowsItsFirstEntriesAndNothingElse) {
    const auto view = open();
    // With nothing stored the entries for duplicates and missing files are left out altogether,
    // while the one for all tracks shows its zero.
    EXPECT_EQ(section(*view, 0), (QStringList{"Alle nummers (0)", "Laatste 7 dagen", "Met cue-punten"}));
    // The stored category list, standard until something is stored, each with its count.
    EXPECT_EQ(section(*view, 1), (QStringList{"Jingle|0", "Promo|0", "Reclame|0", "Station-ID|0", "Tune|0"}));
    EXPECT_TRUE(section(*view, 2).isEmpty());
    EXPECT_TRUE(section(*view, 3).isEmpty());
    QStringList headings;
    // The headings of empty sections stay, so the section numbers 0 to 3 used by section() hold
    // for an empty library as well.
    for (int i = 0; i < view->sidebar()->list()->topLevelItemCount(); ++i)
        headings << view->sidebar()->list()->topLevelItem(i)->text(0);
    EXPECT_EQ(headings, (QStringList{"Bibliotheek", "Rubrieken", "Genres", "Mappen"}));
    EXPECT_EQ(view->statusBar()->summaryText(), "0 nummers · 0:00");
    EXPECT_EQ(view->statusBar()->selectedText(), "");
    EXPECT_EQ(view->statusBar()->shownStatus().kind, LibraryStatusBar::Status::Kind::hint);
    EXPECT_GE(view->minimumWidth(), 900);
    EXPECT_GE(view->minimumHeight(), 500);
}

TEST_F(LibraryViewTest, SidebarCountsDuplicatesMissingFilesAndMusicWithoutTempo) {
    storeFolder(folder);
    store({pathOf("a1.mp3"), "Zomer", "Kim", 200, "Pop"});
    store({pathOf("a2.mp3"), "Zomer", "Kim", 201, "Pop"}); // one pair
    store({pathOf("b1.mp3"), "Nacht", "Ray", 150, "Rock"});
    // Title and artist differ from the row above in case alone, and the pair still counts as one
    // song.
    store({pathOf("b2.mp3"), "nacht", "RAY", 151, "Rock"});
    store({pathOf("b3.mp3"), "Nacht", "Ray", 152}); // a group of three with b1 and b2
    StoredTrack jingle{pathOf("j.mp3"), "Ident", "", 8, "", "Jingle"};
    store(jingle); // a category and no tempo: no music without tempo
    StoredTrack gone{pathOf("weg.mp3"), "Weg", "Ray", 99};
    gone.present = false;
    // With a tempo stored, this track is not among the music without BPM. Of the seven tracks it
    // and the jingle drop out, which leaves the 5 below.
    gone.bpm = 120.0;
    store(gone);
    reload();
    const auto view = open();
    // The duplicates entry counts the surplus: 1 for the pair and 2 for the group of three.
    EXPECT_EQ(section(*view, 0), (QStringList{"Alle nummers (7)", "Laatste 7 dagen", "Met cue-punten", "Dubbelen (3)",
                                              "Ontbrekend (1)"}));
    EXPECT_EQ(sidebarItem(*view, "Dubbelen (3)")->foreground(0).color(), Theme::warn());
    EXPECT_EQ(sidebarItem(*view, "Ontbrekend (1)")->foreground(0).color(), LibraryCells::red());
    EXPECT_EQ(section(*view, 1), (QStringList{"Jingle|1", "Promo|0", "Reclame|0", "Station-ID|0", "Tune|0",
                                              "Muziek zonder BPM (5)"}));
    // The jingle, the missing track and b3 have no genre, which makes 3 under the first entry.
    EXPECT_EQ(section(*view, 2), (QStringList{"(geen genre)|3", "Pop|2", "Rock|2"}));
    // The entry shows the folder's last name; the full path is in its tooltip.
    EXPECT_EQ(section(*view, 3), QStringList{QFileInfo(folder).fileName()});
    EXPECT_EQ(sidebarItem(*view, QFileInfo(folder).fileName())->toolTip(0), folder);

    // A group of three alone counts two; one pair alone counts one.
    const LibrarySidebar::Counts counts = LibrarySidebar::Counts::of(Library::shared().tracks());
    // First the missing files, then the music without tempo.
    EXPECT_EQ(counts, (LibrarySidebar::Counts{1, 5}));
    Library::shared().deleteFromLibrary({pathOf("a2.mp3")});
    published();
    // The fourth entry is the duplicates. The pair is broken up, so the group of three alone is
    // left with 3 - 1 = 2. value() gives an empty string should the entry be absent.
    EXPECT_EQ(section(*view, 0).value(3), "Dubbelen (2)");
    Library::shared().deleteFromLibrary({pathOf("b3.mp3")});
    published();
    EXPECT_EQ(section(*view, 0).value(3), "Dubbelen (1)");

    // Choosing an entry shows its rows; a folder's menu stops watching it without asking,
    // and its tracks stay.
    view->sidebar()->list()->setCurrentItem(sidebarItem(*view, "Pop"));
    EXPECT_EQ(view->filter(), LibraryFilter::genre("Pop"));
    EXPECT_EQ(titles(*view), QStringList{"Zomer"});
    std::unique_ptr<QMenu> folderMenu(view->sidebar()->folderMenu(folder, view.get()));
    EXPECT_EQ(folderMenu->actions().value(0)->text(), "Toon in Bestanden");
    // The second action stops the watching. It runs without an alert, so no answer is queued.
    folderMenu->actions().value(1)->trigger();
    published();
    EXPECT_TRUE(section(*view, 3).isEmpty());
    // Seven tracks less the two deleted above: dropping the folder takes none of its tracks along.
    EXPECT_EQ(section(*view, 0).value(0), "Alle nummers (5)");
    EXPECT_EQ(view->filter(), LibraryFilter::genre("Pop")); // the choice outlives the new entries
    EXPECT_TRUE(sidebarItem(*view, "Pop")->isSelected());
}

// Where a sidebar row is too narrow for its label, the name is cut and the count, the
// point of the row, stays whole; the whole label is the row's hover help.
TEST(LibrarySidebarRows, TheCountAtTheEndIsNeverCut) {
    const QFontMetrics metrics(QApplication::font());
    const QString all = "Alle nummers (100000)";
    // The number of characters at the end that must stay, here 9: the space, the brackets and six
    // digits.
    const qsizetype kept = QString(" (100000)").size();
    const int whole = metrics.horizontalAdvance(all);
    const int count = metrics.horizontalAdvance(" (100000)");
    EXPECT_EQ(SidebarRowDelegate::fitted(all, kept, metrics, whole), all);
    // One width a pixel too small for the whole label, and one with room for a few letters of the
    // name beside the count.
    for (const int width : {whole - 1, count + metrics.horizontalAdvance("Alle…")}) {
        const QString shown = SidebarRowDelegate::fitted(all, kept, metrics, width);
        // Checks the first two letters and the end, not the exact cut, which depends on the font.
        EXPECT_TRUE(shown.startsWith("Al") && shown.endsWith("… (100000)"))
            << width << " " << shown.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
    }
    // Exactly as wide as the count: the name goes entirely, without an ellipsis of its own.
    EXPECT_EQ(SidebarRowDelegate::fitted(all, kept, metrics, count), " (100000)") << "no room for a name";
    // With no characters to keep, the text comes back whole even at 10 pixels, and the shortening
    // is left to the view.
    EXPECT_EQ(SidebarRowDelegate::fitted(all, 0, metrics, 10), all) << "nothing kept: the view's own cut";
}

TEST_F(LibraryViewTest, ANarrowSidebarKeepsItsCountsReadable) {
    for (int i = 0; i < 12; ++i) store({pathOf(QString("t%1.mp3").arg(i)), QString("T%1").arg(i), "Kim", 60});
    reload();
    const auto view = open();
    QTreeWidget* tree = view->sidebar()->list();
    auto* rows = qobject_cast<SidebarRowDelegate*>(tree->itemDelegateForColumn(0));
    ASSERT_TRUE(rows);
    // The first child of the first heading, which is the entry for all tracks.
    const QModelIndex all = tree->model()->index(0, 0, tree->model()->index(0, 0));
    ASSERT_EQ(all.data().toString(), "Alle nummers (12)");
    EXPECT_EQ(sidebarItem(*view, "Alle nummers (12)")->toolTip(0), "Alle nummers (12)");
    // The row as the sidebar draws it at a width.
    const auto shownAt = [&](int width) {
        // Sets a width and lets the layout settle, because the row's rectangle is read from the
        // tree right after. The option is then filled by hand from the tree, so that the delegate
        // works out its text for that real width.
        view->sidebar()->setFixedWidth(width);
        QApplication::processEvents();
        QStyleOptionViewItem option;
        option.initFrom(tree);
        option.rect = tree->visualRect(all);
        option.font = tree->font();
        option.fontMetrics = tree->fontMetrics();
        // A tree without an icon size of its own gives an invalid one; 16 by 16 takes its place.
        option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
        option.textElideMode = tree->textElideMode();
        option.widget = tree;
        return rows->shownText(option, all);
    };
    view->sidebar()->setMinimumWidth(0);
    // The label's own width plus 60 pixels for what surrounds it. Another 40 are added when it is
    // used, so the first check surely has room for the whole label.
    const int full = 60 + tree->fontMetrics().horizontalAdvance("Alle nummers (12)");
    EXPECT_EQ(shownAt(full + 40), "Alle nummers (12)");
    // Narrowed step by step: from the first width that cuts the label, it is the name.
    int width = full + 40;
    while (width > 60 && shownAt(width) == "Alle nummers (12)") width -= 2;
    const QString shown = shownAt(width);
    // At the first cut a single step of 2 pixels is short, so most of the name has to be there
    // still: "Alle n" and then the count.
    EXPECT_TRUE(shown.startsWith("Alle n") && shown.endsWith("… (12)")) << shown.toStdString();
}

TEST_F(LibraryViewTest, RowsSortByTheClickedColumnWithAbsentValuesFirst) {
    const double infinite = std::numeric_limits<double>::infinity();
    // 3725 s here and 65 s in the next track make 3790 s, the 1:03:10 of the status line. The -5 s
    // of the third would make it 1:03:05 if it were added.
    StoredTrack a{pathOf("a.mp3"), "Track 10", "beta", 3725};
    a.bpm = 128.0;
    a.loudness = -9.0;
    a.introEnd = 12.9;
    a.year = "1999";
    StoredTrack b{pathOf("b.mp3"), "Track 2", "Beta", 65};
    b.loudness = infinite; // stored as such by an older tool: sorts as no loudness
    b.year = "ca. 1970";
    StoredTrack c{pathOf("c.mp3"), "track 1", "alfa", -5};
    c.bpm = 90.0;
    c.loudness = -14.0;
    c.introEnd = 3.0;
    c.year = "2001";
    for (const StoredTrack& t : {a, b, c}) store(t);
    reload();
    const auto view = open();
    // Artist, then title: "beta" and "Beta" are one artist, so the titles decide, digits by value.
    EXPECT_EQ(titles(*view), (QStringList{"track 1", "Track 2", "Track 10"}));
    EXPECT_EQ(view->statusBar()->summaryText(), "3 nummers · 1:03:10"); // a negative length adds nothing

    struct Case {
        LibraryColumn column;
        QStringList ascending;
    };
    // Each list is the ascending order. "Track 2" has no tempo, no intro and an infinite loudness,
    // so it leads in those three columns; the negative length sorts by its value, before 65 and
    // 3725.
    const std::vector<Case> cases{
        {LibraryColumn::bpm, {"Track 2", "track 1", "Track 10"}},
        {LibraryColumn::loudness, {"Track 2", "track 1", "Track 10"}},
        {LibraryColumn::intro, {"Track 2", "track 1", "Track 10"}},
        {LibraryColumn::year, {"Track 10", "track 1", "Track 2"}}, // as text: "1999" < "2001" < "ca. 1970"
        {LibraryColumn::duration, {"track 1", "Track 2", "Track 10"}},
        {LibraryColumn::title, {"track 1", "Track 2", "Track 10"}},
    };
    for (const Case& sorted : cases) {
        // The first click on a new column sorts ascending and the second turns the order round.
        // The third turns it back.
        view->clickHeader(sorted.column);
        EXPECT_EQ(titles(*view), sorted.ascending) << int(sorted.column);
        EXPECT_EQ(view->table()->horizontalHeader()->sortIndicatorSection(), int(sorted.column));
        view->clickHeader(sorted.column);
        QStringList descending = sorted.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(titles(*view), descending) << int(sorted.column);
        EXPECT_EQ(view->table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        view->clickHeader(sorted.column); // back to ascending for the next column's ties
    }
    // The stored infinity shows as an empty cell.
    const int rowOfB = int(view->rows().indexOf(std::find_if(view->rows().begin(), view->rows().end(), [](qsizetype r) {
                               return Library::shared().tracks()[r].title() == "Track 2";
                           }) - view->rows().begin()));
    EXPECT_EQ(view->model()->index(rowOfB, int(LibraryColumn::loudness)).data().toString(), "");

    // A header click in the table does the same as the view's own.
    view->clickHeader(LibraryColumn::artist);
    // Lies 10 pixels inside the header of the bpm column, measured in the header's viewport, where
    // the click is sent.
    const int artistX = view->table()->horizontalHeader()->sectionViewportPosition(int(LibraryColumn::bpm)) + 10;
    QTest::mouseClick(view->table()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(artistX, 5));
    EXPECT_EQ(view->sortOrder().first(), (LibrarySortKey{LibraryColumn::bpm, true}));

    // A retitled track finds its new place after the reload.
    TrackDatabase::TagEdit edit;
    // Sets the title alone; the row then moves from last place to first, as 0 comes before 1 and
    // 2.
    edit.title = "Track 0";
    Library::shared().updateTags({pathOf("a.mp3")}, edit);
    published();
    view->clickHeader(LibraryColumn::title);
    EXPECT_EQ(titles(*view), (QStringList{"Track 0", "track 1", "Track 2"}));
}

TEST_F(LibraryViewTest, TheSelectionOutlivesFilterAndSearch) {
    for (const char* name : {"Alpha", "Beta", "Gamma"}) store({pathOf(QString(name) + ".mp3"), name, "Kim", 60});
    reload();
    const auto view = open();
    LibraryTable* table = view->table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(*view, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(*view, 1));
    // The selection is a set of paths, not of row numbers, which is why it can hold tracks that
    // the table does not show.
    EXPECT_EQ(view->selection(), (QSet<QString>{pathOf("Alpha.mp3"), pathOf("Beta.mp3")}));
    EXPECT_EQ(view->statusBar()->selectedText(), "· 2 geselecteerd");

    // Searched away, Beta stays chosen and counted; the table marks what shows.
    view->setQuery("alp");
    EXPECT_EQ(titles(*view), QStringList{"Alpha"});
    EXPECT_EQ(view->selection().size(), 2);
    EXPECT_EQ(view->statusBar()->selectedText(), "· 2 geselecteerd");
    EXPECT_EQ(view->statusBar()->summaryText(), "1 nummer · 1:00");
    // The view still holds two paths, but the table can mark just the one row that is shown.
    // Mixing up the two would lose Beta here.
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    // Ctrl-clicking the shown row off leaves the hidden one chosen.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(*view, 0));
    EXPECT_EQ(view->selection(), QSet<QString>{pathOf("Beta.mp3")});
    view->setQuery("");
    // With the search empty again, the table marks Beta from the view's set.
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view->model()->path(table->selectionModel()->selectedRows().first().row()), pathOf("Beta.mp3"));
    // A plain click chooses that row alone.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(*view, 2));
    EXPECT_EQ(view->selection(), QSet<QString>{pathOf("Gamma.mp3")});
    // A right click leaves the selection as it is; the menu covers the selection or the row.
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, rowCentre(*view, 0));
    EXPECT_EQ(view->selection(), QSet<QString>{pathOf("Gamma.mp3")});
    // A row outside the selection gives that row alone, a row inside it gives the selection, and
    // an invalid index gives nothing. The column plays no part.
    EXPECT_EQ(view->menuTarget(view->model()->index(0, 3)), QSet<QString>{pathOf("Alpha.mp3")});
    EXPECT_EQ(view->menuTarget(view->model()->index(2, 3)), QSet<QString>{pathOf("Gamma.mp3")});
    EXPECT_TRUE(view->menuTarget({}).isEmpty());
    // Every chosen row survives a reload of the library.
    view->setSelection({pathOf("Alpha.mp3"), pathOf("Gamma.mp3")});
    reload();
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 2);
}

TEST_F(LibraryViewTest, TheStatusLineShowsTheBusiestServiceAndTheTotal) {
    // These locals come before the view, so they are destroyed after it: the view uses the store,
    // the store the fetcher and the fetcher the peer's hosts.
    InfoServicePeer services;
    services.route = [](const InfoServicePeer::Request&) { return InfoServicePeer::status(404); };
    InfoFetcher fetcher(InfoFetcher::Options{services.hosts(), [](double) {}, 1});
    TrackInfoStore infoStore(TrackInfoStore::Options{&TrackDatabase::shared(), &fetcher, {}});
    store({pathOf("lang.mp3"), "Lang", "Kim", 3000});
    store({pathOf("kort.mp3"), "Kort", "Kim", 600});
    reload();
    const auto view = open(&infoStore);
    // 3000 s and 600 s make one hour, the point from which the total is written with hours.
    EXPECT_EQ(view->statusBar()->summaryText(), "2 nummers · 1:00:00");
    // Set directly on the library; no import runs. The status and its progress come separately,
    // and the status line joins them.
    Library::shared().setImportStatus(QStringLiteral("Importeren: 1 / 4"));
    Library::shared().setImportProgress(0.25);
    EXPECT_EQ(view->statusBar()->shownStatus(),
              (LibraryStatusBar::Status{LibraryStatusBar::Status::Kind::import, "Importeren: 1 / 4", 0.25}));
    EXPECT_TRUE(view->findChild<QWidget*>("libraryProgress")->isVisible());
    // An information batch hides the import.
    std::unique_ptr<QMenu> menu = menuFor(*view, {pathOf("lang.mp3")});
    ASSERT_TRUE(entry(menu.get(), "Informatie ophalen")->isEnabled());
    entry(menu.get(), "Informatie ophalen")->trigger();
    ASSERT_TRUE(infoStore.batchStatus());
    // The import's status is still set at this point, so this shows which of the two goes first.
    EXPECT_EQ(view->statusBar()->shownStatus().kind, LibraryStatusBar::Status::Kind::batch);
    EXPECT_EQ(view->statusBar()->statusText(), *infoStore.batchStatus());
    EXPECT_TRUE(view->findChild<QWidget*>("libraryBusy")->isVisible());
    EXPECT_FALSE(view->findChild<QWidget*>("libraryProgress")->isVisible());
    // While it runs, the row menu cannot start another.
    EXPECT_FALSE(entry(menuFor(*view, {pathOf("kort.mp3")}).get(), "Informatie ophalen")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !infoStore.batchStatus(); }, 20000));
    // The import's text was hidden and not removed, so it comes back when the batch ends. Once it
    // is cleared too, the line falls back to the hint.
    EXPECT_EQ(view->statusBar()->statusText(), "Importeren: 1 / 4");
    Library::shared().setImportStatus(std::nullopt);
    EXPECT_EQ(view->statusBar()->shownStatus().kind, LibraryStatusBar::Status::Kind::hint);
}

TEST_F(LibraryViewTest, RowMenuActsOnlyOnTheShownRows) {
    StoredTrack alpha{pathOf("Alpha.mp3"), "Alpha", "Kim", 60, "", "Promo"};
    alpha.lastPlayed = 1780000000.0;
    StoredTrack beta{pathOf("Beta.mp3"), "Beta", "Kim", 60, "", "Promo"};
    beta.lastPlayed = 1780000000.0;
    store(alpha);
    store(beta);
    store({pathOf("Gamma.mp3"), "Gamma", "Kim", 60});
    reload();
    const auto view = open();
    // Two tracks are chosen and the search then hides Beta. From here on the menu counts both in
    // its labels, while its actions may touch Alpha alone.
    view->setSelection({pathOf("Alpha.mp3"), pathOf("Beta.mp3")});
    view->setQuery("alpha");
    std::unique_ptr<QMenu> menu = menuFor(*view, view->selection());
    // Counted as two, one shown: the editor can open it.
    EXPECT_NE(entry(menu.get(), "Tags bewerken (2 nummers)…"), nullptr);
    EXPECT_TRUE(entry(menu.get(), "Audio-editor…")->isEnabled());
    EXPECT_EQ(entry(menu.get(), "Tempo meten (2 nummers)")->toolTip(), "Een BPM uit de tag of handmatig ingevuld blijft staan");

    // Beta keeps its time although the label says two: the action skips chosen tracks that the
    // search hides.
    entry(menu.get(), "Laatst gespeeld wissen (2 nummers)")->trigger();
    published();
    writesDone();
    EXPECT_EQ(value("SELECT last_played FROM tracks WHERE title = 'Alpha'"), "<null>");
    EXPECT_NE(value("SELECT last_played FROM tracks WHERE title = 'Beta'"), "<null>");

    // Music is a track without a category, so the file gets NULL and not an empty text.
    entry(menu.get(), "Geen (muziek)")->trigger();
    published();
    writesDone();
    EXPECT_EQ(value("SELECT category FROM tracks WHERE title = 'Alpha'"), "<null>");
    EXPECT_EQ(value("SELECT category FROM tracks WHERE title = 'Beta'"), "Promo");

    // Built anew after each change, so that its entries reflect the tracks as they are now.
    menu = menuFor(*view, view->selection());
    entry(menu.get(), "Jingle")->trigger();
    published();
    writesDone();
    EXPECT_EQ(value("SELECT category FROM tracks WHERE title = 'Alpha'"), "Jingle");
    EXPECT_EQ(value("SELECT category FROM tracks WHERE title = 'Beta'"), "Promo");

    // A new category, asked for; only blanks change nothing.
    const auto answer = [](const QString& text) {
        auto tryAnswer = std::make_shared<std::function<void()>>();
        *tryAnswer = [text, tryAnswer] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* field = top->findChild<QLineEdit*>("askTextField"); field && top->isVisible()) {
                    field->setText(text);
                    QTest::keyClick(field, Qt::Key_Return);
                    return;
                }
            QTimer::singleShot(10, *tryAnswer);
        };
        QTimer::singleShot(0, *tryAnswer);
    };
    menu = menuFor(*view, view->selection());
    // Blanks make no category, so no publication follows and none is waited for. The wait for
    // writes alone makes sure the old value is the final one.
    answer("   ");
    entry(menu.get(), "Nieuwe rubriek…")->trigger();
    writesDone();
    EXPECT_EQ(value("SELECT category FROM tracks WHERE title = 'Alpha'"), "Jingle");
    answer("Weer");
    entry(menu.get(), "Nieuwe rubriek…")->trigger();
    published();
    writesDone();
    EXPECT_EQ(value("SELECT category FROM tracks WHERE title = 'Alpha'"), "Weer");
    EXPECT_EQ(value("SELECT category FROM tracks WHERE title = 'Beta'"), "Promo");
    // The name has also joined the stored category list, not just the track.
    EXPECT_TRUE(CategoryList::current().contains("Weer"));

    // Deleting with Beta searched away takes Alpha alone out of the file.
    menu = menuFor(*view, view->selection());
    entry(menu.get(), "Uit bibliotheek verwijderen")->trigger();
    published();
    writesDone();
    // Three rows less Alpha. Beta is chosen too, but hidden, and stays.
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks"), "2");
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks WHERE title = 'Alpha'"), "0");
    EXPECT_TRUE(QFileInfo::exists(pathOf("Alpha.mp3"))); // the file stays
    // The search for "alpha" is still on and now matches nothing.
    EXPECT_TRUE(titles(*view).isEmpty());
    EXPECT_EQ(view->selection().size(), 2); // the chosen paths are the window's, not the library's

    // Beside the rows everything is off.
    menu = menuFor(*view, {});
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
}

TEST_F(LibraryViewTest, PlaylistCartsAndADraggedRowGetTheTrack) {
    const QString song = rig->file("Lied", 3), other = rig->file("Ander", 3);
    store({song, "Lied", "Kim", 3});
    store({other, "Ander", "Kim", 3});
    reload();
    rig->station->setCartCount(2);
    // Cart 1 has to be playing by the time the menu is built, so it is loaded, started and
    // rendered for a moment first.
    ASSERT_TRUE(loadReady(*rig, rig->station->cart(1), rig->item("cart", 5)));
    rig->station->start(rig->station->cart(1), false, 0);
    rig->render(0.1);
    const auto view = open();

    std::unique_ptr<QMenu> menu = menuFor(*view, {song});
    EXPECT_FALSE(entry(menu.get(), "Laden in Cart 1")->isEnabled()); // it plays
    EXPECT_TRUE(entry(menu.get(), "Laden in Cart 2")->isEnabled());
    EXPECT_EQ(entry(menu.get(), "Laden in Cart 3"), nullptr); // two carts shown
    entry(menu.get(), "Toevoegen aan playlist")->trigger();
    // The track reaches the playlist some time after the trigger, so the station is run until it
    // is there. The cart below needs the same.
    ASSERT_TRUE(rig->settleUntil([&] { return rig->station->playlist().size() == 1; }));
    EXPECT_EQ(rig->station->playlist().last().url, QUrl::fromLocalFile(song));
    entry(menu.get(), "Laden in Cart 2")->trigger();
    ASSERT_TRUE(rig->settleUntil([&] { return rig->station->cart(2).item().has_value(); }));
    EXPECT_EQ(rig->station->cart(2).item()->url, QUrl::fromLocalFile(song));

    // The row dragged onto the playlist: the same file as the menu's entry.
    int row = 0;
    while (row < view->model()->rowCount() && view->model()->path(row) != song) ++row;
    // Two cells of one row are passed, as when a whole row is dragged. They have to give one
    // address, not one per cell.
    std::unique_ptr<QMimeData> dragged(view->model()->mimeData({view->model()->index(row, 0), view->model()->index(row, 4)}));
    EXPECT_TRUE(dragged->hasFormat("text/uri-list"));
    EXPECT_EQ(dragged->urls(), QList<QUrl>{QUrl::fromLocalFile(song)});
    // Given without a position. The playlist then holds the same file twice, once from the menu
    // and once from the drag.
    rig->station->insert(*dragged, std::nullopt);
    ASSERT_TRUE(rig->settleUntil([&] { return rig->station->playlist().size() == 2; }));
    EXPECT_EQ(rig->station->playlist().last().url, rig->station->playlist().first().url);

    // "Toevoegen als volgende" goes after the last playing or loaded item.
    entry(menuFor(*view, {other}).get(), "Toevoegen als volgende")->trigger();
    ASSERT_TRUE(rig->settleUntil([&] { return rig->station->playlist().size() == 3; }));
    EXPECT_EQ(rig->station->playlist().size(), 3);
}

TEST_F(LibraryViewTest, TheTagEditorOpensOnADoubleClickOrFromTheMenu) {
    store({pathOf("A.mp3"), "A", "Kim", 60});
    store({pathOf("B.mp3"), "B", "Kim", 60});
    reload();
    const auto view = open();
    // A double click: its first click chooses the row alone.
    QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, {}, rowCentre(*view, 0));
    QTest::mouseDClick(view->table()->viewport(), Qt::LeftButton, {}, rowCentre(*view, 0));
    // The request and the sheet go together: both are there while the editor is open and both are
    // gone after it closes.
    ASSERT_TRUE(view->tagEditRequest());
    EXPECT_EQ(view->tagEditRequest()->tracks.size(), 1);
    ASSERT_NE(view->tagSheet(), nullptr);
    EXPECT_EQ(view->tagSheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(view->tagSheet()->heading(), "Tags bewerken");
    // Escape closes it without a change.
    view->tagSheet()->field(TagEditForm::title)->setText("Anders");
    QTest::keyClick(view->tagSheet()->field(TagEditForm::title), Qt::Key_Escape);
    // Lets the pending events run, so that the closed sheet is really gone before it is asked for.
    QCoreApplication::processEvents();
    writesDone();
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks WHERE title = 'Anders'"), "0");
    EXPECT_FALSE(view->tagEditRequest());
    EXPECT_EQ(view->tagSheet(), nullptr);

    // From the menu for two rows; Return saves for both.
    view->setSelection({pathOf("A.mp3"), pathOf("B.mp3")});
    entry(menuFor(*view, view->selection()).get(), "Tags bewerken (2 nummers)…")->trigger();
    ASSERT_NE(view->tagSheet(), nullptr);
    EXPECT_EQ(view->tagSheet()->heading(), "Tags van 2 nummers");
    // One field is changed for both tracks; their titles are left as they were.
    view->tagSheet()->field(TagEditForm::artist)->setText("Ray");
    QTest::keyClick(view->tagSheet()->field(TagEditForm::artist), Qt::Key_Return);
    published();
    writesDone();
    // store() writes 0 into edited, so a 1 can come from this save alone. Both rows carry the new
    // artist and the mark.
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks WHERE artist = 'Ray' AND edited = 1"), "2");
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->tagEditRequest());
}
