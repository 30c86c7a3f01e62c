// The running playlist panel: the row's texts, colours and marks as functions of its six
// values, the model's rows and its redraws, and the panel offscreen on an offline station
// with the shared library over the test's own track database.
#include "Views/Playlist/PlaylistView.h"
#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Library/Library.h"
#include "Playout/Backtime.h"
#include "Playout/StationTestRig.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Playlist/PlaylistFooter.h"
#include "Views/Playlist/PlaylistLegend.h"
#include "Views/Playlist/PlaylistModel.h"
#include "Views/Playlist/PlaylistRow.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using Status = PlaylistItem::Status;

namespace {

PlaylistItem item(const QString& title, Status status = Status::pending, const QString& artist = "Artiest") {
    PlaylistItem made(QUrl::fromLocalFile("/muziek/" + title + ".mp3"), title, artist, 180);
    made.status = status;
    return made;
}

PlaylistRow row(const PlaylistItem& shown, std::optional<QString> player = std::nullopt) {
    PlaylistRow made;
    made.item = shown;
    made.playerName = std::move(player);
    return made;
}

QStringList entries(const QMenu& menu) {
    QStringList result;
    for (const QAction* action : menu.actions())
        result << (action->isSeparator()
                       ? (QStringLiteral("—") + (action->text().isEmpty() ? "" : " " + action->text()))
                       : action->text() + (action->isEnabled() ? "" : " (uit)"));
    return result;
}

QAction* entry(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

} // namespace

// MARK: the row

TEST(PlaylistRowValues, IntroAirLengthAndTheSecondLine) {
    const struct {
        std::optional<double> introEnd;
        double cueIn;
        std::optional<double> speed;
        const char* expected;
    } intros[] = {
        {12.9, 0, 1.0, "12"},
        {10, 0, 3.0, "5"},
        {10, 0, 0.25, "20"},
        {10, 0, 0.0, "20"},
        {10, 0, 5.0, "5"},
        {10, 0, std::nullopt, "10"},
        {30, 10, std::nullopt, "20"},
        {10, 10, std::nullopt, ""},
        {5, 10, std::nullopt, ""},
        {std::nullopt, 0, std::nullopt, ""},
    };
    for (const auto& c : intros) {
        PlaylistItem shown = item("Lied");
        shown.introEnd = c.introEnd;
        shown.cueIn = c.cueIn;
        shown.speed = c.speed;
        EXPECT_EQ(row(shown).introText(), c.expected)
            << c.introEnd.value_or(-1) << " " << c.speed.value_or(-1);
    }

    const struct {
        double duration;
        const char* expected;
    } lengths[] = {{3725, "1:02:05"}, {59.9, "0:59"}, {0, "0:00"}};
    for (const auto& c : lengths) {
        PlaylistItem shown = item("Lied");
        shown.duration = c.duration;
        EXPECT_EQ(row(shown).lengthText(), c.expected) << c.duration;
    }

    PlaylistItem shown = item("Lied", Status::pending, "");
    EXPECT_EQ(row(shown).secondLine(), "");
    shown.year = "1999";
    EXPECT_EQ(row(shown).secondLine(), "1999");
    shown.artist = "Ann Lee";
    EXPECT_EQ(row(shown).secondLine(), QString::fromUtf8("Ann Lee · 1999"));
    shown.year.reset();
    EXPECT_EQ(row(shown).secondLine(), "Ann Lee");
    PlaylistRow numbered = row(shown);
    numbered.index = 41;
    EXPECT_EQ(numbered.number(), "42");
}

TEST(PlaylistRowValues, StatusMarksColoursAndOpacity) {
    using Mark = PlaylistRow::StatusMark;
    const struct {
        Status status;
        std::optional<QString> player;
        Mark mark;
        bool bold;
        double opacity;
    } table[] = {
        {Status::pending, std::nullopt, Mark{}, false, 1.0},
        {Status::loaded, std::nullopt, Mark{QString::fromUtf8("•"), {}, Theme::accent()}, false, 1.0},
        {Status::loaded, QString("B"), Mark{"B", {}, Theme::playerB()}, false, 1.0},
        {Status::loaded, QString("A"), Mark{"A", {}, Theme::playerA()}, false, 1.0},
        {Status::playing, std::nullopt, Mark{QString::fromUtf8("▶"), {}, Theme::onAir()}, true, 1.0},
        {Status::playing, QString("B"), Mark{"B", {}, Theme::onAir()}, true, 1.0},
        {Status::played, std::nullopt, Mark{{}, "checkmark", row(item("x", Status::played)).secondaryColor()},
         false, 0.4},
        {Status::error, std::nullopt, Mark{{}, "exclamationmark.triangle.fill", PlaylistRow::errorRed()},
         false, 1.0},
    };
    for (const auto& c : table) {
        const PlaylistRow shown = row(item("Lied", c.status), c.player);
        EXPECT_EQ(shown.statusMark(), c.mark) << int(c.status) << c.player.value_or("").toStdString();
        EXPECT_EQ(shown.boldTitle(), c.bold);
        EXPECT_EQ(shown.opacity(), c.opacity);
    }
    EXPECT_EQ(row(item("Lied", Status::error)).baseColor(), PlaylistRow::errorRed());
    EXPECT_EQ(row(item("Lied")).baseColor(), Theme::darkPalette().color(QPalette::WindowText));
    EXPECT_EQ(PlaylistRow::linkBlue(), QColor::fromRgbF(0.25f, 0.6f, 1.0f));
    EXPECT_EQ(PlaylistRow::introAmber(), QColor::fromRgbF(0.95f, 0.8f, 0.2f));
}

TEST(PlaylistRowValues, KindMarksAndTheLink) {
    AppLanguage::shared().set("nl");
    PlaylistItem stream(QUrl("http://dj:geheim@radio.example/live"), "Radio", "", 3600);
    ASSERT_TRUE(row(stream).kindMark());
    EXPECT_EQ(row(stream).kindMark()->symbol, "antenna.radiowaves.left.and.right");
    EXPECT_EQ(row(stream).kindMark()->tooltip,
              "Internetstream: http://radio.example/live"); // never the password
    stream.voiceTrack = true;
    EXPECT_EQ(row(stream).kindMark()->symbol, "mic.fill");
    EXPECT_EQ(row(stream).kindMark()->tooltip, "Voice track");
    PlaylistItem marked = item("Lied");
    EXPECT_EQ(row(marked).kindMark(), std::nullopt);
    marked.cueIn = 1.5;
    EXPECT_EQ(row(marked).kindMark()->symbol, "waveform.path.ecg");
    for (const char* symbol :
         {"mic.fill", "antenna.radiowaves.left.and.right", "waveform.path.ecg", "checkmark",
          "exclamationmark.triangle.fill", "link", "music.note.list", "arrow.counterclockwise", "plus",
          "ellipsis.circle", "xmark.circle.fill", "magnifyingglass"})
        EXPECT_FALSE(SymbolIcon::icon(symbol).isNull()) << symbol;

    PlaylistItem linked = item("Lied");
    EXPECT_FALSE(row(linked).linked());
    EXPECT_TRUE(row(linked).linkTooltip().startsWith("Klik (of Ctrl+K) om te koppelen"));
    linked.linkNext = true;
    EXPECT_TRUE(row(linked).linked());
    EXPECT_TRUE(row(linked).linkTooltip().startsWith("Gekoppeld aan het volgende item"));
}

TEST(PlaylistRowValues, TheLinkConnectorReachesPastTheRowEdges) {
    using Shapes = LinkConnector::Shapes;
    EXPECT_EQ((LinkConnector{false, false}.shapes(40)), Shapes{});
    EXPECT_EQ((LinkConnector{true, false}.shapes(40)),
              (Shapes{QRectF(1.5, -4, 3, 24), std::nullopt, QRectF(0, 17, 6, 6)}));
    EXPECT_EQ((LinkConnector{false, true}.shapes(40)),
              (Shapes{std::nullopt, QRectF(1.5, 20, 3, 24), QRectF(0, 17, 6, 6)}));
}

TEST(PlaylistRowValues, BadTextsDrawOnOneLineWithoutFailing) {
    for (const QString& title : {QString(), QString(500, QChar('x')), QString::fromUtf8("🎵🎶 Zomer"),
                                 QString::fromUtf8("שלום עולם"), QString("Een\nTwee\rDrie")}) {
        PlaylistItem shown = item(title);
        shown.genre = QString(200, QChar('g'));
        shown.duration = 0;
        for (const double scale : {1.0, 1.6}) {
            PlaylistRow drawn = row(shown);
            drawn.scale = scale;
            QImage image(600, int(PlaylistRow::height(scale)), QImage::Format_ARGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            drawn.paint(painter, QRectF(image.rect()));
            const PlaylistRow::Layout parts = drawn.layout(QRectF(image.rect()));
            EXPECT_LE(parts.genre.width(), 120);
            EXPECT_GE(parts.title.left(), parts.connector.right());
        }
    }
}

// The title has the room first: a genre capsule narrows to what the title leaves, and is
// left out once that is too little to read.
TEST(PlaylistRowValues, TheTitleHasTheRoomBeforeTheGenre) {
    const struct {
        double room, titleNeeds, expected;
    } table[] = {
        {600, 200, 90},  // room enough: the capsule's own width
        {290, 200, 84},  // a little short: 290 − 200 − 6…
        {280, 200, 74},  // …and narrower still
        {240, 200, 0},   // less than 40 left: no capsule
        {100, 200, 0},   // the title alone is too long
    };
    for (const auto& c : table)
        EXPECT_DOUBLE_EQ(PlaylistRow::genreWidth(std::min(90.0, c.room), c.room, c.titleNeeds, 6, 40),
                         std::min(90.0, c.expected))
            << c.room;
    EXPECT_DOUBLE_EQ(PlaylistRow::genreWidth(30, 230, 200, 6, 40), 0); // 24 left of a 30-wide capsule

    PlaylistItem shown = item("Een titel van behoorlijke lengte");
    shown.genre = QStringLiteral("Nederpop en levenslied");
    PlaylistRow drawn = row(shown);
    const PlaylistRow::Layout wide = drawn.layout(QRectF(0, 0, 1200, PlaylistRow::height(1)));
    const PlaylistRow::Layout narrow = drawn.layout(QRectF(0, 0, 420, PlaylistRow::height(1)));
    EXPECT_FALSE(wide.genre.isNull());
    EXPECT_TRUE(narrow.genre.isNull());
    EXPECT_GT(narrow.title.width(), 0);
}

TEST(PlaylistSettings, ScaleAndLegendAsStored) {
    const struct {
        const char* stored;
        double scale;
    } table[] = {{"abc", 1.0}, {"2.0", 1.6}, {"0.5", 1.0}, {"1.3", 1.3}, {"nan", 1.0}, {"inf", 1.0}};
    for (const auto& c : table) {
        Settings::setText(PlaylistView::Keys::fontScale, c.stored);
        EXPECT_DOUBLE_EQ(PlaylistView::scaleSetting(), c.scale) << c.stored;
    }
    Settings::remove(PlaylistView::Keys::fontScale);
    EXPECT_DOUBLE_EQ(PlaylistView::scaleSetting(), 1.0);
    Settings::setText(PlaylistView::Keys::legend, "yes");
    EXPECT_TRUE(PlaylistView::legendSetting());
    Settings::setFlag(PlaylistView::Keys::legend, false);
    EXPECT_FALSE(PlaylistView::legendSetting());
    Settings::remove(PlaylistView::Keys::legend);
    QStringList labels;
    for (const double scale : PlaylistView::scaleChoices) labels << PlaylistView::scaleLabel(scale);
    EXPECT_EQ(labels, (QStringList{"100 %", "115 %", "130 %", "145 %", "160 %"}));
}

// MARK: the model's rows

TEST(PlaylistRows, SearchKeepsTheNumbersOfTheWholePlaylist) {
    QList<PlaylistItem> list{item("Groen", Status::played), item("Blue Sky", Status::pending, "Ann Lee"),
                             item("Café", Status::pending, "Zanger"), item("Rood")};
    list[0].linkNext = true;
    list[1].linkNext = true;
    const std::optional<QUuid> onA = list[1].id;
    const QHash<QUuid, QString> starts{{list[2].id, "14:03:07"}};

    const auto all = PlaylistModel::rowsFor(list, onA, std::nullopt, starts, 1.3, "   ");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_FALSE(all[0].prevLinked); // the first row never has one above
    EXPECT_TRUE(all[1].prevLinked);
    EXPECT_EQ(all[1].playerName, "A");
    EXPECT_EQ(all[2].start, "14:03:07");
    EXPECT_EQ(all[3].start, std::nullopt);
    EXPECT_EQ(all[3].scale, 1.3);
    EXPECT_FALSE(PlaylistModel::isSearch(" \t "));

    const auto found = PlaylistModel::rowsFor(list, onA, std::nullopt, starts, 1.0, "lee BLUE");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].index, 1);
    EXPECT_TRUE(found[0].prevLinked); // its predecessor is hidden but linked
    const auto accents = PlaylistModel::rowsFor(list, std::nullopt, std::nullopt, {}, 1.0, "cafe");
    ASSERT_EQ(accents.size(), 1u);
    EXPECT_EQ(accents[0].index, 2);
    EXPECT_EQ(accents[0].number(), "3");
}

