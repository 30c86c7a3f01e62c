/*
 * Runs the station's remote-control server on a free local port and looks at its simple web page
 * through Chromium. The base fixture fills a status document, hands it to the server through a
 * hook, starts the server and waits until it runs. Tests then either dump the finished DOM once
 * and search its text, or keep a live page open, click in it and change the status between polls.
 * A derived fixture sets a PIN before the start, which keeps the status from the page until the
 * PIN is entered. One test needs no server and compares the Dutch page with its English form.
 */
#include "Surfaces/RemotePage.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "RemotePeer.h"
#include "Surfaces/RemoteControl.h"
#include "support/Chromium.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Builds one player or cart entry. "toNext" starts equal to "remaining" and "toNextActive" is
// false, so an entry has no separate countdown to the next item unless a test adds one.
QJsonObject deck(const QString& state, const QString& title, double remaining, double length) {
    return {{"state", state},      {"title", title},        {"artist", "Artiest"}, {"remaining", remaining},
            {"toNext", remaining}, {"toNextActive", false}, {"length", length},    {"pfl", false}};
}

// The part of the document from the element with this id up to the next given id.
QByteArray between(const QByteArray& dom, const QByteArray& id, const QByteArray& nextId) {
    // The closing quote is part of the search, so "carts" does not stop at "cartsBox", nor
    // "jingles" at "jinglesBox".
    const qsizetype from = dom.indexOf("id=\"" + id + "\"");
    // The search starts at the first element, so the two ids must be given in document order.
    const qsizetype to = dom.indexOf("id=\"" + nextId + "\"", from);
    // A missing id gives an empty result instead of a slice with a negative start or length.
    if (from < 0 || to < 0) return {};
    return dom.mid(from, to - from);
}

// The elements of the document, without the page's own script text.
QByteArray markup(const QByteArray& dom) { return dom.left(dom.indexOf("<script>")); }

// Counts matches that do not overlap. The text is decoded as UTF-8 first, as the page holds
// characters outside ASCII.
int count(const QByteArray& text, const QString& pattern) {
    int n = 0;
    auto it = QRegularExpression(pattern).globalMatch(QString::fromUtf8(text));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// Holds the running server's inputs and a counter. The status hook reads the member on each call,
// so a test may change "status" before loading a page or while one is open.
class RemotePageTest : public ::testing::Test {
protected:
    // Called first in SetUp, so a derived fixture can store settings that must be in place when
    // the server starts.
    virtual void beforeStart() {}
    void SetUp() override {
        beforeStart();
        port = freePort();
        Settings::setFlag("remote.enabled", true);
        Settings::setInteger("remote.port", port);

        // The fractions test rounding: 75.9 seconds left must show as -1:15 and an intro of 12.3
        // as 0:12, both cut down to whole seconds.
        QJsonObject a = deck("playing", "Rock 'n' Roll", 75.9, 200);
        a.insert("intro", 12.3);
        // Four carts go in while "cartCount" says 2, so the page has to follow the count and not
        // the length of the array. The second has no title and must be shown by its number.
        QJsonArray carts;
        for (int n = 1; n <= 4; ++n)
            carts.append(deck(n == 1 ? "playing" : "ready", n == 2 ? "" : "Cart-titel", 30, 40));
        // Ten entries in all: one loaded, one playing and eight waiting, more than the page lists.
        QJsonArray queue{
            QJsonObject{{"title", "Laadt"}, {"artist", ""}, {"length", 10}, {"status", "loaded"}},
            QJsonObject{{"title", "Speelt"}, {"artist", ""}, {"length", 10}, {"status", "playing"}}};
        for (int i = 1; i <= 8; ++i)
            queue.append(QJsonObject{{"title", QStringLiteral("Wacht %1").arg(i)},
                                     {"artist", "X"},
                                     {"length", 61},
                                     {"status", "pending"}});
        // QJsonArray hands out a copy of the object, so the changed copy has to be written back.
        // Index 2 is "Wacht 1", the first waiting entry.
        QJsonObject linked = queue[2].toObject();
        linked.insert("linked", true);
        queue[2] = linked;
        // Several values try to break out of their place in the page: a script as B's title, an
        // image with an error handler as a pad title, and a pad colour that closes its attribute
        // and adds an onclick.
        status = {{"station", "Vorn Playout"},
                  {"time", "14:03:08"},
                  {"auto", true},
                  {"next", "B"},
                  {"a", a},
                  {"b", deck("ready", "<script>document.title='pwned'</script>", 100, 100)},
                  {"carts", carts},
                  {"jingles",
                   QJsonArray{QJsonObject{{"title", "<img src=x onerror=\"document.body.dataset.pwned=1\">"},
                                          {"color", "#cc3833"},
                                          {"playing", true},
                                          {"empty", false}},
                              QJsonObject{{"title", ""},
                                          {"color", "#4d525c\" onclick=\"x"},
                                          {"playing", false},
                                          {"empty", true}}}},
                  {"cartCount", 2},
                  {"jinglesOn", true},
                  {"page", 1},
                  {"pages", QJsonArray{"Pagina 1"}},
                  {"queue", queue},
                  {"silence", true},
                  {"onair", true},
                  {"control", true}};
        RemoteControl::Hooks hooks;
        hooks.status = [this] {
            ++polls;
            return status;
        };
        // The hooks go in before the restart, so the first request already finds the status above.
        RemoteControl::shared().setHooks(hooks);
        RemoteControl::shared().restart();
        // Waits up to five seconds while events are processed. A failed ASSERT here keeps the test
        // body from running without a server.
        ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().running(); }, 5000));
    }

    // Returns the document as it stands after the page's scripts have run, not the HTML the server
    // sent.
    QByteArray load(const QString& path = "/eenvoudig") {
        return Chromium::dumpDom(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    }

    quint16 port = 0;
    QJsonObject status;
    // Number of times the status hook was called. It stays 0 while requests are refused for lack
    // of the right PIN.
    int polls = 0;
};

} // namespace

