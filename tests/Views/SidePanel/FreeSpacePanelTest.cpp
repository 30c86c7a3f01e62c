// The side panel and its four tools: their rules as tables, and the widgets offscreen on an
// offline station, the real library over the test's own track database and a track
// information store whose services answer on loopback.
#include "Views/Kit/RoadSign.h"
#include "Views/SidePanel/FreeSpacePanel.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Info/TrackInfoStore.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Playout/StationTestRig.h"
#include "Views/Kit/Badge.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/ServiceHooks.h"
#include "Views/SidePanel/FreeHourTab.h"
#include "Views/SidePanel/FreeInfoTab.h"
#include "Views/SidePanel/FreeSearchTab.h"
#include "Views/SidePanel/FreeTrafficTab.h"
#include "Views/Players/TrackInfoViews.h"
#include "support/InfoServicePeer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using Tab = FreeSpacePanel::Tab;
using State = DeckPlayer::State;

namespace {

QColor secondary() { return Theme::darkPalette().color(QPalette::PlaceholderText); }
QColor primary() { return Theme::darkPalette().color(QPalette::WindowText); }
// Reads the text colour from the widget's own palette, so colours can be compared without looking
// at pixels.
QColor ink(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

PlaylistItem item(const QString& title, PlaylistItem::Status status = PlaylistItem::Status::pending,
                  double seconds = 180) {
    // Only the entry is made, with a path where no file is written. Cases that load or play
    // something take their items from the rig instead. The default of 180 seconds is what the hour
    // tab shows as "3:00".
    PlaylistItem made(QUrl::fromLocalFile("/muziek/" + title + ".mp3"), title, "Artiest", seconds);
    made.status = status;
    return made;
}

LibraryTrack track(const QString& title, const QString& artist, const QString& path, bool missing = false) {
    LibraryTrack made;
    made.setPath(path);
    made.setTitle(title);
    made.setArtist(artist);
    made.setDuration(200);
    made.setMissing(missing);
    return made;
}

QStringList titles(const QList<LibraryTrack>& tracks) {
    QStringList result;
    for (const LibraryTrack& one : tracks) result << one.title();
    return result;
}

QStringList entries(const QMenu& menu) {
    QStringList result;
    // Separators become a dash and disabled entries get " (uit)", so comparing one list checks the
    // texts, their order and whether they can be chosen.
    for (const QAction* action : menu.actions())
        result << (action->isSeparator() ? QStringLiteral("—")
                                         : action->text() + (action->isEnabled() ? "" : " (uit)"));
    return result;
}

// Every case starts with the panel's settings cleared, in Dutch, on a station of its own.
class SidePanel : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl");
        clearStationSettings();
        // Settings outlast a case, so a tab or switch stored by an earlier one would otherwise
        // decide what the panel opens with.
        for (const QString& key : {FreeSpacePanel::Keys::tab, FreeSpacePanel::Keys::trafficOn,
                                   TrackInfoStore::Keys::autoFetch, TrackInfoStore::Keys::lang})
            Settings::remove(key);
        rig = std::make_unique<StationRig>();
    }
    void TearDown() override {
        // The widgets in the window were built on the rig's station, so they are destroyed before
        // it.
        window.reset();
        rig.reset();
    }
    Station& station() { return *rig->station; }
    // The widget in a window of its own, shown at the size.
    template <typename View> View& show(View* view, QSize size = {420, 360}) {
        // The view passes into the ownership of the new window through setParent(), and assigning
        // the window destroys the previous one with its view. A reference returned by an earlier
        // call is therefore dead after the next.
        window = std::make_unique<QWidget>();
        Theme::applyDarkScheme(window.get());
        view->setParent(window.get());
        // The view is placed by hand and not by a layout. Resizing the window later does not
        // resize the view; a case has to resize the view itself.
        view->setGeometry(QRect(QPoint(0, 0), size));
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        return *view;
    }
    // Runs the event loop until the queued updates of the views are through.
    void settle() {
        // The condition never holds, so the call always runs to its limit.
        rig->settleUntil([] { return false; }, 20);
    }

    std::unique_ptr<StationRig> rig;
    std::unique_ptr<QWidget> window;
};

} // namespace

// MARK: the panel

TEST(FreeSpacePanelTabs, StoredValuesLabelsAndSymbolsAreFixed) {
    AppLanguage::shared().set("nl");
    const struct {
        Tab tab;
        const char* stored;
        const char* label;
        const char* symbol;
    } table[] = {{Tab::search, "search", "Zoeken", "magnifyingglass"},
                 {Tab::info, "info", "Info", "info.circle"},
                 {Tab::hour, "hour", "Uur", "clock"},
                 {Tab::traffic, "traffic", "Verkeer", "car"}};
    for (const auto& row : table) {
        EXPECT_EQ(FreeSpacePanel::toString(row.tab), row.stored);
        EXPECT_EQ(FreeSpacePanel::fromString(row.stored), row.tab);
        EXPECT_EQ(FreeSpacePanel::label(row.tab), row.label);
        EXPECT_EQ(FreeSpacePanel::symbol(row.tab), row.symbol);
    }
    // The stored values are matched exactly, capitals included.
    EXPECT_EQ(FreeSpacePanel::fromString("Search"), std::nullopt);
    AppLanguage::shared().set("en");
    EXPECT_EQ(FreeSpacePanel::label(Tab::hour), "Hour");
    AppLanguage::shared().set("nl");

    EXPECT_EQ(FreeSpacePanel::tabs(false), (QList<Tab>{Tab::search, Tab::info, Tab::hour}));
    EXPECT_EQ(FreeSpacePanel::tabs(true), (QList<Tab>{Tab::search, Tab::info, Tab::hour, Tab::traffic}));
    // The second argument says whether traffic is switched on. A stored tab that is switched off,
    // unknown or empty falls back to search, the first tab.
    EXPECT_EQ(FreeSpacePanel::tab("traffic", false), Tab::search);
    EXPECT_EQ(FreeSpacePanel::tab("traffic", true), Tab::traffic);
    EXPECT_EQ(FreeSpacePanel::tab("hour", false), Tab::hour);
    EXPECT_EQ(FreeSpacePanel::tab("kaart", true), Tab::search);
    EXPECT_EQ(FreeSpacePanel::tab("", true), Tab::search);
}

