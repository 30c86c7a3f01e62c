/*
 * Exercises VtVST3Plugin from bundle path to editor window: which bundles are refused and with
 * what text, how loaded bundles are shared, how states travel as byte arrays, and how an editor's
 * size and lifetime are handled. For the refusals makeBundle builds throw-away bundles in a
 * temporary folder, and loadError expects the load to fail and returns the message. The editor
 * tests choose the view's behaviour through ViewSpec, which must exist before makeEditorView is
 * called, and read from testRecord what the plug-in saw.
 */
#include "Plugins/VtVST3Plugin.h"
#include "TestVST3.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// The library carries the name of its bundle: for VornTestGain the path ends in
// Contents/x86_64-linux/VornTestGain.so. The tests copy this file into bundles of their own.
QString moduleOf(const char* bundle) {
    return testBundle(bundle) + QStringLiteral("/Contents/x86_64-linux/") + QLatin1String(bundle) +
           QStringLiteral(".so");
}

// A bundle "<name>.vst3" in a temporary folder whose library is a copy of `library` (none: no library).
QString makeBundle(const QTemporaryDir& folder, const QString& name, const QString& library,
                   const QString& architecture = QStringLiteral("x86_64-linux")) {
    const QString bundle = folder.path() + u'/' + name + QStringLiteral(".vst3");
    const QString code = bundle + QStringLiteral("/Contents/") + architecture;
    // Creates all missing parent folders, also when there is no library to copy, so a test can put
    // its own file there afterwards.
    QDir().mkpath(code);
    if (!library.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so a name can be used only once per
        // folder when a library is given.
        EXPECT_TRUE(QFile::copy(library, code + u'/' + name + QStringLiteral(".so")));
    }
    return bundle;
}

// Without a class ID the load asks for the first effect class. A load that succeeds is recorded as
// a test failure.
QString loadError(const QString& bundle, const QString& classID = {}) {
    QString error;
    EXPECT_FALSE(VtVST3Plugin::loadBundle(bundle, classID, &error));
    return error;
}

// Sets the view switch for the length of a scope and removes it at the end, also when an ASSERT
// leaves the test early. An earlier value is not put back, so two of these should not overlap.
class ViewSpec {
public:
    explicit ViewSpec(const char* spec) { qputenv("VORN_TEST_VST3_VIEW", spec); }
    ~ViewSpec() { qunsetenv("VORN_TEST_VST3_VIEW"); }
};

} // namespace

TEST(VtVST3Plugin, BundlesThatCannotBeLoadedSayWhy) {
    QTemporaryDir folder;
    const QString invalid = QStringLiteral("geen geldige VST3-bundle");
    // Four cases share one text: no library, a library under another architecture's folder, a
    // relative path, and a path that does not exist.
    EXPECT_EQ(loadError(makeBundle(folder, "Empty", {})), invalid);
    EXPECT_EQ(loadError(makeBundle(folder, "Elsewhere", moduleOf("VornTestGain"), "aarch64-linux")), invalid);
    EXPECT_EQ(loadError(QStringLiteral("relative/VornTestGain.vst3")), invalid);
    EXPECT_EQ(loadError(folder.path() + QStringLiteral("/Missing.vst3")), invalid);

    // A library others may write, one in a folder others may write, or one that is no
    // regular file, is never opened, and the refusal says which.
    const QString shared = makeBundle(folder, "Shared", moduleOf("VornTestGain"));
    ::chmod(QFile::encodeName(shared + "/Contents/x86_64-linux/Shared.so").constData(), 0775);
    // Mode 0775 gives write permission to the group and not to everyone; that alone is enough for
    // a refusal.
    EXPECT_EQ(loadError(shared), "bestand is door andere gebruikers te wijzigen");
    const QString open = makeBundle(folder, "Open", moduleOf("VornTestGain"));
    ::chmod(QFile::encodeName(open + "/Contents/x86_64-linux").constData(), 0777);
    // Only the folder's mode was changed here, not that of the library. Whoever can write to a
    // folder can replace the files in it.
    EXPECT_EQ(loadError(open), "map is door andere gebruikers te wijzigen");
    const QString fifo = makeBundle(folder, "Fifo", {});
    // Opening a FIFO for reading normally blocks until a writer appears, so the file type has to
    // be checked before an open. Mode 0600 keeps the permission check from being the one that
    // refuses.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo + "/Contents/x86_64-linux/Fifo.so").constData(), 0600), 0);
    EXPECT_EQ(loadError(fifo), "geen gewoon bestand");

    // Not a shared library: the loader's own text, naming the file.
    const QString text = makeBundle(folder, "Text", {});
    QFile notElf(text + "/Contents/x86_64-linux/Text.so");
    ASSERT_TRUE(notElf.open(QIODevice::WriteOnly));
    notElf.write(QByteArray(4096, 'x'));
    // Closing writes out what QFile has buffered, so the loader sees the full 4096 bytes.
    notElf.close();
    const QString loader = loadError(text);
    EXPECT_TRUE(loader.contains(text + "/Contents/x86_64-linux/Text.so")) << loader.toStdString();
    EXPECT_TRUE(loader.contains("ELF")) << loader.toStdString();

    EXPECT_EQ(loadError(makeBundle(folder, "NoFactory", QStringLiteral(VORN_TEST_NO_FACTORY))),
              "geen VST3-factory in deze bundle");
    // A refusing entry is asked again each time: failures are not kept.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(loadError(testBundle("VornTestEntryFails")), "plugin weigerde te starten (ModuleEntry)");
    // Listing the classes of such a bundle gives an empty list and no message.
    EXPECT_TRUE(VtVST3Plugin::effectClassesInBundle(testBundle("VornTestEntryFails")).empty());

    EXPECT_EQ(loadError(testBundle("VornTestInstrument")), "geen audio-effect in deze plugin");
    EXPECT_EQ(loadError(testBundle("VornTestGain"), QString(31, 'A')), "ongeldige class-ID");
}

