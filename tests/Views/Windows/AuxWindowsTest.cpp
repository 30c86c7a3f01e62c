/*
 * Tests the auxiliary windows from opening to closing: one window per key, titles in the chosen
 * language, saved and centred frames, and close callbacks that wait for the event loop. The
 * fixture hands the shared AuxWindows factories that return plain labels and mostly count their
 * builds, so a test can tell a window brought forward from one built anew. Tests open panels, look
 * them up by key and call settle() where a deferred callback or deletion must have run. One
 * AuxWindows serves the whole program, so the fixture closes its windows after each test.
 */
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Windows/FullScreenAuxiliary.h"
#include "Views/Help/HelpView.h"

#include <QApplication>
#include <QLabel>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Content that counts how often it was built and can close its own panel.
struct Probe {
    // Goes up each time a factory from content() runs, so a count of 1 after two opens means the
    // second one reused the window.
    int built = 0;
    AuxClose lastClose;
    // The factory holds a pointer to this Probe, which must therefore outlive its use; the text is
    // copied into it.
    AuxContent content(const QString& text) {
        return [this, text](const AuxClose& close) {
            ++built;
            lastClose = close;
            return new QLabel(text);
        };
    }
};

// Runs what a close leaves for later. processEvents() does not deliver deferred deletes when no
// event loop is running, as in these tests, so they are sent by hand; the last pass handles
// whatever the deletions posted.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Gives the shared AuxWindows a fresh set of factories for each test. They capture the fixture, so
// the windows and their pending callbacks have to be finished before it goes.
class AuxWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl"); // the titles checked are the Dutch ones, whatever the locale
        AuxWindows::Contents contents;
        // The library has a Probe of its own, so its builds can be told from those of the other
        // panels.
        contents.library = library.content("bibliotheek");
        contents.log = probe.content("log");
        contents.jingles = probe.content("jingles");
        contents.generator = probe.content("generator");
        contents.traffic = probe.content("verkeer");
        contents.trafficOpened = [this] { ++trafficOpened; };
        contents.trafficClosed = [this] { ++trafficClosed; };
        // The file, item and voice track factories count into the same probe, so probe.built is a
        // sum over several kinds of panel.
        contents.fileEditor = [this](const QUrl& url, const AuxClose&) {
            ++probe.built;
            return new QLabel(url.path());
        };
        contents.editor = [this](const QUuid&, const AuxClose&) {
            ++probe.built;
            return new QLabel("editor");
        };
        contents.voiceTrack = [this](const QUuid&, const AuxClose&) {
            ++probe.built;
            return new QLabel("voice track");
        };
        // Keeps the callback given to the newest picker, so a test can act as the user choosing a
        // file. Pickers are not counted.
        contents.libraryPicker = [this](const std::function<void(const QUrl&)>& onPick, const AuxClose&) {
            pick = onPick;
            return new QLabel("picker");
        };
        // No events factory is set, which ASavedFrameWinsOverTheCentredOne relies on.
        aux().setContents(contents);
    }
    void TearDown() override {
        // keys() gives a list of its own, so closing a window, which takes its key out of
        // windows(), does not disturb the loop.
        for (const QString& key : aux().windows().keys())
            if (QWidget* window = aux().window(key)) window->close();
        // The callbacks of the windows just closed still write to members such as trafficClosed,
        // so they must run while the fixture exists.
        settle();
    }
    static AuxWindows& aux() { return AuxWindows::shared(); }

    Probe library;
    Probe probe;
    int trafficOpened = 0;
    int trafficClosed = 0;
    std::function<void(const QUrl&)> pick;
};

} // namespace

// The size is held to 9/10 of the screen and then centred. On 1280 × 777, 1400 × 820 becomes 1152
// × 699 (699.3 rounded), with margins of 64 and 39.
TEST(AuxWindowsFrame, FitsNineTenthsOfTheScreenAndCentres) {
    EXPECT_EQ(AuxWindows::fittedFrame({1400, 820}, QRect(0, 0, 1280, 777)), QRect(64, 39, 1152, 699));
    // A size that fits is left alone. The top is 25 + (1055 − 700) / 2 = 202.5, which has to come
    // out as 203.
    EXPECT_EQ(AuxWindows::fittedFrame({1000, 700}, QRect(0, 25, 1920, 1055)), QRect(460, 203, 1000, 700));
    // A screen that starts at x = 1920 shifts the result: 1920 + (1280 − 680) / 2 = 2220.
    EXPECT_EQ(AuxWindows::fittedFrame({680, 480}, QRect(1920, 0, 1280, 1024)), QRect(2220, 272, 680, 480));
    // The key is the id in capitals without its braces; other tests build window keys from it.
    EXPECT_EQ(AuxWindows::editorKey(QUuid("{0e8a2f4c-1b3d-4e5f-a6b7-c8d9e0f1a2b3}")),
              "0E8A2F4C-1B3D-4E5F-A6B7-C8D9E0F1A2B3");
}