TEST_F(SidePanel, ThePickerFollowsTheTrafficSwitchAndStoresTheChoice) {
    // SetUp removed the traffic switch, so the stored tab is one that the panel may not offer. It
    // shows search instead but leaves the setting alone.
    Settings::setText(FreeSpacePanel::Keys::tab, "traffic");
    FreeSpacePanel& panel = show(new FreeSpacePanel(station()));
    const auto labels = [&] {
        QStringList result;
        for (const auto& segment : panel.picker()->segments()) result << segment.label;
        return result;
    };
    EXPECT_EQ(labels(), (QStringList{"Zoeken", "Info", "Uur"}));
    EXPECT_EQ(panel.shownTab(), Tab::search);
    EXPECT_NE(qobject_cast<FreeSearchTab*>(panel.content()), nullptr);
    EXPECT_EQ(Settings::text(FreeSpacePanel::Keys::tab), "traffic"); // left as it was
    EXPECT_LE(panel.picker()->width(), 420);

    // Segments count from zero in the order of the labels, so 2 is the hour. Unlike the fallback
    // above, a click does write the setting.
    QTest::mouseClick(panel.picker()->segment(2), Qt::LeftButton);
    EXPECT_EQ(Settings::text(FreeSpacePanel::Keys::tab), "hour");
    EXPECT_EQ(panel.shownTab(), Tab::hour);
    EXPECT_NE(qobject_cast<FreeHourTab*>(panel.content()), nullptr);

    // Traffic switched on: the fourth segment comes, and a stored "traffic" shows its tab.
    Settings::setFlag(FreeSpacePanel::Keys::trafficOn, true);
    Settings::setText(FreeSpacePanel::Keys::tab, "traffic");
    // The panel follows both settings without being called, so the event loop gets a turn before
    // the result is read.
    QApplication::processEvents();
    EXPECT_EQ(labels(), (QStringList{"Zoeken", "Info", "Uur", "Verkeer"}));
    EXPECT_EQ(panel.shownTab(), Tab::traffic);
    EXPECT_EQ(panel.picker()->chosen(), 3);
    EXPECT_NE(qobject_cast<FreeTrafficTab*>(panel.content()), nullptr);
    Settings::setFlag(FreeSpacePanel::Keys::trafficOn, false);
    QApplication::processEvents();
    // "traffic" is still stored here. With the switch off the panel falls back again, and the
    // picker moves with it to segment 0.
    EXPECT_EQ(panel.shownTab(), Tab::search);
    EXPECT_EQ(panel.picker()->chosen(), 0);
}

TEST_F(SidePanel, ATabStartsOverEachTimeItIsShown) {
    FreeSpacePanel& panel = show(new FreeSpacePanel(station()));
    auto* search = qobject_cast<FreeSearchTab*>(panel.content());
    ASSERT_NE(search, nullptr);
    search->field()->setText("iets");
    QTest::mouseClick(panel.picker()->segment(1), Qt::LeftButton);
    ASSERT_NE(qobject_cast<FreeInfoTab*>(panel.content()), nullptr);
    QTest::mouseClick(panel.picker()->segment(0), Qt::LeftButton);
    // The content is asked for again after the switch, because the earlier pointer belongs to the
    // tab as it was before. The empty field shows that the typed text did not survive the round
    // trip.
    search = qobject_cast<FreeSearchTab*>(panel.content());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->field()->text(), "");
}

TEST_F(SidePanel, BelowItsLeastUsefulHeightNothingIsDrawn) {
    // The limit is 130 pixels: at 129 there is no tab and no content widget, and one pixel more
    // brings both.
    FreeSpacePanel& panel = show(new FreeSpacePanel(station()), {400, 129});
    const auto drawn = [&] {
        QImage image(panel.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Only DrawChildren is passed, so the panel's own window background is left out. Any pixel
        // that is no longer fully transparent was drawn by the panel or one of its children.
        panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0) return true;
        return false;
    };
    EXPECT_EQ(panel.shownTab(), std::nullopt);
    EXPECT_EQ(panel.content(), nullptr);
    EXPECT_FALSE(drawn());
    panel.resize(400, 130);
    window->resize(400, 130);
    QApplication::processEvents();
    EXPECT_EQ(panel.shownTab(), Tab::search);
    EXPECT_TRUE(panel.picker()->isVisible());
    EXPECT_TRUE(drawn());
    // Shrinking below the limit takes the tab away again, so the rule holds on every resize and
    // not just when the panel is first shown.
    panel.resize(400, 129);
    QApplication::processEvents();
    EXPECT_EQ(panel.shownTab(), std::nullopt);
    EXPECT_FALSE(drawn());
}

// MARK: search

