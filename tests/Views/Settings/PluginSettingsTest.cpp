/*
 * Drives the plugin settings page through its real widgets and compares what it shows with the
 * state of the manager behind it. The fixture builds a fresh station and manager for each test,
 * and the test decides when the page is made, so chains, caches or cart counts can be put in place
 * first. Controls are found by object name, clicked, and read back once the event loop has run.
 * Loads and scans finish later than the call that starts them, so tests wait on the manager's own
 * state or signals before they look at the page. The last test needs no page and checks the static
 * text helpers.
 */
#include "Views/Settings/PluginSettings.h"

#include "PluginTestRig.h"
#include "Playout/StationTestRig.h"
#include "Views/Kit/Badge.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

const PluginTarget playerA = PluginTarget::bus(BusID::playerA);

// The page on a station of its own and a manager with real LV2 plug-ins.
class PluginSettingsTest : public PluginTest {
protected:
    // The stored station settings are cleared before the station is built, so nothing left by an
    // earlier test gets into it. With no carts and no jingles the target list starts at its four
    // fixed rows, which the first test counts on.
    void SetUp() override {
        PluginTest::SetUp();
        clearStationSettings();
        station = std::make_unique<StationRig>();
        station->station->setCartCount(0);
        station->station->setJinglesEnabled(false);
        rig = std::make_unique<ManagerRig>();
    }
    // The page is built on references to the station and the manager, so it has to go before
    // either of them.
    void TearDown() override {
        page.reset();
        rig.reset();
        station.reset();
    }
    // Kept out of SetUp so that a test can store chains or start the manager before the page
    // exists, and so see how the page draws a state it did not watch come about.
    void show() {
        page = std::make_unique<PluginSettings>(*station->station, *rig->manager);
        page->resize(800, 900);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    // One event can queue another, so a single pass may leave the page half updated. Each pass
    // returns as soon as nothing is pending, or after about 10 ms, which keeps the whole call near
    // 50 ms at most. It does not wait for a plugin to load; that needs waitFor or connects.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The names live in the widgets set on the items, not in the items' own text. The first QLabel
    // found in a row is taken as its name, so a label placed ahead of it in the row would be read
    // instead.
    QStringList targetNames() const {
        QStringList names;
        auto* list = page->findChild<QListWidget*>("targets");
        for (int row = 0; row < list->count(); ++row)
            names << list->itemWidget(list->item(row))->findChild<QLabel*>()->text();
        return names;
    }
    // The number is the position in the chain and not the slot's identity: after a move or a
    // removal the same index finds another plugin.
    QWidget* row(int index) const { return page->findChild<QWidget*>(QStringLiteral("slot-%1").arg(index)); }
    // Gives null both when the row is absent and when the row has no such control. A check that
    // something is not there therefore also passes if the whole row is gone, and is best paired
    // with one that finds something in the same row.
    template <typename T>
    T* in(int index, const char* name) const {
        return row(index) ? row(index)->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    // The label is used without a null check, so it must exist even when it has nothing to say:
    // the latency label is expected to hold an empty text, not to disappear.
    QString text(const char* name) const { return page->findChild<QLabel*>(QLatin1String(name))->text(); }
    // The add is handed to connects() as a closure, and its result has to be true before the
    // events run, so the rows are compared with a chain that has been connected.
    void addAndSettle(const PluginInfo& info, const PluginTarget& target = playerA) {
        ASSERT_TRUE(rig->connects(target, [&] { rig->manager->add(info, target); }));
        settle();
    }

    // Members are destroyed from the last to the first, so this order gives page, manager,
    // station, the same as TearDown.
    std::unique_ptr<StationRig> station;
    std::unique_ptr<ManagerRig> rig;
    std::unique_ptr<PluginSettings> page;
};

} // namespace

TEST_F(PluginSettingsTest, TheTargetsFollowTheCartsAndTheJingles) {
    // These four are there whatever the station has. Carts and jingles are slotted in between
    // Player B and the preview, so the list is rebuilt in order and not just added to at the end.
    const QStringList always{"Player A", "Player B", "PFL / preview (editor)", "Stream (Icecast)"};
    show();
    EXPECT_EQ(targetNames(), always);
    station->station->setCartCount(2);
    settle();
    EXPECT_EQ(targetNames(), (QStringList{"Player A", "Player B", "Cart 1", "Cart 2", "PFL / preview (editor)",
                                          "Stream (Icecast)"}));
    station->station->setJinglesEnabled(true);
    // Two changes before one settle: the list has to come out right when both arrive together.
    station->station->setCartCount(4);
    settle();
    EXPECT_EQ(targetNames(), (QStringList{"Player A", "Player B", "Cart 1", "Cart 2", "Cart 3", "Cart 4", "Jingles",
                                          "PFL / preview (editor)", "Stream (Icecast)"}));

    // The selection stays on Cart 3 when it leaves the list; no row is selected then.
    page->select(PluginTarget::bus(BusID::cart3));
    station->station->setCartCount(2);
    settle();
    EXPECT_EQ(page->bus(), PluginTarget::bus(BusID::cart3));
    EXPECT_EQ(text("header"), "Cart 3");
    EXPECT_TRUE(page->findChild<QListWidget*>("targets")->selectedItems().isEmpty());
    EXPECT_EQ(text("empty"), "Geen plugins op deze uitgang.");
}

TEST_F(PluginSettingsTest, SlotRowsAndTheirControls) {
    show();
    addAndSettle(amp());
    addAndSettle(limiter());
    addAndSettle(amp());
    // The same amplifier is in the chain twice, and each copy counts as a slot of its own.
    EXPECT_EQ(text("count"), "3 van 8");
    // The ends of the chain have nowhere to go: the first row cannot move up, the last cannot move
    // down, and the middle one can do both.
    EXPECT_FALSE(in<QToolButton>(0, "up")->isEnabled());
    EXPECT_TRUE(in<QToolButton>(0, "down")->isEnabled());
    EXPECT_TRUE(in<QToolButton>(1, "up")->isEnabled() && in<QToolButton>(1, "down")->isEnabled());
    EXPECT_FALSE(in<QToolButton>(2, "down")->isEnabled());
    // The label may shorten what it draws to fit its width, so the full name is asked for.
    EXPECT_EQ(in<ElidedLabel>(1, "name")->fullText(), "x42-dpl - Digital Peak Limiter Stereo");
    EXPECT_EQ(in<Badge>(0, "kind")->text(), "LV2");
    EXPECT_TRUE(in<QPushButton>(0, "editor")->isEnabled());
    EXPECT_FALSE(in<QLabel>(0, "loading"));
    EXPECT_EQ(in<QCheckBox>(0, "active")->toolTip(), "Uit = overbruggen (het geluid gaat er onbewerkt doorheen)");
    EXPECT_EQ(in<QToolButton>(0, "remove")->toolTip(), "Verwijderen");

    // The latency of the limiter, in milliseconds with a point whatever the locale.
    const double seconds = rig->manager->latency().at(playerA);
    // QString::number ignores the locale and writes a point, so a page that formatted with the
    // user's locale would differ here on a Dutch system, with "1,5" against "1.5".
    EXPECT_EQ(text("latency"), "Vertraging: " + QString::number(seconds * 1000, 'f', 1) + " ms");
    EXPECT_TRUE(text("latency").contains('.'));

    // Switched off: struck through, in its place, its latency gone.
    const QUuid limiterID = rig->slot(playerA, 1).id;
    // The id is taken before the click, so the checks below can tell that the slot was bypassed
    // where it stood and not removed and added again.
    in<QCheckBox>(1, "active")->click();
    settle();
    EXPECT_TRUE(rig->slot(playerA, 1).bypass);
    EXPECT_EQ(rig->slot(playerA, 1).id, limiterID);
    EXPECT_FALSE(in<QCheckBox>(1, "active")->isChecked());
    EXPECT_TRUE(in<QLabel>(1, "name")->font().strikeOut());
    EXPECT_FALSE(in<QLabel>(0, "name")->font().strikeOut());
    // Empty although two amplifiers still run: the limiter was the one slot that added latency,
    // and a total of zero shows no text.
    EXPECT_EQ(text("latency"), "");

    // Up and down move it; the trash takes it away.
    in<QToolButton>(1, "up")->click();
    settle();
    // The limiter is now at index 0, so the remove click below must look up row 0 afresh after the
    // settle; the row found earlier at index 1 now belongs to an amplifier.
    EXPECT_EQ(rig->slot(playerA, 0).id, limiterID);
    in<QToolButton>(0, "remove")->click();
    settle();
    EXPECT_EQ(rig->manager->chains().at(playerA).size(), 2u);
    EXPECT_EQ(text("count"), "2 van 8");

    // The count badge of the target counts every slot.
    auto* list = page->findChild<QListWidget*>("targets");
    // Item 0 is Player A with its two remaining slots. Item 1, Player B, has no chain and gets no
    // badge at all, not one with a 0.
    EXPECT_EQ(list->itemWidget(list->item(0))->findChild<QLabel*>("badge")->text(), "2");
    EXPECT_FALSE(list->itemWidget(list->item(1))->findChild<QLabel*>("badge"));
}

TEST_F(PluginSettingsTest, AFullChainClosesTheAddMenu) {
    show();
    for (int i = 0; i < 8; ++i) addAndSettle(amp());
    EXPECT_EQ(text("count"), "8 van 8");
    EXPECT_FALSE(page->findChild<QToolButton*>("add")->isEnabled());
}

TEST_F(PluginSettingsTest, LoadingFailingAndRetrying) {
    // Both ids are made here because the manager's errors and units are looked up by slot id. The
    // first slot names a plugin that is installed, the second a URI that is not, so one chain
    // shows a success and a failure side by side.
    const PluginSlot loading{QUuid::createUuid(), amp(), false, std::nullopt, std::nullopt};
    const PluginSlot failing{QUuid::createUuid(), {PluginKind::lv2, "urn:vorn:gone", {}, "Weg", {}}, false,
                             std::nullopt, std::nullopt};
    // The chain has to be stored before start(), which is what reads it.
    Settings::setText(PluginManager::Keys::chains,
                      QString::fromUtf8(PluginChainStore::encode({{playerA, {loading, failing}}})));
    rig->manager->start(); // the loads are under way: the page shows them loading
    show();
    EXPECT_EQ(in<QLabel>(0, "loading")->text(), "Laden…");
    EXPECT_FALSE(in<QPushButton>(0, "editor")->isEnabled());
    // The two loads end independently, so the wait covers both outcomes: an error for the one and
    // a unit for the other.
    ASSERT_TRUE(waitFor([&] { return rig->manager->errors().count(failing.id) && rig->manager->unit(loading.id); }));
    settle();
    EXPECT_FALSE(in<QLabel>(0, "loading"));
    EXPECT_TRUE(in<QPushButton>(0, "editor")->isEnabled());
    EXPECT_EQ(in<QLabel>(1, "error")->text(), "LV2-plugin niet gevonden (verwijderd?)");
    EXPECT_TRUE(in<QLabel>(1, "error")->wordWrap());

    // Retrying clears the text and loads again (it fails again).
    QSignalSpy connects(rig->manager.get(), &PluginManager::connected);
    in<QPushButton>(1, "retry")->click();
    // Checked before any event runs: the click itself clears the error, without waiting for the
    // new load.
    EXPECT_FALSE(rig->manager->errors().count(failing.id));
    // The second failure gives the same text as the first, so the text cannot show that a new load
    // took place. The signal can, and it comes even though the plugin fails again.
    ASSERT_TRUE(waitFor([&] { return connects.count() > 0; }));
    settle();
    EXPECT_EQ(in<QLabel>(1, "error")->text(), "LV2-plugin niet gevonden (verwijderd?)");
}

TEST_F(PluginSettingsTest, TheAddMenuInTwoSections) {
    show();
    auto* add = page->findChild<QToolButton*>("add");
    // The entries are filled in when the menu is about to show, so that signal is sent by hand and
    // no popup has to open. Section headings are separators with a text; the brackets keep them
    // apart from plugins in the comparison.
    auto entries = [&] {
        QMetaObject::invokeMethod(add->menu(), "aboutToShow");
        QStringList texts;
        for (QAction* action : add->menu()->actions()) texts << (action->isSeparator() ? "[" + action->text() + "]" : action->text());
        return texts;
    };
    EXPECT_EQ(entries(), QStringList{"Geen plugins gevonden"});
    EXPECT_FALSE(add->menu()->actions().front()->isEnabled());
    rig->manager->scan();
    // Read before the event loop runs again, while the scan is still busy.
    EXPECT_EQ(entries(), QStringList{"Zoeken…"});
    ASSERT_TRUE(waitFor([&] { return !rig->manager->scanning(); }));

    Settings::setText(PluginManager::Keys::scanCache,
                      QString::fromUtf8(PluginInfo::encodeList(
                          {{PluginKind::lv2, ampURI, {}, "Bass & Treble", "Maker"},
                           {PluginKind::vst3, "/opt/A.vst3", "AA", "Echo", {}}})));
    rig->manager->start(); // the cache is read at once; the scan runs
    // Qt takes a single ampersand in a menu text as the mark of a shortcut key, so "Bass & Treble"
    // has to be written with two. Echo has no maker, so its entry has no dash either.
    EXPECT_EQ(entries(), (QStringList{"[LV2]", QStringLiteral("Bass && Treble – Maker"), "[VST3]", "Echo"}));
    ASSERT_TRUE(waitFor([&] { return !rig->manager->scanning(); }));
    settle();
    EXPECT_TRUE(page->findChild<QPushButton*>("rescan")->isEnabled());
    EXPECT_FALSE(page->findChild<QWidget*>("spinner")->isVisible());

    // Choosing an entry adds it to the selected target.
    QMetaObject::invokeMethod(add->menu(), "aboutToShow");
    // The finished scan has replaced the cached names: the URI stored as "Bass & Treble" is now
    // listed under the plugin's own name.
    for (QAction* action : add->menu()->actions())
        if (action->text().startsWith("Simple Amplifier")) action->trigger();
    ASSERT_TRUE(rig->manager->chains().count(playerA));
    EXPECT_EQ(rig->manager->chains().at(playerA).back().info.key, ampURI);
}

TEST_F(PluginSettingsTest, OutsideTextStaysOnOneLine) {
    show();
    // Three ways a name can upset a layout: sheer width, right-to-left script, and emoji that take
    // more than one QChar each, which a careless cut could split.
    for (const QString& name : {QString(300, 'M'), QStringLiteral("מגביר קול עם שם ארוך מאוד מאוד מאוד מאוד מאוד מאוד מאוד"),
                                QStringLiteral("🎚️🎛️🎚️🎛️🎚️🎛️🎚️🎛️🎚️🎛️🎚️🎛️🎚️🎛️🎚️🎛️🎚️🎛️🎚️🎛️🎚️🎛️🎚️🎛️🎚️🎛️🎚️🎛️")}) {
        PluginInfo info = amp();
        info.name = name;
        addAndSettle(info);
    }
    for (int index = 0; index < 3; ++index) {
        auto* name = in<QLabel>(index, "name");
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        EXPECT_FALSE(name->wordWrap());
        // One pixel of slack, as the measured text and the laid-out width may round differently.
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width() + 1) << index;
        EXPECT_LE(row(index)->height(), 80) << index;
    }
    EXPECT_TRUE(in<QLabel>(0, "name")->text().endsWith(QChar(0x2026)));
}

