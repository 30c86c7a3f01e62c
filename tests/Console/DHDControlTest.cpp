/*
 * Drives DHDControl from both ends and checks what a user, the console or the settings store would
 * see. Bytes written on the console side of a pty come back as acknowledgements, monitor lines,
 * logicChanged signals and pressed actions, while commands travel the other way and are read as
 * whole frames. Tests about mappings skip the serial line and feed handleBlock or processInput,
 * with the shared OnAir flag as the visible effect of an action. Stored forms are tested by
 * filling Settings first and constructing a control afterwards, because construction is when lists
 * are read, repaired and written back. Settings, OnAir, AppLog and AppLanguage are shared by the
 * whole process, so a test must reset or measure around whatever it changes there.
 */
#include "Console/DHDControl.h"

#include "ConsoleLinkCase.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/KeptCopy.h"
#include "Core/JsonFields.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::ConsoleLink;
using vorn::test::logic5On;
using vorn::test::PtyConsole;
using vorn::test::StationRig;
using Bytes = std::vector<uint8_t>;
using Keys = DHDControl::Keys;

namespace {

// Construction by itself fills the store: nothing is set on the control here, yet the three list
// keys hold text afterwards.
TEST_F(ConsoleLink, NothingStoredGivesTheDefaultsAndStoresOneLinkPerBus) {
    auto control = make();
    EXPECT_FALSE(control->enabled());
    EXPECT_EQ(control->status(), "Uit");
    EXPECT_EQ(control->transport(), DHDControl::Transport::serial);
    EXPECT_EQ(control->model(), DHDControl::Model::rm3200);
    EXPECT_EQ(control->logicID(), 0x010E0000u);
    EXPECT_TRUE(control->apiTLS());
    EXPECT_EQ(control->checksumInfo(), "Nog geen berichten ontvangen");
    EXPECT_FALSE(control->connected());
    ASSERT_EQ(control->links().size(), 8);
    // An unlinked bus has fader 0, pfl on and channelOnOff off, as the stored text below spells
    // out. The position in links() follows allBusIDs(), which other tests rely on when they index
    // a link by number.
    for (qsizetype i = 0; i < 8; ++i) EXPECT_EQ(control->links()[i], DHDPlayerLink::unlinked(allBusIDs()[i]));
    // The stored form, whole: every key of every link.
    QStringList stored;
    // The bus names are written out instead of taken from allBusIDs(), so a changed name or order
    // in the stored form fails here. An unlinked row has no "byChannel" key at all, which differs
    // from a row that stores it as false.
    for (const char* bus : {"playerA", "playerB", "cart1", "cart2", "cart3", "cart4", "jingles", "preview"})
        stored << QStringLiteral("{\"bus\":\"%1\",\"channelOnOff\":false,\"fader\":0,\"pfl\":true}").arg(bus);
    EXPECT_EQ(Settings::text(Keys::links), "[" + stored.join(',') + "]");
    EXPECT_EQ(Settings::text(Keys::mappings), QStringLiteral("[]"));
    EXPECT_EQ(Settings::text(Keys::outputs), QStringLiteral("[]"));
}

TEST_F(ConsoleLink, StoredValuesOfTheWrongFormReadAsTheDefaults) {
    // Names are matched with their case: "RM4200" falls back to rm3200, while "rm4200" further
    // down is accepted.
    Settings::setText(Keys::model, QStringLiteral("RM4200"));
    Settings::setText(Keys::transport, QStringLiteral("usb"));
    Settings::setText(Keys::apiTLS, QStringLiteral("ja"));
    // One more than 32 bits can hold. Cutting it to its low 32 bits would give identifier 0, so
    // the expected default shows that the range is checked before the value is narrowed.
    Settings::setInteger(Keys::logicID, 0x100000000LL);
    // Digits alone are not enough: the number is too large for a 32-bit integer and reads as 0.
    Settings::setText(Keys::apiMixer, QStringLiteral("99999999999"));
    auto control = make();
    EXPECT_EQ(control->model(), DHDControl::Model::rm3200);
    EXPECT_EQ(control->transport(), DHDControl::Transport::serial);
    EXPECT_TRUE(control->apiTLS());
    EXPECT_EQ(control->logicID(), 0x010E0000u);
    EXPECT_EQ(control->apiMixer(), 0);

    Settings::setText(Keys::model, QStringLiteral("rm4200"));
    Settings::setText(Keys::transport, QStringLiteral("ecpTCP"));
    // The largest 32-bit value is still accepted, which together with the refused 0x100000000 pins
    // the upper bound from both sides.
    Settings::setInteger(Keys::logicID, 0xFFFFFFFFLL);
    auto second = make();
    EXPECT_EQ(second->model(), DHDControl::Model::rm4200);
    EXPECT_EQ(second->transport(), DHDControl::Transport::ecpTCP);
    EXPECT_EQ(second->logicID(), 0xFFFFFFFFu);
}

// A list that does not read counts as absent and is kept aside by the start that finds
// it; the next bad value goes beside that copy, never over it.
TEST_F(ConsoleLink, EveryUnreadableListIsKeptBesideTheEarlierCopies) {
    // A well-formed id keeps the id from being the reason a row is refused; the fault lies in the
    // other fields.
    const QString id = JsonFields::idText(QUuid::createUuid());
    const QString noList = QStringLiteral("{not json");
    struct Case {
        QString key;
        QString unreadable;
    };
    // All three texts are valid JSON and fail on their content. The mapping lacks "offAction",
    // which the readable row in the next test has, the output names an event that does not exist,
    // and the link names an unknown bus.
    const std::vector<Case> cases{
        {Keys::mappings, QStringLiteral("[{\"id\":\"%1\",\"logic\":4,\"onAction\":\"STARTA\"}]").arg(id)},
        {Keys::outputs, QStringLiteral("[{\"id\":\"%1\",\"event\":\"cPlaying\",\"logic\":1}]").arg(id)},
        {Keys::links, QStringLiteral("[{\"bus\":\"playerZ\",\"fader\":1}]")},
    };
    for (const Case& c : cases) {
        // gtest runs SetUp once per test, not once per loop pass. Calling it again removes the
        // list and its copies, so that each key starts its copy names from the first one.
        SetUp();
        const std::string name = c.key.toStdString();
        // The log outlives the controls and already holds lines of earlier tests, so the search
        // below starts at this index.
        const qsizetype linesBefore = AppLog::shared().lines().size();
        Settings::setText(c.key, c.unreadable);
        // The control is dropped at once; constructing it is enough to move the unreadable value
        // to the first copy name and store a readable list under the key.
        make();
        Settings::setText(c.key, noList);
        const auto control = make();
        // After two starts the first bad value still sits under the first name and the second
        // under name 2. Name 3 must be free, or a start would have made a copy too many.
        EXPECT_EQ(Settings::text(KeptCopy::name(c.key)), c.unreadable) << name;
        EXPECT_EQ(Settings::text(KeptCopy::name(c.key, 2)), noList) << name;
        EXPECT_FALSE(Settings::contains(KeptCopy::name(c.key, 3))) << name;
        EXPECT_NE(Settings::text(c.key), noList) << name << ": the list the program holds is stored";
        QStringList told; // the lines that name a copy, in either language
        for (qsizetype i = linesBefore; i < AppLog::shared().lines().size(); ++i)
            if (AppLog::shared().lines()[i].text.contains(KeptCopy::name(c.key))) told << AppLog::shared().lines()[i].text;
        // An ASSERT, because told[0] and told[1] are read next and would be out of range with
        // fewer lines. Searching for the first copy's name is expected to find the second copy's
        // line as well.
        ASSERT_EQ(told.size(), 2) << name;
        EXPECT_TRUE(told[0].endsWith(KeptCopy::name(c.key))) << name;
        EXPECT_TRUE(told[1].endsWith(KeptCopy::name(c.key, 2))) << name;
    }
    EXPECT_TRUE(make()->mappings().isEmpty());
}

// A value far longer than any list the program writes is not parsed at all, though it
// would read: it is kept aside as it is, and the list counts as absent.
TEST_F(ConsoleLink, AnOverlongListIsKeptAsideUnparsed) {
    const QString readable = QStringLiteral("[{\"id\":\"%1\",\"logic\":4,\"onAction\":\"STARTA\",\"offAction\":\"\"}]")
                                 .arg(JsonFields::idText(QUuid::createUuid()));
    Settings::setText(Keys::mappings, readable);
    // Shows that the text is readable at its normal length, so the refusal further down cannot
    // come from its content.
    ASSERT_EQ(make()->mappings().size(), 1);
    // Spaces after the closing bracket leave the JSON valid. The text is now longer than the limit
    // by exactly the length of the readable part, and length is the one thing that changed.
    const QString overlong = readable + QString(Settings::maximumJsonLength, QLatin1Char(' '));
    Settings::setText(Keys::mappings, overlong);
    EXPECT_TRUE(make()->mappings().isEmpty());
    EXPECT_EQ(Settings::text(KeptCopy::name(Keys::mappings)), overlong);
    EXPECT_EQ(Settings::text(Keys::mappings), QStringLiteral("[]"));
}

TEST_F(ConsoleLink, StoredListsComeBackAndAnUnreadableOneIsKeptAside) {
    {
        // Each control lives in its own block, so the one that wrote the lists is gone before the
        // next is constructed and the values can come from Settings alone.
        auto control = make();
        DHDMapping pfl = row(3, "PFLONA", "PFLOFFA");
        pfl.source = QStringLiteral("pfl");
        control->setMappings({row(5, "STARTA"), pfl});
        control->setOutputs({DHDOutput{QUuid::createUuid(), DHDOutput::Event::jinglesPFL, 9}});
        // links() is changed as a copy and has no effect until setLinks gets the whole list back.
        // Index 2 is cart1 in bus order.
        QList<DHDPlayerLink> links = control->links();
        links[2].fader = 12;
        links[2].byChannel = true;
        control->setLinks(links);
    }
    {
        auto again = make();
        EXPECT_EQ(again->mappings().size(), 2);
        EXPECT_EQ(again->mappings()[1].source, QStringLiteral("pfl"));
        ASSERT_EQ(again->outputs().size(), 1);
        EXPECT_EQ(again->outputs()[0].event, DHDOutput::Event::jinglesPFL);
        EXPECT_EQ(again->links()[2].fader, 12);
        EXPECT_EQ(again->links()[2].byChannel, true);
    }

    // Rows without "source" are logic rows; an event that is no case fails the whole list.
    Settings::setText(Keys::outputs, QStringLiteral("[{\"id\":\"%1\",\"event\":\"cPlaying\",\"logic\":1}]")
                                         .arg(JsonFields::idText(QUuid::createUuid())));
    EXPECT_TRUE(make()->outputs().isEmpty());
}

TEST_F(ConsoleLink, LinksAreCompletedToOnePerBusInBusOrder) {
    QJsonArray stored;
    const auto link = [](const char* bus, int fader) {
        return QJsonObject{{"bus", bus}, {"fader", fader}, {"pfl", false}, {"channelOnOff", true}};
    };
    // Together with the loop below this stores eight entries, already the right number, but
    // playerB is there twice and cart4 is missing. Completing the list therefore has to go by bus
    // and not by count.
    stored << link("jingles", 7) << link("playerB", 2) << link("playerB", 9);
    for (const char* bus : {"playerA", "cart1", "cart2", "cart3", "preview"}) stored << link(bus, 1);
    Settings::setJson(Keys::links, QJsonDocument(stored));
    auto control = make();
    ASSERT_EQ(control->links().size(), 8);
    for (qsizetype i = 0; i < 8; ++i) EXPECT_EQ(control->links()[i].bus, allBusIDs()[i]);
    EXPECT_EQ(control->links()[1].fader, 2); // the first of the doubled bus
    // The bus without a stored entry gets the unlinked row, in its own place between cart3 and
    // jingles.
    EXPECT_EQ(control->links()[5], DHDPlayerLink::unlinked(BusID::cart4));
    EXPECT_EQ(control->links()[6].fader, 7);
    EXPECT_EQ(DHDPlayerLink::decode(*Settings::json(Keys::links))->size(), 8);
}

TEST_F(ConsoleLink, TheMonitorKeepsTheLatestTwoHundredLines) {
    auto control = make();
    for (int i = 1; i <= 201; ++i) control->log(QString::number(i));
    ASSERT_EQ(control->monitor().size(), 200);
    EXPECT_EQ(texts(*control).front(), "2");
    EXPECT_EQ(texts(*control).back(), "201");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  201$"))
                    .match(control->monitor().back())
                    .hasMatch());
}