TEST(FreeSearchResults, EveryWordSomewhereMissingFilesLeftOutAtMostThreeHundred) {
    QList<LibraryTrack> tracks{
        track("Blue Sky", "Ann Lee", "/m/blue.mp3"), track("Café del Mar", "Energy 52", "/m/cafe.flac"),
        track("Blue Moon", "Lee Ann", "/m/weg.mp3", true), track("Red", "Lee", "/m/red.ogg")};
    // "Red" has neither "blue" nor "1999" in its title, artist or path, so the queries that find
    // it prove that genre and year are searched too.
    tracks[3].setGenre("Blues");
    tracks[3].setYear("1999");
    // Words are split at spaces, and each must occur in some field, in any order and in any case.
    // "lee BLUE" finds "Red" through the artist Lee and the genre Blues. "cafe" finds "Café", so
    // accents do not count. A query without words gives nothing, not the whole list.
    const struct {
        const char* query;
        QStringList expected;
    } table[] = {
        {"lee BLUE", {"Blue Sky", "Red"}}, // the genre holds "blue"; the missing file never shows
        {"  lee    sky  ", {"Blue Sky"}},
        {"cafe", {"Café del Mar"}},
        {"FLAC", {"Café del Mar"}}, // the file name is searched whole, extension and all
        {"1999 lee", {"Red"}},
        {"lee\tsky", {}}, // a tab does not split
        {" \t ", {}},
        {"", {}},
        {"moon", {}},
    };
    for (const auto& row : table)
        EXPECT_EQ(titles(FreeSearchTab::results(tracks, row.query)), row.expected) << row.query;

    QList<LibraryTrack> many;
    // Of the 320 tracks number 5 is missing, which leaves 319 for a list of at most 300. The
    // missing one is dropped before counting: index 5 holds "Lied 6" and the last index, 299,
    // holds "Lied 300".
    for (int i = 0; i < 320; ++i)
        many << track(QString("Lied %1").arg(i), "Koor", QString("/m/%1.mp3").arg(i), i == 5);
    const QList<LibraryTrack> found = FreeSearchTab::results(many, "koor");
    ASSERT_EQ(found.size(), 300);
    EXPECT_EQ(found.first().title(), "Lied 0");
    EXPECT_EQ(found[5].title(), "Lied 6");
    EXPECT_EQ(found.last().title(), "Lied 300");
}

namespace {

// The search tab on the shared library, over the test's own database: each case empties
// it first, so it starts from no tracks.
class SearchTab : public SidePanel {
protected:
    void SetUp() override {
        SidePanel::SetUp();
        TrackDatabase& database = TrackDatabase::shared();
        ASSERT_TRUE(database.isOpen());
        // The database is emptied by deleting each path it knows. The library keeps its own list,
        // so a reload has to follow before that is empty too.
        database.deleteTracks(database.knownPaths().values());
        reloadUntil([] { return Library::shared().tracks().isEmpty(); });
    }
    static void reloadUntil(const std::function<bool()>& done) {
        Library::shared().reload();
        // The condition only says that the wanted state was reached. Another reload may still be
        // running, so quiet() follows to keep it from publishing into the next step.
        EXPECT_TRUE(QTest::qWaitFor(done, 10000));
        quiet();
    }
    // Every reload started so far has run and published: reloads run on the global pool.
    static void quiet() {
        // The order matters: the pool has to finish first, because a result posted after the
        // events were delivered would be left for later.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // A real file in the library: a WAV the station can read.
    QString addFile(const QString& title, const QString& artist, double seconds = 2) {
        // The track is registered in the database only. The library does not show it until the
        // caller has run reloadUntil().
        PlaylistItem made = rig->item(title, seconds, artist);
        TrackDatabase::shared().registerItem(made);
        return made.url.toLocalFile();
    }
    FreeSearchTab& showTab() {
        FreeSearchTab& tab = show(new FreeSearchTab(station(), Library::shared()));
        return tab;
    }
};

} // namespace

TEST_F(SearchTab, HintNothingFoundOrTheMatchingTracks) {
    addFile("Blue Sky", "Ann Lee");
    addFile("Groen", "Bas");
    reloadUntil([] { return Library::shared().tracks().size() == 2; });
    FreeSearchTab& tab = showTab();
    EXPECT_EQ(tab.field()->placeholderText(), "Zoek in de bibliotheek: titel, artiest, genre, jaar…");
    EXPECT_TRUE(tab.message()->isVisible());
    EXPECT_TRUE(tab.message()->text().startsWith("Dubbelklik = achteraan in de playlist."));
    EXPECT_FALSE(tab.list()->isVisible());

    // Blanks and a tab count as no query, so the hint stays and "Niets gevonden" does not appear.
    tab.field()->setText(" \t  ");
    EXPECT_TRUE(tab.message()->text().startsWith("Dubbelklik"));
    tab.field()->setText("paars");
    EXPECT_EQ(tab.message()->text(), "Niets gevonden");
    EXPECT_TRUE(tab.message()->isVisible());

    // Both words are needed: "Blue Sky" by Ann Lee has them, "Groen" by Bas has neither.
    tab.field()->setText("lee BLUE");
    EXPECT_FALSE(tab.message()->isVisible());
    ASSERT_TRUE(tab.list()->isVisible());
    ASSERT_EQ(tab.list()->model()->rowCount(), 1);
    const QModelIndex first = tab.list()->model()->index(0, 0);
    EXPECT_EQ(first.data().toString(), "Blue Sky");

    // A new track in the library shows without another keystroke.
    addFile("Blue Lee", "Zanger");
    // "Blue Lee" has both words in its title, so the unchanged query now gives two rows.
    reloadUntil([] { return Library::shared().tracks().size() == 3; });
    EXPECT_EQ(tab.list()->model()->rowCount(), 2);
}

TEST_F(SearchTab, DoubleClickAppendsTheFileAndADragCarriesIt) {
    const QString path = addFile("Blue Sky", "Ann Lee");
    reloadUntil([] { return Library::shared().tracks().size() == 1; });
    // One item is already in the playlist, so an append can be told from a replacement, and the
    // last place from the first.
    station().setPlaylist({item("Eerder")});
    FreeSearchTab& tab = showTab();
    tab.field()->setText("sky");
    ASSERT_EQ(tab.list()->model()->rowCount(), 1);
    const QModelIndex row = tab.list()->model()->index(0, 0);

    // mimeData() hands its object to the caller, who has to delete it.
    std::unique_ptr<QMimeData> drag(tab.list()->model()->mimeData({row}));
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->hasFormat("text/uri-list"));
    EXPECT_EQ(drag->urls(), (QList<QUrl>{QUrl::fromLocalFile(path)}));