namespace {

// The panel on an offline station, with the shared library over the test's own database
// and a backtime store of its own that only counts when the test asks it.
class PlaylistPanel : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl");
        clearStationSettings();
        for (const QString& key : {PlaylistView::Keys::legend, PlaylistView::Keys::fontScale})
            Settings::remove(key);
        rig = std::make_unique<StationRig>();
        backtime =
            std::make_unique<BacktimeStore>(BacktimeStore::Options{rig->station.get(), ticks.factory()});
        givenContents = AuxWindows::shared().contents();
        AuxWindows::Contents contents = givenContents;
        contents.editor = [this](const QUuid& id, const AuxClose&) {
            edited << id;
            return new QWidget;
        };
        AuxWindows::shared().setContents(contents);
    }
    void TearDown() override {
        for (const QUuid& id : edited)
            if (QWidget* window = AuxWindows::shared().window("editor-" + AuxWindows::editorKey(id)))
                window->close();
        QApplication::processEvents();
        AuxWindows::shared().setContents(givenContents);
        view.reset();
        backtime.reset();
        rig.reset();
    }
    Station& station() { return *rig->station; }
    PlaylistView& show(QSize size = {760, 640}) {
        view = std::make_unique<PlaylistView>(station(), Library::shared(), *backtime);
        Theme::applyDarkScheme(view.get());
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
        return *view;
    }
    void settle() {
        rig->settleUntil([] { return false; }, 20);
    }
    // Items on files the station can read, set as the playlist (the idle players take the
    // first ones).
    QList<PlaylistItem> playlistOf(const QStringList& titles) {
        QList<PlaylistItem> list;
        for (const QString& title : titles) list << rig->item(title, 60);
        station().setPlaylist(list);
        settle();
        return list;
    }
    QSet<QUuid> idsOf(std::initializer_list<int> positions) {
        QSet<QUuid> ids;
        for (const int i : positions) ids << station().playlist()[i].id;
        return ids;
    }
    void play(DeckPlayer& deck) {
        ASSERT_TRUE(rig->ready(deck));
        station().start(deck, false, 0);
        settle();
    }

    SimulatedTimers ticks; // the backtime store counts only when a test asks it
    std::unique_ptr<StationRig> rig;
    std::unique_ptr<BacktimeStore> backtime;
    std::unique_ptr<PlaylistView> view;
    QList<QUuid> edited;
    AuxWindows::Contents givenContents;
};

} // namespace

