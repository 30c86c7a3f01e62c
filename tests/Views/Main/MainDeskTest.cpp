// The main window as the application fills it (players, carts, jingle grid, playlist,
// programme meter) on an offline station, with long titles and a silence reported: what
// gets the room, and that nothing is cut off at the least size and on a large screen.
// With VORN_TEST_SCREENSHOTS naming a folder, the windows are saved there as pictures.
#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Info/TrackInfoStore.h"
#include "Library/Library.h"
#include "Playout/Backtime.h"
#include "Playout/SilenceMonitor.h"
#include "Playout/StationTestRig.h"
#include "Views/Jingles/JingleButton.h"
#include "Views/Jingles/JingleGridView.h"
#include "Views/Kit/BevelButtonStyle.h"
#include "Views/Kit/DropShadow.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/TimerBox.h"
#include "Views/Main/MainView.h"
#include "Views/Main/MainWindow.h"
#include "Views/Meter/ProgramMeterView.h"
#include "Views/Players/MainPlayerView.h"
#include "Views/Players/TrackInfoViews.h"
#include "Views/Playlist/PlaylistView.h"
#include "Views/SidePanel/FreeSpacePanel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Seventy characters, as long as a presenter's titles get.
QString longTitle(const QString& start) { return (start + QStringLiteral(" een heel erg lange titel die maar doorgaat en doorgaat tot het eind")).left(70); }