    const QRect place = tab.list()->visualRect(row);
    // Item views take mouse events on their viewport, so the clicks go there, at the middle of the
    // row.
    QTest::mouseClick(tab.list()->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(tab.list()->viewport(), Qt::LeftButton, {}, place.center());
    // The item reaches the playlist a little later than the double click, so its size is waited
    // for.
    EXPECT_TRUE(rig->settleUntil([&] { return station().playlist().size() == 2; }));
    EXPECT_EQ(station().playlist().last().url, QUrl::fromLocalFile(path));
}

TEST_F(SearchTab, TheContextMenuAddsAsNextAndLoadsOnlyIdleCarts) {
    const QString path = addFile("Blue Sky", "Ann Lee");
    reloadUntil([] { return Library::shared().tracks().size() == 1; });
    FreeSearchTab& tab = showTab();
    const LibraryTrack found = Library::shared().tracks().first();

    // Without carts the separator goes too, and only the two playlist entries are left.
    station().setCartCount(0);
    std::unique_ptr<QMenu> menu(tab.makeContextMenu(found, nullptr));
    EXPECT_EQ(entries(*menu), (QStringList{"Toevoegen aan playlist", "Toevoegen als volgende"}));

    // Cart 1 playing: its entry is off; cart 2 takes the file.
    station().setCartCount(2);
    DeckPlayer& cart1 = station().cart(1);
    // A false result means that load() took the item. The player must also be ready before play()
    // has something to start.
    ASSERT_FALSE(cart1.load(rig->item("Cart", 30)));
    ASSERT_TRUE(rig->ready(cart1));
    cart1.play(0);
    // The menu is made again after the carts have changed; the earlier one was built for a station
    // without carts.
    menu.reset(tab.makeContextMenu(found, nullptr));
    EXPECT_EQ(entries(*menu), (QStringList{"Toevoegen aan playlist", "Toevoegen als volgende", "—",
                                           "Laden in Cart 1 (uit)", "Laden in Cart 2"}));
    // The separator counts as an action, so 0 and 1 are the playlist entries, 2 the separator, 3
    // cart 1 and 4 cart 2.
    menu->actions()[4]->trigger();
    EXPECT_TRUE(rig->settleUntil([&] { return station().cart(2).item().has_value(); }));
    EXPECT_EQ(station().cart(2).item()->url, QUrl::fromLocalFile(path));
    station().setCartCount(4);
    menu.reset(tab.makeContextMenu(found, nullptr));
    // Two playlist entries, the separator and four carts.
    EXPECT_EQ(menu->actions().size(), 7);

    // As next: right after the last playing or loaded item.
    station().setPlaylist({item("Speelt", PlaylistItem::Status::playing),
                           item("Klaar", PlaylistItem::Status::loaded), item("Later")});
    menu->actions()[1]->trigger();
    EXPECT_TRUE(rig->settleUntil([&] { return station().playlist().size() == 4; }));
    // The playing item is at 0 and the loaded one at 1, so the file comes in at 2 and "Later"
    // moves to 3.
    EXPECT_EQ(station().playlist()[2].url, QUrl::fromLocalFile(path));
}

TEST_F(SearchTab, AnEmptyLibraryIsReloadedEachTimeTheTabIsShown) {
    // SetUp ends with an empty library and no reload running, so each signal the spy counts comes
    // from showing the tab.
    QSignalSpy reloaded(&Library::shared(), &Library::filesChecked);
    FreeSearchTab& tab = showTab();
    tab.field()->setText("iets");
    EXPECT_EQ(tab.message()->text(), "Niets gevonden");
    EXPECT_TRUE(QTest::qWaitFor([&] { return reloaded.count() >= 1; }, 10000));
    // The wait accepts one reload or more. Letting the pool run dry before the exact count would
    // bring out a second one that was started for the same showing.
    quiet();
    EXPECT_EQ(reloaded.count(), 1);
    tab.hide();
    tab.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reloaded.count() >= 2; }, 10000));
    quiet();
    EXPECT_EQ(reloaded.count(), 2);
}

// MARK: information