TEST_F(PlaylistPanel, SearchFiltersCountsAndStopsReorderingAndDropping) {
    QList<PlaylistItem> list{rig->item("Groen", 60), rig->item("Blue Sky", 60, "Ann Lee"),
                             rig->item("Café", 60)};
    station().setPlaylist(list);
    PlaylistView& panel = show();
    EXPECT_EQ(panel.list()->model()->rowCount(), 3);
    EXPECT_FALSE(panel.foundLabel()->isVisible());
    EXPECT_EQ(panel.list()->dragDropMode(), QAbstractItemView::DragDrop);
    EXPECT_EQ(panel.searchField()->placeholderText(), "Zoek op titel, artiest, genre, album, jaar…");

    panel.searchField()->setText("  ");
    EXPECT_FALSE(panel.foundLabel()->isVisible());
    EXPECT_EQ(panel.list()->model()->rowCount(), 3);

    panel.searchField()->setText("lee BLUE");
    EXPECT_TRUE(panel.foundLabel()->isVisible());
    EXPECT_EQ(panel.foundLabel()->text(), "1 gevonden");
    ASSERT_EQ(panel.model()->rows().size(), 1u);
    EXPECT_EQ(panel.model()->rows()[0].number(), "2");
    EXPECT_EQ(panel.list()->dragDropMode(), QAbstractItemView::DragOnly);
    std::unique_ptr<QMimeData> files(new QMimeData);
    files->setUrls({QUrl::fromLocalFile(rig->file("Nieuw", 5))});
    EXPECT_FALSE(panel.model()->canDropMimeData(files.get(), Qt::CopyAction, 0, 0, {}));

    panel.searchField()->setText("cafe");
    EXPECT_EQ(panel.foundLabel()->text(), "1 gevonden");
    EXPECT_EQ(panel.model()->rows()[0].item.title, QString::fromUtf8("Café"));

    // Escape ends the search and leaves the field; the clear button ends it too.
    panel.searchField()->setFocus();
    QTest::keyClick(panel.searchField(), Qt::Key_Escape);
    EXPECT_EQ(panel.searchField()->text(), "");
    EXPECT_FALSE(panel.searchField()->hasFocus());
    EXPECT_EQ(panel.list()->model()->rowCount(), 3);
    panel.searchField()->setText("groen");
    QTest::mouseClick(panel.clearButton(), Qt::LeftButton);
    EXPECT_EQ(panel.searchField()->text(), "");
    QTest::keySequence(panel.window(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_TRUE(panel.searchField()->hasFocus());
}

TEST_F(PlaylistPanel, TheContextMenuOnThePlayingItemAndOnASelection) {
    playlistOf({"Een", "Twee", "Drie", "Vier"});
    play(station().playerA());
    ASSERT_EQ(station().playlist()[0].status, Status::playing);
    PlaylistView& panel = show();
    const PlaylistItem playing = station().playlist()[0];

    std::unique_ptr<QMenu> menu(panel.makeContextMenu(playing, {playing.id}, nullptr));
    EXPECT_EQ(entries(*menu),
              (QStringList{"Audio-editor…", "Voice track opnemen na dit item…", "—", "Laad in Player A (uit)",
                           "Laad in Player B (uit)", "—", "Koppelen aan volgende", "—",
                           "Markeer als niet gespeeld", "Markeer als gespeeld", "—",
                           "Luidheid normaliseren (LUFS)", "Tempo meten (BPM)", "Intro voorstellen", "—",
                           "Tags opnieuw inlezen", "Toon in Bestanden", "Verwijderen (uit)"}));

    // Three items with the playing one: removing takes the two others.
    const QSet<QUuid> three = idsOf({0, 2, 3});
    menu.reset(panel.makeContextMenu(playing, three, nullptr));
    EXPECT_FALSE(entry(*menu, "Voice track opnemen na dit item…")->isEnabled());
    ASSERT_TRUE(entry(*menu, "Verwijderen")->isEnabled());
    entry(*menu, "Verwijderen")->trigger();
    settle();
    ASSERT_EQ(station().playlist().size(), 2);
    EXPECT_EQ(station().playlist()[0].id, playing.id);
    EXPECT_EQ(station().playlist()[1].title, "Twee");

    // Player B idle with its item: loading another item into it is offered.
    const PlaylistItem second = station().playlist()[1];
    menu.reset(panel.makeContextMenu(second, {second.id}, nullptr));
    EXPECT_FALSE(entry(*menu, "Laad in Player A")->isEnabled());
    EXPECT_TRUE(entry(*menu, "Laad in Player B")->isEnabled());
    entry(*menu, "Audio-editor…")->trigger();
    EXPECT_EQ(edited, (QList<QUuid>{second.id}));
}

TEST_F(PlaylistPanel, OneOfTwoLinkedLinksBoth) {
    QList<PlaylistItem> list = playlistOf({"Een", "Twee", "Drie"});
    PlaylistView& panel = show();
    station().toggleLink(idsOf({0}));
    settle();
    const QSet<QUuid> both = idsOf({0, 1});
    EXPECT_EQ(PlaylistView::linkEntryLabel(station().playlist(), both), "Koppelen aan volgende");
    std::unique_ptr<QMenu> menu(panel.makeContextMenu(station().playlist()[0], both, nullptr));
    entry(*menu, "Koppelen aan volgende")->trigger();
    settle();
    EXPECT_TRUE(station().playlist()[0].linkNext == true);
    EXPECT_TRUE(station().playlist()[1].linkNext == true);
    EXPECT_EQ(PlaylistView::linkEntryLabel(station().playlist(), both), "Ontkoppelen van volgende");
    EXPECT_TRUE(panel.model()->rows()[1].prevLinked);
    EXPECT_TRUE(panel.model()->rows()[2].prevLinked);

    // The row's own link button unlinks its item.
    const QRect place = panel.list()->visualRect(panel.list()->model()->index(0, 0));
    const QRectF link = panel.model()->rows()[0].layout(QRectF(place).adjusted(12, 0, -12, 0)).link;
    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, link.center().toPoint());
    settle();
    EXPECT_FALSE(station().playlist()[0].linkNext == true);
    EXPECT_TRUE(station().playlist()[1].linkNext == true);
}

// A search that hides selected rows leaves them out of Delete, Ctrl+K and the menu.
TEST_F(PlaylistPanel, ActionsWhileSearchingTakeOnlyTheShownSelectedRows) {
    playlistOf({"Zomer", "Winter", "Zomerhit", "Lente"});
    PlaylistView& panel = show();
    const QSet<QUuid> all = idsOf({0, 1, 2, 3});
    panel.setSelection(all);
    EXPECT_EQ(panel.actedOn(), all);
    panel.searchField()->setText("zomer");
    EXPECT_EQ(panel.actedOn(), idsOf({0, 2}));
    EXPECT_EQ(panel.selection(), all); // the hidden ones stay selected for later
    EXPECT_EQ(panel.idsUnderClick(station().playlist()[2].id), idsOf({0, 2}));

    QTest::keySequence(panel.window(), QKeySequence(Qt::CTRL | Qt::Key_K));
    settle();
    EXPECT_TRUE(station().playlist()[0].linkNext == true);
    EXPECT_FALSE(station().playlist()[1].linkNext == true);

    panel.list()->setFocus();
    QTest::keyClick(panel.list(), Qt::Key_Delete);
    settle();
    QStringList left;
    for (const PlaylistItem& one : station().playlist()) left << one.title;
    EXPECT_EQ(left, (QStringList{"Winter", "Lente"}));

    panel.searchField()->clear();
    settle();
    EXPECT_EQ(panel.actedOn(), idsOf({0, 1}));
    QTest::keyClick(panel.list(), Qt::Key_Return);
    EXPECT_EQ(edited.size(), 1);
    panel.setSelection({});
    QTest::keyClick(panel.list(), Qt::Key_Backspace);
    QTest::keySequence(panel.window(), QKeySequence(Qt::CTRL | Qt::Key_K));
    settle();
    EXPECT_EQ(station().playlist().size(), 2);
    EXPECT_FALSE(station().playlist()[0].linkNext == true);
}

TEST_F(PlaylistPanel, ARowsFileDroppedBackWithinThirtySecondsAddsNothing) {
    playlistOf({"Een", "Twee", "Drie"});
    PlaylistView& panel = show();
    PlaylistModel& model = *panel.model();
    // Dragging the first row out marks its file.
    std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(0)}));
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->urls(), (QList<QUrl>{station().playlist()[0].url}));
    ASSERT_TRUE(station().playlistDrag());

    // The same file coming back as a plain file drop.
    const auto dropBack = [&] {
        auto* back = new QMimeData;
        back->setUrls({station().playlist()[0].url});
        EXPECT_TRUE(model.dropMimeData(back, Qt::CopyAction, 1, 0, {}));
        delete back;
    };
    dropBack();
    rig->settleUntil([] { return false; }, 300);
    EXPECT_EQ(station().playlist().size(), 3);
    std::unique_ptr<QMimeData> again(model.mimeData({model.index(0)}));
    rig->clock.advance(30);
    dropBack();
    EXPECT_TRUE(rig->settleUntil([&] { return station().playlist().size() == 4; }));
    EXPECT_EQ(station().playlist()[1].url, station().playlist()[0].url);
    settle();

    // Within the list the rows move.
    std::unique_ptr<QMimeData> rows(model.mimeData({model.index(0)}));
    EXPECT_TRUE(model.dropMimeData(rows.get(), Qt::MoveAction, 4, 0, {}));
    settle();
    EXPECT_EQ(station().playlist().last().title, "Een");
    EXPECT_EQ(station().playlist().size(), 4);
}

