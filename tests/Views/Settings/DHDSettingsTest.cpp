// The console page on the real console link: a console on a pseudo-terminal pair, the token
// in a private keyring, export files written by the test.
#include "Views/Settings/DHDSettings.h"

#include "ConsoleLinkCase.h"
#include "Core/AppLanguage.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/Theme.h"
#include "Views/Settings/ActionPicker.h"
#include "Views/Settings/DHDLogicMenu.h"
#include "Views/Settings/DHDMappingRow.h"
#include "Views/WheelTurn.h"
#include "support/KeyringSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace vorn::test {
namespace {

// The name may include a folder below the test's home, which must exist. QFile closes in its
// destructor, so the bytes are written out by the time the caller uses the path. An existing file
// is replaced.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = TestEnvironment::home() + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// Asks the keyring itself and not the page's token store, so a test sees what was really stored.
// No token gives an empty result.
QByteArray secretToolLookup() { return KeyringSession::lookup({"service", "nl.vorn.playout.dhd.token"}); }

// Three mixers, a global group listed first in the file, a logic whose identifier has bits
// above its number, one whose number would be 0, and names that look like markup.
const QByteArray studioExport = "[GlobalLogics]\n"
                                "0x10 = Rood licht ; LF\n"
                                "[Logic.Studio]\n"
                                "0x30005 = Mic & Gast ; Key\n"
                                "0x20000 = Nul ; Key\n"
                                "0x21 = <b>Deur</b> ; GPI\n"
                                "0x22 = Fader 2 ; FS (Fader)\n"
                                "[Channels.Main]\n"
                                "1 = Mic 1 ; 0x22 ; 0x23\n"
                                "2 = Telefoon\n"
                                "[Channels.Tweede]\n"
                                "1 = Studio B\n"
                                "[Channels.Derde]\n"
                                "1 = Studio C\n";

// Owns one console control and the page on top of it. A test prepares the control first when it
// needs stored state, then hands it to open(); after that it works on the page's widgets and reads
// the result from the control.
class DHDSettingsTest : public ConsoleLink {
protected:
    void SetUp() override {
        ConsoleLink::SetUp();
        AppLanguage::shared().set("nl");
        // Each test gets its own empty folder to look for serial ports in, so ports of the machine
        // or of another test never show up in the lists.
        devices = TestEnvironment::home() + "/" + TestEnvironment::uniqueName("dev");
        QDir().mkpath(devices);
    }
    void TearDown() override {
        // The page holds a reference to the control and must be destroyed before it.
        page.reset();
        control.reset();
    }
    DHDSettings& open(std::unique_ptr<DHDControl> made = {}) {
        // Without an argument a fresh control is made; with one, the state prepared by the test is
        // what the page finds when it is built.
        control = made ? std::move(made) : make(nullptr, devices);
        page = std::make_unique<DHDSettings>(*control);
        page->resize(800, 640);
        page->show();
        return *page;
    }
    template <typename T> T* find(const QString& name, QWidget* in = nullptr) const {
        // Names such as "logic", "name" and "status" occur more than once on the page, so pass the
        // row or section as the second argument to get the right one.
        T* found = (in ? in : page.get())->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Shown on the page, as far as its own parts say (the page itself is on screen).
    bool visible(const QString& name) const { return find<QWidget>(name)->isVisibleTo(page.get()); }
    // The page redraws its tables on the next turn of the event loop.
    static bool shows(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }
    static void choose(QComboBox* picker, int index) {
        // setCurrentIndex alone does not emit activated, the signal Qt keeps for a user's choice,
        // so it is sent by hand.
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }
    static QStringList entries(QComboBox* picker) {
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i) texts << picker->itemText(i);
        return texts;
    }
    // Opens a list button's menu as a click would and hands it over.
    static QMenu* opened(QToolButton* button) {
        // The entries are read after this signal, so a menu that fills itself just before it opens
        // is complete.
        emit button->menu()->aboutToShow();
        return button->menu();
    }
    static QStringList titles(QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
        return texts;
    }
    // A snapshot of the rows that exist now. Rows come and go with a later redraw, so wait with
    // shows() after adding or deleting one.
    QList<DHDMappingRow*> mappingRows() const { return page->findChildren<DHDMappingRow*>(); }
    // The modal alert's button of that text, once it shows; what it said is kept.
    void answerAlert(const QString& button) {
        // A modal alert blocks the click that opens it, so call this before that click: the poll
        // is queued first and then runs inside the alert's own event loop, trying again every 10
        // ms until the alert is visible.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, button, poll] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible()) continue;
                // Text and default button are joined with a bar, so one comparison checks both
                // what is asked and what Return would do.
                alert = box->text() + "|" + box->defaultButton()->text();
                for (QAbstractButton* each : box->buttons())
                    if (each->text() == button) each->click();
                return;
            }
            QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(0, *poll);
    }
    // Picks the file in the import panel once it shows (none: cancels it).
    void answerPanel(const QString& path) {
        // Works like answerAlert and must also come before the click that opens the panel.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, path, poll] {
            if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                filters = panel->nameFilters();
                if (path.isEmpty()) panel->reject();
                else {
                    panel->selectFile(path);
                    // accept is protected in QFileDialog but public in QDialog. The call is
                    // virtual, so the file dialog's own version still runs and takes the selected
                    // file.
                    static_cast<QDialog*>(panel)->accept();
                }
                return;
            }
            QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(0, *poll);
    }
    void importFile(const QString& path) {
        // The answer is queued first, because the click does not return until the panel has
        // closed.
        answerPanel(path);
        find<QPushButton>("importExport")->click();
    }

    QString devices;
    std::unique_ptr<DHDControl> control;
    std::unique_ptr<DHDSettings> page;
    // Filled by answerAlert and answerPanel while the dialog is open, and read by the test after
    // it has closed.
    QString alert;
    QStringList filters;
};