TEST_F(AuxWindowsTest, OneWindowPerKeyBroughtForwardUnchanged) {
    aux().openLibrary();
    QWidget* first = aux().window("library");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isWindow());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Bibliotheek");
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(first->minimumSize(), QSize(800, 400));
    EXPECT_EQ(library.built, 1);


    // A title no code would set marks the window: had the second open built or titled it again,
    // the mark would be gone.
    first->setWindowTitle("aangepast");
    aux().openLibrary();
    EXPECT_EQ(aux().window("library"), first);
    EXPECT_EQ(first->windowTitle(), "aangepast");
    EXPECT_EQ(library.built, 1);
    // Also shows that no window of an earlier test was left behind.
    EXPECT_EQ(aux().windows().size(), 1);

    aux().openHelp();
    QWidget* help = aux().window("help");
    ASSERT_NE(help, nullptr);
    // The help is an ordinary window, whereas the library stays above the others.
    EXPECT_FALSE(help->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(help->windowTitle(), "Vorn Playout Handleiding");
    // Sized to at most 9/10 of the screen and centred on it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(help->geometry(), AuxWindows::fittedFrame({1000, 700}, screen));
    // Makes sure the screen really was too narrow for the 1000 asked, so that the check above
    // covers the shrinking.
    EXPECT_LT(help->width(), 1000);
    EXPECT_EQ(help->geometry().center(), screen.center());
    EXPECT_NE(help->findChild<HelpView*>(), nullptr);
    EXPECT_EQ(help->palette().color(QPalette::Window).lightnessF() < 0.2, true); // dark
}

// A close has two stages: the key is free at once, while the callback and the release of the
// content wait for the event loop.
TEST_F(AuxWindowsTest, ClosingFreesTheKeyAndRunsTheCallbackAfterwardsWithoutQuitting) {
    // Jingles is the only panel open here, so its closing would emit this signal, and by default
    // end the program, if it counted as a main window.
    QSignalSpy lastWindow(qApp, &QGuiApplication::lastWindowClosed);
    // Starts from a known value, so that the true found after opening must come from
    // openJingles().
    Settings::setFlag("jinglesDetached", false);
    aux().openJingles();
    EXPECT_EQ(Settings::flag("jinglesDetached"), true);
    QWidget* jingles = aux().window("jingles");
    ASSERT_NE(jingles, nullptr);
    EXPECT_EQ(jingles->windowTitle(), "Jingles");
    // A QPointer turns null when its object is destroyed, which makes the moment of release
    // visible.
    QPointer<QWidget> content = jingles->findChild<QLabel*>();
    ASSERT_TRUE(content);

    jingles->close();
    EXPECT_FALSE(aux().windows().contains("jingles"));
    EXPECT_EQ(Settings::flag("jinglesDetached"), true); // the callback runs after the close
    EXPECT_TRUE(content);
    settle();
    EXPECT_EQ(Settings::flag("jinglesDetached"), false);
    EXPECT_FALSE(content); // released with its state
    EXPECT_EQ(lastWindow.count(), 0);

    // The content's own close, and a second close that finds nothing.
    aux().openLog();
    // Building the log content handed its close function to the probe.
    ASSERT_TRUE(probe.lastClose);
    AuxClose close = probe.lastClose;
    close();
    EXPECT_FALSE(aux().windows().contains("log"));
    close();
    settle();
    EXPECT_EQ(lastWindow.count(), 0);
}

// The callback finds the key free and may open a new window under it, which the rest of the old
// window's closing must leave alone.
TEST_F(AuxWindowsTest, ACloseCallbackMayOpenTheSameKeyAgain) {
    AuxWindows::Request request{"probe", [] { return QStringLiteral("Probe"); }, {300, 200}, {100, 100},
                                std::nullopt, false, nullptr, probe.content("eerste")};
    QPointer<QWidget> reopened;
    // Captures locals by reference, so it has to run before the test returns; settle() below sees
    // to that. The second request gets no onClose, so closing it in TearDown opens nothing
    // further.
    request.onClose = [&] {
        aux().show({"probe", [] { return QStringLiteral("Probe 2"); }, {300, 200}, {100, 100}, std::nullopt, false,
                    nullptr, probe.content("tweede")});
        reopened = aux().window("probe");
    };
    aux().show(request);
    QWidget* first = aux().window("probe");
    first->close();
    settle();
    ASSERT_TRUE(reopened);
    // Only the address of the first window is compared; it is not used again after its close.
    EXPECT_NE(reopened.data(), first);
    EXPECT_EQ(reopened->windowTitle(), "Probe 2");
    EXPECT_EQ(probe.built, 2);
}

