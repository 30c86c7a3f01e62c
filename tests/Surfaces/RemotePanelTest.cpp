/*
 * Tests the full remote panel, a single HTML resource used in two ways. Served by the
 * remote-control server, it polls a status document, fetches traffic separately and sends button
 * presses back; the fixture supplies both documents through hooks and records the codes pressed.
 * Loaded from a file with a bridge object defined first, it only draws what is pushed in through
 * its global functions and must make no request. Both ways share the same sample data, so the
 * expected texts can be traced back to the numbers in it. Tests of a live page first wait for a
 * value that a poll brings and then read the rest.
 */
#include "Core/Settings.h"
#include "RemotePeer.h"
#include "Surfaces/RemoteControl.h"
#include "support/Chromium.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Gives an empty array when the resource cannot be opened. The tests assert on its content before
// using it, so a missing resource fails there.
QByteArray panelResource() {
    QFile file(QStringLiteral(":/web/vtpanel-vorn.html"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject deck(const QString& state, const QString& title, double remaining, double length) {
    return {{"state", state},      {"title", title},        {"artist", "Artiest"}, {"remaining", remaining},
            {"toNext", remaining}, {"toNextActive", false}, {"length", length},    {"pfl", false}};
}

// Used both as a pad title and in the expected texts, so the two cannot drift apart.
const QString scriptTitle = QStringLiteral("<script>document.title='pwned'</script>");

QJsonObject statusDocument() {
    QJsonObject a = deck("playing", "Rock 'n' Roll", 75.9, 200);
    a.insert("intro", 12.3);
    a.insert("segue", 190.0);
    // Replaces the value deck() copied from "remaining", so the countdown to the next item can be
    // told apart from the time left.
    a.insert("toNext", 64.2);
    a.insert("toNextActive", true);
    QJsonObject b = deck("ready", "<b>vet</b>", 100, 100);
    // Lights the PFL button of B, while A keeps it off.
    b.insert("pfl", true);
    QJsonArray carts;
    for (int n = 1; n <= 4; ++n)
        carts.append(deck(n == 1 ? "playing" : "ready", n == 2 ? "" : "Cart-titel", 30, 40));
    // One pad for each case of the colour check: a proper #rrggbb, a colour name, a proper colour
    // with a second style rule behind it, and an empty pad that still has a valid colour.
    QJsonArray pads{
        QJsonObject{{"title", scriptTitle}, {"color", "#cc3833"}, {"playing", true}, {"empty", false}},
        QJsonObject{{"title", "Rood?"}, {"color", "red"}, {"playing", false}, {"empty", false}},
        QJsonObject{{"title", "Aanval"},
                    {"color", "#33a64d;background-image:url(x)"},
                    {"playing", false},
                    {"empty", false}},
        QJsonObject{{"title", ""}, {"color", "#4d525c"}, {"playing", false}, {"empty", true}},
    };
    // The two players' entries come first, then one waiting entry linked to what follows. Unlike
    // the simple page, the panel lists all three.
    QJsonArray queue{
        QJsonObject{{"title", "Rock 'n' Roll"},
                    {"artist", "Artiest"},
                    {"length", 200},
                    {"status", "playing"},
                    {"player", "A"}},
        QJsonObject{
            {"title", "<b>vet</b>"}, {"artist", ""}, {"length", 100}, {"status", "loaded"}, {"player", "B"}},
        QJsonObject{
            {"title", "Wacht"}, {"artist", "X"}, {"length", 61}, {"status", "pending"}, {"linked", true}},
    };
    // The jingle layout is two by two with page 2 chosen, and both traffic times are 0, which the
    // panel reads as a traffic window not opened yet. The traffic view asks for jams in Utrecht of
    // at least 5 km.
    return {
        {"station", "Vorn Playout"},
        {"lang", "nl"},
        {"time", "14:03:08"},
        {"auto", true},
        {"next", "B"},
        {"a", a},
        {"b", b},
        {"carts", carts},
        {"jingles", pads},
        {"cartCount", 2},
        {"jinglesOn", true},
        {"jingleButtons", 4},
        {"jingleCols", 2},
        {"jingleRows", 2},
        {"page", 2},
        {"pages", QJsonArray{"Algemeen", "Ochtend"}},
        {"queue", queue},
        {"silence", true},
        {"onair", true},
        {"trafficOpened", 0},
        {"trafficClosed", 0},
        {"trafficView", QJsonObject{{"province", "Utrecht"}, {"minKm", 5}, {"minDelay", 0}, {"kind", "jam"}}},
        {"control", true}};
}

// Five items, of which two pass the filter in the status: N201 with 6 km and A12 with 8. A2 is too
// short at 3 km, A1 lies in Gelderland and A27 is an accident. N201 is given before A12 on purpose
// for the check, as the panel must put them the other way round.
QJsonObject trafficDocument() {
    auto jam = [](const QString& road, const QString& from, double km, const QString& province) {
        return QJsonObject{{"id", road + from}, {"type", "jam"},       {"road", road},
                           {"from", from},      {"to", "Noord"},       {"between", ""},
                           {"km", km},          {"level", "moderate"}, {"provinces", QJsonArray{province}}};
    };
    return {{"items",
             QJsonArray{jam("N201", "Hilversum", 6, "Utrecht"), jam("A12", "<i>Woerden</i>", 8, "Utrecht"),
                        jam("A2", "Kort", 3, "Utrecht"), jam("A1", "Elders", 9, "Gelderland"),
                        QJsonObject{{"id", "x"},
                                    {"type", "accident"},
                                    {"road", "A27"},
                                    {"from", "Ongeval"},
                                    {"to", ""},
                                    {"between", ""},
                                    {"provinces", QJsonArray{"Utrecht"}}}}},
            {"provinces", QJsonArray{"Utrecht", "Gelderland"}},
            {"source", "NDW"}};
}

// Compact JSON is also a valid JavaScript expression on a single line, so it can be placed
// directly as an argument in a call.
QString js(const QJsonObject& value) {
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

// Starts the server with hooks for status, presses and traffic. The status hook reads the member
// at each poll, so a change made by a test reaches an open page without reloading.
class RemotePanelTest : public ::testing::Test {
protected:
    virtual void beforeStart() {}
    void SetUp() override {
        // Must come before the restart, so that a PIN set by a derived fixture is in force from
        // the first request.
        beforeStart();
        port = freePort();
        Settings::setFlag("remote.enabled", true);
        Settings::setInteger("remote.port", port);
        status = statusDocument();
        RemoteControl::Hooks hooks;
        hooks.status = [this] {
            ++polls;
            return status;
        };
        // Returning true reports the press as carried out; the codes are kept in order of arrival.
        hooks.perform = [this](const RemoteControl::Command& command) {
            performed.append(command.code());
            return true;
        };
        // The flag passed in is ignored, so each traffic request gets the same five items.
        hooks.traffic = [](bool) { return trafficDocument(); };
        RemoteControl::shared().setHooks(hooks);
        RemoteControl::shared().restart();
        // A fatal failure in SetUp skips the test body, so no test runs against a server that did
        // not start.
        ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().running(); }, 5000));
    }

    QUrl url(const QString& path = "/") const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
    }

    quint16 port = 0;
    QJsonObject status;
    // Counts calls of the status hook. It shows that a page did ask, or in the PIN and in-program
    // tests that nothing was handed out.
    int polls = 0;
    QStringList performed;
};