TEST(FreeInfoChoice, OnAirAndNextFromThePlayersAndThePlaylist) {
    using Deck = FreeInfoTab::MainDeck;
    const PlaylistItem a = item("A"), b = item("B"), c = item("C"),
                       played = item("Gespeeld", PlaylistItem::Status::played);
    // A deck is given as its name, its state, whether it plays on PFL, and its item. The variants
    // keep the same names and items, so a row of the table differs only in what the rule looks at.
    const Deck aPlaying{"A", State::playing, false, a}, aPFL{"A", State::playing, true, a},
        aReady{"A", State::ready, false, a}, aPaused{"A", State::paused, false, a},
        aEmpty{"A", State::empty, false, std::nullopt};
    const Deck bPlaying{"B", State::playing, false, b}, bReady{"B", State::ready, false, b},
        bEmpty{"B", State::empty, false, std::nullopt};

    // A player on PFL is playing but not on air, so B counts.
    EXPECT_EQ(FreeInfoTab::onAir({aPFL, bPlaying})->title, "B");
    // With both on air, the first deck of the list is the one shown.
    EXPECT_EQ(FreeInfoTab::onAir({aPlaying, bPlaying})->title, "A"); // a crossfade
    EXPECT_EQ(FreeInfoTab::onAir({aPaused, bReady}), std::nullopt);
    EXPECT_EQ(FreeInfoTab::onAir({aEmpty, bEmpty}), std::nullopt);

    // The played item comes first and must be passed over in every row.
    const QList<PlaylistItem> list{played, a, b, c};
    // The named player's item is taken only when that player is ready. Otherwise it is the first
    // waiting item that no playing or paused player holds: with A paused and B playing, A and B
    // are held and C is next. When both are only ready, nothing is held and A is next.
    const struct {
        const char* what;
        std::vector<Deck> decks;
        std::optional<QString> nextName;
        QList<PlaylistItem> playlist;
        std::optional<QString> expected;
    } table[] = {
        {"the next-ready player's item", {aPlaying, bReady}, QString("B"), list, QString("B")},
        {"next-ready playing: first waiting not held", {aPaused, bPlaying}, QString("B"), list, QString("C")},
        {"no name: first waiting not held", {aPlaying, bReady}, std::nullopt, list, QString("B")},
        {"the named player is empty", {aPlaying, bEmpty}, QString("B"), list, QString("B")},
        {"ready players hold nothing back", {aReady, bReady}, std::nullopt, list, QString("A")},
        {"everything waiting is held", {aPlaying, bPlaying}, QString("A"), {played, a, b}, std::nullopt},
        {"empty playlist", {aEmpty, bEmpty}, std::nullopt, {}, std::nullopt},
    };
    for (const auto& row : table) {
        const auto found = FreeInfoTab::next(row.decks, row.nextName, row.playlist);
        EXPECT_EQ(found ? std::optional<QString>(found->title) : std::nullopt, row.expected) << row.what;
    }
}

namespace {

// "Lang" has a text at the services, everything else nothing.
InfoServicePeer::Reply services(const InfoServicePeer::Request& request) {
    // The condition looks at the query, so the item's title decides the answer. Anything else gets
    // an empty object: a valid reply in which nothing was found.
    if (request.path == "/mb/ws/2/recording" && request.value("query").contains("Lang"))
        return InfoServicePeer::json(
            R"j({"recordings":[{"score":100,"title":"Lang","first-release-date":"1999"}]})j");
    return InfoServicePeer::json("{}");
}

class InfoTab : public SidePanel {
protected:
    void SetUp() override {
        SidePanel::SetUp();
        const QString folder = TestEnvironment::home() + "/" + TestEnvironment::uniqueName("info");
        QDir().mkpath(folder);
        // The track information gets a database file of its own in a new folder, so these cases
        // leave the shared one alone.
        database = TrackDatabase::openSeparate(folder + "/Vorn.sqlite");
        peer.route = services;
        pauses = std::make_unique<SimulatedPauses>(rig->clock);
        fetcher = std::make_unique<InfoFetcher>(InfoFetcher::Options{peer.hosts(), pauses->function(), 3});
        // The store gets plain pointers to the database and the fetcher, which the fixture keeps
        // owning. Both have to exist before it and outlive it.
        store = std::make_unique<TrackInfoStore>(TrackInfoStore::Options{database.get(), fetcher.get(), {}});
    }
    void TearDown() override {
        // The window goes first so that no view can ask for another lookup. Lookups still running
        // are then waited for, because they use the store, the fetcher and the database. After
        // that each object goes before the ones it uses, with the rig and its clock last.
        window.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return store->busy().isEmpty(); }, 60000));
        store.reset();
        fetcher.reset();
        pauses.reset();
        database.reset();
        SidePanel::TearDown();
    }
    PlaylistItem playing(DeckPlayer& deck, const QString& title, double seconds) {
        PlaylistItem made = rig->item(title, seconds, "Band");
        // The item is registered in the database that the store reads, not in the shared one.
        database->registerItem(made);
        EXPECT_FALSE(deck.load(made));
        EXPECT_TRUE(rig->ready(deck));
        deck.play(0);
        return made;
    }

    InfoServicePeer peer;
    std::unique_ptr<SimulatedPauses> pauses;
    std::unique_ptr<TrackDatabase> database;
    std::unique_ptr<InfoFetcher> fetcher;
    std::unique_ptr<TrackInfoStore> store;
};

} // namespace