TEST_F(ConsoleLink, ClearAllEmptiesTheRowsAndKeepsTheConnectionSettings) {
    auto control = make();
    control->setHost(QStringLiteral("10.0.0.9"));
    control->setModel(DHDControl::Model::rm4200);
    control->setLogicID(0x110E0000);
    control->setMappings({row(5, "STARTA")});
    control->setOutputs({DHDOutput{}});
    QList<DHDPlayerLink> links = control->links();
    // Fader 3 with channelOnOff on differs from an unlinked row, so finding the unlinked row
    // afterwards proves that clearAll reset it.
    links[0] = {BusID::playerA, 3, false, true, true};
    control->setLinks(links);
    // Starts learning, which clearAll must end too: the row that was waiting for an input no
    // longer exists.
    control->addMapping();
    control->clearAll();
    EXPECT_TRUE(control->mappings().isEmpty());
    EXPECT_TRUE(control->outputs().isEmpty());
    EXPECT_FALSE(control->learning());
    EXPECT_EQ(control->links()[0], DHDPlayerLink::unlinked(BusID::playerA));
    EXPECT_EQ(texts(*control),
              QStringList{"Alle koppelingen, signalen, fadernummers en de Toolbox-export gewist"});
    EXPECT_EQ(Settings::text(Keys::host), QStringLiteral("10.0.0.9"));
    // A second control reads the store, which shows that the kept settings and the emptied list
    // were both written and not just changed in memory.
    auto again = make();
    EXPECT_EQ(again->model(), DHDControl::Model::rm4200);
    EXPECT_EQ(again->logicID(), 0x110E0000u);
    EXPECT_TRUE(again->mappings().isEmpty());
}

