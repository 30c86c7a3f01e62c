/*
 * Drives the output settings page: the stream server, its password in the keyring, and the on-air
 * screen with its LED rows. Tests prepare Settings before show(), act on the widgets and then look
 * at the stored keys, at which parts are visible and at what is sent. What goes to the screen is
 * caught in two ways, by a hook on the link that collects lines and by a UDP socket that plays the
 * display. Parts that appear or disappear after a choice are waited for with shows(), and widgets
 * inside them are looked up only after that.
 */
#include "Views/Settings/OutputSettings.h"

#include "Core/Keychain.h"
#include "Views/Settings/LEDRow.h"
#include "Views/Settings/OnAirScreenSettings.h"
#include "Views/Settings/SecretField.h"
#include "Views/Settings/SettingsTestRig.h"
#include "support/KeyringSession.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSpinBox>
#include <QUdpSocket>

using namespace vorn;
using namespace vorn::test;

namespace {

// Reads the entry without Keychain in between, so a test sees what the keyring itself holds.
QByteArray secretToolLookup(const QString& account) {
    return KeyringSession::lookup({"service", "nl.vorn.playout", "account", account});
}

class OutputSettingsTest : public SettingsCase {
protected:
    // The page refers to the screen link and has to be gone before the base class tears down.
    void TearDown() override {
        page.reset();
        SettingsCase::TearDown();
    }
    OutputSettings& show() {
        page = std::make_unique<OutputSettings>(nowPlaying(), screen);
        page->resize(800, 640);
        page->show();
        return *page;
    }
    template <typename T> T* find(const QString& name) const {
        T* found = page->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Asks whether the widget would be seen if the page is, so the answer follows the page's own
    // showing and hiding and not the state of the window.
    bool visible(const QString& name) const { return find<QWidget>(name)->isVisibleTo(page.get()); }
    // Replaces the whole text as typing does.
    static void type(QLineEdit* field, const QString& text) {
        field->selectAll();
        // keyClicks() sends nothing for an empty text, so the selection is removed with Backspace.
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
        else QTest::keyClicks(field, text);
    }
    // The titles of the blocks shown, from the top.
    QStringList sectionTitles() const {
        QList<QGroupBox*> boxes;
        for (auto* box : page->findChildren<QGroupBox*>())
            if (box->isVisibleTo(page.get())) boxes << box;
        // findChildren() follows the object tree and not the layout, so the boxes are sorted by
        // height. A box's own y counts from its parent; mapTo() gives nested boxes a common origin
        // in the page.
        std::sort(boxes.begin(), boxes.end(), [this](QGroupBox* a, QGroupBox* b) {
            return a->mapTo(page.get(), QPoint()).y() < b->mapTo(page.get(), QPoint()).y();
        });
        QStringList titles;
        for (auto* box : boxes) titles << box->title();
        return titles;
    }
    // The lines the on-air screen link sends, and how many full resends they hold.
    void watchScreen() {
        OnAirScreenLink::Hooks hooks;
        hooks.send = [this](const QString& line) { sent << line; };
        screen.setHooks(hooks);
    }
    // Counts the lines that equal this one exactly. It is the line that applies a configuration,
    // so it stands for one full resend.
    int resends() const { return int(sent.count("CONF:CONF:APPLY=TRUE")); }

    std::unique_ptr<OutputSettings> page;
    QStringList sent;
};

} // namespace

TEST_F(OutputSettingsTest, TheServerTypeDecidesTheFields) {
    struct Case {
        QString stored;
        int picked;
        bool mount, sid, user;
        QString userPrompt, passwordLabel;
    };
    // The index is that of the server type in the list. An unknown type such as "radio" selects
    // nothing, yet the page shows the same fields as for icecast, and the stored text stays as it
    // was.
    const QList<Case> cases{
        {"icecast", 0, true, false, true, "admin of source", "Wachtwoord"},
        {"shoutcast1", 1, false, false, false, "", "Wachtwoord (admin)"},
        {"shoutcast2", 2, false, true, true, "admin", "Wachtwoord"},
        {"radio", -1, true, false, true, "admin of source", "Wachtwoord"},
    };
    for (const Case& c : cases) {
        Settings::setText("stream.type", c.stored);
        show();
        const std::string why = c.stored.toStdString();
        EXPECT_EQ(find<QComboBox>("stream.type")->currentIndex(), c.picked) << why;
        EXPECT_EQ(visible("stream.mount"), c.mount) << why;
        EXPECT_EQ(visible("stream.sid"), c.sid) << why;
        EXPECT_EQ(visible("stream.user"), c.user) << why;
        if (c.user) {
            // Checked only where the user field is visible; for shoutcast1 its prompt has no
            // meaning.
            EXPECT_EQ(find<QLineEdit>("stream.user")->placeholderText(), c.userPrompt) << why;
        }
        EXPECT_EQ(find<QLabel>("streamPasswordLabel")->text(), c.passwordLabel) << why;
        EXPECT_EQ(Settings::text("stream.type"), c.stored) << why;
        page.reset();
    }
    Settings::remove("stream.type");
    show();
    chooseData(find<QComboBox>("stream.type"), "shoutcast1");
    EXPECT_EQ(Settings::text("stream.type"), "shoutcast1");
    EXPECT_TRUE(shows([&] { return !visible("stream.mount") && !visible("stream.user"); }));
}

TEST_F(OutputSettingsTest, PortsReadWithoutGroupingAndOutOfRangeValuesAreKept) {
    show();
    EXPECT_EQ(find<QSpinBox>("oas.port")->text(), "3310");
    EXPECT_EQ(find<QSpinBox>("stream.port")->text(), "8000");
    EXPECT_EQ(find<QLineEdit>("np.format")->text(), "%artist% - %title%");
    EXPECT_EQ(find<QLineEdit>("oas.host")->text(), "127.0.0.1");
    EXPECT_EQ(storedKeys(), QStringList());
    page.reset();

    // Two kinds of unusable value: 70000 is a number above the range and shows as its maximum,
    // 65535, while "acht" is no number and shows the default, 8000.
    Settings::setText("oas.port", "70000");
    Settings::setText("stream.port", "acht");
    show();
    EXPECT_EQ(find<QSpinBox>("oas.port")->text(), "65535");
    EXPECT_EQ(find<QSpinBox>("stream.port")->text(), "8000");
    EXPECT_EQ(Settings::text("oas.port"), "70000");
    // Showing left 70000 in place; a change of the value does write.
    find<QSpinBox>("oas.port")->setValue(12345);
    EXPECT_EQ(Settings::integer("oas.port"), 12345);
    type(find<QLineEdit>("np.idle"), "Vorn FM");
    EXPECT_EQ(Settings::text("np.idle"), "Vorn FM");
}

TEST_F(OutputSettingsTest, TheStreamPasswordLivesInTheKeyringOnly) {
    KeyringSession::shared();
    show();
    auto* field = find<QLineEdit>("streamPassword");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    type(field, "geheim");
    EXPECT_EQ(secretToolLookup("stream"), "geheim");
    EXPECT_FALSE(settingsFile().contains("geheim"));
    // Closing and opening the page again makes it read the password from the keyring instead of
    // still having it in the field.
    page.reset();

    show();
    EXPECT_EQ(find<QLineEdit>("streamPassword")->text(), "geheim") << "read when the page is made";
    type(find<QLineEdit>("streamPassword"), "");
    // Clearing the field removes the password: the lookup finds nothing and Keychain gives no
    // value, rather than an empty one.
    EXPECT_EQ(secretToolLookup("stream"), "");
    EXPECT_FALSE(Keychain::read("stream").password);
    page.reset();

    ASSERT_TRUE(Keychain::write("bewaard", "stream"));
    // Only the daemon stops here, so the stored password can be read again after startDaemon(). In
    // between, the page opens with an empty field, and that emptiness must not be written over the
    // password.
    KeyringSession::shared().stopDaemon();
    show();
    auto* problem = find<SecretField>("")->problem();
    EXPECT_EQ(find<QLineEdit>("streamPassword")->text(), "");
    EXPECT_TRUE(problem->isVisibleTo(page.get()));
    EXPECT_EQ(problem->text(), "De sleutelbos is niet te lezen: het bewaarde wachtwoord blijft staan tot je een nieuw typt.");
    page.reset();
    KeyringSession::shared().startDaemon();
    EXPECT_EQ(Keychain::read("stream").password, "bewaard");

    show();
    KeyringSession::shared().stop();
    type(find<QLineEdit>("streamPassword"), "onbewaard");
    EXPECT_EQ(find<SecretField>("")->problem()->text(), "Niet bewaard: de sleutelbos is niet te schrijven.");
    EXPECT_TRUE(find<SecretField>("")->problem()->isVisibleTo(page.get()));
    EXPECT_FALSE(settingsFile().contains("onbewaard")) << "nor where the keyring could not take it";
}

TEST_F(OutputSettingsTest, TheOnAirScreenBlocksComeWithTheSwitchAndTheirLEDsFollowTheSource) {
    show();
    // The blocks do not exist while the switch is off, so this pointer is null and not just
    // hidden.
    EXPECT_EQ(page->onAirScreen(), nullptr);
    find<QCheckBox>("oas.enabled")->click();
    ASSERT_TRUE(shows([&] { return page->onAirScreen() != nullptr; }));
    // The order matters, since the titles are compared from top to bottom. The empty one at the
    // end belongs to a box without a title.
    const QStringList titles{"Algemeen", "Astra Studio OnAirScreen", "OnAirScreen: tekstregels", "OnAirScreen: LEDs",
                             "OnAirScreen: timers", "OnAirScreen: waarschuwingen (WARN)",
                             "OnAirScreen: instellingen vanuit Vorn (CONF)",
                             "Stream (titel in de player van de luisteraar)", ""};
    EXPECT_TRUE(shows([&] { return sectionTitles() == titles; })) << sectionTitles().join(" | ").toStdString();
    EXPECT_EQ(storedKeys(), QStringList{"oas.enabled"});

    auto* led = page->findChild<LEDRow*>("led1");
    ASSERT_TRUE(shows([&] { return led->isVisibleTo(page.get()); }));
    // Measured against the row and not the page, so only the row's own choices count.
    const auto shown = [&](const char* name) { return led->findChild<QWidget*>(name)->isVisibleTo(led); };
    EXPECT_FALSE(shown("text"));
    EXPECT_FALSE(shown("logic"));
    // Each source decides its fields and its default text: none shows neither text nor logic,
    // "onAir" shows text and flash, and "dhd" adds the logic. "dhd" has no text of its own and
    // falls back to the name of the LED.
    chooseData(led->findChild<QComboBox*>("source"), "onAir");
    EXPECT_TRUE(shows([&] { return shown("text") && shown("flash") && !shown("logic"); }));
    EXPECT_EQ(led->findChild<QLineEdit*>("text")->placeholderText(), "ON AIR");
    chooseData(led->findChild<QComboBox*>("source"), "dhd");
    EXPECT_TRUE(shows([&] { return shown("logic"); }));
    EXPECT_EQ(led->findChild<QLineEdit*>("text")->placeholderText(), "LED1");
    chooseData(led->findChild<QComboBox*>("source"), "silence");
    EXPECT_TRUE(shows([&] { return led->findChild<QLineEdit*>("text")->placeholderText() == "STILTE"; }));

    find<QCheckBox>("oas.enabled")->click();
    EXPECT_TRUE(shows([&] { return page->onAirScreen() == nullptr; }));
    EXPECT_EQ(Settings::text("oas.led1.source"), "silence") << "hidden, the keys keep their values";
}

TEST_F(OutputSettingsTest, ASourceOrTheConfigurationSwitchResendsTheScreenAndTextDoesNot) {
    Settings::setFlag("oas.enabled", true);
    Settings::setFlag("oas.conf", true);
    Settings::setText("oas.led2.source", "loud");
    // The hook is set before the page exists, so lines sent while it opens are counted too.
    watchScreen();
    show();
    ASSERT_TRUE(shows([&] { return page->onAirScreen() != nullptr; }));
    auto* led = page->findChild<LEDRow*>("led2");
    EXPECT_EQ(led->findChild<QComboBox*>("source")->currentIndex(), -1);
    EXPECT_FALSE(led->findChild<QWidget*>("text")->isVisibleTo(led)) << "an unknown source shows as none";

    chooseData(led->findChild<QComboBox*>("source"), "automatic");
    // The total is exactly one, so opening the page with an unknown source has resent nothing.
    EXPECT_EQ(resends(), 1);
    EXPECT_TRUE(sent.contains("CONF:LED2:text=AUTO"));
    ASSERT_TRUE(shows([&] { return led->findChild<QWidget*>("text")->isVisibleTo(led); }));
    type(led->findChild<QLineEdit*>("text"), "MUZIEK");
    led->findChild<QCheckBox*>("flash")->click();
    // The current source is picked again; as nothing changes, the count has to stay at 1.
    chooseData(led->findChild<QComboBox*>("source"), "automatic");
    EXPECT_EQ(resends(), 1) << "text, flash and the same source again resend nothing";
    EXPECT_EQ(Settings::text("oas.led2.text"), "MUZIEK");

    auto* stationName = page->findChild<QLineEdit*>("oas.stationname");
    EXPECT_TRUE(shows([&] { return stationName->isVisibleTo(page.get()); }));
    find<QCheckBox>("oasConf")->click();
    EXPECT_EQ(Settings::flag("oas.conf"), false);
    EXPECT_EQ(resends(), 1) << "with the configuration off, the link sends none";
    EXPECT_TRUE(shows([&] { return !stationName->isVisibleTo(page.get()); }));
    find<QCheckBox>("oasConf")->click();
    // Switching on again sends the whole configuration, and with it the text typed earlier, which
    // by itself caused no resend.
    EXPECT_EQ(resends(), 2);
    EXPECT_TRUE(sent.contains("CONF:LED2:text=MUZIEK"));
}

TEST_F(OutputSettingsTest, TheResendButtonsMakeThePublisherSendAgain) {
    QUdpSocket display;
    // Port 0 lets the system choose a free one, which is then stored as the port of the screen.
    ASSERT_TRUE(display.bind(QHostAddress::LocalHost, 0));
    Settings::setFlag("oas.enabled", true);
    Settings::setInteger("oas.port", display.localPort());
    show();
    for (const char* button : {"resendScreen", "resendNow"}) {
        find<QPushButton>(button)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return display.hasPendingDatagrams(); }, 5000)) << button;
        // Empties the socket in each round, so the wait for the second button is not met by
        // datagrams left from the first.
        QByteArray lines;
        while (display.hasPendingDatagrams()) lines += display.receiveDatagram().data();
        EXPECT_TRUE(lines.startsWith("NEXT:")) << lines.constData();
        EXPECT_TRUE(shows([&] { return find<QLabel>("lastOAS")->text().startsWith("Verstuurd: NEXT:"); }))
            << find<QLabel>("lastOAS")->text().toStdString();
    }
}
