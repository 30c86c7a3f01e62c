/*
 * Drives the network settings page against working counterparts: the shared RemoteControl
 * answering HTTP on a local port, the encoder sending to a peer inside the test, and a keyring
 * that can be stopped halfway. Tests write their Settings, call show() and then type or click,
 * after which they compare the widgets with the settings, the keyring and the answers on the wire.
 * Because the RemoteControl is shared between tests, the fixture gives it hooks before each one
 * and switches it off afterwards. Server and encoder change state in their own time, so their
 * results are waited for.
 */
#include "Views/Settings/NetworkSettings.h"

#include "Core/Keychain.h"
#include "Surfaces/RemoteControl.h"
#include "Surfaces/RemotePeer.h"
#include "Views/Kit/Theme.h"
#include "Views/Settings/SecretField.h"
#include "Views/Settings/SettingsTestRig.h"
#include "support/KeyringSession.h"
#include "support/StreamTestPeer.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using namespace vorn;
using namespace vorn::test;

namespace {

// Asks the keyring by its attributes instead of through Keychain, so a match shows under which
// account the value was really stored.
QByteArray secretToolLookup(const QString& account) {
    return KeyringSession::lookup({"service", "nl.vorn.playout", "account", account});
}

class NetworkSettingsTest : public SettingsCase {
protected:
    void SetUp() override {
        SettingsCase::SetUp();
        RemoteControl::Hooks hooks;
        // A fixed status and a command hook that accepts everything keep the station out of these
        // tests; what an answer shows is the port and the PIN.
        hooks.status = [] { return QJsonObject{{"station", "Vorn Playout"}}; };
        hooks.perform = [](const RemoteControl::Command&) { return true; };
        RemoteControl::shared().setHooks(hooks);
    }
    // The page refers to the remote, the encoder and the stream store, so it goes before the base
    // class tears down. The flag has to be off before restart(), or the server would come up again
    // for the next test.
    void TearDown() override {
        page.reset();
        Settings::setFlag("remote.enabled", false);
        RemoteControl::shared().restart();
        SettingsCase::TearDown();
    }
    // The new page is built before the assignment destroys the old one, so a test that shows the
    // page more than once resets it in between.
    NetworkSettings& show() {
        page = std::make_unique<NetworkSettings>(RemoteControl::shared(), encoder, streams);
        page->resize(800, 640);
        page->show();
        return *page;
    }
    template <typename T> T* find(const QString& name) const {
        T* found = page->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QString status(const char* name) const { return find<QLabel>(name)->text(); }
    // Goes through key events because setText() would not count as editing by the user. Typing
    // over the selection replaces it, but an empty text has no keys to send, so Backspace removes
    // the selection instead.
    static void type(QLineEdit* field, const QString& text) {
        field->selectAll();
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
        else QTest::keyClicks(field, text);
    }
    // The request carries no PIN: 200 means the remote is open on that port, 401 that it asks for
    // one.
    static bool answers(quint16 port, int status) {
        return parseAnswer(exchange(port, "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")).status == status;
    }
    // Each call makes a new id, which is also the name under which a test finds the row of that
    // stream.
    static SavedStream saved(const QString& name, double minutes) {
        return {QUuid::createUuid(), name, "http://radio.example/" + name, minutes};
    }

    std::unique_ptr<NetworkSettings> page;
};

} // namespace

TEST_F(NetworkSettingsTest, WithNothingStoredItShowsItsOwnDefaults) {
    show();
    // The mount's default is only a placeholder, whereas the user and the name stand in their
    // fields as text. None of them may be written by showing the page, which the empty key list at
    // the end checks.
    EXPECT_EQ(find<QLineEdit>("enc.mount")->text(), "");
    EXPECT_EQ(find<QLineEdit>("enc.mount")->placeholderText(), "/stream");
    EXPECT_EQ(find<QLineEdit>("enc.user")->text(), "source");
    EXPECT_EQ(find<QLineEdit>("enc.name")->text(), "Vorn Playout");
    // Compares the text and not the value, so a port with a thousands separator, such as 8.080,
    // would fail.
    EXPECT_EQ(find<QSpinBox>("remote.port")->text(), "8080");
    auto* bitrate = find<QComboBox>("enc.bitrate");
    EXPECT_EQ(bitrate->count(), 7);
    EXPECT_EQ(bitrate->currentText(), "128 kbit/s");
    EXPECT_FALSE(find<QPushButton>("reconnect")->isEnabled());
    EXPECT_FALSE(find<QLabel>("remoteStatus")->isVisibleTo(page.get())) << "no status while the page is off";
    EXPECT_EQ(status("encoderStatus"), "Uit");
    EXPECT_TRUE(find<QLabel>("noStreams")->isVisibleTo(page.get()));
    EXPECT_EQ(find<QLabel>("noStreams")->text(), "Nog geen. Voeg een stream toe met Bestand → Stream toevoegen… (Ctrl+U).");
    EXPECT_EQ(storedKeys(), QStringList());
}

TEST_F(NetworkSettingsTest, TheStatusTexts) {
    struct RemoteCase {
        bool running;
        int clients;
        std::optional<QString> error;
        QString text;
    };
    // Running decides first: an old error is ignored then, and the number of devices is left out
    // at zero. When not running, the error replaces "Start…" if there is one.
    for (const RemoteCase& c : QList<RemoteCase>{{true, 0, {}, "Actief"},
                                                 {true, 1, {}, "Actief · 1 apparaat/apparaten"},
                                                 {true, 3, QString("oud"), "Actief · 3 apparaat/apparaten"},
                                                 {false, 0, {}, "Start…"},
                                                 {false, 0, QString("Adres in gebruik"), "Adres in gebruik"}}) {
        const auto status = NetworkSettings::remoteStatus(c.running, c.clients, c.error);
        EXPECT_EQ(status.text, c.text);
        EXPECT_EQ(status.colour, c.running ? Theme::ready() : Theme::warn());
    }
    using Phase = StreamEncoder::Phase;
    EXPECT_EQ(NetworkSettings::encoderStatus(Phase{}, 0).text, "Uit");
    EXPECT_EQ(NetworkSettings::encoderStatus({Phase::Kind::connecting, {}}, 0).colour, Theme::warn());
    // Megabytes are decimal here: 1500000 / 1000000 is 1.5, where dividing by 1024 twice would
    // give about 1.4. The decimal sign follows the language of the application.
    EXPECT_EQ(NetworkSettings::encoderStatus({Phase::Kind::live, {}}, 1500000).text, "Live · 1,5 MB verstuurd");
    EXPECT_EQ(NetworkSettings::encoderStatus(Phase::waiting("Geen server ingesteld"), 9).colour, Theme::onAir());
    // Comes last, because the language is shared and the texts above are expected in Dutch.
    AppLanguage::shared().set("en");
    EXPECT_EQ(NetworkSettings::encoderStatus({Phase::Kind::live, {}}, 1500000).text, "Live · 1.5 MB sent");
}

// A port typed into the field is entered by Return and by leaving the field alike; the
// addresses name the port the server listens on, never one it does not.
TEST_F(NetworkSettingsTest, TheRemoteMovesToAPortOnceItIsEnteredAndItsAddressesNameThatPort) {
    // Stored before the switch is clicked, so the server starts on a port that was just found free
    // and not on the default 8080.
    quint16 listening = freePort();
    Settings::setInteger("remote.port", listening);
    show();
    page->activateWindow();
    // Without an active window the field would not get the focus, and Tab could not show what
    // leaving it does.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    find<QCheckBox>("remote.enabled")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return status("remoteStatus") == "Actief"; }, 5000)) << status("remoteStatus").toStdString();
    EXPECT_TRUE(find<QLabel>("remoteStatus")->isVisibleTo(page.get()));
    EXPECT_TRUE(answers(listening, 200));
    // The request answered just above counts as a device, so the status changes without a click on
    // the page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status("remoteStatus") == "Actief · 1 apparaat/apparaten"; }, 5000));
    // Takes the port from the name of the widget around each copy button, as the part after the
    // last colon: "a:8081" gives "8081". As a set, several addresses with the same port count
    // once, and one address with another port makes the comparison fail.
    const auto addressPorts = [&] {
        QSet<QString> ports;
        for (QPushButton* copy : page->findChildren<QPushButton*>("copy"))
            ports << copy->parentWidget()->objectName().section(':', -1);
        return ports;
    };
    EXPECT_EQ(addressPorts(), QSet<QString>{QString::number(listening)});

    auto* field = find<QSpinBox>("remote.port");
    // Tab leaves the field and Return enters it in place. The second round starts from the port
    // the first one moved to, which is why listening is updated at the end.
    for (const Qt::Key enter : {Qt::Key_Tab, Qt::Key_Return}) {
        const quint16 typed = freePort();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::number(typed));
        // The setting follows each key, but the server and the addresses keep the old port until
        // the number is entered. Otherwise the server would move to the unfinished numbers that
        // typing passes through.
        EXPECT_EQ(Settings::integer("remote.port"), typed);
        EXPECT_TRUE(answers(listening, 200)) << "while it is typed the server stays where it is";
        EXPECT_EQ(addressPorts(), QSet<QString>{QString::number(listening)});
        QTest::keyClick(field, enter);
        // Asks the server and not the setting, which held the new port before the key was pressed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return RemoteControl::shared().listeningPort() == typed; }, 5000)) << enter;
        EXPECT_TRUE(answers(typed, 200)) << enter;
        EXPECT_TRUE(shows([&] { return addressPorts() == QSet<QString>{QString::number(typed)}; })) << enter;
        listening = typed;
    }
}