TEST_F(ConsoleLink, CommandIdentifiersReplaceTheTemplatesByte0E) {
    auto control = make();
    // With a 0E byte below the top byte, that byte is swapped for the command's own: 0x110E0000
    // becomes 0x11160000 for PFL, and 0x0100000E becomes 0x01000016. A 0E in the top byte stays,
    // as 0x0E0E0000 shows. Without a 0E to swap, model and transport decide: rm4200 or ecpTCP
    // gives 0x11160000, rm3200 over serial or controlAPI gives 0x01160000.
    const struct {
        uint32_t logicID;
        DHDControl::Model model;
        DHDControl::Transport transport;
        uint32_t pfl;
    } cases[] = {
        {0x110E0000, DHDControl::Model::rm3200, DHDControl::Transport::serial, 0x11160000},
        {0x0100000E, DHDControl::Model::rm3200, DHDControl::Transport::serial, 0x01000016},
        {0x0E0E0000, DHDControl::Model::rm3200, DHDControl::Transport::serial, 0x0E160000},
        {0x01000000, DHDControl::Model::rm4200, DHDControl::Transport::serial, 0x11160000},
        {0x01000000, DHDControl::Model::rm3200, DHDControl::Transport::ecpTCP, 0x11160000},
        {0x01000000, DHDControl::Model::rm3200, DHDControl::Transport::serial, 0x01160000},
        {0x01000000, DHDControl::Model::rm3200, DHDControl::Transport::controlAPI, 0x01160000},
    };
    for (const auto& c : cases) {
        control->setLogicID(c.logicID);
        control->setModel(c.model);
        control->setTransport(c.transport);
        EXPECT_EQ(control->commandID(DHDControl::pflCommand), c.pfl) << std::hex << c.logicID;
    }
    control->setLogicID(0x110E0000);
    // The logic command's own byte is 0E, so its identifier equals the template.
    EXPECT_EQ(control->commandID(DHDControl::logicCommand), 0x110E0000u);
    EXPECT_EQ(control->commandID(DHDControl::channelOnCommand), 0x11020000u);
}