TEST(VtVST3Plugin, LoadsABundleOnceAndMakesEffectsFromIt) {
    QString error;
    auto first = VtVST3Plugin::loadBundle(testBundle("VornTestGain"), {}, &error);
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_EQ(first->name(), "Vorn Test Gain");
    EXPECT_EQ(first->vendor(), "Vorn Test Works");
    // No class ID was given, so classID() tells which class was chosen.
    EXPECT_EQ(first->classID(), gainClassID);
    // Another path text for the same bundle is an entry of its own, the same module.
    auto second = VtVST3Plugin::loadBundle(testBundle("VornTestGain") + u'/', delayClassID.toLower(), &error);
    ASSERT_TRUE(second) << error.toStdString();
    // The ID went in as lower case and comes back in its usual form.
    EXPECT_EQ(second->classID(), delayClassID);
    EXPECT_EQ(second->latencySamples(), 64);
    QString ignored;
    EXPECT_EQ(factoryForBundle(testBundle("VornTestGain"), ignored),
              factoryForBundle(testBundle("VornTestGain") + u'/', ignored));

    const auto classes = VtVST3Plugin::effectClassesInBundle(testBundle("VornTestGain"));
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[1].name, "Vorn Test Delay");
}

TEST(VtVST3Plugin, StatesComeOutAsBytes) {
    auto plugin = VtVST3Plugin::loadBundle(testBundle("VornTestGain"), gainClassID);
    ASSERT_TRUE(plugin);
    const auto component = plugin->componentState();
    ASSERT_TRUE(component);
    // The size of the one double that the test effect stores.
    EXPECT_EQ(component->size(), 8);
    EXPECT_TRUE(plugin->controllerState());
    qputenv("VORN_TEST_VST3_NO_CONTROLLER_STATE", "1");
    // The switch works on a plug-in that is already loaded, so it is read at each call. No state
    // shows as an empty optional.
    EXPECT_FALSE(plugin->controllerState());
    qunsetenv("VORN_TEST_VST3_NO_CONTROLLER_STATE");

    double half = 0.5;
    const QByteArray halfState(reinterpret_cast<const char*>(&half), sizeof half);
    // Each part given as std::nullopt is left alone, so a state can be restored in halves; with
    // both absent, as two lines down, nothing changes.
    plugin->restoreComponentState(halfState, std::nullopt);
    EXPECT_EQ(plugin->componentState(), halfState);
    plugin->restoreComponentState(std::nullopt, std::nullopt);
    EXPECT_EQ(plugin->componentState(), halfState);
    // A controller state alone reaches the controller only.
    double shown = 0.75;
    const QByteArray controllerOnly(reinterpret_cast<const char*>(&shown), sizeof shown);
    plugin->restoreComponentState(std::nullopt, controllerOnly);
    EXPECT_EQ(plugin->controllerState(), controllerOnly);
    EXPECT_EQ(plugin->componentState(), halfState);

    auto restart = probe<void (*)(int32_t)>("VornTestGain", "vornTestVST3Restart");
    restart(8);
    EXPECT_TRUE(plugin->takeLatencyChanged());
    EXPECT_FALSE(plugin->takeLatencyChanged());
}