TEST_F(DHDSettingsTest, TheTransportAndModelDecideWhichPartsShow) {
    DHDSettings& shown = open();
    // The tests choose a transport by its place in this list: 0 is serial, 1 is ECP over the
    // network, 2 is the Control API.
    EXPECT_EQ(entries(find<QComboBox>("transport")),
              QStringList({"Serieel (USB-serieel-adapter)", "Netwerk – ECP (TCP-poort 2008)",
                           "Netwerk – Control API (firmware 10.3+)"}));
    EXPECT_TRUE(visible("serialConnection"));
    EXPECT_FALSE(visible("networkConnection"));
    EXPECT_FALSE(visible("exportSection")) << "a serial RM3200D has no export";
    EXPECT_TRUE(visible("logicIDRow"));
    EXPECT_EQ(find<QLabel>("logicID")->text(), "0x10E0000");
    EXPECT_EQ(find<QLabel>("commands")->text(),
              "Commando's: PFL 0x1160000 · kanaal aan/uit 0x1020000 (afgeleid van wat de tafel stuurt)");

    // On the serial line the model decides about the export section; the other model has one.
    choose(find<QComboBox>("model"), 1);
    EXPECT_EQ(control->model(), DHDControl::Model::rm4200);
    EXPECT_TRUE(visible("exportSection"));
    choose(find<QComboBox>("model"), 0);
    EXPECT_FALSE(visible("exportSection"));

    // Over the network the export section shows although the model is back at the first one, so
    // either condition is enough.
    choose(find<QComboBox>("transport"), 1);
    EXPECT_EQ(control->transport(), DHDControl::Transport::ecpTCP);
    EXPECT_TRUE(visible("exportSection"));
    EXPECT_TRUE(visible("networkConnection"));
    EXPECT_FALSE(visible("serialConnection"));
    for (const char* apiOnly : {"apiTLS", "apiMixer", "tokenRow"}) EXPECT_FALSE(visible(apiOnly)) << apiOnly;
    EXPECT_TRUE(find<QLabel>("transportHelp")->text().startsWith("ECP via het netwerk"));

    // Only the Control API needs TLS, a mixer number and a token. It addresses faders directly, so
    // the logic ID row goes away.
    choose(find<QComboBox>("transport"), 2);
    for (const char* apiOnly : {"apiTLS", "apiMixer", "tokenRow"}) EXPECT_TRUE(visible(apiOnly)) << apiOnly;
    EXPECT_FALSE(visible("logicIDRow"));
    EXPECT_TRUE(find<QLabel>("transportHelp")->text().endsWith("Het token staat in de sleutelbos."));
    EXPECT_EQ(find<QLabel>("commands")->text(),
              "Control API: PFL en kanaal aan/uit gaan direct naar de fader in virtuele mixer 0.");
    auto* mixer = find<QSpinBox>("apiMixer");
    EXPECT_EQ(mixer->text(), "Virtuele mixer 0");
    // The mixer number runs from 0 to 7: a step down from 0 stays at 0, and nine steps up end at 7
    // instead of 9.
    mixer->stepDown();
    EXPECT_EQ(control->apiMixer(), 0);
    for (int i = 0; i < 9; ++i) mixer->stepUp();
    EXPECT_EQ(control->apiMixer(), 7);
    EXPECT_EQ(find<QLabel>("commands")->text(),
              "Control API: PFL en kanaal aan/uit gaan direct naar de fader in virtuele mixer 7.");
    EXPECT_FALSE(find<QPushButton>("refreshNames")->isEnabled()) << "no names without a connection";

    // Turned on without a host, the link says what is still missing. The status is looked up
    // inside the network section because its name alone does not single it out.
    choose(find<QComboBox>("transport"), 1);
    find<QCheckBox>("enabled")->click();
    EXPECT_TRUE(control->enabled());
    EXPECT_EQ(find<QLabel>("status", find<QWidget>("networkConnection"))->text(),
              "Vul het IP-adres van de core in");
    (void)shown;
}

TEST_F(DHDSettingsTest, AStoredPortThatIsNotAttachedStaysChosen) {
    // writeFile starts from the test's home, so only the last part of the folder's path is passed.
    // An empty ordinary file is enough to be listed as a port.
    writeFile(QFileInfo(devices).fileName() + "/ttyUSB0", {});
    auto made = make(nullptr, devices);
    made->refreshPorts();
    // This path lies outside the searched folder, so no refresh can ever find it.
    made->setPortPath("/dev/ttyUSB9");
    open(std::move(made));
    auto* port = find<QComboBox>("port");
    EXPECT_EQ(entries(port), QStringList({"Kies…", devices + "/ttyUSB0", "/dev/ttyUSB9 (niet gevonden)"}));
    EXPECT_EQ(port->currentText(), "/dev/ttyUSB9 (niet gevonden)");
    // A refresh must list the new file without touching the chosen port. The missing port stays at
    // the end, after those that were found.
    writeFile(QFileInfo(devices).fileName() + "/ttyACM0", {});
    find<QPushButton>("refreshPorts")->click();
    EXPECT_EQ(entries(port), QStringList({"Kies…", devices + "/ttyACM0", devices + "/ttyUSB0",
                                          "/dev/ttyUSB9 (niet gevonden)"}));
    EXPECT_EQ(port->currentText(), "/dev/ttyUSB9 (niet gevonden)");
    EXPECT_EQ(control->portPath(), "/dev/ttyUSB9");
    // Once nothing refers to the missing port any more, its entry disappears from the list.
    choose(port, 0);
    EXPECT_EQ(control->portPath(), "");
    EXPECT_EQ(entries(port), QStringList({"Kies…", devices + "/ttyACM0", devices + "/ttyUSB0"}));
}