TEST_F(ConsoleLink, PortsAreTheUSBAdaptersThenTheirStableNames) {
    const QString root = vorn::test::TestEnvironment::home() + QStringLiteral("/devroot");
    // Removes what an earlier run may have left, since any extra ttyUSB or ttyACM entry would
    // change the expected list.
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/serial/by-id"));
    // Plain files are enough, as ports are found by name. ttyS0 and tty are there to be left out,
    // and ttyUSB0 is created before ttyACM1 although the list must come back sorted.
    for (const char* name : {"ttyUSB0", "ttyACM1", "ttyS0", "tty", "serial/by-id/usb-X"}) {
        QFile file(root + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto control = make(nullptr, root);
    control->refreshPorts();
    EXPECT_EQ(control->ports(),
              QStringList({root + "/ttyACM1", root + "/ttyUSB0", root + "/serial/by-id/usb-X"}));
    EXPECT_TRUE(make(nullptr, root + QStringLiteral("/missing"))->ports().isEmpty());
}

TEST_F(ConsoleLink, AConsoleBlockIsAcknowledgedThenReportedAndItsChecksumLearnt) {
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    auto control = openOn(console);
    ASSERT_TRUE(control->connected());
    EXPECT_EQ(control->status(), "Verbonden met " + console.path() + " · 38400 8N1");
    QSignalSpy logics(control.get(), &DHDControl::logicChanged);

    // The acknowledgement is read before the signal is awaited; the console expects 0x06 for each
    // block it sends.
    console.write(logic5On);
    EXPECT_EQ(console.read(1), Bytes{0x06});
    ASSERT_TRUE(QTest::qWaitFor([&] { return logics.size() == 1; }));
    EXPECT_EQ(logics[0][0].toInt(), 5);
    EXPECT_TRUE(logics[0][1].toBool());
    EXPECT_EQ(texts(*control).last(), "← logic 5 AAN · ID 0x10E0000 · checksum ok");
    // One block is not enough to settle the checksum variant, even though its own monitor line
    // already says "checksum ok". The second block that fits the same variant settles it.
    EXPECT_EQ(control->checksumInfo(), "Nog geen berichten ontvangen");

    console.write(logic5On);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logics.size() == 2; }));
    EXPECT_EQ(control->checksumInfo(), "Checksum herkend: CRC 0x4599 (MSB eerst) (2 berichten)");
    EXPECT_EQ(texts(*control).first(), "Poort geopend: " + console.path());
}