class MainDesk : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl");
        clearStationSettings();
        for (const char* key : {"jinglesDetached", "freeSpace.panel", "traffic.enabled", "jingles.layout", "jingles.buttons"})
            Settings::remove(QString::fromLatin1(key));
        Settings::setFlag(TrackInfoStore::Keys::autoFetch, false); // no lookups from the players' info line
        rig = std::make_unique<StationRig>();
        backtime = std::make_unique<BacktimeStore>(BacktimeStore::Options{rig->station.get(), ticks.factory()});
        output = std::make_unique<ProcessedOutput>(tool, ProcessedOutput::Options{ticks.factory(), "Vorn bewerkt"});
        input = std::make_unique<ProgramInput>(*output, ProgramInput::Options{ticks.factory(), false});
        QList<PlaylistItem> list;
        for (const char* start : {"Eerste", "Tweede", "Derde", "Vierde", "Vijfde", "Zesde"}) {
            PlaylistItem made = rig->item(QString::fromLatin1(start), 200, longTitle(QStringLiteral("Artiest")));
            made.title = longTitle(QString::fromLatin1(start));
            made.genre = QStringLiteral("Nederlandstalige popmuziek");
            made.year = QStringLiteral("1998");
            list << made;
        }
        station().setPlaylist(list);
        ASSERT_TRUE(rig->ready(station().playerA()));
        ASSERT_TRUE(rig->ready(station().playerB()));
        station().start(station().playerA(), false, 0);
        rig->render(0.2);
        SilenceMonitor::shared().setAlarm(true);
    }
    void TearDown() override {
        SilenceMonitor::shared().setAlarm(false);
        window.reset();
        input.reset();
        output.reset();
        backtime.reset();
        rig.reset();
        AppLanguage::shared().set("nl");
    }
    Station& station() { return *rig->station; }

    // The window as the application builds it, over a playlist of long titles with player A
    // on air and B next, both without an intro, and the silence banner up.
    MainWindow& build(const char* language) {
        AppLanguage::shared().set(language);
        MainPlayerView::setTrackInfoLineMaker(&TrackInfoLine::following);
        window = std::make_unique<MainWindow>(station());
        auto* desk = new MainView(station(), [] {});
        desk->setSidePanel(new FreeSpacePanel(station()));
        desk->setPlaylistView(new PlaylistView(station(), Library::shared(), *backtime));
        desk->setProgramMeter(new ProgramMeterView(*input));
        window->setContent(desk);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        return *window;
    }
    MainView& desk() const { return *static_cast<MainView*>(window->content()); }
    void resize(QSize size) {
        window->resize(size);
        settle();
    }
    QSize leastSize() const { return window->minimumSizeHint().expandedTo(window->minimumSize()); }
    void settle() { rig->settleUntil([] { return false; }, 40); }
    void save(const QString& name) const {
        if (const QString folder = qEnvironmentVariable("VORN_TEST_SCREENSHOTS"); !folder.isEmpty())
            window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // What a person would see cut off: a part outside the window, or a text or a button
    // narrower or lower than its text needs. Texts made to end in an ellipsis, and what
    // lies inside a scrolled area, are left out.
    QStringList cutOff() const {
        QStringList found;
        const QRect whole = window->rect();
        for (QWidget* part : window->findChildren<QWidget*>()) {
            if (!part->isVisibleTo(window.get()) || part->isWindow() || scrolled(part) ||
                qobject_cast<DropShadow*>(part))
                continue;
            const QRect at(part->mapTo(window.get(), QPoint(0, 0)), part->size());
            const QString name = QString::fromLatin1(part->metaObject()->className()) + QLatin1Char(' ') +
                                 part->objectName();
            if (!whole.contains(at)) found << name + QStringLiteral(" outside the window");
            if (!needsWholeText(part)) continue;
            const QSize needed = textNeeds(part);
            if (part->width() < needed.width() || part->height() < needed.height())
                found << name + QStringLiteral(" %1×%2 for %3×%4")
                                    .arg(part->width())
                                    .arg(part->height())
                                    .arg(needed.width())
                                    .arg(needed.height());
        }
        return found;
    }
    bool scrolled(const QWidget* part) const {
        for (const QWidget* up = part->parentWidget(); up && up != window.get(); up = up->parentWidget())
            if (auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget()); area && area->viewport() == up)
                return true;
        return false;
    }
    // A label's and our own buttons' size hints are what their text needs; for other
    // buttons that is the text and the icon (their hints add the style's room around it).
    static QSize textNeeds(const QWidget* part) {
        auto* button = qobject_cast<const QAbstractButton*>(part);
        if (!button || qobject_cast<const BevelButton*>(part)) return part->sizeHint();
        const QFontMetrics metrics(button->font());
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return {metrics.horizontalAdvance(button->text()) + icon, metrics.height()};
    }
    static bool needsWholeText(const QWidget* part) {
        if (qobject_cast<const OneLineLabel*>(part) || qobject_cast<const ElidedLabel*>(part)) return false;
        if (auto* label = qobject_cast<const QLabel*>(part))
            return !label->text().isEmpty() && !label->wordWrap();
        if (auto* button = qobject_cast<const QAbstractButton*>(part)) return !button->text().isEmpty();
        return false;
    }

    SimulatedTimers ticks;
    std::unique_ptr<StationRig> rig;
    std::unique_ptr<BacktimeStore> backtime;
    StereoTool tool;
    std::unique_ptr<ProcessedOutput> output;
    std::unique_ptr<ProgramInput> input;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MainDesk, NothingIsCutOffAtTheLeastSizeNorOnALargeScreen) {
    for (const char* language : {"nl", "en"}) {
        build(language);
        resize(QSize(1, 1)); // the window keeps its least size
        EXPECT_EQ(window->size(), leastSize()) << language;
        save(QStringLiteral("main-least-%1").arg(QLatin1String(language)));
        EXPECT_EQ(cutOff(), QStringList()) << language << " at the least size";
        resize(QSize(1920, 1200));
        save(QStringLiteral("main-1920-%1").arg(QLatin1String(language)));
        EXPECT_EQ(cutOff(), QStringList()) << language << " at 1920 × 1200";
    }
}