TEST_F(DHDSettingsTest, TheTokenGoesToTheKeyringAndReturnInAnEmptyFieldRemovesIt) {
    KeyringSession::shared();
    // An empty text removes the token. The keyring is shared between tests, so the test starts by
    // clearing it.
    ASSERT_TRUE(DHDTokenStore::write(QString()));
    auto made = make(nullptr, devices);
    // The link is enabled before the page opens, so the status goes through what is missing step
    // by step: first the host, then the token.
    made->setTransport(DHDControl::Transport::controlAPI);
    made->setEnabled(true);
    open(std::move(made));
    auto* state = find<QLabel>("tokenState");
    EXPECT_EQ(state->text(), "geen token");
    EXPECT_EQ(state->palette().color(QPalette::WindowText), Theme::warn());
    auto* status = find<QLabel>("status", find<QWidget>("networkConnection"));
    EXPECT_EQ(status->text(), "Vul het IP-adres van de core in");
    // The host is stored as typed; Return reconnects, which the status shows.
    auto* host = find<QLineEdit>("host");
    // Each key already stores the host; only Return reconnects, so that no connection is tried for
    // every half-typed address.
    QTest::keyClicks(host, "127.0.0.1");
    EXPECT_EQ(control->host(), "127.0.0.1");
    QTest::keyClick(host, Qt::Key_Return);
    ASSERT_TRUE(shows([&] { return status->text().startsWith("Vul het DHD-token in"); }))
        << status->text().toStdString();

    auto* token = find<QLineEdit>("token");
    auto* store = find<QPushButton>("storeToken");
    EXPECT_EQ(token->echoMode(), QLineEdit::Password);
    // An empty field offers nothing to store, so the button waits for text.
    EXPECT_FALSE(store->isEnabled());
    // The blanks around the token must survive: it is stored without trimming, unlike the action
    // codes in their picker.
    QTest::keyClicks(token, " tok-3e1f9a ");
    ASSERT_TRUE(store->isEnabled());
    store->click();
    EXPECT_EQ(secretToolLookup(), " tok-3e1f9a ") << "stored as typed";
    EXPECT_EQ(state->text(), "token bewaard");
    // Reconnected: the client now has a token and tries the core.
    ASSERT_TRUE(shows([&] { return !status->text().startsWith("Vul het DHD-token in"); }));
    // Writes pending settings out first, so the check reads the file as it is on disk. The token
    // belongs only in the keyring, not in the settings file or the monitor log.
    Settings::sync();
    QFile stored(QSettings(QSettings::IniFormat, QSettings::UserScope, "Vorn", "Vorn Playout").fileName());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("tok-3e1f9a"));
    EXPECT_FALSE(control->monitor().join("\n").contains("tok-3e1f9a"));

    // Away and back: the draft is gone.
    choose(find<QComboBox>("transport"), 0);
    choose(find<QComboBox>("transport"), 2);
    EXPECT_EQ(token->text(), "");
    EXPECT_FALSE(store->isEnabled());
    // Return in an empty field is the way to remove a token, so both the keyring and the label
    // must end up without one.
    QTest::keyClick(token, Qt::Key_Return);
    EXPECT_EQ(secretToolLookup(), "");
    EXPECT_EQ(state->text(), "geen token");
    ASSERT_TRUE(shows([&] { return status->text().startsWith("Vul het DHD-token in"); }));
}

TEST_F(DHDSettingsTest, AKeyringThatCannotBeUsedIsSaidAndTheStateStays) {
    KeyringSession::shared();
    ASSERT_TRUE(DHDTokenStore::write("bewaard"));
    // The daemon stops after a token was written, so "not reachable" has to be told apart from "no
    // token".
    KeyringSession::shared().stopDaemon();
    auto made = make(nullptr, devices);
    made->setTransport(DHDControl::Transport::controlAPI);
    open(std::move(made));
    auto* state = find<QLabel>("tokenState");
    EXPECT_EQ(state->text(), "sleutelbos niet bereikbaar");
    EXPECT_EQ(state->palette().color(QPalette::WindowText), Theme::warn());
    // Failing to read only changes the state label; the separate problem line waits until storing
    // was tried and failed.
    EXPECT_FALSE(visible("tokenProblem"));
    QTest::keyClicks(find<QLineEdit>("token"), "nieuw");
    find<QPushButton>("storeToken")->click();
    EXPECT_TRUE(visible("tokenProblem"));
    EXPECT_EQ(find<QLabel>("tokenProblem")->text(), "Niet bewaard: de sleutelbos is niet te schrijven.");
    EXPECT_EQ(state->text(), "sleutelbos niet bereikbaar");
    // With the daemon back, the old token must still be there: the failed attempt neither changed
    // nor removed it.
    KeyringSession::shared().startDaemon();
    EXPECT_EQ(secretToolLookup(), "bewaard");
    // Leaves the shared keyring empty for the tests that follow.
    ASSERT_TRUE(DHDTokenStore::write(QString()));
}