TEST_F(ConsoleLink, OnceTheChecksumIsKnownABadBlockOnlyShowsInTheMonitor) {
    StationRig rig;
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    auto control = openOn(console, &rig);
    control->setMappings({row(5, "OFFAIR")});
    QSignalSpy logics(control.get(), &DHDControl::logicChanged);
    console.write(logic5On);
    console.write(logic5On);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logics.size() == 2; }));
    // The two sound reports pressed OFFAIR through the mapping. Back on air, the test can see
    // whether the corrupted copy presses it again.
    OnAir::shared().setIsOn(true);

    // A corrupted copy, from an identifier that must not become the template, then a
    // report the test waits for: both are handled in the order they came.
    Bytes corrupted = logic5On;
    // The byte before the closing 0x03 is the checksum: 0x52 becomes 0x53 and everything else
    // still reads as logic 5 on.
    corrupted[corrupted.size() - 2] = 0x53;
    console.write(corrupted);
    console.write(
        {0x02, 0x31, 0x0A, 0x2E, 0x0A, 0x20, 0x0A, 0x20, 0x0A, 0x20, 0x0A, 0x29, 0x0A, 0x21, 0x00, 0x03});
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts(*control).last().startsWith("← logic 9"); }));
    // Takes the last line but one, because the logic 9 report has been logged after the corrupted
    // block.
    EXPECT_EQ(texts(*control).mid(texts(*control).size() - 2, 1),
              QStringList{"← logic 5 AAN · ID 0x10E0000 · checksum ?"});
    // The count stays at the two sound reports, so neither block written since then raised
    // logicChanged.
    EXPECT_EQ(logics.size(), 2);
    EXPECT_TRUE(OnAir::shared().isOn());
}

TEST_F(ConsoleLink, BeforeDetectionABadBlockActsButKeepsTheTemplate) {
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    auto control = openOn(console);
    QSignalSpy logics(control.get(), &DHDControl::logicChanged);
    // Logic 5 from identifier 0x110E0000 with a checksum no variant gives.
    control->setModel(DHDControl::Model::rm4200);
    const Bytes block =
        DHDSerial::frame(DHDModel::rm4200, 0x110E0000, {0x00, 0x05, 0x01}, ChecksumVariant::sumXorAA);
    Bytes bad = block;
    // Flips one bit of the checksum and leaves the content intact, so the block can still be read
    // as logic 5.
    bad[bad.size() - 2] ^= 0x01;
    console.write(bad);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logics.size() == 1; }));
    // The report was passed on, but the identifier it came from is not adopted as the template for
    // our own commands, as a damaged identifier would misdirect everything sent after it.
    EXPECT_EQ(control->logicID(), 0x010E0000u);
    EXPECT_EQ(texts(*control).last(), "← logic 5 AAN · ID 0x110E0000 · checksum ?");
    console.write(block); // a sound report from the console's own identifier is adopted
    ASSERT_TRUE(QTest::qWaitFor([&] { return logics.size() == 2; }));
    EXPECT_EQ(control->logicID(), 0x110E0000u);
}

TEST_F(ConsoleLink, LineNoiseAndOddBlocksGiveTheirMonitorLines) {
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    auto control = openOn(console);
    control->setModel(DHDControl::Model::rm3200);
    // The first four bytes lie outside a block and leave no trace. 0x05 gives the NAK line and
    // each 0x06 an ACK line.
    Bytes noise{0x00, 0xFF, 0x03, 0x41, 0x05, 0x06, 0x06};
    // 33 bytes between start and end is more than a block may hold, so this one is dropped without
    // a monitor line or an acknowledgement.
    Bytes tooLong{0x02};
    tooLong.insert(tooLong.end(), 33, 0x41);
    tooLong.push_back(0x03);
    noise.insert(noise.end(), tooLong.begin(), tooLong.end());
    noise.insert(noise.end(), {0x02, 0x31, 0x0E, 0x41, 0x42, 0x03}); // four bytes
    noise.insert(noise.end(),
                 {0x02, 0x21, 0x0E, 0x20, 0x20, 0x0A, 0x21, 0x0A, 0x22, 0x77, 0x03}); // two data bytes
    // An RM4200 frame on a link set to rm3200: the monitor adds a note about the layout, and the
    // report is still read as logic 6 off.
    const Bytes rm4200 =
        DHDSerial::frame(DHDModel::rm4200, 0x010E0000, {0x00, 0x06, 0x00}, ChecksumVariant::sumXorAA);
    noise.insert(noise.end(), rm4200.begin(), rm4200.end());
    console.write(noise);
    EXPECT_EQ(console.read(3), Bytes({0x06, 0x06, 0x06})); // the long block gets none
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts(*control).last().startsWith("← logic 6"); }));
    EXPECT_EQ(texts(*control).mid(1),
              QStringList({"← NAK (tafel weigerde ons blok)", "← ACK", "← ACK",
                           "← onbekend blok: 31 0E 41 42", "← ID 0x10E2020 · data 01 02 · checksum ?",
                           "Let op: dit blok heeft de opbouw van een RM4200D / Series 52 (serieel)",
                           "← logic 6 uit · ID 0x10E0000 · checksum ok"}));
    // Called directly, without the serial line. The identifier is padded to seven hex digits,
    // empty data leaves two spaces in the line, and the given text stands where the checksum
    // result would be.
    control->handleBlock(0x42, {}, QStringLiteral("TCP"));
    EXPECT_EQ(texts(*control).last(), "← ID 0x0000042 · data  · TCP");
}