// Beside an empty intro box the on-air title gets the width it needs, up to all the row has
// once the remaining time is placed; a running intro keeps its box. On the artist line the
// genre capsule narrows, then goes, before the artist is cut.
TEST_F(MainDesk, TheTitleBlockGetsTheRoomFirst) {
    build("nl");
    const auto capsuleYieldsFirst = [this](const char* size) {
        for (auto* player : desk().findChildren<MainPlayerView*>()) {
            auto* artist = player->findChild<OneLineLabel*>("artist");
            const bool artistCut = artist->width() < artist->sizeHint().width();
            EXPECT_FALSE(artistCut && player->findChild<QLabel*>("genre")->isVisible())
                << player->objectName().toStdString() << " " << size;
        }
    };
    resize(QSize(1, 1));
    capsuleYieldsFirst("at the least size");
    resize(QSize(1920, 1200));
    capsuleYieldsFirst("at 1920");
    auto* player = desk().findChild<MainPlayerView*>("playerA");
    auto* title = player->findChild<OneLineLabel*>("title");
    auto* remaining = player->findChild<TimerBox*>("remainingBox");
    ASSERT_EQ(title->text(), longTitle("Eerste"));
    const int needed = title->fontMetrics().horizontalAdvance(title->text());
    const int offered = remaining->mapTo(player, QPoint(0, 0)).x() - title->mapTo(player, QPoint(0, 0)).x();
    EXPECT_GE(title->width(), std::min(needed, offered - 20)) << "offered " << offered; // less the row's gap
    EXPECT_FALSE(player->findChild<TimerBox*>("introBox")->isVisible());

    // A short title and artist leave the empty box its place and the genre whole; an intro
    // to come keeps the box whatever the title.
    auto* next = desk().findChild<MainPlayerView*>("playerB");
    PlaylistItem shortOne = rig->item("Kort", 200, "Wie");
    shortOne.genre = QStringLiteral("Nederlandstalige popmuziek");
    station().playerB().load(shortOne);
    ASSERT_TRUE(rig->ready(station().playerB()));
    settle();
    EXPECT_TRUE(next->findChild<TimerBox*>("introBox")->isVisible());
    EXPECT_EQ(next->findChild<QLabel*>("genre")->text(), "Nederlandstalige popmuziek");
    PlaylistItem withIntro = rig->item("Intro", 200);
    withIntro.title = longTitle("Intro");
    withIntro.introEnd = 20;
    station().playerB().load(withIntro);
    ASSERT_TRUE(rig->ready(station().playerB()));
    settle();
    EXPECT_TRUE(next->findChild<TimerBox*>("introBox")->isVisible());
}

// The grid shows whole rows of pads, at the least size (two rows beside two carts, one
// beside four) and wherever it is scrolled to.
TEST_F(MainDesk, TheJingleRowsShownAreWhole) {
    const auto wholePads = [this](const std::string& what) {
        JingleGridView* grid = desk().jingleGrid();
        QWidget* viewport = grid->scroller()->viewport();
        int whole = 0;
        for (int i = 0; i < grid->shownButtons(); ++i) {
            QWidget* pad = grid->button(i);
            const QRect at(pad->mapTo(viewport, QPoint(0, 0)), pad->size());
            if (!at.intersects(viewport->rect())) continue;
            EXPECT_TRUE(viewport->rect().contains(at)) << what << " pad " << i + 1;
            whole += 1;
        }
        return whole;
    };
    for (const auto& [carts, rows] : {std::pair{2, 2}, std::pair{4, 1}}) {
        station().setCartCount(carts);
        for (const char* language : {"nl", "en"}) {
            build(language);
            resize(QSize(1, 1));
            const std::string what = std::string(language) + " beside " + std::to_string(carts) + " carts";
            ASSERT_TRUE(desk().jingleGrid()->isVisible());
            EXPECT_EQ(wholePads(what), 8 * rows) << what;
            QScrollBar* rowsBar = desk().jingleGrid()->scroller()->verticalScrollBar();
            rowsBar->setValue(20);
            settle();
            EXPECT_EQ(wholePads(what + ", scrolled"), 8 * rows) << what;
            resize(QSize(1920, 1200)); // every row in sight
            EXPECT_EQ(wholePads(what + " at 1920"), 40) << what;
        }
    }
}