TEST_F(NetworkSettingsTest, ThePinIsTheRemotesAndARequestWithoutItIsRefused) {
    // Comes before setPin(), which needs a keyring to write to.
    KeyringSession::shared();
    ASSERT_TRUE(RemoteControl::shared().setPin("0000"));
    const quint16 port = freePort();
    Settings::setInteger("remote.port", port);
    Settings::setFlag("remote.enabled", true);
    RemoteControl::shared().restart();
    ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().running(); }, 5000));
    show();
    auto* pin = find<SecretField>("pin")->field();
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pin->text(), "0000");
    type(pin, "1234");
    EXPECT_EQ(secretToolLookup("remote"), "1234");
    // The server was not restarted after the typing, so this also shows that a new PIN holds at
    // once: a request without it gets 401, one with pin=1234 gets 200.
    EXPECT_TRUE(answers(port, 401));
    EXPECT_EQ(parseAnswer(exchange(port, "GET /api/status?pin=1234 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")).status, 200);

    // From here on nothing can be stored. The field returns to the old PIN and the remote keeps
    // refusing requests without it, so a failed write does not open it.
    KeyringSession::shared().stop();
    type(pin, "99");
    EXPECT_EQ(pin->text(), "1234") << "a PIN that could not be stored gives way to the one in force";
    EXPECT_EQ(find<SecretField>("pin")->problem()->text(), "Niet bewaard: de sleutelbos is niet te schrijven.");
    EXPECT_TRUE(answers(port, 401));
}