TEST_F(InfoTab, ShowsWhatIsOnAirOrNextWithItsNotesAndLooksUpLongItemsOnly) {
    // SetUp removes this setting, so looking up by itself has to be switched on for this case.
    Settings::setFlag(TrackInfoStore::Keys::autoFetch, true);
    FreeInfoTab& tab = show(new FreeInfoTab(station(), *store));
    EXPECT_EQ(tab.switcher()->segments().size(), 2);
    EXPECT_EQ(tab.switcher()->segments()[0].label, "Nu on air");
    EXPECT_EQ(tab.switcher()->segments()[1].label, "Volgende");
    EXPECT_TRUE(tab.emptyText()->isVisible());
    EXPECT_EQ(tab.emptyText()->text(), "Er speelt niets.");
    EXPECT_FALSE(tab.notesButton()->isVisible());
    QTest::mouseClick(tab.switcher()->segment(1), Qt::LeftButton);
    // Each side of the switch has its own text for when there is nothing to show.
    EXPECT_EQ(tab.emptyText()->text(), "Geen volgend item geladen.");
    QTest::mouseClick(tab.switcher()->segment(0), Qt::LeftButton);

    // A 29 s item on air: shown with its notes, never looked up.
    const PlaylistItem shortOne = playing(station().playerA(), "Kort", 29);
    store->setNotes(TrackInfoStore::pathOf(shortOne), "Groet de luisteraars");
    // The notes and the new item reach the tab through queued updates, so the event loop has to
    // run before the widgets are read.
    settle();
    ASSERT_TRUE(tab.shownItem());
    EXPECT_EQ(tab.shownItem()->id, shortOne.id);
    EXPECT_EQ(tab.badge()->text(), "ON AIR");
    EXPECT_EQ(tab.badge()->color(), Theme::onAir());
    EXPECT_EQ(tab.title()->text(), QString::fromUtf8("Band – Kort"));
    EXPECT_TRUE(tab.notes()->isVisible());
    EXPECT_EQ(tab.notes()->text(), "Groet de luisteraars");
    EXPECT_EQ(ink(tab.notes()), Theme::warn());
    EXPECT_EQ(tab.info()->text(), "Nog geen informatie.");
    EXPECT_EQ(ink(tab.info()), secondary());
    EXPECT_TRUE(tab.notesButton()->isVisible());
    EXPECT_TRUE(store->busy().isEmpty());
    // Both checks are needed: an empty busy list alone would also fit a lookup that had already
    // finished, but that would have left a request at the peer.
    EXPECT_TRUE(peer.requests().isEmpty());

    // The next item, long enough: switching to it looks it up, and its text follows.
    const PlaylistItem longOne = rig->item("Lang", 40, "Band");
    // The short item is still in the playlist, but player A holds it, so the next item is the long
    // one. Its 40 seconds are enough for a lookup, where 29 were not.
    station().setPlaylist({shortOne, longOne});
    QTest::mouseClick(tab.switcher()->segment(1), Qt::LeftButton);
    ASSERT_TRUE(tab.shownItem());
    EXPECT_EQ(tab.shownItem()->id, longOne.id);
    EXPECT_EQ(tab.badge()->text(), "NEXT");
    EXPECT_EQ(tab.badge()->color(), Theme::ready());
    EXPECT_FALSE(tab.notes()->isVisible());
    // Read directly after the click, without settling: the lookup starts with the switch itself,
    // and the reply cannot be shown yet.
    EXPECT_EQ(tab.info()->text(), "Ophalen…");
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->busy().isEmpty(); }, 60000));
    settle();
    // The year comes from the release date in the peer's reply, so the text went through fetcher
    // and store and was not in the item before.
    EXPECT_TRUE(tab.info()->text().contains("1999")) << tab.info()->text().toStdString();
    EXPECT_EQ(ink(tab.info()), primary());

    tab.openDetails();
    ASSERT_NE(tab.details(), nullptr);
    EXPECT_TRUE(tab.details()->isVisible());
    tab.details()->close();
}

// MARK: hour

TEST(FreeHourFigures, TimeToTheHourAndTheOffsetAtTheHour) {
    AppLanguage::shared().set("nl");
    const QDateTime hour(QDate(2026, 6, 1), QTime(13, 0));
    // The clock drops fractions and does not round: 59.4 seconds show as 59.
    EXPECT_EQ(FreeHourTab::timeFigure(QDateTime(QDate(2026, 6, 1), QTime(12, 59, 59, 400))),
              (HourFigure::Face{"Tijd", "12:59:59", primary(), ""}));
    // The time left is rounded down as well. At 12:59:59.4 there is 0.6 second left, shown as
    // "0:00"; at 12:49:59.1 there are 600.9 seconds, shown as "10:00". From a full hour on, the
    // hours are added in front.
    const struct {
        QTime now;
        const char* value;
    } toHour[] = {
        {QTime(12, 59, 59, 400), "0:00"}, {QTime(12, 49, 59, 100), "10:00"}, {QTime(12, 0), "1:00:00"}};
    for (const auto& row : toHour) {
        const auto face = FreeHourTab::toHourFigure(hour, QDateTime(QDate(2026, 6, 1), row.now));
        EXPECT_EQ(face.caption, "Tot het hele uur");
        EXPECT_EQ(face.value, row.value) << row.now.toString().toStdString();
    }
    EXPECT_EQ(FreeHourTab::toHourFigure(hour, hour.addSecs(3)).value,
              "0:00"); // past the hour: never negative

    // The figure uses the real minus sign U+2212, so a hyphen in the expected text would not
    // match.
    const QString minus(QChar(0x2212));
    const QString tooShort = "Te kort: de overgang valt zoveel voor het hele uur";
    const QString tooLong = "Te lang: de overgang valt zoveel na het hele uur";
    // The text is rounded but the colour follows the exact offset. 14.9 seconds already read
    // "+0:15" and keep the ready colour, while exactly 15 on either side gives the warning. Zero
    // counts as positive, and 3725 seconds are 1 hour, 2 minutes and 5 seconds.
    const struct {
        std::optional<double> offset;
        QString value;
        QColor color;
        QString help;
    } offsets[] = {
        {-7.5, minus + "0:08", Theme::ready(), tooShort},
        {14.9, "+0:15", Theme::ready(), tooLong},
        {15, "+0:15", Theme::warn(), tooLong},
        {-15, minus + "0:15", Theme::warn(), tooShort},
        {0, "+0:00", Theme::ready(), tooLong},
        {3725, "+1:02:05", Theme::warn(), tooLong},
        {std::nullopt, QString::fromUtf8("–:––"), secondary(), "De playlist haalt het hele uur niet"},
    };
    for (const auto& row : offsets) {
        const auto face = FreeHourTab::offsetFigure(row.offset);
        EXPECT_EQ(face.caption, "Playlist op het uur");
        // The -1 only labels the row without an offset in a failure message; it is not passed to
        // the code under test.
        EXPECT_EQ(face.value, row.value) << row.offset.value_or(-1);
        EXPECT_EQ(face.color, row.color) << row.offset.value_or(-1);
        EXPECT_EQ(face.help, row.help) << row.offset.value_or(-1);
    }
}