TEST(VtVST3Plugin, EditorsAreFramedAtASizeThatWorks) {
    QWidget window;
    auto plugin = VtVST3Plugin::loadBundle(testBundle("VornTestGain"), gainClassID);
    ASSERT_TRUE(plugin);
    // A size with a zero or negative side falls back to 600x400, a usable one is taken as it is,
    // and sides above 16384 are cut to that.
    const struct {
        const char* spec;
        QSize size;
    } sizes[] = {{"0x0", {600, 400}}, {"-20x300", {600, 400}}, {"320x200", {320, 200}}, {"20000x20000", {16384, 16384}}};
    for (const auto& c : sizes) {
        ViewSpec spec(c.spec);
        // Each pass opens a new editor on the same plug-in without closing the previous one first.
        VtVST3EditorContainer* container = plugin->makeEditorView(&window);
        ASSERT_TRUE(container) << c.spec;
        EXPECT_EQ(container->size(), c.size) << c.spec;
        EXPECT_EQ(QString::fromLatin1(testRecord().lastPlatformType), "X11EmbedWindowID");
        // The plug-in is attached to the container's own native window, not to the outer one.
        EXPECT_EQ(testRecord().lastParent, uint64_t(container->winId()));
        EXPECT_FALSE(plugin->editorCanResize());
    }
    // Taken after the loop, so that only the removal caused by closeEditor is counted.
    const int removedBefore = testRecord().removeCount;
    plugin->closeEditor();
    EXPECT_EQ(testRecord().removeCount, removedBefore + 1);

    {
        ViewSpec spec("400x300,resizable");
        ASSERT_TRUE(plugin->makeEditorView(&window));
        EXPECT_TRUE(plugin->editorCanResize());
        // Fractions are dropped, not rounded: 640.7 becomes 640, where rounding would give 641.
        plugin->editorResizedTo(640.7, 480.2);
        EXPECT_EQ(testRecord().lastWidth, 640);
        EXPECT_EQ(testRecord().lastHeight, 480);
        plugin->editorResizedTo(10, 10); // the editor's own limits apply
        EXPECT_EQ(testRecord().lastWidth, 100);
        EXPECT_EQ(testRecord().lastHeight, 80);
    }
    {
        ViewSpec spec("400x300,noattach");
        EXPECT_FALSE(plugin->makeEditorView(&window));
        // The resizable editor of the block above must not show through after a refused attach.
        EXPECT_FALSE(plugin->editorCanResize());
    }
    {
        ViewSpec spec("none");
        EXPECT_FALSE(plugin->makeEditorView(&window));
    }
}

TEST(VtVST3Plugin, TheFrameResizesTheWindowAndOutlivesIt) {
    auto plugin = VtVST3Plugin::loadBundle(testBundle("VornTestGain"), gainClassID);
    ASSERT_TRUE(plugin);
    auto requestSize = probe<int32_t (*)(int32_t, int32_t)>("VornTestGain", "vornTestVST3RequestSize");
    // Held by pointer so that the test can destroy the window while the plug-in and its editor are
    // still there.
    auto window = std::make_unique<QWidget>();
    ViewSpec spec("300x200,loop");
    VtVST3EditorContainer* container = plugin->makeEditorView(window.get());
    ASSERT_TRUE(container);
    // An editor that asks for more on every onSize: one answer each, no endless recursion.
    const int before = testRecord().onSizeCalls;
    EXPECT_EQ(requestSize(500, 350), vst3::kResultOk);
    EXPECT_EQ(container->size(), QSize(500, 350));
    EXPECT_EQ(window->size(), QSize(500, 350));
    // Each onSize makes the view ask for a larger size again. Without a stop on nested requests
    // this would recurse without end; at most two calls may come from one request.
    EXPECT_LE(testRecord().onSizeCalls - before, 2);

    // The run loop the editor asked its frame for runs its timer on the main thread.
    QElapsedTimer clock;
    // The timer runs in real time, so events are processed until three ticks have come, with five
    // seconds as the limit.
    clock.start();
    while (testRecord().timerTicks < 3 && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(testRecord().timerTicks, 3);

    // Qt deletes child widgets with their parent, so container dangles from here on and must not
    // be used again.
    window.reset(); // the container goes with its window
    // The editor is still open without its window: the request must succeed, and the new size must
    // still reach the view.
    EXPECT_EQ(requestSize(200, 100), vst3::kResultOk);
    EXPECT_EQ(testRecord().lastWidth, 200);
    plugin->closeEditor();
    // Read after closeEditor. The loop below then gives the event loop several chances to fire the
    // timer, and the count must stand still.
    const int ticks = testRecord().timerTicks;
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
    EXPECT_EQ(testRecord().timerTicks, ticks);
}
