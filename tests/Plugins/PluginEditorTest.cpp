// Plug-in editor windows on a real X11 display (an Xvfb of the program's own): the test
// VST3 effect's editor embeds an X window of its own, and an x42 plug-in its X11 interface.
#include "Plugins/PluginEditorWindow.h"
#include "Plugins/VtVST3Plugin.h"
#include "PluginTestRig.h"
#include "TestVST3.h"
#include "support/XvfbDisplay.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Initialised before main, so the request for one 1600 by 1000 screen is in place before a
// QApplication can connect to a display.
const bool onItsOwnDisplay = XvfbDisplay::want({QSize(1600, 1000)});

const PluginTarget playerA = PluginTarget::bus(BusID::playerA);

PluginInfo gain() { return {PluginKind::vst3, testBundle("VornTestGain"), gainClassID, "Vorn Test Gain", {}}; }
PluginInfo balance() {
    return {PluginKind::lv2, QStringLiteral("http://gareus.org/oss/lv2/balance"), {}, "Stereo Balance Control", {}};
}

// Counts visible windows only: one that was closed but not yet deleted may still be among the
// top-level widgets.
QList<PluginEditorWindow*> editorWindows() {
    QList<PluginEditorWindow*> windows;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<PluginEditorWindow*>(top); window && window->isVisible()) windows << window;
    return windows;
}

// Sets the test plug-in's view for as long as the object lives, so it has to exist before the
// editor opens. The destructor clears the variable and restores no earlier value, so these do not
// nest.
class ViewSpec {
public:
    explicit ViewSpec(const char* spec) { qputenv("VORN_TEST_VST3_VIEW", spec); }
    ~ViewSpec() { qunsetenv("VORN_TEST_VST3_VIEW"); }
};

class PluginEditorTest : public PluginTest {
protected:
    // A failed platform check returns before the rig exists, and gtest then skips the test body.
    // TearDown still runs, and resetting an empty pointer does nothing.
    void SetUp() override {
        PluginTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        rig = std::make_unique<ManagerRig>();
    }
    void TearDown() override {
        rig.reset();
        // Handles events that were posted while the rig was being destroyed, so they do not run
        // into the next test.
        QCoreApplication::processEvents();
    }
    // Returns only after the target's chain has connected, so the unit can be used at once. A new
    // slot goes to the end of its chain, which is why back() is the one just added.
    QUuid added(const PluginInfo& info, const PluginTarget& target = playerA) {
        EXPECT_TRUE(rig->connects(target, [&] { rig->manager->add(info, target); }));
        return rig->manager->chains().at(target).back().id;
    }
    // Gives null when the manager has no editor for the slot, so callers assert on the result.
    // Otherwise it waits until the window is exposed, because embedding and sizes are checked
    // straight after.
    PluginEditorWindow* opened(const QUuid& slot, const PluginTarget& target = playerA) {
        rig->manager->openEditor(slot, target);
        PluginEditorWindow* window = rig->manager->editor(slot);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }
    static QSize screenRoom() { return QGuiApplication::primaryScreen()->availableGeometry().size(); }
    // A picture of the whole screen, for a person to look at, when VORN_TEST_SCREENSHOTS names a folder.
    static void keepScreenshot(const QString& name) {
        const QString folder = qEnvironmentVariable("VORN_TEST_SCREENSHOTS");
        if (folder.isEmpty()) return;
        // Leaves the plug-in time to draw, as it paints its own X window.
        QTest::qWait(300);
        // Window 0 is the whole screen, so embedded X windows that Qt did not draw are in the
        // picture too.
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png"));
    }

    std::unique_ptr<ManagerRig> rig;
};

} // namespace

TEST_F(PluginEditorTest, OneWindowPerSlotAndClosingItKeepsTheState) {
    const QUuid slot = added(gain());
    PluginEditorWindow* window = opened(slot);
    ASSERT_TRUE(window);
    rig->manager->openEditor(slot, playerA); // the second click brings the same window to the front
    EXPECT_EQ(editorWindows().size(), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vorn Test Gain – Player A"));
    EXPECT_EQ(window->size(), QSize(420, 260));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()); // its editor cannot resize
    // The plug-in must have been given the native window of the content widget as its parent, not
    // that of the outer window.
    EXPECT_EQ(testRecord().lastParent, uint64_t(window->content()->winId()));
    EXPECT_GE(testRecord().attachCount, 1);
    keepScreenshot("vst3-editor");

    // Turned down in the editor and heard once, then the window is closed.
    probe<void (*)(uint32_t, double)>("VornTestGain", "vornTestVST3Edit")(0, 0.3);
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    renderBus(rig->bus(BusID::playerA), left, right);
    // The input is 1.0 throughout, so the output sample is the gain itself: 1.0 * 0.3.
    EXPECT_FLOAT_EQ(left[10], 0.3f);
    // Read just before closing, so the check for one more below counts this close alone.
    const int removed = testRecord().removeCount;
    window->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editorWindows().isEmpty());
    EXPECT_FALSE(rig->manager->editor(slot));
    EXPECT_EQ(testRecord().removeCount, removed + 1);
    // Nothing in this test calls saveStates(): closing the window is what stored the edited state.
    const auto stored = PluginChainStore::decode(Settings::text(PluginManager::Keys::chains)->toUtf8());
    ASSERT_TRUE(stored && stored->at(playerA).at(0).state);
    double value = 0;
    // The test effect's state begins with its gain as a raw double. Copying the bytes avoids
    // reading a double through a pointer that may not be aligned.
    std::memcpy(&value, stored->at(playerA).at(0).state->constData(), sizeof value);
    EXPECT_DOUBLE_EQ(value, 0.3);
}