// The text of every element the selector matches, joined by "|".
QString texts(ChromiumPage& page, const QString& selector) {
    return page
        .evaluate(
            QStringLiteral("Array.from(document.querySelectorAll('%1')).map(e => e.textContent).join('|')")
                .arg(selector))
        .toString();
}

} // namespace

// Asks with a raw request instead of a browser, so the body can be compared byte for byte with the
// resource. Both addresses must give the same page.
TEST_F(RemotePanelTest, TheRootServesThePanelFileUnchanged) {
    const QByteArray page = panelResource();
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
    // Self-contained: the presentation screen loads it with no base address.
    for (const char* outside : {"src=\"http", "href=\"http", "<link ", "@import", "url(http"})
        EXPECT_FALSE(page.contains(outside)) << outside;
    for (const QString target : {"/", "/index.html"}) {
        const ParsedAnswer answer =
            parseAnswer(exchange(port, "GET " + target.toUtf8() + " HTTP/1.1\r\n\r\n"));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(answer.body, page);
    }
}

// Follows one status document through all parts of the panel, then changes it and looks again. The
// clock is filled from the status, so once it shows the sample time the page has handled a poll.
TEST_F(RemotePanelTest, APollDrawsTheStationWithEveryTextAsText) {
    ChromiumPage page(url());
    ASSERT_TRUE(page.waitFor("document.getElementById('clock').textContent === '14:03:08'"));
    EXPECT_GT(polls, 0);
    EXPECT_EQ(page.evaluate("document.documentElement.lang").toString(), "nl");

    // Players: titles, times, countdowns, the next marker.
    EXPECT_EQ(texts(page, "#pA .ptitle"), "Rock 'n' Roll");
    EXPECT_EQ(texts(page, "#pA .time"), "-1:15");
    // From the sample: intro 12.3, next item 64.2 and segue 190 - 124.1 = 65.9 seconds, each cut
    // down to whole seconds.
    EXPECT_EQ(texts(page, "#pA .badge"), "INTRO 0:12|OVERGANG 1:04|SEGUE 1:05");
    EXPECT_EQ(texts(page, "#pA [data-code=PLAYA]"), "❚❚ Pauze");
    EXPECT_EQ(texts(page, "#pB .ptitle"), "<b>vet</b>");
    EXPECT_EQ(texts(page, "#pB .nextmark"), "VOLGENDE");
    EXPECT_EQ(texts(page, "#pA .nextmark"), "");
    EXPECT_TRUE(page.evaluate("document.getElementById('pA').classList.contains('playing')").toBool());
    EXPECT_TRUE(
        page.evaluate("document.querySelector('[data-code=PFLB]').classList.contains('pflon')").toBool());
    // The bar is (200 - 75.9) / 200 = 62.05 percent. Just the start is compared, so the browser
    // may write the decimals its own way.
    EXPECT_TRUE(
        page.evaluate("document.querySelector('#pA .bar div').style.width").toString().startsWith("62."));

    // Carts as many as "cartCount", an untitled one by its number.
    EXPECT_EQ(texts(page, "#carts .ct"), "Cart-titel|Cart 2");

    // Pads in the layout's columns, a script title shown as text, only #rrggbb applied.
    EXPECT_EQ(page.evaluate("document.getElementById('jingles').style.gridTemplateColumns").toString(),
              "repeat(2, minmax(0px, 1fr))");
    // The fourth pad has no title, which leaves the "|" at the end.
    EXPECT_EQ(texts(page, "#jingles .pad"), scriptTitle + "|Rood?|Aanval|");
    // innerHTML escapes text again when read, so this form shows that the title is a text node and
    // not an element.
    EXPECT_TRUE(page.evaluate("document.querySelector('[data-code=J1]').innerHTML")
                    .toString()
                    .startsWith("&lt;script&gt;document.title='pwned'"));
    // The page's own script is the one found; a title inserted as markup would make it two.
    EXPECT_EQ(page.evaluate("document.querySelectorAll('body script').length").toInt(), 1);
    EXPECT_EQ(page.evaluate("document.title").toString(), "Vorn Playout");
    const QJsonValue backgrounds = page.evaluate(
        "Array.from(document.querySelectorAll('#jingles .pad')).map(e => e.style.backgroundColor + ';' + "
        "e.style.backgroundImage)");
    // #cc3833 is 204, 56, 51 and #4d525c is 77, 82, 92. The colour name and the colour with an
    // extra rule are both refused, which leaves their styles empty, and no background image gets
    // through.
    EXPECT_EQ(backgrounds.toArray(), (QJsonArray{"rgb(204, 56, 51);", ";", ";", "rgb(77, 82, 92);"}));
    EXPECT_TRUE(
        page.evaluate("document.querySelector('[data-code=J1]').classList.contains('playing')").toBool());
    EXPECT_TRUE(page.evaluate("document.querySelector('[data-code=J4]').disabled").toBool());
    EXPECT_EQ(texts(page, "#pages [data-code]"), "Algemeen|Ochtend");
    // The status has "page" at 2, and the page buttons are numbered from 1.
    EXPECT_TRUE(
        page.evaluate("document.querySelector('[data-code=JP2]').classList.contains('sel')").toBool());

    // The queue with its players and links.
    EXPECT_EQ(texts(page, "#queue .qt b"), "Rock 'n' Roll|<b>vet</b>|Wacht");
    EXPECT_EQ(texts(page, "#queue .tag.A, #queue .tag.B"), "A|B");
    EXPECT_EQ(texts(page, "#queue [title=\"Gekoppeld aan het volgende\"]"), "🔗");
    // Lengths of 200, 100 and 61 seconds.
    EXPECT_EQ(texts(page, "#queue .len"), "3:20|1:40|1:01");

    // ON AIR, automation, the silence alarm.
    EXPECT_EQ(texts(page, "#onair"), "ON AIR");
    EXPECT_TRUE(page.evaluate("document.getElementById('onair').classList.contains('on')").toBool());
    EXPECT_TRUE(page.evaluate("document.getElementById('auto').classList.contains('sel')").toBool());
    EXPECT_FALSE(page.evaluate("document.getElementById('alarm').classList.contains('hidden')").toBool());
    EXPECT_TRUE(page.evaluate("document.getElementById('off').classList.contains('hidden')").toBool());

    // The traffic panel's filters from the status, its jams from the traffic route.
    EXPECT_EQ(texts(page, "#trafficWindow"), "Verkeersvenster nog niet geopend");
    // The minimum delay of 0 is not mentioned in the line.
    EXPECT_EQ(texts(page, "#trafficFilter"), "Files · Utrecht · vanaf 5 km");
    // Traffic comes by a request of its own and may arrive after the status, so it needs a
    // separate wait.
    ASSERT_TRUE(page.waitFor("document.querySelectorAll('#traffic .jam').length > 0"));
    EXPECT_EQ(texts(page, "#traffic .road"), "A12|N201"); // radio order; too short and elsewhere left out
    EXPECT_EQ(texts(page, "#traffic .jt div:first-child"), "<i>Woerden</i> → Noord|Hilversum → Noord");

    // Changes arrive with the next poll.
    status.insert("onair", false);
    status.insert("silence", false);
    status.insert("cartCount", 0);
    // An opening time later than the closing time means the window is open now.
    status.insert("trafficOpened", 1000);
    status.insert("trafficClosed", 0);
    // All the changes were made before this wait, so the checks after it can read the page at
    // once.
    ASSERT_TRUE(page.waitFor("document.getElementById('onair').textContent === 'OFF AIR'", 3000));
    EXPECT_TRUE(page.evaluate("document.getElementById('alarm').classList.contains('hidden')").toBool());
    EXPECT_TRUE(page.evaluate("document.getElementById('cartsBox').classList.contains('hidden')").toBool());
    // Compares the fixed words and leaves open the time that follows them.
    EXPECT_TRUE(texts(page, "#trafficWindow").startsWith("Verkeersvenster open sinds "));
}