// The opened callback runs within toggleTraffic(), the closed one only once events are handled.
// The second toggle must therefore leave trafficClosed at 0 until settle().
TEST_F(AuxWindowsTest, TrafficTogglesAndStamps) {
    aux().toggleTraffic();
    EXPECT_EQ(trafficOpened, 1);
    ASSERT_NE(aux().window("traffic"), nullptr);
    EXPECT_EQ(aux().window("traffic")->windowTitle(), "Verkeer");
    aux().toggleTraffic();
    EXPECT_EQ(aux().window("traffic"), nullptr);
    EXPECT_EQ(trafficClosed, 0);
    settle();
    EXPECT_EQ(trafficClosed, 1);
    EXPECT_EQ(trafficOpened, 1);
}

// Files are keyed by path and items by id, each with a window of its own. The voice track recorder
// is also keyed by item, but only one may be open at a time.
TEST_F(AuxWindowsTest, EditorsByPathOrItemAndOneVoiceTrackRecorder) {
    aux().openFileEditor(QUrl::fromLocalFile("/muziek/een liedje.mp3"));
    aux().openFileEditor(QUrl::fromLocalFile("/muziek/een liedje.mp3"));
    aux().openFileEditor(QUrl::fromLocalFile("/muziek/ander.flac"));
    ASSERT_NE(aux().window("file-/muziek/een liedje.mp3"), nullptr);
    EXPECT_EQ(aux().window("file-/muziek/een liedje.mp3")->windowTitle(), "Audio-editor – een liedje.mp3");
    EXPECT_NE(aux().window("file-/muziek/ander.flac"), nullptr);
    // Three opens but two paths, so two builds.
    EXPECT_EQ(probe.built, 2);

    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    aux().openEditor(a);
    aux().openEditor(b);
    aux().openEditor(a);
    // The two files plus items a and b; the second open of a adds nothing.
    EXPECT_EQ(probe.built, 4);
    const QString keyA = "editor-" + AuxWindows::editorKey(a);
    ASSERT_NE(aux().window(keyA), nullptr);
    EXPECT_EQ(aux().window(keyA)->windowTitle(), "Audio-editor");
    // Two item editors share one centre: the second is not shifted away from the first.
    EXPECT_EQ(aux().window(keyA)->geometry().center(), aux().window("editor-" + AuxWindows::editorKey(b))->geometry().center());

    aux().openVoiceTrack(a);
    QWidget* recorderA = aux().window("voicetrack-" + AuxWindows::editorKey(a));
    ASSERT_NE(recorderA, nullptr);
    aux().openVoiceTrack(a);
    EXPECT_EQ(aux().window("voicetrack-" + AuxWindows::editorKey(a)), recorderA);
    aux().openVoiceTrack(b);
    // Opening the recorder for b closes the one for a at once, without waiting for settle().
    EXPECT_EQ(aux().window("voicetrack-" + AuxWindows::editorKey(a)), nullptr);
    ASSERT_NE(aux().window("voicetrack-" + AuxWindows::editorKey(b)), nullptr);
    EXPECT_EQ(aux().window("voicetrack-" + AuxWindows::editorKey(b))->windowTitle(), "Voice track opnemen");
}

// Both pickers use one key, yet the second open must not bring the first forward: its title and
// callback belong to another request.
TEST_F(AuxWindowsTest, ANewPickerReplacesTheOpenOneWithoutPicking) {
    int picked = 0;
    aux().openLibraryPicker("Cart 1", [&](const QUrl&) { ++picked; });
    QWidget* first = aux().window("library-picker");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Kies uit bibliotheek – Cart 1");
    QUrl chosen;
    aux().openLibraryPicker("Jingle 3", [&](const QUrl& url) { chosen = url; });
    QWidget* second = aux().window("library-picker");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->windowTitle(), "Kies uit bibliotheek – Jingle 3");
    settle();
    // Checked after settle(), so that a pick made by a delayed close callback would be seen too.
    EXPECT_EQ(picked, 0);
    // By now pick holds the second picker's callback, so the choice must arrive in chosen.
    pick(QUrl::fromLocalFile("/muziek/jingle.wav"));
    EXPECT_EQ(chosen, QUrl::fromLocalFile("/muziek/jingle.wav"));
}

