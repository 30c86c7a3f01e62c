// The presentation screen under Xvfb with one screen; this program holds no panel page.
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Views/Display/DisplayScreenRig.h"
#include "support/XvfbDisplay.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>

using namespace vorn;
using namespace vorn::test;

namespace {

// One screen of 1920×1080 is asked for before any test runs. The centred frames expected further
// down are worked out from this size.
const bool onItsOwnDisplay = [] {
    XvfbDisplay::want({QSize(1920, 1080)});
    DisplayScreen::prepareApplication();
    return true;
}();

// Counts the error lines whose text matches exactly. The log is shared by the whole program, so a
// caller compares with a count taken beforehand instead of expecting a fixed number.
int errorLines(const QString& text) {
    int count = 0;
    for (const auto& line : AppLog::shared().lines())
        count += line.kind == AppLog::Kind::error && line.text == text;
    return count;
}

QStringList kinds(const QList<std::pair<QString, int>>& calls) {
    QStringList out;
    for (const auto& call : calls) out << call.first;
    return out;
}

} // namespace

TEST(DisplayScreen, WithoutThePageEachAttemptSaysSoAndShowsNothing) {
    ASSERT_TRUE(XvfbDisplay::running());
    // Without a page of the test's own, the rig leaves the page option unset and the screen falls
    // back on the program's resources, which hold none here.
    DisplayRig rig(std::nullopt);
    const QString line = "Presentatiescherm: pagina niet gevonden in de app";
    const int before = errorLines(line);
    rig.screen->open();
    EXPECT_FALSE(rig.screen->window());
    rig.screen->open();
    // Two calls of open() add one line each: a failed attempt is not remembered, so the second one
    // tries and reports again.
    EXPECT_EQ(errorLines(line), before + 2);
    EXPECT_FALSE(rig.traffic.running()) << "nothing else happens";
}

TEST(DisplayScreen, OpensOneWindowCentredWithTheBridge) {
    // The rig's constructor resets the language and the stored frame but not this flag, so each
    // test that depends on it sets it before opening.
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    DisplayRig rig;
    ASSERT_TRUE(rig.openAndLoad());
    QWidget* window = rig.screen->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Presentatiescherm");
    EXPECT_EQ(window->minimumSize(), QSize(640, 400));
    // The frame is centred by halving what is left over: (1920 − 1280) / 2 = 320 and (1080 − 800)
    // / 2 = 140.
    EXPECT_EQ(window->geometry(), QRect(320, 140, 1280, 800)) << "centred on the one screen";
    rig.screen->open();
    EXPECT_EQ(rig.screen->window(), window) << "a second open only brings it forward";

    EXPECT_EQ(rig.ask("window.Vorn.display()"), true);
    EXPECT_EQ(rig.ask("window.Vorn.trafficOn()"), false);
    EXPECT_EQ(rig.ask("window.Vorn.view()"), 2);
    EXPECT_EQ(rig.ask("window.Vorn.layout()"), 0);
    EXPECT_EQ(rig.ask("window.Vorn.provinces()"), "");
    EXPECT_EQ(rig.ask("window.Vorn.trafficFollow()"), true);
    // Object.keys gives names in the order they were added, so this pins both the set of bridge
    // functions and their order. Adding or moving one means changing this text.
    EXPECT_EQ(rig.ask("Object.keys(window.Vorn).join(',')"),
              "display,trafficOn,layout,view,setView,provinces,setProvinces,minKm,setMinKm,trafficFollow,"
              "refreshTraffic,press,showVorn,restoreScreen,showOther,ready");
    EXPECT_EQ(rig.ask("typeof window.Vorn.press('NEXT')"), "undefined");
}

TEST(DisplayScreen, PushesTheStatusAndTheTrafficAtMostEveryTenSeconds) {
    // The ten seconds between traffic pushes are measured on this clock, which the test moves with
    // advance(). The qWait calls below let real time pass for the status pushes.
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    Settings::setFlag(TrafficInfo::Keys::enabled, true);
    DisplayRig rig;
    ASSERT_TRUE(rig.openAndLoad());
    EXPECT_TRUE(rig.traffic.running()) << "opening starts the feed";
    EXPECT_EQ(rig.ask("window.Vorn.trafficOn()"), true);
    // Four calls are the three of the first push and at least one later status, so the first push
    // is surely complete when it is looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.calls().size() >= 4; }, 10000));
    const auto first = rig.calls();
    ASSERT_GE(first.size(), 3);
    EXPECT_EQ(first[0].first, "online");
    EXPECT_EQ(first[1].first, "status");
    EXPECT_EQ(first[2].first, "traffic");
    // The recording page raises its turn in a zero timeout, so equal turns mean both functions
    // were called before the page's event loop went round again.
    EXPECT_EQ(first[1].second, first[2].second) << "status and traffic in one evaluation";
    QTest::qWait(1000);
    // Leaves out the opening online, status and traffic calls, so what remains is what the later
    // pushes sent.
    const QStringList later = kinds(rig.calls()).mid(3);
    EXPECT_GE(later.size(), 2);
    EXPECT_FALSE(later.contains("traffic")) << "within 10 s only the status";

    // Just over ten seconds makes traffic due again. The count of 2 is the first push plus this
    // one.
    clock.advance(10.1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return kinds(rig.calls()).count("traffic") == 2; }, 5000));
    // Index 1 is the second traffic push. Reading its source works only on an object; a string of
    // JSON would have no such property.
    const QVariant traffic = rig.ask(
        "JSON.stringify(window.calls.filter(function (c) { return c.kind === 'traffic'; })[1].value.source)");
    EXPECT_EQ(traffic, "\"NDW\"") << "the page gets an object";

    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    // Moves past the ten seconds once more, so that the missing traffic below is due to the switch
    // and not to the interval.
    clock.advance(10.1);
    const int traffics = int(kinds(rig.calls()).count("traffic"));
    QTest::qWait(700);
    EXPECT_EQ(kinds(rig.calls()).count("traffic"), traffics) << "switched off: no more traffic";
    EXPECT_EQ(rig.ask("window.Vorn.trafficOn()"), true) << "the bridge keeps what it said at opening";
}