TEST_F(ConsoleLink, CommandsGoOutFramedForTheModel) {
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    auto control = openOn(console);
    control->sendLogic(5, true);
    EXPECT_EQ(console.read(logic5On.size()), logic5On);
    // Builds the expected frame from the control's model at the moment of the call, so after
    // setModel the same helper expects the other layout and checksum.
    const auto expectSent = [&](const Bytes& data, uint32_t id) {
        const Bytes frame =
            DHDSerial::frame(control->model(), id, data,
                             control->model() == DHDModel::rm4200 ? ChecksumVariant::sumXorAA
                                                                  : ChecksumVariant::crcShiftFirstMSB);
        EXPECT_EQ(console.read(frame.size()), frame) << DHDSerial::hex(data).toStdString();
    };
    // Faders count from 1 and go out counted from 0, high byte first: 257 - 1 = 256, which is 01
    // 00.
    control->sendPFL(257, true, false);
    expectSent({0x01, 0x00, 0x01, 0x00}, 0x01160000);
    // Fader 0 is sent as 0 and does not wrap round to a huge number when 1 is taken off.
    control->sendPFL(0, true, false);
    expectSent({0x00, 0x00, 0x01, 0x00}, 0x01160000);
    // The channel has a single byte: 300 - 1 = 299 does not fit and goes out as the highest value,
    // FF. The monitor line still shows the 300 that was asked for.
    control->sendChannelOn(300, false, true);
    expectSent({0x10, 0xFF, 0x00}, 0x01020000);
    // Logic numbers go out as they are, without taking off 1: 300 is 01 2C.
    control->sendLogic(300, true);
    expectSent({0x01, 0x2C, 0x01}, 0x010E0000);
    control->sendLogic(0, true); // an unfilled logic: nothing goes out and nothing is logged
    control->setModel(DHDControl::Model::rm4200);
    // 70000 - 65536 = 4464, which is 11 70. This frame is also the check on the call with logic 0:
    // had that sent anything, it would be read here first.
    control->sendLogic(70000, false); // the low 16 bits
    expectSent({0x11, 0x70, 0x00}, 0x010E0000);
    EXPECT_EQ(texts(*control).mid(1),
              QStringList({"→ logic 5 AAN", "→ PFL fader 257 AAN", "→ PFL fader 0 AAN", "→ kanaal 300 uit",
                           "→ logic 300 AAN", "→ logic 70000 uit"}));
}

TEST_F(ConsoleLink, ALostDeviceLeavesTheLinkDownWithoutHoldingTheLine) {
    PtyConsole console;
    ASSERT_TRUE(console.ready());
    auto control = openOn(console);
    ASSERT_TRUE(control->connected());
    // Resolved before the hang-up, because canonicalFilePath returns an empty string for a path
    // that no longer exists. The canonical form is needed to compare with the link targets under
    // /proc/self/fd.
    const QString target = QFileInfo(console.path()).canonicalFilePath();
    // Looks through this process's open descriptors for one that points at the line. QDir::System
    // is needed to have entries for device files listed.
    const auto holdsLine = [&] {
        for (const QFileInfo& entry :
             QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
            if (entry.symLinkTarget() == target) return true;
        return false;
    };
    // Proves that the search finds an open line, without which the later EXPECT_FALSE would mean
    // nothing.
    EXPECT_TRUE(holdsLine());
    console.hangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control->connected(); }, 10000));
    // The status after the loss is that of a failed attempt to open the port, with the system's
    // reason between the brackets.
    EXPECT_TRUE(control->status().startsWith("Kan " + console.path() + " niet openen ("));
    EXPECT_FALSE(holdsLine());   // closed: nothing left to wake the queue
    control->sendLogic(5, true); // dropped without a line to write to
    // The arrow line records that a command was given, not that it reached the console.
    EXPECT_EQ(texts(*control).last(), "→ logic 5 AAN");
}

TEST_F(ConsoleLink, ReconnectStatesFollowTheSettings) {
    auto control = make();
    control->setEnabled(true);
    EXPECT_EQ(control->status(), "Kies een seriële poort");
    control->setPortPath(QStringLiteral("/nonexistent/ttyUSB9"));
    EXPECT_EQ(control->status(),
              "Kan /nonexistent/ttyUSB9 niet openen (" + QString::fromLocal8Bit(strerror(ENOENT)) + ")");
    // Failed attempts show in the status and leave the monitor empty.
    EXPECT_TRUE(control->monitor().isEmpty());
    // A host of nothing but spaces counts as not filled in. It is set before the transport
    // changes, so that the switch to ecpTCP already finds it.
    control->setHost(QStringLiteral("   "));
    control->setTransport(DHDControl::Transport::ecpTCP);
    EXPECT_EQ(control->status(), "Vul het IP-adres van de core in");
    control->setEnabled(false);
    EXPECT_EQ(control->status(), "Uit");
    EXPECT_FALSE(control->connected());
}