TEST_F(RemotePageTest, ShowsTheStatusAfterAPollWithEveryTextEscaped) {
    const QByteArray dom = load();
    // Without a poll the page is still unfilled and the checks below would say nothing about
    // escaping, so the test stops here.
    ASSERT_GT(polls, 0);
    EXPECT_TRUE(dom.contains("<html lang=\"nl\">"));
    EXPECT_TRUE(dom.contains("<title>Vorn Playout</title>")) << "a title's script ran";
    // The handler would set dataset.pwned, which appears in the DOM as data-pwned. The title's own
    // text says "dataset.pwned" and does not match.
    EXPECT_FALSE(dom.contains("data-pwned"));
    EXPECT_TRUE(dom.contains("Rock 'n' Roll"));
    EXPECT_TRUE(dom.contains("&lt;script&gt;document.title='pwned'&lt;/script&gt;"));
    // Serialised text escapes the angle brackets but leaves double quotes as they are, hence the
    // bare quotes here.
    EXPECT_TRUE(dom.contains("&lt;img src=x onerror=\"document.body.dataset.pwned=1\"&gt;"));
    // Searches the whole document including the page's script, so that script must not contain the
    // word either.
    EXPECT_FALSE(dom.contains("onclick"));
    EXPECT_TRUE(dom.contains("14:03:08"));

    const QByteArray playerA = between(dom, "pA", "pB");
    EXPECT_TRUE(playerA.contains("-1:15"));
    EXPECT_TRUE(playerA.contains("INTRO 0:12"));
    EXPECT_TRUE(playerA.contains("❚❚ Pauze"));
    EXPECT_TRUE(playerA.contains("class=\"player playing\""));
    // B is marked because the status has "next" set to "B".
    EXPECT_TRUE(between(dom, "pB", "cartsBox").contains("player next"));

    const QByteArray carts = between(dom, "carts", "jinglesBox");
    EXPECT_EQ(count(carts, "data-code=\"C\\d\""), 2);                    // "cartCount" 2 of four entries
    EXPECT_TRUE(carts.contains(">Cart 2<"));                             // an untitled cart
    EXPECT_EQ(count(between(dom, "pages", "jingles"), "data-code="), 0); // one page: no page buttons
    EXPECT_EQ(count(between(dom, "jingles", "queue"), "data-code=\"J\\d\""), 2);

    const QByteArray queue = between(dom, "queue", "pinbox");
    // Of the ten entries six are listed. The loaded one is left out, and the list ends before
    // "Wacht 7".
    EXPECT_EQ(count(queue, "class=\"item\""), 6);
    EXPECT_FALSE(queue.contains("Laadt"));
    EXPECT_FALSE(queue.contains("Wacht 7"));
    EXPECT_TRUE(queue.contains("title=\"Gekoppeld aan het volgende\""));
    // The waiting entries last 61 seconds.
    EXPECT_TRUE(queue.contains("1:01"));

    EXPECT_TRUE(dom.contains("id=\"off\" class=\"banner hidden\""));
    EXPECT_TRUE(dom.contains("id=\"alarm\" class=\"banner\""));
    EXPECT_TRUE(dom.contains("id=\"onair\" class=\"on\""));
    EXPECT_TRUE(dom.contains("id=\"pinbox\" class=\"hidden\""));
    // Only the empty pad is disabled while control is allowed.
    EXPECT_EQ(count(markup(dom), "<[a-z]+ [^>]*data-code=\"[^\"]*\"[^>]*disabled"), 1);
    // Together with the total of one above, this pins the single disabled button to the second
    // pad, the one with "empty" set.
    EXPECT_EQ(count(markup(dom), "data-code=\"J2\"[^>]*disabled"), 1);
}