TEST(FreeHourRows, TheFirstSixWaitingItemsWithTheirProjectedStarts) {
    QList<PlaylistItem> list{item("Gespeeld", PlaylistItem::Status::played),
                             item("Speelt", PlaylistItem::Status::playing)};
    // Eight items are waiting, two more than are shown. The first has status loaded, which still
    // counts as waiting; the played and the playing item do not.
    for (int i = 1; i <= 8; ++i)
        list << item(QString("Lied %1").arg(i),
                     i == 1 ? PlaylistItem::Status::loaded : PlaylistItem::Status::pending);
    Backtime projected;
    // Only the first waiting item gets a projected start, so the second row shows the dashes for
    // an item without one. The 900 milliseconds are dropped.
    projected.starts.insert(list[2].id, QDateTime(QDate(2026, 6, 1), QTime(12, 3, 7, 900)));
    const QList<FreeHourTab::Row> rows = FreeHourTab::upcoming(list, projected);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0],
              (FreeHourTab::Row{list[2].id, "12:03:07", QString::fromUtf8("Artiest – Lied 1"), "3:00"}));
    EXPECT_EQ(rows[1].start, QString::fromUtf8("–:–:–"));
    EXPECT_EQ(rows[5].title, QString::fromUtf8("Artiest – Lied 6"));
    // The first two items are the played and the playing one, so nothing is left to list.
    EXPECT_TRUE(FreeHourTab::upcoming(list.mid(0, 2), projected).isEmpty());
}

TEST_F(SidePanel, TheHourTabTicksOnTheStationsBacktime) {
    // The rig's clock stands at 12:00:00.
    FreeHourTab& tab = show(new FreeHourTab(station()));
    EXPECT_EQ(tab.figures()[0]->face().value, "12:00:00");
    EXPECT_EQ(tab.figures()[1]->face().value, "1:00:00");
    // An empty playlist cannot reach the hour, so there is no offset to show.
    EXPECT_EQ(tab.figures()[2]->face().value, QString::fromUtf8("–:––"));
    EXPECT_EQ(tab.figures()[2]->toolTip(), "De playlist haalt het hele uur niet");
    EXPECT_TRUE(tab.emptyText()->isVisible());
    EXPECT_EQ(tab.emptyText()->text(), "Geen items meer in de playlist.");

    QList<PlaylistItem> list;
    for (int i = 0; i < 20; ++i) list << rig->item(QString("Lied %1").arg(i), 180);
    station().setPlaylist(list);
    // The clock then stands at 12:00:01.5 with 3598.5 seconds to go. Both figures round down, to
    // "12:00:01" and "59:58".
    rig->clock.advance(1.5);
    // Called by hand, so the case does not have to wait for a real second to pass.
    tab.tick();
    EXPECT_EQ(tab.figures()[0]->face().value, "12:00:01");
    EXPECT_EQ(tab.figures()[1]->face().value, "59:58");
    EXPECT_FALSE(tab.emptyText()->isVisible());
    ASSERT_EQ(tab.rows().size(), 6);
    // The widgets are found by object name and compared with rows(), so the list on screen and the
    // figures behind it are both checked.
    const QList<QWidget*> rows = tab.rowList()->findChildren<QWidget*>("upcomingRow");
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0]->findChild<QLabel*>("start")->text(), tab.rows()[0].start);
    EXPECT_EQ(rows[0]->findChild<QLabel*>("length")->text(), "3:00");
}

// MARK: traffic