TEST_F(ConsoleLink, MappingsPressTheirActionsInListOrder) {
    StationRig rig;
    auto control = make(&rig);
    // Passes a logic report on as a decoded block: the number in two bytes, high byte first, then
    // the state. Logic 7 on becomes 00 07 01.
    const auto report = [&](int logic, bool on) {
        control->handleBlock(0x010E0000, {uint8_t(logic >> 8), uint8_t(logic), uint8_t(on)},
                             QStringLiteral("TCP"));
    };
    control->setMappings({row(7, "OFFAIR", "ONAIR")});
    report(7, true);
    EXPECT_FALSE(OnAir::shared().isOn());
    report(7, false);
    EXPECT_TRUE(OnAir::shared().isOn());

    // Both rows act, in order: the last one sets the final state.
    control->setMappings({row(5, "OFFAIR"), row(5, "ONAIR")});
    report(5, true);
    EXPECT_TRUE(OnAir::shared().isOn());
    control->setMappings({row(5, "ONAIR"), row(5, "OFFAIR")});
    report(5, true);
    EXPECT_FALSE(OnAir::shared().isOn());
    OnAir::shared().setIsOn(true);

    // Source kinds: a fader row ignores a logic report; an unknown kind counts as logic.
    DHDMapping pfl = row(5, "OFFAIR");
    pfl.source = QStringLiteral("pfl");
    DHDMapping odd = row(6, "OFFAIR");
    odd.source = QStringLiteral("knop");
    // Neither row may act on logic 5 switching on: the first listens to pfl, and the second has an
    // empty on action and would press OFFAIR on switching off.
    control->setMappings({pfl, row(5, "", "OFFAIR")});
    report(5, true);
    // Same number, different kind: an input has to match a row in both its source and its number.
    control->processInput(DHDMapping::Source::faderstart, 5, true);
    EXPECT_TRUE(OnAir::shared().isOn());
    control->processInput(DHDMapping::Source::pfl, 5, true);
    EXPECT_FALSE(OnAir::shared().isOn());
    OnAir::shared().setIsOn(true);
    control->setMappings({odd});
    report(6, true);
    EXPECT_FALSE(OnAir::shared().isOn());
}

TEST_F(ConsoleLink, LogicZeroNamesNoInput) {
    StationRig rig;
    auto control = make(&rig);
    QSignalSpy logics(control.get(), &DHDControl::logicChanged);
    // This row would match if 0 were treated as an ordinary number, and it would take the station
    // off air.
    control->setMappings({row(0, "OFFAIR")});
    control->addMapping();
    const QUuid learner = *control->learning();
    control->handleBlock(0x010E0000, {0x00, 0x00, 0x01}, QStringLiteral("TCP"));
    // The report is still shown in the monitor; it is the signal, the mappings and the learning
    // that pass it over.
    EXPECT_EQ(texts(*control).last(), "← logic 0 AAN · ID 0x10E0000 · TCP");
    EXPECT_TRUE(logics.isEmpty());
    EXPECT_TRUE(OnAir::shared().isOn());
    EXPECT_EQ(control->learning(), learner); // still waiting for a real input
}

TEST_F(ConsoleLink, ALearningRowTakesTheNextInputThatSwitchesOn) {
    StationRig rig;
    auto control = make(&rig);
    control->setMappings({row(42, "", "OFFAIR")});
    control->addMapping();
    QList<DHDMapping> rows = control->mappings();
    // Gives the learning row an action of its own, so that pressing it by mistake would show in
    // OnAir. Replacing the list does not end the learning, since the row's id is still in it.
    rows[1].onAction = QStringLiteral("OFFAIR");
    control->setMappings(rows);
    // Switching off first teaches nothing, and rows that match act on it.
    control->handleBlock(0x010E0000, {0x00, 0x2A, 0x00}, QStringLiteral("TCP"));
    EXPECT_TRUE(control->learning());
    EXPECT_FALSE(OnAir::shared().isOn());
    OnAir::shared().setIsOn(true);
    // The same input, 0x2A or 42, now switching on. The learning row takes the number and the
    // report goes no further.
    control->handleBlock(0x010E0000, {0x00, 0x2A, 0x01}, QStringLiteral("TCP"));
    EXPECT_FALSE(control->learning());
    EXPECT_EQ(control->mappings()[1].logic, 42);
    // A row learnt from a logic report keeps its source unset, the same form as stored rows
    // without "source".
    EXPECT_FALSE(control->mappings()[1].source);
    EXPECT_TRUE(OnAir::shared().isOn()); // the learning input pressed nothing

    control->addMapping();
    control->processInput(DHDMapping::Source::pfl, 3, true);
    EXPECT_EQ(control->mappings()[2].logic, 3);
    EXPECT_EQ(control->mappings()[2].source, QStringLiteral("pfl"));
    // The learnt row is in the store at once, without a call to setMappings.
    EXPECT_EQ(DHDMapping::decode(*Settings::json(Keys::mappings))->at(2).source, QStringLiteral("pfl"));

    control->addMapping();
    const QUuid learner = *control->learning();
    // Learning hangs on the id of the row and not on its position: removing the first row moves
    // the learner up and leaves it waiting. Removing the learner itself ends it.
    control->removeMapping(control->mappings()[0].id);
    EXPECT_EQ(control->learning(), learner);
    control->removeMapping(learner);
    EXPECT_FALSE(control->learning());
}