// The language and the status are changed after SetUp but before the page loads, so the first poll
// already carries them. With "cartCount" at 0 the cart box is hidden and adds no coded buttons,
// which keeps the total at eleven.
TEST_F(RemotePageTest, EnglishViewOnlyPageDisablesEveryCodedButton) {
    AppLanguage::shared().set("en");
    status.insert("control", false);
    status.insert("cartCount", 0);
    QJsonObject b = status["b"].toObject();
    b.insert("title", "<b>x</b>");
    status.insert("b", b);
    const QByteArray dom = load("/simple");
    ASSERT_GT(polls, 0);
    EXPECT_TRUE(dom.contains("<html lang=\"en\">"));
    EXPECT_TRUE(dom.contains("No connection to Vorn Playout…"));
    EXPECT_TRUE(dom.contains(">Live<"));
    EXPECT_TRUE(dom.contains(">Automatic<"));
    EXPECT_TRUE(dom.contains("❚❚ Pause"));
    EXPECT_TRUE(dom.contains("&lt;b&gt;x&lt;/b&gt;"));
    EXPECT_TRUE(dom.contains("id=\"cartsBox\" class=\"hidden\""));

    const int coded = count(markup(dom), "<[a-z]+ [^>]*data-code=");
    EXPECT_EQ(coded, 11); // ON AIR, OK, the six player buttons, NEXT and two pads
    // Compared with the total found above, so one coded button left enabled makes the numbers
    // differ.
    EXPECT_EQ(count(markup(dom), "<[a-z]+ [^>]*data-code=\"[^\"]*\"[^>]*disabled"), coded);
    // The Live button is not among the eleven coded ones and needs its own check.
    EXPECT_TRUE(dom.contains("id=\"live\" disabled"));
}

// The same server and status, but with a PIN stored before the start. SetUp calls beforeStart as a
// virtual, so this override runs ahead of the restart.
class RemotePagePinTest : public RemotePageTest {
protected:
    void beforeStart() override { Settings::setText("remote.pin", "4321"); } // no keyring: the text guards
};

TEST_F(RemotePagePinTest, AskedForAPinThePageOpensThePrompt) {
    const QByteArray dom = load();
    // The server ran, yet the refused request never reached the status hook.
    EXPECT_EQ(polls, 0);
    // Removing the last class can leave an empty attribute, so both forms count as an open prompt.
    EXPECT_TRUE(dom.contains("id=\"pinbox\" class=\"\"") || dom.contains("id=\"pinbox\">"));
    // Being asked for a PIN must not be shown as a lost connection.
    EXPECT_TRUE(dom.contains("id=\"off\" class=\"banner hidden\""));
    EXPECT_TRUE(between(dom, "pA", "pB").size() < 40); // nothing rendered
}

// Guards the translation by text replacement. Each Dutch text must still be in the page, or its
// replacement would silently do nothing; it must be gone from the English page, and the English
// text must be there.
TEST(RemotePage, EveryEnglishReplacementFindsItsText) {
    const QByteArray page = RemotePage::simplePage();
    const QByteArray english = RemotePage::english(page);
    const struct {
        const char* dutch;
        const char* english;
    } texts[] = {
        {"<html lang=\"nl\">", "<html lang=\"en\">"},
        {">Automatisch<", ">Automatic<"},
        {"Geen verbinding met Vorn Playout…", "No connection to Vorn Playout…"},
        {"STILTE IN DE UITZENDING", "SILENCE ON AIR"},
        {"▶︎ Start volgende", "▶︎ Start next"},
        {"Volgende in de playlist", "Next in the playlist"},
        {"<b>Pincode</b>", "<b>PIN</b>"},
        {"❚❚ Pauze", "❚❚ Pause"},
        {"Gekoppeld aan het volgende", "Linked to the next item"},
        {">Leeg<", ">Empty<"},
    };
    for (const auto& t : texts) {
        EXPECT_TRUE(page.contains(t.dutch)) << t.dutch;
        EXPECT_FALSE(english.contains(t.dutch)) << t.dutch;
        EXPECT_TRUE(english.contains(t.english)) << t.english;
    }
    // Texts that are the same in both languages and must survive the replacements unharmed.
    for (const char* same : {">Live<", ">Carts<", ">Jingles<", ">OK<", "ON AIR", "OFF AIR", ">PFL<", "■ Stop",
                             "▶︎ Start'", "INTRO ", "'Cart '"})
        EXPECT_TRUE(english.contains(same)) << same;
    EXPECT_EQ(RemotePage::colors(), (QStringList{"#4d525c", "#cc3833", "#e6801a", "#d9bf26", "#33a64d",
                                                 "#2699b3", "#3366d9", "#8c4dcc"}));
}