TEST(FreeTrafficJams, JamsOnlyLongestFirstAndTheTotal) {
    AppLanguage::shared().set("nl");
    using Item = FreeTrafficTab::Item;
    // The kind is left at its default, which counts as a jam. The other kinds are set explicitly
    // below.
    const auto jam = [](const char* id, double km, const char* between = "", qint64 delay = 0) {
        Item made;
        made.id = id;
        made.road = "A2";
        made.from = "Utrecht";
        made.to = "Amsterdam";
        made.between = between;
        made.km = km;
        made.delay = delay;
        return made;
    };
    // At 9 km these two are longer than each of the jams, so if they were let through they would
    // come first in the order and show in the total.
    Item accident = jam("ongeluk", 9), closure = jam("dicht", 9);
    accident.kind = Item::Kind::accident;
    closure.kind = Item::Kind::closure;

    EXPECT_EQ(FreeTrafficTab::total(FreeTrafficTab::jams({jam("a", 3.4)})),
              QString::fromUtf8("1 file · 3 km"));
    // 2.5 and 1.0 make 3.5 km, which rounds up to 4.
    EXPECT_EQ(FreeTrafficTab::total(FreeTrafficTab::jams({jam("a", 2.5), jam("b", 1.0)})),
              QString::fromUtf8("2 files · 4 km"));
    EXPECT_EQ(FreeTrafficTab::total(FreeTrafficTab::jams({accident, closure})),
              QString::fromUtf8("0 files · 0 km"));

    const auto order =
        FreeTrafficTab::jams({jam("eerste", 5.0), accident, jam("tweede", 5.0), jam("lang", 5.1), closure});
    QStringList ids;
    for (const Item& one : order) ids << one.id;
    // The 5.1 km jam comes first. The two of 5.0 km keep the order they came in, so equal jams do
    // not change places.
    EXPECT_EQ(ids, (QStringList{"lang", "eerste", "tweede"}));

    // A filled-in "between" wins over from and to, which are both set here as well.
    EXPECT_EQ(FreeTrafficTab::place(jam("a", 1, "knooppunt Oudenrijn - Everdingen")),
              "knooppunt Oudenrijn - Everdingen");
    EXPECT_EQ(FreeTrafficTab::place(jam("a", 1)), QString::fromUtf8("Utrecht → Amsterdam"));
    Item half = jam("a", 1);
    half.to.clear();
    // The arrow stays when the destination is missing.
    EXPECT_EQ(FreeTrafficTab::place(half), QString::fromUtf8("Utrecht → "));
    // Zero gives an empty text instead of "0 km" or "+0 min".
    EXPECT_EQ(FreeTrafficTab::length(jam("a", 0)), "");
    EXPECT_EQ(FreeTrafficTab::length(jam("a", 3.4)), "3 km");
    EXPECT_EQ(FreeTrafficTab::length(jam("a", 12.6)), "13 km");
    EXPECT_EQ(FreeTrafficTab::delay(jam("a", 1, "", 0)), "");
    EXPECT_EQ(FreeTrafficTab::delay(jam("a", 1, "", 12)), "+12 min");
}

TEST_F(SidePanel, TheTrafficTabFollowsTheServiceAndShowsItsErrorAsText) {
    using Item = FreeTrafficTab::Item;
    // What the service publishes; the hooks hold it, so it outlives the case.
    struct Published {
        // Item cannot be made from a number, so the braces give a vector of two default items,
        // which are filled in below.
        std::vector<Item> items{2};
        std::optional<QString> error;
    };
    const auto published = std::make_shared<Published>();
    // The reference reaches into the shared object, so changes made through it are what the hooks
    // return on their next call.
    std::vector<Item>& items = published->items;
    items[0].id = "1";
    items[0].road = "A12";
    items[0].from = "Gouda";
    items[0].to = "<b>Den Haag</b>";
    items[0].km = 4;
    items[0].delay = 12;
    // The second jam is longer and has no delay, so it has to come first in the list and do
    // without a delay text.
    items[1].id = "2";
    items[1].road = "N201";
    items[1].between = "Hoofddorp";
    items[1].km = 7;
    ServiceHooks::Services services;
    services.trafficItems = [published] { return published->items; };
    services.trafficError = [published] { return published->error; };
    ServiceHooks::shared().setServices(services);

    FreeTrafficTab& tab = show(new FreeTrafficTab(ServiceHooks::shared()));
    EXPECT_EQ(tab.totalLabel()->text(), QString::fromUtf8("2 files · 11 km"));
    EXPECT_EQ(tab.windowButton()->text(), "Groot venster");
    EXPECT_FALSE(tab.errorLabel()->isVisible());
    const QList<QWidget*> rows = tab.jamList()->findChildren<QWidget*>("jamRow");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->findChild<RoadSign*>("road")->road(), "N201");
    // Without a delay the label is not made at all, rather than made with an empty text.
    EXPECT_EQ(rows[0]->findChild<QLabel*>("delay"), nullptr);
    EXPECT_EQ(rows[1]->findChild<OneLineLabel*>("place")->text(),
              QString::fromUtf8("Gouda → <b>Den Haag</b>"));
    // Place names come from the service, so the label must show a tag as plain characters and not
    // format it.
    EXPECT_EQ(rows[1]->findChild<OneLineLabel*>("place")->textFormat(), Qt::PlainText);
    EXPECT_EQ(rows[1]->findChild<QLabel*>("length")->text(), "4 km");
    EXPECT_EQ(rows[1]->findChild<QLabel*>("delay")->text(), "+12 min");
    EXPECT_EQ(ink(rows[1]->findChild<QLabel*>("delay")), Theme::warn());

    published->error = QString("Feed gaf HTTP 503 <script>");
    items.pop_back();
    // Changing the data does nothing by itself; this signal makes the tab read items and error
    // again. The checks follow without a turn of the event loop, so the update has to be done when
    // the signal returns.
    emit ServiceHooks::shared().trafficChanged();
    EXPECT_TRUE(tab.errorLabel()->isVisible());
    EXPECT_EQ(tab.errorLabel()->text(), "Feed gaf HTTP 503 <script>");
    EXPECT_EQ(tab.errorLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(ink(tab.errorLabel()), Theme::onAir());
    // findChildren() would still find a row that was only hidden or waiting to be deleted under
    // the list, so the old rows must have left it by now.
    EXPECT_EQ(tab.jamList()->findChildren<QWidget*>("jamRow").size(), 1);
    EXPECT_EQ(tab.totalLabel()->text(), QString::fromUtf8("1 file · 4 km"));
}