// A slot left switched off after a crash while loading says so, and the page's retry
// switches it on for good.
TEST_F(PluginSettingsTest, ASwitchedOffSlotIsSwitchedOnByItsRetry) {
    PluginSlot off{QUuid::createUuid(), amp(), false, std::nullopt, std::nullopt};
    off.enabled = false;
    Settings::setText(PluginManager::Keys::chains, QString::fromUtf8(PluginChainStore::encode({{playerA, {off}}})));
    rig->start();
    show();
    settle();
    EXPECT_EQ(in<QLabel>(0, "error")->text(),
              "Uitgezet omdat Vorn eerder stopte bij het laden van deze plugin. Klik op Opnieuw proberen om hem weer "
              "aan te zetten.");
    // A slot that is switched off stays in the chain but is not loaded, so it has no unit.
    EXPECT_FALSE(rig->manager->unit(off.id));
    if (const QString folder = qEnvironmentVariable("VORN_TEST_SCREENSHOTS"); !folder.isEmpty())
        page->grab().save(folder + "/plugin-settings-switched-off.png");

    ASSERT_TRUE(rig->connects(playerA, [&] { in<QPushButton>(0, "retry")->click(); }));
    settle();
    EXPECT_TRUE(rig->manager->unit(off.id));
    EXPECT_FALSE(in<QLabel>(0, "error"));
    EXPECT_TRUE(rig->manager->chains().at(playerA).at(0).enabled);
    // The flag is written to the store for a slot that is off and left out for one that is on, so
    // a missing word here means the slot stays on at the next start.
    EXPECT_FALSE(Settings::text(PluginManager::Keys::chains)->contains("enabled"));
}