TEST_F(DHDSettingsTest, ImportingAnExportShowsItsSummaryMixersAndErrors) {
    auto made = make(nullptr, devices);
    // On the serial line this model has an export section, which the default one lacks.
    made->setModel(DHDControl::Model::rm4200);
    open(std::move(made));
    EXPECT_FALSE(visible("exportSummary"));
    EXPECT_FALSE(visible("exportMixer"));
    EXPECT_FALSE(visible("clearExport"));

    // An empty path makes the poll cancel the panel. The file filters are recorded on the way.
    answerPanel({});
    find<QPushButton>("importExport")->click();
    EXPECT_EQ(filters,
              QStringList({"DHD Toolbox-export (*.dpx)", "Alle bestanden (*)", "Tekstbestanden (*.txt)"}));
    EXPECT_FALSE(control->consoleExport());
    EXPECT_FALSE(visible("exportError")) << "a cancelled panel changes nothing";

    const QString notAnExport = "Geen logics of kanalen gevonden. Is dit een \"Ext. DHD AudioID/LogicID "
                                "Export (*.dpx)\" uit DHD Toolbox?";
    // A readable text file without a single logic or channel is refused, with a message that names
    // the expected kind of export.
    importFile(writeFile("notes.txt", "gewone tekst\n"));
    auto* error = find<QLabel>("exportError");
    EXPECT_TRUE(visible("exportError"));
    EXPECT_EQ(error->text(), notAnExport);
    EXPECT_EQ(error->palette().color(QPalette::WindowText), Theme::onAir());

    importFile(writeFile("studio.dpx", studioExport));
    ASSERT_TRUE(control->consoleExport());
    EXPECT_FALSE(visible("exportError"));
    // The five logics are the global one and the four of the studio group, the one numbered 0
    // included. Channels are counted for the chosen mixer only, so the two of "Main" become one
    // when "Derde" is chosen below.
    EXPECT_EQ(find<QLabel>("exportSummary")->text(), "studio.dpx: 5 logics, 2 kanalen");
    auto* mixer = find<QComboBox>("exportMixer");
    EXPECT_TRUE(visible("exportMixer"));
    EXPECT_EQ(entries(mixer), QStringList({"Main", "Tweede", "Derde"}));
    choose(mixer, 2);
    EXPECT_EQ(control->exportMixer(), 2);
    // The default of -1 would show that nothing was stored.
    EXPECT_EQ(Settings::integer(DHDControl::Keys::exportMixer, -1), 2);
    EXPECT_EQ(find<QLabel>("exportSummary")->text(), "studio.dpx: 5 logics, 1 kanalen");

    importFile(writeFile("notes.txt", "gewone tekst\n"));
    EXPECT_TRUE(control->consoleExport()) << "a failed import keeps the export";
    // Clearing removes the stored copy as well, otherwise the export would be back at the next
    // start. It does not touch the error of the failed import before it.
    find<QPushButton>("clearExport")->click();
    EXPECT_FALSE(control->consoleExport());
    EXPECT_FALSE(Settings::contains(DHDControl::Keys::exportData));
    EXPECT_FALSE(visible("exportSummary"));
    EXPECT_EQ(error->text(), notAnExport) << "the error stays until a good import";
    EXPECT_TRUE(visible("exportError"));

    // One mixer: no mixer picker.
    importFile(writeFile("one.dpx", "[Channels.Main]\n1 = Mic 1\n"));
    EXPECT_FALSE(visible("exportMixer"));
}