TEST_F(PlaylistPanel, OneChangedRowIsRedrawnAlone) {
    playlistOf({"Een", "Twee", "Drie", "Vier", "Vijf"});
    PlaylistView& panel = show();
    QSignalSpy changed(panel.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(panel.model(), &QAbstractItemModel::modelReset);
    station().markPlayed(idsOf({4}));
    settle();
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 4);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 4);

    // A new projected start of one item repaints that row only.
    backtime->start();
    backtime->update();
    settle();
    changed.clear();
    PlaylistItem last = station().playlist()[4];
    station().markPending({last.id});
    PlaylistItem before = station().playlist()[3];
    before.duration = 90; // the last item now starts 30 s later
    station().updateItem(before);
    settle();
    changed.clear();
    backtime->update();
    settle();
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 4);

    // Another order rebuilds the list, and the selection goes with its items.
    panel.setSelection(idsOf({1}));
    station().move({1}, 5);
    settle();
    EXPECT_EQ(reset.count(), 1);
    const QModelIndexList selected = panel.list()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 4);
}

// Several edits between two refreshes: the rows the model keeps are the rows the
// station's playlist gives, whether it follows the replaced items alone or compares the
// whole playlist (after a move, for more than half the rows, while searching).
TEST_F(PlaylistPanel, RowsFollowSeveralEditsBetweenTwoRefreshes) {
    QStringList titles;
    for (int i = 0; i < 12; ++i) titles << QStringLiteral("Nummer %1").arg(i);
    playlistOf(titles);
    backtime->start();
    backtime->update();
    PlaylistModel model(station(), *backtime);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const auto expectStationRows = [&](const char* step) {
        const auto held = [](const DeckPlayer& deck) {
            return deck.item() ? std::optional<QUuid>(deck.item()->id) : std::nullopt;
        };
        const std::vector<PlaylistRow> expected =
            PlaylistModel::rowsFor(station().playlist(), held(station().playerA()), held(station().playerB()),
                                   {}, model.scale(), model.query());
        ASSERT_EQ(model.rows().size(), expected.size()) << step;
        for (size_t i = 0; i < expected.size(); ++i) {
            const PlaylistRow& row = model.row(int(i));
            EXPECT_EQ(row.index, expected[i].index) << step << " row " << i;
            EXPECT_TRUE(row.item == expected[i].item) << step << " row " << i << ": " << row.item.title.toStdString();
            EXPECT_EQ(row.playerName, expected[i].playerName) << step << " row " << i;
            EXPECT_EQ(row.prevLinked, expected[i].prevLinked) << step << " row " << i;
            EXPECT_EQ(row.start, backtime->startText(row.item.id)) << step << " row " << i;
        }
    };
    const auto id = [&](int at) { return station().playlist()[at].id; };
    const auto retitle = [&](int at, const QString& title) {
        PlaylistItem edited = station().playlist()[at];
        edited.title = title;
        station().updateItem(edited);
    };
    expectStationRows("start");

    // Replacements only: an item twice, a link (the next row shows it), player A's item.
    station().markPlayed({id(5)});
    retitle(6, "Eerst");
    station().toggleLink({id(3)});
    retitle(6, "Daarna");
    retitle(0, "Op A");
    model.refresh();
    expectStationRows("replacements");
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1) << "one signal for the changed rows";
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 6);
    EXPECT_EQ(model.row(0).playerName, "A");
    EXPECT_TRUE(model.row(4).prevLinked);

    // Nothing since: nothing signalled.
    changed.clear();
    model.refresh();
    EXPECT_EQ(changed.count(), 0);

    // A replacement and a move in one turn.
    retitle(2, "Voor de verplaatsing");
    station().move({2}, 12);
    model.refresh();
    expectStationRows("replacement and move");
    EXPECT_EQ(reset.count(), 1);

    // Replacements of more than half the rows.
    QSet<QUuid> many;
    for (int i = 2; i < 10; ++i) many << id(i);
    station().markPlayed(many);
    station().toggleLink({id(9)});
    model.refresh();
    expectStationRows("many replacements");

    // While searching, a replaced item may come into the rows and another leave them.
    model.setQuery("nummer");
    expectStationRows("search");
    retitle(0, "Nummer op A");
    retitle(1, "Geen match");
    model.refresh();
    expectStationRows("replacements while searching");
    model.setQuery("");
    expectStationRows("search ended");
}