TEST_F(RemotePageTest, APageOfAnotherSiteCannotPress) {
    int presses = 0;
    RemoteControl::Hooks hooks;
    hooks.perform = [&](const RemoteControl::Command&) {
        ++presses;
        return true;
    };
    RemoteControl::shared().setHooks(hooks);
    // A page from elsewhere (here a local file, whose origin is "null") posts a press
    // and shows what came back; the answer is readable to it, the press is refused.
    QTemporaryDir folder;
    QFile page(folder.filePath("elders.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(
        QStringLiteral("<!DOCTYPE html><html><body><div id=\"answer\">wacht</div><script>"
                       "fetch('http://127.0.0.1:%1/api/press?code=OFFAIR', {method: 'POST'})"
                       ".then(function(r){ return r.text().then(function(t){"
                       " document.getElementById('answer').textContent = r.status + ' ' + t; }); })"
                       ".catch(function(e){ document.getElementById('answer').textContent = 'fout'; });"
                       "</script></body></html>")
            .arg(port)
            .toUtf8());
    // Closing writes out the buffered text before Chromium opens the file.
    page.close();
    const QByteArray dom = Chromium::dumpDom(QUrl::fromLocalFile(page.fileName()));
    // The status code and body prove that the server answered. A request that failed altogether
    // would leave "fout" instead, and no script at all "wacht".
    EXPECT_TRUE(dom.contains(R"(<div id="answer">403 {"error":"origin"}</div>)")) << dom.constData();
    EXPECT_EQ(presses, 0);
}

TEST_F(RemotePageTest, PressingAButtonCarriesOutItsCodeAndPollsAtOnce) {
    QStringList performed;
    RemoteControl::Hooks hooks;
    hooks.perform = [&](const RemoteControl::Command& command) {
        performed.append(command.code());
        return true;
    };
    RemoteControl::shared().setHooks(hooks);
    ChromiumPage page(QUrl(QStringLiteral("http://127.0.0.1:%1/eenvoudig").arg(port)));
    ASSERT_TRUE(page.waitFor("document.getElementById('clock').textContent === '14:03:08'"));

    // The page's own presses come from its own origin, so the check lets them through.
    page.evaluate("document.querySelector('[data-code=NEXT]').click()");
    // The press arrives as a request of its own, so the test waits for the hook instead of
    // checking right after the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return performed.size() == 1; }, 5000));
    page.evaluate("document.querySelector('[data-code=J1]').click()");
    page.evaluate("document.getElementById('auto').click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return performed.size() == 3; }, 5000));
    // The order counts too. The Automatic button has no data-code but still sends AUTOON.
    EXPECT_EQ(performed, (QStringList{"NEXT", "J1", "AUTOON"}));

    // A status change shows within a poll.
    status.insert("onair", false);
    EXPECT_TRUE(page.waitFor("document.getElementById('onair').textContent === 'OFF AIR'", 3000));

    // View only: the buttons go disabled and a press is not sent.
    status.insert("control", false);
    // The clicks below must wait for this, as until the next poll the buttons are still enabled.
    ASSERT_TRUE(page.waitFor("document.querySelector('[data-code=NEXT]').disabled", 3000));
    page.evaluate(
        "document.getElementById('live').click(); document.querySelector('[data-code=NEXT]').click()");
    // A press that must not come cannot be waited for, so this leaves time for a wrongly sent one
    // to arrive.
    QTest::qWait(700);
    EXPECT_EQ(performed.size(), 3);
}

// Goes through the prompt twice, first with a wrong PIN and then with the stored one. The poll
// counter shows that the status is handed out only after the second.
TEST_F(RemotePagePinTest, TheEnteredPinIsKeptAndSent) {
    ChromiumPage page(QUrl(QStringLiteral("http://127.0.0.1:%1/eenvoudig").arg(port)));
    ASSERT_TRUE(page.waitFor("!document.getElementById('pinbox').classList.contains('hidden')"));
    EXPECT_EQ(polls, 0);
    // A wrong PIN: the prompt opens again at the next poll.
    page.evaluate("document.getElementById('pin').value = '1111'; document.getElementById('pinok').click()");
    ASSERT_TRUE(page.waitFor("!document.getElementById('pinbox').classList.contains('hidden')"));
    EXPECT_EQ(polls, 0);
    page.evaluate("document.getElementById('pin').value = '4321'; document.getElementById('pinok').click()");
    ASSERT_TRUE(page.waitFor("document.getElementById('clock').textContent === '14:03:08'"));
    EXPECT_GT(polls, 0);
    // The page keeps the accepted PIN in the browser's local storage under this key.
    EXPECT_EQ(page.evaluate("localStorage.getItem('vornPin')").toString(), "4321");
    EXPECT_TRUE(page.evaluate("document.getElementById('pinbox').classList.contains('hidden')").toBool());
}