TEST_F(NetworkSettingsTest, APinTheKeyringLostIsShownAsUnknownAndClearingItOpensTheRemote) {
    // A PIN stored by an earlier run, in a keyring that was reset since.
    KeyringSession::shared();
    // This flag records that a PIN exists. With it set and no PIN in the keyring, the remote
    // refuses requests instead of taking the missing entry to mean that none was chosen.
    Settings::setFlag("remote.pinInKeychain", true);
    const quint16 port = freePort();
    Settings::setInteger("remote.port", port);
    Settings::setFlag("remote.enabled", true);
    RemoteControl::shared().restart();
    ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().running(); }, 5000));
    EXPECT_TRUE(answers(port, 401));
    show();
    auto* pin = find<SecretField>("pin");
    EXPECT_EQ(pin->field()->text(), "");
    EXPECT_TRUE(pin->problem()->isVisibleTo(page.get()));
    EXPECT_EQ(pin->problem()->text(),
              "Bediening op afstand: de PIN staat niet meer in de sleutelbos; stel in de "
              "instellingen een nieuwe PIN in of wis hem");

    // An empty field is cleared by typing in it and taking it out again.
    type(pin->field(), "7");
    type(pin->field(), "");
    EXPECT_FALSE(pin->problem()->isVisibleTo(page.get()));
    EXPECT_TRUE(answers(port, 200));
    // The fallback is true, so this passes only when clearing the field has really stored false.
    EXPECT_FALSE(Settings::flag("remote.pinInKeychain", true));
}