// The clock moves every projected start of a long playlist: only the rows on screen are
// compared and redrawn; any other row has its new start when it is read.
TEST_F(PlaylistPanel, NewStartsTouchOnlyTheRowsOnScreen) {
    QStringList titles;
    for (int i = 0; i < 300; ++i) titles << QStringLiteral("Nummer %1").arg(i);
    playlistOf(titles);
    PlaylistView& panel = show({760, 400});
    backtime->start();
    settle();
    QSignalSpy changed(panel.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(panel.model(), &QAbstractItemModel::modelReset);
    const QModelIndex bottom = panel.list()->indexAt(QPoint(1, panel.list()->viewport()->height() - 1));
    ASSERT_TRUE(bottom.isValid());
    ASSERT_LT(bottom.row(), 100);

    const QString firstBefore = panel.model()->row(0).start.value_or("");
    rig->clock.advance(1.0);
    backtime->update();
    settle();
    EXPECT_EQ(reset.count(), 0);
    EXPECT_GT(changed.count(), 0);
    EXPECT_LE(changed.count(), bottom.row() + 1);
    for (const QList<QVariant>& signal : changed) EXPECT_LE(signal[0].value<QModelIndex>().row(), bottom.row());
    EXPECT_NE(panel.model()->row(0).start.value_or(""), firstBefore);
    // A row far below: not touched, and up to date once read.
    const PlaylistItem& far = station().playlist()[250];
    EXPECT_NE(panel.model()->rows()[250].start, backtime->startText(far.id));
    EXPECT_EQ(panel.model()->row(250).start, backtime->startText(far.id));

    // Nothing changed: a station signal leaves every row as it is.
    changed.clear();
    station().statusChanges().notify();
    settle();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(PlaylistPanel, HeaderMenuEmptyStateAndReset) {
    PlaylistView& panel = show();
    auto* body = panel.findChild<QStackedWidget*>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->currentWidget(), panel.emptyState());
    EXPECT_FALSE(panel.resetButton()->isEnabled());
    std::unique_ptr<QMenu> menu(panel.makeHeaderMenu(nullptr));
    EXPECT_EQ(entries(*menu),
              (QStringList{"Open playlist…", "Bewaar playlist als…", "—", "Reset gespeelde nummers",
                           "Gespeelde items verwijderen", "Playlist leegmaken", "—", "Legenda tonen",
                           "Lettergrootte", "— Hele playlist", "Luidheid normaliseren (LUFS) (uit)",
                           "Tempo meten (nummers zonder BPM) (uit)",
                           "Intro's voorstellen (nummers zonder intro) (uit)", "—",
                           "Tags opnieuw inlezen (genre e.d.)", "Database tonen in Bestanden"}));

    // A drop of a file that is no audio adds nothing; an audio file is appended.
    QFile text(TestEnvironment::home() + "/notities.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    station().insert({QUrl::fromLocalFile(text.fileName())}, std::nullopt);
    rig->settleUntil([] { return false; }, 200);
    EXPECT_TRUE(station().playlist().isEmpty());

    PlaylistItem failed = rig->item("Fout", 60);
    failed.status = Status::error;
    station().setPlaylist({rig->item("Goed", 60), failed});
    settle();
    EXPECT_EQ(body->currentIndex(), 0);
    EXPECT_TRUE(panel.resetButton()->isEnabled());
    menu.reset(panel.makeHeaderMenu(nullptr));
    EXPECT_TRUE(entry(*menu, "Tempo meten (nummers zonder BPM)")->isEnabled());

    // The legend and the scale follow their settings.
    EXPECT_TRUE(panel.legend()->isVisible());
    entry(*menu, "Legenda tonen")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(Settings::flag(PlaylistView::Keys::legend, true));
    EXPECT_FALSE(panel.legend()->isVisible());
    Settings::setNumber(PlaylistView::Keys::fontScale, 2.0);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(panel.model()->scale(), 1.6);
    const QList<QLabel*> cells = panel.columnHeader()->findChildren<QLabel*>("column");
    EXPECT_EQ(cells[0]->text(), "Nr");
    EXPECT_EQ(cells[0]->width(), 45); // 28 × 1.6
    EXPECT_EQ(cells[0]->font().pixelSize(), 16);
}

TEST_F(PlaylistPanel, TheFooterCountsWhatIsLeftAndTheLegendWraps) {
    EXPECT_EQ(PlaylistFooter::timeText(4530, QDateTime(QDate(2026, 6, 1), QTime(14, 3, 7))),
              QString::fromUtf8("Resterend: 1:15:30  ·  einde 14:03:07"));
    EXPECT_EQ(PlaylistFooter::timeText(75.8, QDateTime(QDate(2026, 6, 1), QTime(14, 3, 7))).mid(11, 4),
              "1:15");
    QList<PlaylistItem> list{item("Speelt", Status::playing), item("Klaar", Status::loaded), item("Een"),
                             item("Twee"), item("Gespeeld", Status::played)};
    EXPECT_EQ(PlaylistFooter::toPlay(list), 3);
    EXPECT_EQ(PlaylistFooter::countText(3), "3 te spelen");

    playlistOf({"Een", "Twee"});
    PlaylistView& panel = show({1100, 600});
    EXPECT_EQ(panel.footer()->count()->text(), "2 te spelen");
    EXPECT_TRUE(panel.footer()->time()->text().startsWith("Resterend: 2:00  ·  einde 12:02:00"))
        << panel.footer()->time()->text().toStdString();
    EXPECT_FALSE(panel.footer()->progress()->isVisible());
    Library::shared().setImportStatus(QString("Tempo meten…"));
    settle();
    EXPECT_TRUE(panel.footer()->progress()->isVisible());
    Library::shared().setImportStatus(std::nullopt);
    settle();
    EXPECT_FALSE(panel.footer()->progress()->isVisible());

    EXPECT_FALSE(panel.legend()->twoLines());
    panel.resize(440, 600);
    QApplication::processEvents();
    EXPECT_TRUE(panel.legend()->twoLines());
    for (QWidget* entry : panel.legend()->firstGroup() + panel.legend()->secondGroup())
        EXPECT_LE(entry->geometry().right(), panel.legend()->width())
            << entry->findChild<QLabel*>("legendLabel")->text().toStdString();
}