TEST_F(DHDSettingsTest, TestButtonsSendOnlyWholeNumbersAndTheMonitorFollows) {
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    open(openOn(console));
    // Throws away what opening the link has sent, so that later reads hold only the bytes of the
    // test buttons.
    console.drain();
    auto* logic = find<QLineEdit>("testLogic");
    auto* on = find<QPushButton>("testOn");
    // Everything but plain ASCII digits with at most one sign is refused, blanks on either side
    // included. 0 is no valid logic, 99999999999 does not fit in 32 bits, and the last but one
    // uses full-width digits, which a Unicode-aware check would accept as numbers.
    for (const char* nothing : {" 12 ", "12a", "", "99999999999", "0", "+-12", "１２", "12 "}) {
        logic->setText(QString::fromUtf8(nothing));
        on->click();
        EXPECT_TRUE(console.drain().empty()) << nothing;
    }
    logic->setText("12");
    on->click();
    // The expected payload holds the logic number in two bytes, high byte first, and then the
    // state: 12 on is 00 0C 01 and 12 off is 00 0C 00.
    const Bytes on12 = DHDSerial::frame(DHDModel::rm3200, DHDControl::defaultLogicID, {0x00, 0x0C, 0x01},
                                        ChecksumVariant::crcShiftFirstMSB);
    EXPECT_EQ(console.read(on12.size()), on12);
    // A single plus sign is allowed and sends the same number as "12".
    logic->setText("+12");
    find<QPushButton>("testOff")->click();
    const Bytes off12 = DHDSerial::frame(DHDModel::rm3200, DHDControl::defaultLogicID, {0x00, 0x0C, 0x00},
                                         ChecksumVariant::crcShiftFirstMSB);
    EXPECT_EQ(console.read(off12.size()), off12);

    auto* monitor = find<QPlainTextEdit>("monitor");
    EXPECT_TRUE(monitor->toPlainText().endsWith("→ logic 12 uit"));
    EXPECT_EQ(monitor->font().pointSize(), 11);
    EXPECT_TRUE(monitor->isReadOnly());
    find<QPushButton>("clearMonitor")->click();
    EXPECT_TRUE(control->monitor().isEmpty());
    EXPECT_EQ(monitor->toPlainText(), "");
    // Forty lines are more than the view can hold, so the scroll bar gets a range and must stand
    // at its end: the newest line stays in sight.
    for (int i = 0; i < 40; ++i) control->log(QString("regel %1").arg(i));
    EXPECT_TRUE(monitor->toPlainText().endsWith("regel 39"));
    EXPECT_GT(monitor->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(monitor->verticalScrollBar()->value(), monitor->verticalScrollBar()->maximum());
}

TEST_F(DHDSettingsTest, ANewMappingLearnsFromTheNextConsoleInput) {
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    open(openOn(console));
    // Adding a mapping starts learning for it at once, so the new row shows the prompt in place of
    // its number field.
    find<QPushButton>("addMapping")->click();
    ASSERT_TRUE(shows([&] { return mappingRows().size() == 1; }));
    DHDMappingRow* row = mappingRows().front();
    EXPECT_TRUE(shows([&] { return find<QLabel>("learnPrompt", row)->isVisible(); }));
    EXPECT_EQ(find<QLabel>("learnPrompt", row)->text(), "beweeg fader / druk knop…");
    EXPECT_FALSE(find<QSpinBox>("logic", row)->isVisibleTo(page.get()));
    EXPECT_EQ(find<QPushButton>("learn", row)->text(), "Stop");

    // The first logic message from the console ends the learning, and its number 5 lands in the
    // mapping and in the row.
    console.write(logic5On);
    ASSERT_TRUE(shows([&] { return !control->learning(); }));
    ASSERT_TRUE(shows([&] { return find<QSpinBox>("logic", row)->isVisibleTo(page.get()); }));
    EXPECT_EQ(find<QSpinBox>("logic", row)->value(), 5);
    EXPECT_EQ(find<QPushButton>("learn", row)->text(), "Leer");
    EXPECT_EQ(control->mappings().front().logic, 5);

    // Learning moves to another row; Stop ends it and leaves the mapping as it is.
    find<QPushButton>("addMapping")->click();
    ASSERT_TRUE(shows([&] { return mappingRows().size() == 2; }));
    find<QPushButton>("learn", mappingRows()[0])->click();
    // learning() holds the identifier of one mapping, so starting it for the first row ends it for
    // the second.
    EXPECT_EQ(control->learning(), control->mappings()[0].id);
    ASSERT_TRUE(shows([&] { return find<QPushButton>("learn", mappingRows()[0])->text() == "Stop"; }));
    EXPECT_EQ(find<QPushButton>("learn", mappingRows()[1])->text(), "Leer");
    find<QPushButton>("learn", mappingRows()[0])->click();
    EXPECT_FALSE(control->learning());
    EXPECT_EQ(control->mappings().front().logic, 5);

    // The actions are the shared pickers; the delete removes the row.
    ActionPicker* onAction = find<ActionPicker>("onAction", mappingRows()[0]);
    choose(onAction, onAction->findData("STARTA"));
    EXPECT_EQ(control->mappings().front().onAction, "STARTA");
    // The control drops the mapping; the row itself disappears with the next redraw, hence the
    // wait.
    find<QToolButton>("delete", mappingRows()[1])->click();
    ASSERT_TRUE(shows([&] { return mappingRows().size() == 1; }));
    EXPECT_EQ(control->mappings().size(), 1);
}

TEST_F(DHDSettingsTest, LogicMenusOfferTheExportInTheirOrder) {
    auto made = make(nullptr, devices);
    // importExport returns its error, so an empty result means that the import worked.
    ASSERT_FALSE(made->importExport(writeFile("studio.dpx", studioExport)));
    DHDMapping mapping;
    made->setMappings({mapping});
    made->setOutputs({DHDOutput{}});
    open(std::move(made));
    QWidget* incoming = mappingRows().front();
    // An output row carries the output's UUID, without braces, as its object name. value(0) gives
    // null instead of failing when there is no such row, and the assertion below catches that.
    QWidget* outgoing =
        find<QWidget>("outputs")
            ->findChildren<QWidget*>(control->outputs().front().id.toString(QUuid::WithoutBraces))
            .value(0);
    ASSERT_NE(outgoing, nullptr);

    // An incoming row lists channels and faders first and global logics last, an outgoing row
    // starts with the global logics. The order in the file, which begins with the global group,
    // counts for neither.
    QMenu* in = opened(find<DHDLogicMenu>("logicMenu", incoming));
    EXPECT_EQ(titles(in), QStringList({"Kanalen en faders (FS, PFL, FF)", "Logic functions (LF)", "Toetsen",
                                       "GPI", "Global logics (GL)"}));
    // The number is the low 16 bits of the identifier: 0x30005 is offered as 5, while 0x20000
    // gives 0 and is left out. menuText guards the "&", which a Qt menu would take for a shortcut
    // mark.
    QMenu* keys = in->actions()[2]->menu();
    EXPECT_EQ(titles(keys), QStringList({menuText("5: Mic & Gast")})) << "an entry numbered 0 is not offered";
    EXPECT_EQ(titles(in->actions()[3]->menu()), QStringList({"33: <b>Deur</b>"}));
    keys->actions().front()->trigger();
    EXPECT_EQ(control->mappings().front().logic, 5);
    ASSERT_TRUE(shows([&] { return find<QLabel>("name", incoming)->text() == "Mic & Gast"; }));
    // With the text format fixed, a name like "<b>Deur</b>" appears with its tags instead of in
    // bold.
    EXPECT_EQ(find<QLabel>("name", incoming)->textFormat(), Qt::PlainText);

    QMenu* out = opened(find<DHDLogicMenu>("logicMenu", outgoing));
    EXPECT_EQ(titles(out), QStringList({"Global logics (GL)", "Kanalen en faders (FS, PFL, FF)",
                                        "Logic functions (LF)", "Toetsen", "GPI"}));
    // The only global logic in the export is 0x10, which is 16.
    out->actions()[0]->menu()->actions().front()->trigger();
    EXPECT_EQ(control->outputs().front().logic, 16);
    ASSERT_TRUE(shows([&] { return find<QLabel>("name", outgoing)->text() == "Rood licht"; }));

    // The control API names its own inputs: no logic menus, a source picker, the fader labels.
    control->setTransport(DHDControl::Transport::controlAPI);
    ASSERT_TRUE(shows([&] { return find<QComboBox>("source", incoming)->isVisibleTo(page.get()); }));
    EXPECT_FALSE(find<QWidget>("logicMenu", incoming)->isVisibleTo(page.get()));
    EXPECT_FALSE(find<QWidget>("logicMenu", outgoing)->isVisibleTo(page.get()));
    auto* source = find<QComboBox>("source", incoming);
    EXPECT_EQ(entries(source), QStringList({"Logic", "Faderstart", "PFL-toets", "Kanaal aan"}));
    choose(source, 1);
    EXPECT_EQ(control->mappings().front().source, "faderstart");
    // The plain logic is stored as no source at all, so choosing it again clears the field instead
    // of writing a word.
    choose(source, 0);
    EXPECT_EQ(control->mappings().front().source, std::nullopt);
}

TEST_F(DHDSettingsTest, ALargeExportWithAwkwardNamesIsShownAsPlainText) {
    DHDExport large;
    large.fileName = "groot.dpx";
    for (uint32_t i = 1; i <= 3000; ++i)
        large.logics << DHDExport::Logic{i, QString("Logic %1").arg(i), "Key", false};
    // Numbers start at 1 and the list at 0, so index 6 is logic 7 and index 7 is logic 8.
    large.logics[6].name = "Mic\nGast";
    large.logics[7].name = QString::fromUtf8("\u05D0\u05D5\u05E8 & <i>x</i>");
    auto made = make(nullptr, devices);
    // setExport takes the export directly, without a file to parse.
    made->setExport(large);
    DHDMapping mapping;
    mapping.logic = 7;
    made->setMappings({mapping});
    open(std::move(made));
    DHDMappingRow* row = mappingRows().front();
    // The label has one line, so the line break turns into a blank; the tooltip keeps the name as
    // it is in the export.
    EXPECT_EQ(find<QLabel>("name", row)->text(), "Mic Gast");
    EXPECT_EQ(find<QLabel>("name", row)->toolTip(), "Mic\nGast");
    QMenu* menu = opened(find<DHDLogicMenu>("logicMenu", row));
    // All logics are of the same kind, so there is one group, and it holds the full 3000 without a
    // cut.
    ASSERT_EQ(menu->actions().size(), 1);
    const QList<QAction*> entries = menu->actions().front()->menu()->actions();
    ASSERT_EQ(entries.size(), 3000);
    EXPECT_EQ(entries[6]->text(), "7: Mic Gast");
    // The ampersand is doubled for the menu only. After the choice the label shows the name
    // itself, with a single one.
    EXPECT_EQ(entries[7]->text(), QString::fromUtf8("8: \u05D0\u05D5\u05E8 && <i>x</i>"));
    entries[7]->trigger();
    ASSERT_TRUE(shows([&] { return find<QLabel>("name", row)->text() == large.logics[7].name; }));
}

TEST_F(DHDSettingsTest, MappingRowsShowTheirSourceAndNumberWithoutRewritingThem) {
    auto made = make(nullptr, devices);
    ASSERT_FALSE(made->importExport(writeFile("studio.dpx", studioExport)));
    QList<DHDMapping> list;
    for (const std::optional<QString>& source :
         {std::optional<QString>(), std::optional<QString>("faderstart"), std::optional<QString>("onzin")}) {
        // Three sources: none, a known one, and a word that the page does not know. All get logic
        // 70000, which is more than the field's maximum of 65535.
        DHDMapping mapping;
        mapping.source = source;
        mapping.logic = 70000;
        list << mapping;
    }
    made->setMappings(list);
    open(std::move(made));
    const auto rows = mappingRows();
    ASSERT_EQ(rows.size(), 3);
    for (DHDMappingRow* row : rows) {
        EXPECT_EQ(find<QSpinBox>("logic", row)->value(), 65535);
        EXPECT_FALSE(find<QComboBox>("source", row)->isVisibleTo(page.get()))
            << "serial: the word Logic only";
    }
    // An unknown source reads as a logic and gets the menu; the fader start does not.
    EXPECT_TRUE(find<QWidget>("logicMenu", rows[0])->isVisibleTo(page.get()));
    EXPECT_FALSE(find<QWidget>("logicMenu", rows[1])->isVisibleTo(page.get()));
    EXPECT_TRUE(find<QWidget>("logicMenu", rows[2])->isVisibleTo(page.get()));
    ActionPicker* off = find<ActionPicker>("offAction", rows[2]);
    // An edit of another field writes the mapping back, and neither the clamped number nor the
    // replaced source may slip in with it.
    choose(off, off->findData("STOPA"));
    EXPECT_EQ(control->mappings()[2].logic, 70000) << "showing a number never writes it";
    EXPECT_EQ(control->mappings()[2].source, "onzin");

    control->setTransport(DHDControl::Transport::controlAPI);
    ASSERT_TRUE(shows([&] { return find<QComboBox>("source", rows[0])->isVisibleTo(page.get()); }));
    // The word has no object name, so it is found by its text among the labels of the row.
    const auto faderWord = [&](DHDMappingRow* row) {
        for (QLabel* label : row->findChildren<QLabel*>())
            if (label->text() == "fader") return label->isVisibleTo(page.get());
        return false;
    };
    EXPECT_FALSE(faderWord(rows[0]));
    // Only the fader start counts faders; the mapping without a source and the one with the
    // unknown word both read as a logic.
    EXPECT_TRUE(faderWord(rows[1]));
    EXPECT_FALSE(faderWord(rows[2]));
    EXPECT_EQ(find<QComboBox>("source", rows[2])->currentText(), "Logic");
}

TEST_F(DHDSettingsTest, PlayersFollowTheirFaderOrExportChannel) {
    auto made = make(nullptr, devices);
    ASSERT_FALSE(made->importExport(writeFile("studio.dpx", studioExport)));
    QList<DHDPlayerLink> links = made->links();
    // A new control already has a link for each of the eight players and buses, in the order of
    // the names checked below.
    ASSERT_EQ(links.size(), 8);
    links[1].fader = 70000;
    made->setLinks(links);
    open(std::move(made));
    QStringList names;
    // The names are in the first column of the grid, from row 1 up to and including row 8.
    for (int row = 1; row <= 8; ++row)
        names << qobject_cast<QLabel*>(qobject_cast<QGridLayout*>(find<QWidget>("playerGrid")->layout())
                                           ->itemAtPosition(row, 0)
                                           ->widget())
                     ->text();
    EXPECT_EQ(names, QStringList({"Player A", "Player B", "Cart 1", "Cart 2", "Cart 3", "Cart 4", "Jingles",
                                  "PFL / preview (editor)"}));

    // The widget names count from 1, the list of links from 0: "fader1" belongs to links()[0].
    QWidget* a = find<QWidget>("fader1");
    auto* fader = find<QSpinBox>("fader", a);
    EXPECT_TRUE(fader->toolTip().startsWith("1 = fader 1"));
    QMenu* channels = opened(find<QToolButton>("channelMenu", a));
    EXPECT_EQ(titles(channels),
              QStringList({"Fadernummer (zelf invullen)", "—", "Kanaal 1: Mic 1", "Kanaal 2: Telefoon"}));
    // Entry 0 is the plain fader number and entry 1 the separator, so entry 3 is channel 2.
    channels->actions()[3]->trigger();
    EXPECT_EQ(control->links()[0].fader, 2);
    EXPECT_EQ(control->links()[0].byChannel, true);
    ASSERT_TRUE(shows([&] { return fader->value() == 2 && fader->toolTip().startsWith("Kanaalnummer"); }));
    EXPECT_EQ(find<QLabel>("name", a)->text(), control->faderName(2, true).value_or("?"));
    // Going back clears the channel flag altogether instead of storing false. The menu is opened
    // again first, so that it is filled anew.
    opened(find<QToolButton>("channelMenu", a))->actions()[0]->trigger();
    EXPECT_EQ(control->links()[0].byChannel, std::nullopt);
    EXPECT_EQ(control->links()[0].fader, 2) << "the number stays, read as a fader";

    // Player B's hand-edited fader shows clamped and survives an edit of its toggles.
    EXPECT_EQ(find<QSpinBox>("fader", find<QWidget>("fader2"))->value(), 65535);
    // The toggle writes the whole link back; the stored 70000 must survive although the field
    // shows 65535.
    find<QCheckBox>("channelOnOff2")->click();
    EXPECT_TRUE(control->links()[1].channelOnOff);
    EXPECT_EQ(control->links()[1].fader, 70000);

    // The channel menu needs both an export and a transport that works with its numbers. It goes
    // with the Control API, returns on the serial line, and goes again when the export is removed.
    control->setTransport(DHDControl::Transport::controlAPI);
    ASSERT_TRUE(shows([&] { return !find<QWidget>("channelMenu", a)->isVisibleTo(page.get()); }));
    control->setTransport(DHDControl::Transport::serial);
    ASSERT_TRUE(shows([&] { return find<QWidget>("channelMenu", a)->isVisibleTo(page.get()); }));
    control->setExport(std::nullopt);
    ASSERT_TRUE(shows([&] { return !find<QWidget>("channelMenu", a)->isVisibleTo(page.get()); }));
}

TEST_F(DHDSettingsTest, OutgoingRowsAndClearingAll) {
    auto made = make(nullptr, devices);
    made->setModel(DHDControl::Model::rm4200);
    ASSERT_FALSE(made->importExport(writeFile("studio.dpx", studioExport)));
    made->setMappings({row(5, "STARTA")});
    open(std::move(made));
    find<QPushButton>("addOutput")->click();
    ASSERT_EQ(control->outputs().size(), 1);
    const QString id = control->outputs().front().id.toString(QUuid::WithoutBraces);
    // Unlike the control, which has the new output at once, the page gets its row with a later
    // redraw.
    ASSERT_TRUE(shows([&] { return page->findChild<QWidget*>(id) != nullptr; }));
    QWidget* output = page->findChild<QWidget*>(id);
    EXPECT_EQ(find<QComboBox>("event", output)->currentText(), "Player A speelt");
    EXPECT_EQ(find<QComboBox>("event", output)->count(), 18);
    EXPECT_EQ(find<QSpinBox>("logic", output)->value(), 0);
    EXPECT_EQ(control->outputs().front().logic, 0);
    // The value goes straight to the control. 33 is 0x21 in the export, and its name shows with
    // the tags as plain text.
    find<QSpinBox>("logic", output)->setValue(33);
    EXPECT_EQ(control->outputs().front().logic, 33);
    ASSERT_TRUE(shows([&] { return find<QLabel>("name", output)->text() == "<b>Deur</b>"; }));

    // Cancelling first: the outputs, the mappings and the export all have to survive the question.
    answerAlert("Annuleer");
    find<QPushButton>("clearAll")->click();
    EXPECT_EQ(alert, "Alle DHD-instellingen wissen?|Alles wissen");
    EXPECT_EQ(control->outputs().size(), 1);
    EXPECT_EQ(control->mappings().size(), 1);
    EXPECT_TRUE(control->consoleExport());
    answerAlert("Alles wissen");
    find<QPushButton>("clearAll")->click();
    EXPECT_TRUE(control->outputs().isEmpty());
    EXPECT_TRUE(control->mappings().isEmpty());
    EXPECT_FALSE(control->consoleExport());
    // Both kinds of rows have to leave the page too, not only the lists in the control.
    ASSERT_TRUE(shows([&] { return mappingRows().isEmpty() && !page->findChild<QWidget*>(id); }));

    find<QPushButton>("addPFLOutputs")->click();
    EXPECT_FALSE(control->outputs().isEmpty());
    // The list was just emptied, so the two mappings come from the template alone.
    find<QPushButton>("addPlayerTemplate")->click();
    EXPECT_EQ(control->mappings().size(), 2);
    ASSERT_TRUE(shows([&] { return mappingRows().size() == 2; }));
}

// With the pointer resting over the tables, the wheel scrolls the page past their pickers
// and number fields; only a field that has the focus steps.
TEST_F(DHDSettingsTest, TheWheelScrollsThePagePastTheTablesAndStepsOnlyAFocusedField) {
    auto made = make(nullptr, devices);
    QList<DHDMapping> mappings;
    QList<DHDOutput> outputs;
    // Eight rows in each table make the page taller than its window, so there is something to
    // scroll.
    for (int i = 1; i <= 8; ++i) {
        mappings << row(i, "OFFAIR", "STOPA");
        DHDOutput output;
        output.logic = 5;
        outputs << output;
    }
    made->setMappings(mappings);
    made->setOutputs(outputs);
    open(std::move(made));
    page->activateWindow();
    // Focus only counts in an active window. It is then given to the page itself, so that no field
    // holds it at the start.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->setFocus();
    // The stored texts are compared as a whole, so a change in any row shows, not only in the one
    // under the pointer.
    const QString storedMappings = *Settings::text(DHDControl::Keys::mappings);
    const QString storedOutputs = *Settings::text(DHDControl::Keys::outputs);
    QScrollBar* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
    const auto unchanged = [&] {
        EXPECT_EQ(Settings::text(DHDControl::Keys::mappings), storedMappings);
        EXPECT_EQ(Settings::text(DHDControl::Keys::outputs), storedOutputs);
        // The wheel must not move the focus either, or the next turn would step the field after
        // all.
        EXPECT_EQ(QApplication::focusWidget(), page.get());
    };

    ActionPicker* picker = find<ActionPicker>("onAction", mappingRows().front());
    page->findChild<QScrollArea*>()->ensureWidgetVisible(picker);
    // Read after the picker was brought into view, since that scrolls the page itself.
    int scrolled = bar->value();
    turnWheelOver(*picker, 40);
    EXPECT_GT(bar->value(), scrolled);
    unchanged();

    QWidget* output = page->findChild<QWidget*>(outputs.back().id.toString(QUuid::WithoutBraces));
    auto* logic = find<QSpinBox>("logic", output);
    page->findChild<QScrollArea*>()->ensureWidgetVisible(logic);
    scrolled = bar->value();
    // Negative turns scroll up, away from the end of the page where the last output is.
    turnWheelOver(*logic, -25);
    EXPECT_LT(bar->value(), scrolled);
    unchanged();

    page->findChild<QScrollArea*>()->ensureWidgetVisible(logic);
    logic->setFocus(Qt::TabFocusReason);
    scrolled = bar->value();
    // The same upward turn over the focused field raises its number from 5 to 6, and the page
    // stays where it is.
    turnWheelOver(*logic, -1);
    EXPECT_EQ(control->outputs().back().logic, 6);
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(DHDSettingsTest, TheEnglishPage) {
    AppLanguage::shared().set("en");
    open();
    EXPECT_EQ(find<QCheckBox>("enabled")->text(), "DHD link on");
    EXPECT_EQ(find<QPushButton>("addMapping")->text(), "Add mapping");
    // The language is shared by the whole program, so it is put back for the tests that follow.
    AppLanguage::shared().set("nl");
}

} // namespace
} // namespace vorn::test