TEST_F(NetworkSettingsTest, TheEncoderFollowsItsSwitchAndKeepsItsPasswordInTheKeyring) {
    KeyringSession::shared();
    show();
    find<QCheckBox>("enc.enabled")->click();
    // The button may be enabled directly by the click or a moment later; both are accepted.
    EXPECT_TRUE(find<QPushButton>("reconnect")->isEnabled() || shows([&] { return find<QPushButton>("reconnect")->isEnabled(); }));
    // No host is stored, so the encoder cannot connect and gives the reason as its status, in the
    // colour of a problem.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status("encoderStatus") == "Geen server ingesteld"; }, 5000))
        << status("encoderStatus").toStdString();
    EXPECT_EQ(find<QLabel>("encoderStatus")->palette().color(QPalette::WindowText), Theme::onAir());
    find<QCheckBox>("enc.enabled")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return status("encoderStatus") == "Uit"; }, 5000));
    EXPECT_TRUE(shows([&] { return !find<QPushButton>("reconnect")->isEnabled(); }));

    type(find<SecretField>("encoderPassword")->field(), "bron");
    EXPECT_EQ(secretToolLookup("encoder"), "bron");
    // The titles use the account "stream" and the encoder uses "encoder"; typing one password must
    // not fill in the other.
    EXPECT_FALSE(Keychain::read("stream").password) << "the encoder's password is its own";

    KeyringSession::shared().stop();
    type(find<SecretField>("encoderPassword")->field(), "onbewaard");
    EXPECT_EQ(find<SecretField>("encoderPassword")->problem()->text(),
              "Niet bewaard: de sleutelbos is niet te schrijven.");
    EXPECT_FALSE(settingsFile().contains("onbewaard")) << "nor where the keyring could not take it";
}