// The panel is served unchanged in either language, so it has to switch its own texts by "lang" in
// the status. The empty queue brings out the text shown when nothing is waiting.
TEST_F(RemotePanelTest, EnglishWhenTheStatusSaysSo) {
    status.insert("lang", "en");
    status.insert("queue", QJsonArray());
    ChromiumPage page(url());
    ASSERT_TRUE(page.waitFor("document.documentElement.lang === 'en'"));
    EXPECT_EQ(texts(page, "#queueHead"), "Next in the playlist");
    EXPECT_EQ(texts(page, "#queue"), "Empty");
    EXPECT_EQ(texts(page, "#auto"), "Automatic");
    EXPECT_EQ(texts(page, "#live"), "Live");
    EXPECT_EQ(texts(page, "#startnext"), "▶︎ Start next");
    EXPECT_EQ(texts(page, "#pA [data-code=PLAYA]"), "❚❚ Pause");
    EXPECT_EQ(texts(page, "#off"), "No connection to Vorn Playout…");
    EXPECT_EQ(texts(page, "#trafficFilter"), "Jams · Utrecht · from 5 km");
}

// First sends presses with control allowed, waiting for each group to arrive so that the order of
// the codes is certain. Then it takes control away and checks that clicks no longer reach the hook
// while the status still does.
TEST_F(RemotePanelTest, PressesReachTheStationAndViewOnlyStopsThem) {
    ChromiumPage page(url());
    ASSERT_TRUE(page.waitFor("document.getElementById('clock').textContent === '14:03:08'"));
    EXPECT_EQ(page.evaluate("document.querySelectorAll('[data-code]:disabled').length").toInt(),
              1); // the empty pad

    EXPECT_TRUE(page.evaluate("document.getElementById('viewonly').classList.contains('hidden')").toBool());

    page.evaluate("document.querySelector('[data-code=NEXT]').click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return performed.size() == 1; }, 5000));
    page.evaluate("document.querySelector('[data-code=J1]').click()");
    page.evaluate(
        "document.querySelector('[data-code=C2] .ct').click()"); // a click inside a cart counts for it
    ASSERT_TRUE(QTest::qWaitFor([&] { return performed.size() == 3; }, 5000));
    // Live is the opposite of Automatic and arrives as AUTOOFF.
    page.evaluate("document.getElementById('live').click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return performed.size() == 4; }, 5000));
    EXPECT_EQ(performed, (QStringList{"NEXT", "J1", "C2", "AUTOOFF"}));

    status.insert("control", false);
    // Until a poll has brought the change the buttons still work, so the clicks below have to come
    // after this.
    ASSERT_TRUE(page.waitFor("document.querySelector('[data-code=NEXT]').disabled", 3000));
    EXPECT_EQ(page.evaluate("document.querySelectorAll('[data-code]:not(:disabled)').length").toInt(), 0);
    // Without this, the check above would also pass on a panel that had drawn no buttons at all.
    EXPECT_GT(page.evaluate("document.querySelectorAll('[data-code]').length").toInt(), 15);
    EXPECT_TRUE(page.evaluate("document.getElementById('auto').disabled").toBool());
    EXPECT_FALSE(page.evaluate("document.getElementById('viewonly').classList.contains('hidden')").toBool());
    page.evaluate(
        "document.getElementById('auto').click(); document.querySelector('[data-code=STOPA]').click();"
        "document.querySelector('[data-code=ONAIR]').click()");
    // Gives a wrongly sent press time to arrive before the count is compared.
    QTest::qWait(700);
    EXPECT_EQ(performed.size(), 4);

    // The status keeps coming while presses are off.
    status.insert("time", "14:03:09");
    EXPECT_TRUE(page.waitFor("document.getElementById('clock').textContent === '14:03:09'", 3000));
}

// Runs the panel against a server that has a PIN from its start. The override works because SetUp,
// not the constructor, calls beforeStart.
class RemotePanelPinTest : public RemotePanelTest {
protected:
    void beforeStart() override { Settings::setText("remote.pin", "4321"); } // no keyring: the text guards
};

TEST_F(RemotePanelPinTest, APressCarriesTheEnteredPin) {
    ChromiumPage page(url());
    ASSERT_TRUE(page.waitFor("!document.getElementById('pinbox').classList.contains('hidden')"));
    // The prompt comes from a refused request; the status hook has not been called.
    EXPECT_EQ(polls, 0);
    page.evaluate("document.getElementById('pin').value = '4321'; document.getElementById('pinok').click()");
    ASSERT_TRUE(page.waitFor("document.getElementById('clock').textContent === '14:03:08'"));
    EXPECT_EQ(page.evaluate("localStorage.getItem('vornPin')").toString(), "4321");

    // Without the PIN the server would answer 401 and never reach the station.
    page.evaluate("document.querySelector('[data-code=PLAYB]').click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return performed.size() == 1; }, 5000));
    EXPECT_EQ(performed, QStringList{"PLAYB"});
    EXPECT_TRUE(page.evaluate("document.getElementById('pinbox').classList.contains('hidden')").toBool());
}

// Inside the program: the page is loaded as text with the bridge defined before its own
// script runs, and only draws what is pushed into it.
TEST_F(RemotePanelTest, InsideTheProgramItDrawsWhatIsPushedAndNeverAsks) {
    const QByteArray panel = panelResource();
    ASSERT_TRUE(panel.contains("<head>"));
    // The bridge may offer "display" as a plain value or as a function, and the panel must
    // recognise both. The second form also reports traffic as switched off, which should hide the
    // traffic box.
    const struct {
        const char* name;
        const char* bridge;
    } bridges[] = {
        {"plain member", "window.Vorn = {display: true};"},
        {"member function",
         "window.Vorn = {display: function () { return true; }, trafficOn: function () { return "
         "false; }, press: function () {}};"},
    };
    for (const auto& bridge : bridges) {
        // Names the bridge in a failure message, as both rounds run the same checks.
        SCOPED_TRACE(bridge.name);
        QTemporaryDir folder;
        QFile file(folder.filePath("scherm.html"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A fresh copy for each round, because replace() changes the array in place and the second
        // round needs the panel without the first bridge.
        QByteArray page = panel;
        // Every request the page might make is counted; there must be none.
        page.replace(
            "<head>",
            QByteArray("<head><script>") + bridge.bridge +
                "window.asked = 0; var f = window.fetch; window.fetch = function () {"
                " window.asked++; return f.apply(this, arguments); };"
                "var o = XMLHttpRequest.prototype.open; XMLHttpRequest.prototype.open = function () {"
                " window.asked++; return o.apply(this, arguments); };</script>");
        // The added script stands right after the opening head tag, so the bridge and the counters
        // exist before the panel's own code runs. The counting versions still pass each call on to
        // the original.
        file.write(page);
        file.close();

        ChromiumPage screen(QUrl::fromLocalFile(file.fileName()));
        // The push functions are defined by the panel's script, so nothing can be pushed before
        // this one exists.
        ASSERT_TRUE(screen.waitFor("typeof window.vornStatus === 'function'"));
        // The guard in front of each push keeps a missing function from raising a script error;
        // the checks below would then fail on what was not drawn.
        screen.evaluate("window.vornOnline && vornOnline(true);");
        screen.evaluate("window.vornStatus && vornStatus(" + js(status) + ");");
        screen.evaluate("window.vtpanelTraffic && vtpanelTraffic(" + js(trafficDocument()) + ");");
        EXPECT_EQ(texts(screen, "#clock"), "14:03:08");
        EXPECT_EQ(texts(screen, "#pA .ptitle"), "Rock 'n' Roll");
        EXPECT_EQ(texts(screen, "#pA .time"), "-1:15");
        EXPECT_EQ(texts(screen, "#carts .ct"), "Cart-titel|Cart 2");
        EXPECT_EQ(texts(screen, "#jingles .pad"), scriptTitle + "|Rood?|Aanval|");
        EXPECT_EQ(texts(screen, "#queue .qt b"), "Rock 'n' Roll|<b>vet</b>|Wacht");
        // The same filter and order apply to pushed traffic. The box is filled even in the round
        // where it is hidden.
        EXPECT_EQ(texts(screen, "#traffic .road"), "A12|N201");
        // Traffic information switched off when the screen opened: no traffic part.
        EXPECT_EQ(
            screen.evaluate("document.getElementById('trafficBox').classList.contains('hidden')").toBool(),
            QByteArray(bridge.bridge).contains("trafficOn"));
        EXPECT_EQ(texts(screen, "#onair"), "ON AIR");
        EXPECT_EQ(screen.evaluate("document.title").toString(), "Vorn Playout");
        // Nothing to press on the screen.
        EXPECT_EQ(screen.evaluate("document.querySelectorAll('button, [data-code], input').length").toInt(),
                  0);

        // The next push redraws; being offline shows the off line.
        QJsonObject next = status;
        next.insert("time", "14:03:09");
        next.insert("lang", "en");
        screen.evaluate("vornStatus(" + js(next) + ");");
        EXPECT_EQ(texts(screen, "#clock"), "14:03:09");
        EXPECT_EQ(texts(screen, "#queueHead"), "Next in the playlist");
        // Still hidden from the earlier online call, which shows that it is the next call that
        // brings the line up.
        EXPECT_TRUE(screen.evaluate("document.getElementById('off').classList.contains('hidden')").toBool());
        screen.evaluate("vornOnline(false);");
        EXPECT_FALSE(screen.evaluate("document.getElementById('off').classList.contains('hidden')").toBool());

        QTest::qWait(1200); // more than two poll periods of a browser
        // Counts both fetch and XMLHttpRequest since the page began, so a request made while
        // loading would show here as well.
        EXPECT_EQ(screen.evaluate("window.asked").toInt(), 0);
    }
    // The server was running throughout both rounds, and its status hook was never called.
    EXPECT_EQ(polls, 0);
}