// A language switch retitles every open window. The library, help and jingles get new content,
// while the editors and the recorder keep theirs, since a rebuild would lose work in progress.
TEST_F(AuxWindowsTest, TitlesAndContentFollowTheLanguage) {
    aux().openLibrary();
    aux().openJingles();
    aux().openHelp();
    aux().openFileEditor(QUrl::fromLocalFile("/muziek/lied.mp3"));
    aux().openLibraryPicker("Cart 2", [](const QUrl&) {});
    const QUuid item = QUuid::createUuid();
    aux().openEditor(item);
    aux().openVoiceTrack(item);
    // Counts from before the switch; the checks below look at the difference.
    const int built = library.built;
    const int workingBuilt = probe.built;
    QPointer<QWidget> oldHelp = aux().window("help")->findChild<HelpView*>();
    // Panels holding working state keep their content through the switch.
    const QStringList working = {"file-/muziek/lied.mp3", "editor-" + AuxWindows::editorKey(item),
                                 "voicetrack-" + AuxWindows::editorKey(item)};
    QList<QPointer<QLabel>> workingContent;
    for (const QString& key : working) {
        ASSERT_NE(aux().window(key), nullptr) << key.toStdString();
        workingContent.append(aux().window(key)->findChild<QLabel*>());
        ASSERT_TRUE(workingContent.last()) << key.toStdString();
    }

    AppLanguage::shared().set("en");
    EXPECT_EQ(aux().window("library")->windowTitle(), "Library");
    EXPECT_EQ(aux().window("help")->windowTitle(), "Vorn Playout Manual");
    EXPECT_EQ(aux().window("jingles")->windowTitle(), "Jingles");
    EXPECT_EQ(aux().window("file-/muziek/lied.mp3")->windowTitle(), "Audio Editor – lied.mp3");
    EXPECT_EQ(aux().window("library-picker")->windowTitle(), "Choose from Library – Cart 2");
    EXPECT_EQ(aux().window(working.at(1))->windowTitle(), "Audio Editor");
    EXPECT_EQ(aux().window(working.at(2))->windowTitle(), "Record Voice Track");
    EXPECT_EQ(library.built, built + 1); // the content was built anew
    // No settle() comes in between, so the old help view must be gone by the time set() returns.
    EXPECT_FALSE(oldHelp);
    EXPECT_EQ(probe.built, workingBuilt + 1); // the jingles only
    for (int i = 0; i < working.size(); ++i) {
        EXPECT_TRUE(workingContent.at(i)) << working.at(i).toStdString();
        // The same label must still sit in the window, not merely be alive somewhere.
        EXPECT_EQ(aux().window(working.at(i))->findChild<QLabel*>(), workingContent.at(i).data());
    }
    auto* help = aux().window("help")->findChild<HelpView*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->searchField()->placeholderText(), "Search the manual");
    AppLanguage::shared().set("nl");
    EXPECT_EQ(aux().window("library")->windowTitle(), "Bibliotheek");
}

// The saved text is "x y width height", under a name (VornLog) that differs from the window's key
// (log).
TEST_F(AuxWindowsTest, ASavedFrameWinsOverTheCentredOne) {
    aux().openEvents(); // no content given: nothing opens
    EXPECT_EQ(aux().window("events"), nullptr);

    Settings::setText(AuxWindows::frameKey("VornLog"), "30 40 640 400");
    aux().openLog();
    ASSERT_NE(aux().window("log"), nullptr);
    EXPECT_EQ(aux().window("log")->geometry(), QRect(30, 40, 640, 400));
    aux().window("log")->setGeometry(50, 60, 700, 420);
    // The new frame is stored as the window moves, not only when it closes.
    EXPECT_EQ(Settings::text(AuxWindows::frameKey("VornLog")), "50 60 700 420");
    aux().window("log")->close();
    settle();
    aux().openLog();
    EXPECT_EQ(aux().window("log")->geometry(), QRect(50, 60, 700, 420));

    // A frame off every screen, or unreadable, is not used.
    aux().window("log")->close();
    settle();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One frame lies off the screen, one has a word for its width and one a negative width; each
    // must fall back to the centre.
    for (const char* bad : {"5000 5000 640 400", "30 40 nul 400", "30 40 -5 400"}) {
        // Written while the window is closed, because the frame is read when it opens.
        Settings::setText(AuxWindows::frameKey("VornLog"), bad);
        aux().openLog();
        EXPECT_EQ(aux().window("log")->geometry().center(), screen.center()) << bad;
        aux().window("log")->close();
        settle();
    }
}