TEST_F(ConsoleLink, StoredFormsAndEnumerationsAreFixed) {
    // These names are what the stored lists contain. A renamed one would make a list that uses it
    // unreadable at the next start, and the user's rows would be set aside.
    QStringList events;
    for (const DHDOutput::Event event : DHDOutput::allEvents()) events << DHDOutput::toString(event);
    EXPECT_EQ(events,
              QStringList({"aPlaying", "bPlaying", "aLoaded", "bLoaded", "cart1Playing", "cart2Playing",
                           "cart3Playing", "cart4Playing", "jinglesPlaying", "aPFL", "bPFL", "cart1PFL",
                           "cart2PFL", "cart3PFL", "cart4PFL", "editorPFL", "anyPFL", "jinglesPFL"}));
    QStringList sources;
    for (const DHDMapping::Source source : DHDMapping::allSources()) sources << DHDMapping::toString(source);
    EXPECT_EQ(sources, QStringList({"logic", "faderstart", "pfl", "on"}));
    QStringList transports, models;
    for (const auto transport : DHDControl::allTransports()) transports << DHDControl::toString(transport);
    for (const auto model : DHDControl::allModels()) models << DHDControl::toString(model);
    EXPECT_EQ(transports, QStringList({"serial", "ecpTCP", "controlAPI"}));
    EXPECT_EQ(models, QStringList({"rm3200", "rm4200"}));

    DHDMapping mapping = row(4, "STARTA", "STOPA");
    // Given in small letters with braces, stored in capitals without them. The keys come out in
    // alphabetical order because QJsonObject sorts them, and an unset source is left out.
    mapping.id = QUuid(QStringLiteral("{0b3a7e1c-1d2e-4f5a-8b9c-0d1e2f3a4b5c}"));
    const QString text = QString::fromUtf8(DHDMapping::encode({mapping}).toJson(QJsonDocument::Compact));
    EXPECT_EQ(text, "[{\"id\":\"0B3A7E1C-1D2E-4F5A-8B9C-0D1E2F3A4B5C\",\"logic\":4,\"offAction\":\"STOPA\","
                    "\"onAction\":\"STARTA\"}]");
    DHDOutput output{mapping.id, DHDOutput::Event::aPFL, 12};
    EXPECT_EQ(QString::fromUtf8(DHDOutput::encode({output}).toJson(QJsonDocument::Compact)),
              "[{\"event\":\"aPFL\",\"id\":\"0B3A7E1C-1D2E-4F5A-8B9C-0D1E2F3A4B5C\",\"logic\":12}]");
    // Here byChannel is set to false and therefore written, unlike in an unlinked row, where it is
    // unset and absent.
    DHDPlayerLink link{BusID::cart2, 4, false, true, false};
    EXPECT_EQ(QString::fromUtf8(DHDPlayerLink::encode({link}).toJson(QJsonDocument::Compact)),
              "[{\"bus\":\"cart2\",\"byChannel\":false,\"channelOnOff\":true,\"fader\":4,\"pfl\":false}]");
}

} // namespace

namespace {

// The texts are looked up when they are made: an English interface gets English lines,
// with the inserted values where the pattern has them.
TEST_F(ConsoleLink, TextsFollowTheInterfaceLanguage) {
    // Must come before the control is made, as its first status text is looked up at that point.
    AppLanguage::shared().set("en");
    auto control = make();
    EXPECT_EQ(control->status(), "Off");
    control->setEnabled(true);
    control->setPortPath(QStringLiteral("/nonexistent/ttyUSB9"));
    EXPECT_EQ(control->status(),
              "Cannot open /nonexistent/ttyUSB9 (" + QString::fromLocal8Bit(strerror(ENOENT)) + ")");
    control->sendPFL(12, true, true);
    EXPECT_EQ(texts(*control).last(), "→ PFL channel 12 AAN");
    EXPECT_EQ(DHDSerial::label(ChecksumVariant::sumXorAA), "RM4200D checksum (sum, xor 0xAA)");
    // The language belongs to the whole process, and the other tests expect Dutch texts. The
    // checks above are all EXPECT, which carry on after a failure; an ASSERT would return early
    // and leave English set.
    AppLanguage::shared().set("nl");
}

} // namespace