// The placeholder names the mount an empty field sends to: the encoder's own fallback.
TEST_F(NetworkSettingsTest, AnEmptyMountPointSendsToTheMountItsPlaceholderNames) {
    KeyringSession::shared();
    StreamTestPeer peer;
    peer.respond = [](const QByteArray&) { return StreamTestPeer::Reply{StreamTestPeer::head("HTTP/1.1 200 OK"), false}; };
    Settings::setText("enc.host", "127.0.0.1");
    Settings::setInteger("enc.port", peer.port());
    capturing = true;
    struct Case {
        std::optional<QString> titleMount; // "stream.mount"
        QString typed;
        QString sent;
    };
    // Three levels decide the mount: what is typed in the field, then the mount of the titles,
    // then "/stream". The leading slash is added, so "radio" is sent as "/radio" and "live" as
    // "/live".
    for (const Case& c : {Case{{}, "", "/stream"}, Case{QString("radio"), "", "/radio"}, Case{{}, "live", "/live"}}) {
        if (c.titleMount) Settings::setText("stream.mount", *c.titleMount);
        else Settings::remove("stream.mount");
        show();
        auto* mount = find<QLineEdit>("enc.mount");
        // Backspace in an empty field changes nothing, so a letter goes in first to make the
        // clearing a real edit.
        type(mount, "x");
        type(mount, c.typed);
        // An emptied field removes the key rather than storing an empty text, which leaves the
        // fallback in force.
        EXPECT_EQ(Settings::contains("enc.mount"), !c.typed.isEmpty()) << c.sent.toStdString();
        if (c.typed.isEmpty()) EXPECT_EQ(mount->placeholderText(), c.sent);
        // The peer keeps the requests of earlier rounds, so the wait has to be for one more than
        // there were.
        const qsizetype asked = peer.requests.size();
        encoder.restart();
        Settings::setFlag("enc.enabled", true);
        encoder.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.requests.size() > asked; }, 5000));
        EXPECT_TRUE(peer.requests.last().startsWith("PUT " + c.sent.toUtf8() + " HTTP/1.1\r\n"))
            << peer.requests.last().left(40).toStdString();
        // Ends the round with the encoder stopped, its switch gone and the page closed, so that
        // the next one connects anew.
        encoder.stop();
        Settings::remove("enc.enabled");
        page.reset();
    }
}

TEST_F(NetworkSettingsTest, FavouritesAreEditedInPlaceAndStoredAtOnce) {
    const SavedStream one = saved("een", 60), two = saved("twee", 30);
    streams.setStreams({one, two});
    show();
    page->activateWindow();
    // focusWidget() below gives null while no window of the application is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    EXPECT_FALSE(find<QLabel>("noStreams")->isVisibleTo(page.get()));
    QWidget* row = find<QWidget>(one.id.toString(QUuid::WithoutBraces));
    auto* name = row->findChild<QLineEdit*>("name");
    name->setFocus();
    type(name, "Radio Een");
    EXPECT_EQ(streams.streams()[0].name, "Radio Een");
    EXPECT_TRUE(Settings::text(StreamStore::key)->contains("Radio Een"));
    // Each key changes the store. If that rebuilt the rows, the field would lose the focus after
    // one letter; the same focus and the same row pointer show that it does not.
    EXPECT_EQ(QApplication::focusWidget(), name) << "the row stays while it is typed in";
    EXPECT_EQ(row, find<QWidget>(one.id.toString(QUuid::WithoutBraces)));

    auto* minutes = row->findChild<QLineEdit*>("minutes");
    EXPECT_EQ(minutes->text(), "60");
    // "2,5" is read with the decimal comma. "abc" is no number at all, while "nan" can be parsed
    // as one and so needs its own case; both leave 2.5 in the store and put "2,5" back in the
    // field.
    for (const auto& [typed, kept, shown] : {std::tuple{"2,5", 2.5, "2,5"}, std::tuple{"abc", 2.5, "2,5"},
                                            std::tuple{"nan", 2.5, "2,5"}}) {
        minutes->setText(typed);
        // setText() does not emit this signal, and the minutes are taken over when it arrives.
        emit minutes->editingFinished();
        EXPECT_EQ(streams.streams()[0].minutes, kept) << typed;
        EXPECT_EQ(minutes->text(), shown) << typed;
    }

    row->findChild<QToolButton*>("delete")->click();
    const auto stored = QJsonDocument::fromJson(Settings::text(StreamStore::key)->toUtf8()).array();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toObject()["name"].toString(), "twee");
    // Found by id, because the deletion above has moved this stream to index 0.
    find<QWidget>(two.id.toString(QUuid::WithoutBraces))->findChild<QToolButton*>("delete")->click();
    EXPECT_TRUE(streams.streams().isEmpty());
    EXPECT_TRUE(find<QLabel>("noStreams")->isVisibleTo(page.get()));
}