// A window's least size is its own figure, or what its content needs where that is more,
// also for a saved frame, and it follows the content when that needs more later on.
TEST_F(AuxWindowsTest, TheLeastSizeFollowsWhatTheContentNeeds) {
    QPointer<QWidget> part;
    AuxWindows::Contents contents;
    contents.generator = [&](const AuxClose&) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        part = new QWidget;
        part->setMinimumSize(1300, 300);
        row->addWidget(part);
        return content;
    };
    // Replaces the fixture's whole set for this test; the next SetUp puts the full one back.
    aux().setContents(contents);
    Settings::setText(AuxWindows::frameKey("VornGenerator"), "30 40 900 500");
    aux().openGenerator();
    QWidget* window = aux().window("generator");
    ASSERT_NE(window, nullptr);
    // The width comes from the content (1300), the height from the window's own figure (600),
    // which is more than the 300 the content needs.
    EXPECT_EQ(window->minimumSize(), QSize(1300, 600));
    // The saved position is kept, but 900 × 500 grows to the least size.
    EXPECT_EQ(window->geometry(), QRect(30, 40, 1300, 600));
    part->setMinimumWidth(1400); // a longer text in another language
    // The layout passes on a new minimum through posted events, so the window follows a little
    // later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->minimumWidth() == 1400 && window->width() >= 1400; }, 5000));
    EXPECT_EQ(window->minimumHeight(), 600);
    window->close();
    settle();
    // A frame left here would win over the centred one that the studio screen test expects for the
    // same window.
    Settings::remove(AuxWindows::frameKey("VornGenerator"));
}

// The flag is not set by show() itself but once events run. Changing window flags hides a widget
// in Qt, so the test also checks that it is visible again, at its old size.
TEST(FullScreenAuxiliary, MakesItsWindowFloatOnceShownInIt) {
    QWidget settings;
    settings.resize(400, 300);
    new FullScreenAuxiliary(&settings);
    settings.show();
    EXPECT_FALSE(settings.windowFlags() & Qt::WindowStaysOnTopHint);
    QCoreApplication::processEvents();
    EXPECT_TRUE(settings.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(settings.isVisible());
    EXPECT_EQ(settings.size(), QSize(400, 300));
}

// The offscreen platform takes its screens from a configuration file named on the command
// line, so this case runs again as a child process on a 1280 × 777 studio screen.
TEST(AuxWindowsScreen, PanelsFitAndCentreOnTheStudioScreen) {
    // Tells parent from child. Without the mark each child would start another one.
    if (qEnvironmentVariable("VORN_AUX_SCREEN_CHILD") != QLatin1String("1")) {
        QTemporaryDir folder;
        QFile config(folder.filePath("screen.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(R"({"screens": [{"name": "studio", "x": 0, "y": 0, "width": 1280, "height": 777,
                         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Closing writes the buffered text out, which must happen before the child reads the file.
        config.close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VORN_AUX_SCREEN_CHILD", "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=AuxWindowsScreen.PanelsFitAndCentreOnTheStudioScreen", "-platform",
                     "offscreen:configfile=" + config.fileName()});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // An exit code of 0 is not enough: a filter that matches no test also ends that way.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    // From here on this is the child; this confirms that the configured screen is in use before
    // any frame is compared.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 777));
    AuxWindows::Contents contents;
    contents.generator = [](const AuxClose&) { return new QLabel("generator"); };
    contents.events = [](const AuxClose&) { return new QLabel("events"); };
    AuxWindows::shared().setContents(contents);
    AuxWindows::shared().openGenerator(); // 1400 × 820 asked
    ASSERT_NE(AuxWindows::shared().window("generator"), nullptr);
    EXPECT_EQ(AuxWindows::shared().window("generator")->geometry(), QRect(64, 39, 1152, 699));
    AuxWindows::shared().openEvents(); // 980 × 620 fits as it is
    ASSERT_NE(AuxWindows::shared().window("events"), nullptr);
    // Left is (1280 − 980) / 2 = 150, and top is (777 − 620) / 2 = 78.5, rounded up to 79.
    EXPECT_EQ(AuxWindows::shared().window("events")->geometry(), QRect(150, 79, 980, 620));
}