TEST_F(PluginEditorTest, RemovingTheSlotClosesItsWindowWithoutTakingTheState) {
    const QUuid slot = added(gain());
    ASSERT_TRUE(opened(slot));
    // The unit is released by the connect that follows a removal, so the test waits for it before
    // it looks.
    ASSERT_TRUE(rig->connects(playerA, [&] { rig->manager->remove(slot, playerA); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(editorWindows().isEmpty());
    // The target keeps its entry with an empty list; at() would throw if the entry were gone.
    EXPECT_TRUE(PluginChainStore::decode(Settings::text(PluginManager::Keys::chains)->toUtf8())->at(playerA).empty());
    EXPECT_FALSE(rig->manager->unit(slot));
}

// Each block opens the same slot's editor afresh under another view and closes it before the view
// setting is cleared.
TEST_F(PluginEditorTest, EditorSizesThatDoNotFitAreMadeToFit) {
    const QUuid slot = added(gain());
    {
        ViewSpec spec("0x0");
        PluginEditorWindow* window = opened(slot);
        ASSERT_TRUE(window);
        // A view without a size gets 600 by 400.
        EXPECT_EQ(window->size(), QSize(600, 400));
        rig->manager->closeEditor(slot);
    }
    {
        ViewSpec spec("20000x20000");
        PluginEditorWindow* window = opened(slot);
        ASSERT_TRUE(window);
        // 20000 is cut down to the room the screen has, which is at most 1600 by 1000 here.
        EXPECT_LE(window->width(), screenRoom().width());
        EXPECT_LE(window->height(), screenRoom().height());
        rig->manager->closeEditor(slot);
    }
    {
        ViewSpec spec("400x300,resizable");
        PluginEditorWindow* window = opened(slot);
        ASSERT_TRUE(window);
        // Different limits mean the window can be resized; for a fixed editor both are equal.
        EXPECT_NE(window->minimumSize(), window->maximumSize());
        window->resize(640, 480);
        // The new size has to reach the plug-in's view as well, and that happens through the event
        // loop, hence the wait.
        EXPECT_TRUE(waitFor([] { return testRecord().lastWidth == 640 && testRecord().lastHeight == 480; }, 3000));
        rig->manager->closeEditor(slot);
    }
    {
        // An editor that asks for a little more on every resize: the window stops at its
        // screen and the main thread goes on.
        ViewSpec spec("500x300,resizable,loop");
        PluginEditorWindow* window = opened(slot);
        ASSERT_TRUE(window);
        auto requestSize = probe<int32_t (*)(int32_t, int32_t)>("VornTestGain", "vornTestVST3RequestSize");
        // The plug-in's request is answered with success although 4000 by 3000 cannot fit; the
        // window is checked against the screen further down.
        EXPECT_EQ(requestSize(4000, 3000), vst3::kResultOk);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(500);
        // The wait should take about 500 ms. Resizes that kept triggering each other inside one
        // event would hold it far longer, so 3000 ms leaves room for a slow machine and still
        // shows a stall.
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_LE(window->width(), screenRoom().width());
        EXPECT_LE(window->height(), screenRoom().height());
        rig->manager->closeEditor(slot);
    }
    EXPECT_TRUE(editorWindows().isEmpty());
    // Adjusting a size is not a failure, so no slot has an error.
    EXPECT_TRUE(rig->manager->errors().empty());
}

TEST_F(PluginEditorTest, AnEditorThatCannotBeShownSaysSo) {
    const QUuid vst3 = added(gain());
    {
        // Covers only the VST3 attempt; this view refuses to be attached to a window.
        ViewSpec spec("400x300,noattach");
        rig->manager->openEditor(vst3, playerA);
    }
    const QUuid amp = added(vorn::test::amp()); // eg-amp has no interface of its own
    rig->manager->openEditor(amp, playerA);
    // Two different causes, a view that will not attach and a plug-in without an interface, end in
    // the same message and leave no window behind.
    for (const QUuid& slot : {vst3, amp}) {
        EXPECT_FALSE(rig->manager->editor(slot));
        EXPECT_EQ(rig->manager->errors().at(slot), "Deze plugin heeft geen eigen venster");
    }
    EXPECT_TRUE(editorWindows().isEmpty());
}

TEST_F(PluginEditorTest, TheStreamChainsEditorSaysSoInItsTitle) {
    const QUuid slot = [&] {
        // Hooks are passed at construction, so the fixture's rig is replaced. The new rig is built
        // before the old one is destroyed.
        rig = std::make_unique<ManagerRig>([](PluginManager::Hooks& h) {
            // Stands in for the stream: it readies each unit at the requested rate and returns
            // those that could not be readied, with the reason.
            h.rebuildStream = [](std::vector<std::shared_ptr<EffectUnit>> units, double rate) {
                PluginManager::Failures failures;
                for (const auto& unit : units)
                    if (auto text = EffectChain::prepare(*unit, rate)) failures.emplace_back(unit, *text);
                return failures;
            };
        });
        return added(gain(), PluginTarget::stream());
    }();
    PluginEditorWindow* window = opened(slot, PluginTarget::stream());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" – Stream (Icecast)")));
}