TEST_F(PluginSettingsTest, TheTwoColumnsAtTheirWidths) {
    show();
    Theme::applyDarkScheme(page.get());
    addAndSettle(amp());
    PluginInfo made = limiter();
    made.vendor = "Robin";
    addAndSettle(made);
    // The file does not exist, so this slot fails to load, yet the chain still has to connect with
    // the others.
    addAndSettle({PluginKind::vst3, TestEnvironment::home() + "/gone.vst3", {}, "Verdwenen Echo", "Maker & Co"});
    rig->manager->setBypass(true, rig->slot(playerA, 0).id, playerA);
    settle();
    EXPECT_EQ(page->findChild<QListWidget*>("targets")->width(), 210);
    // The page is 800 wide: 210 + 526 = 736, which leaves 64 pixels for the space around and
    // between the columns.
    EXPECT_EQ(page->findChild<QLabel*>("header")->parentWidget()->width(), 526);
    EXPECT_EQ(in<Badge>(2, "kind")->text(), "VST3");
    EXPECT_EQ(in<QLabel>(1, "vendor")->text(), "Robin");
    EXPECT_TRUE(in<QLabel>(2, "error")->text().startsWith("VST3-bestand niet gevonden: "));
    EXPECT_EQ(page->findChildren<QLabel*>("help").size(), 6);
    // A picture for a person to look at, when VORN_TEST_SCREENSHOTS names a folder.
    if (const QString folder = qEnvironmentVariable("VORN_TEST_SCREENSHOTS"); !folder.isEmpty())
        page->grab().save(folder + "/plugin-settings.png");
}

TEST(PluginSettingsTexts, LatencyTitleAndSymbols) {
    // Seconds go in and milliseconds with one decimal come out: 0.0125 × 1000 gives 12.5. Zero and
    // negative values give no text at all.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0.0125, "Vertraging: 12.5 ms"}, {0.0004, "Vertraging: 0.4 ms"}, {0, ""}, {-1, ""}};
    for (const auto& c : cases) EXPECT_EQ(PluginSettings::latencyText(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(PluginSettings::title(), "Plugins");
    EXPECT_EQ(PluginSettings::literal("Bass & Treble"), "Bass && Treble");
    for (const char* symbol : {"puzzlepiece.extension", "plus", "arrow.clockwise", "chevron.up", "chevron.down", "trash",
                               "exclamationmark.triangle.fill"})
        EXPECT_FALSE(SymbolIcon::icon(QLatin1String(symbol)).isNull()) << symbol;
}