TEST(DisplayScreen, TrafficSwitchedOnWhileOpenIsPushed) {
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    DisplayRig rig;
    ASSERT_TRUE(rig.openAndLoad());
    // Long enough for several pushes, so the absence of traffic means something.
    QTest::qWait(700);
    EXPECT_FALSE(kinds(rig.calls()).contains("traffic"));
    Settings::setFlag(TrafficInfo::Keys::enabled, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return kinds(rig.calls()).contains("traffic"); }, 5000));
    // The bridge still gives the value read at opening, although traffic is now being pushed.
    EXPECT_EQ(rig.ask("window.Vorn.trafficOn()"), false);
}

TEST(DisplayScreen, TextsReachThePageIntact) {
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    DisplayRig rig;
    // Both Unicode line separators, quotes, a closing script tag, a backslash and a trailing
    // space: each is easily lost or misread on the way through a script.
    const QString title =
        QString::fromUtf8("Lijn\u2028één\u2029twee \"aanhalingen\" </script><b>vet</b> \\ ");
    rig.status = QJsonObject{{"title", title}};
    ASSERT_TRUE(rig.openAndLoad());
    ASSERT_TRUE(QTest::qWaitFor([&] { return kinds(rig.calls()).contains("status"); }, 5000));
    EXPECT_EQ(rig.ask("window.calls.filter(function (c) { return c.kind === 'status'; })[0].value.title")
                  .toString(),
              title);
    // The separator must leave as the six plain characters of its escape, not as the character
    // itself.
    EXPECT_EQ(DisplayScreen::json(QJsonObject{{"t", QString(QChar(0x2028))}}), "{\"t\":\"\\u2028\"}");
}

TEST(DisplayScreen, APageWithoutTheFunctionsIsLeftAlone) {
    Settings::setFlag(TrafficInfo::Keys::enabled, true);
    DisplayRig rig(
        QStringLiteral("<!doctype html><html><body><script>window.seen = 0;</script></body></html>"));
    ASSERT_TRUE(rig.openAndLoad());
    QTest::qWait(700);
    // The callback counts each time the status is fetched, so this shows the timer keeps running
    // even when the page has no function to take the result.
    EXPECT_GE(rig.statusCalls, 2) << "the pushes go on";
    EXPECT_EQ(rig.ask("window.seen"), 0);
}

TEST(DisplayScreen, ClosingStopsThePushesAndReopeningLoadsAgain) {
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    DisplayRig rig;
    ASSERT_TRUE(rig.openAndLoad());
    rig.screen->toggle();
    EXPECT_FALSE(rig.screen->window()) << "the menu row closes an open window";
    // Lets anything still under way at the close finish before the count is taken; after that it
    // must stand still.
    QTest::qWait(100);
    const int pushed = rig.statusCalls;
    QTest::qWait(700);
    EXPECT_EQ(rig.statusCalls, pushed);

    rig.screen->toggle();
    ASSERT_TRUE(rig.screen->web());
    // toggle() is what is tried here, so openAndLoad's spy is repeated by hand. It is attached
    // before wait() runs the event loop in which the load ends.
    QSignalSpy loaded(rig.screen->web()->page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(loaded.wait(30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.calls().size() >= 2; }, 5000));
    // The list of calls lives in the page, so a fresh page starts it empty, and online has to come
    // first again.
    EXPECT_EQ(kinds(rig.calls()).mid(0, 2), QStringList({"online", "status"})) << "a new page, pushed again";
}

TEST(DisplayScreen, TheLastFrameComesBack) {
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    DisplayRig rig;
    ASSERT_TRUE(rig.openAndLoad());
    // One rig serves the whole test, because its constructor removes the stored frame and a second
    // rig would lose what is saved here.
    rig.screen->window()->setGeometry(100, 120, 900, 600);
    QCoreApplication::processEvents();
    // The frame is kept as x, y, width and height with spaces between, written as soon as the
    // window has moved and not first at closing.
    EXPECT_EQ(Settings::text("windowFrame.VornDisplayScreen"), "100 120 900 600");
    rig.screen->window()->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(rig.openAndLoad());
    EXPECT_EQ(rig.screen->window()->geometry(), QRect(100, 120, 900, 600));
    rig.screen->window()->close();

    // A frame on a screen that is gone counts as none.
    Settings::setText("windowFrame.VornDisplayScreen", "4000 3000 900 600");
    ASSERT_TRUE(rig.openAndLoad());
    EXPECT_EQ(rig.screen->window()->geometry(), QRect(320, 140, 1280, 800));
    rig.screen->window()->close();
    // Text that does not hold four numbers also counts as no frame, so the centred default is
    // used.
    Settings::setText("windowFrame.VornDisplayScreen", "links boven");
    ASSERT_TRUE(rig.openAndLoad());
    EXPECT_EQ(rig.screen->window()->geometry(), QRect(320, 140, 1280, 800));
}

TEST(DisplayScreen, DefaultFrames) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 1);
    EXPECT_EQ(DisplayScreen::defaultFrame(screens, {1280, 800}), QRect(320, 140, 1280, 800));
    // With no screens there is nothing to centre on: the asked size is placed at the origin.
    EXPECT_EQ(DisplayScreen::defaultFrame({}, {1280, 800}), QRect(0, 0, 1280, 800));
}
