// The presentation screen under Xvfb with two screens, showing the program's own panel page.
#include "Views/Display/DisplayScreenRig.h"
#include "support/XvfbDisplay.h"

#include <QGuiApplication>
#include <QScreen>

using namespace vorn;
using namespace vorn::test;

namespace {

// The lambda runs while this constant is initialised, ahead of any test in the program, so the
// request for two screens and the application's preparation are done before a window is made.
const bool onItsOwnDisplay = [] {
    XvfbDisplay::want({QSize(1280, 800), QSize(1920, 1080)});
    DisplayScreen::prepareApplication();
    return true;
}();

} // namespace

TEST(DisplayScreenPanel, FillsTheSecondScreenWithThePanelPage) {
    ASSERT_TRUE(XvfbDisplay::running());
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    Settings::setFlag(TrafficInfo::Keys::enabled, true);
    DisplayRig rig(std::nullopt); // the panel page of the program's resources
    // U+2028 ends a line in some script contexts, and the tags would end a script block or become
    // an element if the title went in as markup.
    const QString title = QString::fromUtf8("Lied\u2028van </script><i>morgen</i>");
    // The rig's status callback returns this member at each call, so setting it before the window
    // opens puts it in the first push.
    rig.status = QJsonObject{{"time", "10:00:00"},
                             {"onair", true},
                             {"a", QJsonObject{{"state", "playing"}, {"title", title}, {"artist", "Band"}}}};
    ASSERT_TRUE(rig.openAndLoad());
    QWidget* window = rig.screen->window();
    EXPECT_EQ(window->screen(), screens[1]);
    EXPECT_EQ(window->geometry(), screens[1]->availableGeometry());
    EXPECT_EQ(DisplayScreen::defaultFrame(screens, {1280, 800}), screens[1]->availableGeometry());

    EXPECT_EQ(rig.ask("window.Vorn.display()"), true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rig.ask("document.body.innerText").toString().contains("ON AIR"); }, 10000));
    const QString shown = rig.ask("document.body.innerText").toString();
    // innerText leaves out the tags of real elements, so seeing them here means the title was
    // inserted as text.
    EXPECT_TRUE(shown.contains("</script><i>morgen</i>")) << "shown as text" << shown.toStdString();
    EXPECT_EQ(rig.ask("document.querySelectorAll('i').length"), 0) << "no markup from the status";
}