TEST_F(PluginEditorTest, AnLV2PluginsOwnInterfaceIsEmbedded) {
    const QUuid slot = added(balance());
    // The streamed message is evaluated only when the assertion fails, so errors().begin() is not
    // read on an empty map in a passing run.
    ASSERT_TRUE(rig->manager->unit(slot)) << rig->manager->errors().begin()->second.toStdString();
    PluginEditorWindow* window = opened(slot);
    ASSERT_TRUE(window) << rig->manager->errors().at(slot).toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Stereo Balance Control – Player A"));
    // The plug-in chooses its own size, so only a lower bound is checked.
    EXPECT_GE(window->width(), 50);
    EXPECT_GE(window->height(), 50);
    QTest::qWait(300); // the interface idles and draws
    keepScreenshot("lv2-editor");
    window->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editorWindows().isEmpty());
    // The slot was added without a state, so the member can only have come from closing the
    // editor.
    EXPECT_TRUE(Settings::text(PluginManager::Keys::chains)->contains("\"state\""));
}

// An interface's library passes the same check as the plug-in's: one others could change
// is not loaded (its note never appears), and the slot says why.
TEST_F(PluginEditorTest, AnInterfaceLibraryOthersCouldChangeIsNeverLoaded) {
    const QString loadedFile = TestEnvironment::home() + "/lv2-interface-loaded.txt";
    QFile::remove(loadedFile);
    // Must be set before the first library loads, since each one adds its line at that moment.
    qputenv("VORN_TEST_LV2_LOADED_FILE", QFile::encodeName(loadedFile));
    auto testInfo = [](const QString& name) {
        return PluginInfo{PluginKind::lv2, "urn:vorn:test:lv2:" + name, {}, name, {}};
    };
    // No file means that nothing has been loaded yet and gives an empty list.
    auto notes = [&] {
        QFile file(loadedFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };
    const QUuid refused = added(testInfo("VornTestLV2SharedInterface"));
    // The effect's own library is accepted; only the one with its interface is refused, so the
    // slot keeps a working unit.
    ASSERT_TRUE(rig->manager->unit(refused));
    rig->manager->openEditor(refused, playerA);
    EXPECT_FALSE(rig->manager->editor(refused));
    // The expected path holds LV2_PATH as it is, so the variable must name a single folder.
    const QString reason = QStringLiteral("LV2-bibliotheek %1/VornTestLV2SharedInterface.lv2/VornTestLV2SharedInterfaceUI.so "
                                          "geweigerd: bestand is door andere gebruikers te wijzigen")
                               .arg(qEnvironmentVariable("LV2_PATH"));
    EXPECT_EQ(rig->manager->errors().at(refused), reason);
    EXPECT_TRUE(log.has("Plugin VornTestLV2SharedInterface (Player A): " + reason)) << log.lines().join('\n').toStdString();
    // Exactly one line, from the effect itself. An interface that had been loaded would have added
    // a second one ending in #ui.
    EXPECT_EQ(notes(), QStringList{"urn:vorn:test:lv2:VornTestLV2SharedInterface"});

    // The same interface from a library nobody else can change is embedded.
    const QUuid trusted = added(testInfo("VornTestLV2Gain"));
    PluginEditorWindow* window = opened(trusted);
    ASSERT_TRUE(window) << rig->manager->errors().at(trusted).toStdString();
    EXPECT_TRUE(notes().contains("urn:vorn:test:lv2:VornTestLV2Gain#ui")) << notes().join(' ').toStdString();
    EXPECT_FALSE(notes().contains("urn:vorn:test:lv2:VornTestLV2SharedInterface#ui"));
    window->close();
    qunsetenv("VORN_TEST_LV2_LOADED_FILE");
}
