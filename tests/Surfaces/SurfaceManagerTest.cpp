/*
 * Drives the surface manager from plugged-in interface to key press and back to lights and images,
 * with an in-memory HID backend in place of hardware. A test fills the backend's interface list,
 * starts or scans the manager, then feeds input reports through the device and reads the reports
 * written to it. Results arrive through the event loop, so tests wait with turnUntil, while retry
 * delays follow the rig's own clock and are moved by hand. Station, settings and language are real
 * and shared, so the fixture clears them first and destroys the manager while the station still
 * exists.
 */
#include "Surfaces/SurfaceManager.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "MemoryHid.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Jingles/JingleSlot.h"
#include "Playout/StationTestRig.h"
#include "Surfaces/StreamDeckReports.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <cerrno>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::MemoryHidBackend;
using vorn::test::MemoryHidDevice;
using vorn::test::StationRig;
using vorn::test::turnUntil;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray made;
    // The cast lets callers write values such as 0xBA as plain ints, which would not fit a signed
    // char without it.
    for (const int value : values) made.append(char(value));
    return made;
}

// Describes one interface, not one device: several with the same vendor, product and location form
// one unit. The default usage page 0xFF00 is the vendor page used for the X-keys; the Stream Deck
// tests pass page 12, usage 1 themselves.
HidInterface unit(const QString& path, int vendor, int product, quint32 location,
                  std::optional<int> page = 0xFF00, std::optional<int> usage = 1) {
    HidInterface made;
    made.path = path;
    made.vendorID = vendor;
    made.productID = product;
    // The product text is what the device says about itself. It can differ from the model's name:
    // the tests below get "Stream Deck" for product 128 and "Stream Deck XL" for 108, although
    // both carry this same text.
    made.product =
        vendor == XKeysModel::vendorID ? QStringLiteral("XK-80 HID") : QStringLiteral("Stream Deck MK.2");
    made.usagePage = page;
    made.usage = usage;
    made.maxInputReportSize = 32;
    made.maxOutputReportSize = 20;
    made.locationID = location;
    return made;
}

struct Surfaces : ::testing::Test {
    void SetUp() override {
        test::clearStationSettings();
        AppLanguage::shared().set(QStringLiteral("nl"));
        // Layouts and X-keys options are read from stored settings, so a value left by another
        // test would change what the keys do.
        for (const QString& key :
             {QStringLiteral("xk.start"), QStringLiteral("xk.double.xk80"), QStringLiteral("sd.mk2"),
              QStringLiteral("sd.xl"), QStringLiteral("sd.plus")})
            Settings::remove(key);
        auto made = std::make_unique<MemoryHidBackend>();
        // The raw pointer is taken before ownership moves into the options. It stays usable only
        // as long as the manager holds the backend.
        backend = made.get();
        SurfaceManager::Options options;
        options.backend = std::move(made);
        options.station = [this]() -> Station& { return *rig.station; };
        manager = std::make_unique<SurfaceManager>(std::move(options));
    }
    // The manager goes first, because its station callback reaches into the rig through this
    // fixture.
    void TearDown() override { manager.reset(); }

    std::shared_ptr<MemoryHidDevice> opened(const QString& path) {
        std::shared_ptr<MemoryHidDevice> device;
        // Opening may finish after start or scan returns, so the device is asked for until it
        // appears. On a timeout the result is null, which each caller checks.
        turnUntil([&] { return (device = backend->device(path)) != nullptr; }, 1000);
        return device;
    }
    bool writesReach(const std::shared_ptr<MemoryHidDevice>& device, size_t count) {
        return turnUntil([&] { return device->writeCount() >= count; });
    }
    // Images written per key, from the reports that end an image.
    static std::map<int, int> imagesPerKey(const std::vector<MemoryHidDevice::Written>& written) {
        std::map<int, int> images;
        // An image can span several reports of 1024 bytes. Only the one with byte 3 set to 1 ends
        // it, so an image counts once however many parts it has; byte 2 is the key's index.
        // Feature reports such as the brightness are left out.
        for (const auto& w : written)
            if (!w.feature && w.bytes.size() == 1024 && w.bytes[0] == 2 && w.bytes[3] == 1)
                ++images[w.bytes[2]];
        return images;
    }

    StationRig rig;
    MemoryHidBackend* backend = nullptr;
    std::unique_ptr<SurfaceManager> manager;
};

TEST_F(Surfaces, ScanBeforeStartOpensNothing) {
    backend->interfaces = {unit("/dev/hidraw0", StreamDeckModel::vendorID, 128, 20)};
    manager->scan();
    EXPECT_TRUE(manager->devices().isEmpty());
    // Not merely an empty list: the backend may not even be asked which interfaces exist.
    EXPECT_EQ(backend->enumerations, 0);
    EXPECT_TRUE(backend->opens.empty());
}

TEST_F(Surfaces, StreamDeckOpensOnceAndShowsEveryKey) {
    // One unit with a keyboard, a consumer and a vendor interface: the consumer page 12,
    // usage 1 is the one opened.
    backend->interfaces = {unit("/dev/hidraw1", StreamDeckModel::vendorID, 128, 20, 1, 6),
                           unit("/dev/hidraw2", StreamDeckModel::vendorID, 128, 20, 0xFF00, 1),
                           unit("/dev/hidraw3", StreamDeckModel::vendorID, 128, 20, 12, 1)};
    QSignalSpy devicesChanged(manager.get(), &SurfaceManager::devicesChanged);
    manager->start();
    // Comparing the whole map also proves that the keyboard and vendor interfaces of the same unit
    // were never opened.
    EXPECT_EQ(backend->opens, (std::map<QString, int>{{"/dev/hidraw3", 1}}));
    ASSERT_EQ(manager->devices().size(), 1);
    // The id is made of vendor, product and location in decimal, here 4057, 128 and 20. It holds
    // no path, so it can stay the same when the system gives the unit another one.
    EXPECT_EQ(manager->devices()[0],
              (SurfaceInfo{"4057-128-20", "Stream Deck", "Stream Deck", "mk2", 15, "verbonden"}));
    EXPECT_EQ(manager->lastEvent(), "Stream Deck verbonden");
    EXPECT_EQ(manager->problem(), std::nullopt);
    EXPECT_EQ(devicesChanged.count(), 1);

    const auto device = opened("/dev/hidraw3");
    ASSERT_TRUE(device);
    // Fifteen entries mean that each key has received at least one complete image. The loop below
    // then checks that none was sent twice.
    ASSERT_TRUE(turnUntil([&] { return imagesPerKey(device->written()).size() == 15; }));
    const auto written = device->written();
    ASSERT_TRUE(written[0].feature) << "the brightness first";
    EXPECT_EQ(written[0].bytes, StreamDeckReports::brightness());
    for (const auto& [key, count] : imagesPerKey(written)) EXPECT_EQ(count, 1) << key;

    manager->scan();
    EXPECT_EQ(backend->opens["/dev/hidraw3"], 1) << "an open unit is not opened again";
    EXPECT_EQ(devicesChanged.count(), 1) << "an unchanged list is not published again";

    // A second unit of the same model on another port: its own key, equal name.
    backend->interfaces.push_back(unit("/dev/hidraw4", StreamDeckModel::vendorID, 128, 0x01140000, 12, 1));
    manager->scan();
    ASSERT_EQ(manager->devices().size(), 2);
    EXPECT_NE(manager->devices()[0].id, manager->devices()[1].id);
    EXPECT_EQ(manager->devices()[1].name, "Stream Deck");
}

TEST_F(Surfaces, StreamDeckKeyPressesOnceWhileHeldAndShowsItsPressedFace) {
    Station& s = *rig.station;
    ASSERT_TRUE(test::loadReady(rig, s.cart(1), rig.item(QStringLiteral("Cart"), 20)));
    backend->interfaces = {unit("/dev/hidraw0", StreamDeckModel::vendorID, 128, 20, 12, 1)};
    manager->start();
    const auto device = opened("/dev/hidraw0");
    ASSERT_TRUE(device);
    ASSERT_TRUE(turnUntil([&] { return imagesPerKey(device->written()).size() == 15; }));

    // Key 6 (index 5) of the default layout is C1.
    QByteArray report(4 + 15, '\0');
    report[0] = 1;
    report[4 + 5] = 1;
    device->press(report);
    ASSERT_TRUE(turnUntil([&] { return s.cart(1).state() == DeckPlayer::State::playing; }));
    EXPECT_EQ(manager->lastEvent(), "Stream Deck: toets 6 → " + SurfaceAction::cart(1).label());
    ASSERT_TRUE(turnUntil([&] { return imagesPerKey(device->written())[5] >= 2; })) << "the pressed face";
    // The device repeats its state while a key is held. Only the change from up to down may carry
    // out the action, so these repeats must do nothing.
    for (int held = 0; held < 5; ++held) device->press(report);
    device->press(report.left(10)); // too short: ignored
    QByteArray other = report;
    other[0] = 2;
    device->press(other); // another report id: ignored
    // Kept to show that the release, like the ignored reports, leaves the event text alone.
    const QString pressedEvent = manager->lastEvent();
    QByteArray released(4 + 15, '\0');
    released[0] = 1;
    device->press(released);
    // The release redraws key 6 without its white border.
    const int before = imagesPerKey(device->written())[5];
    ASSERT_TRUE(turnUntil([&] { return imagesPerKey(device->written())[5] > before; }));
    EXPECT_EQ(s.cart(1).state(), DeckPlayer::State::playing) << "pressed once, however long held";
    EXPECT_EQ(manager->lastEvent(), pressedEvent);
    s.stopAndEject(s.cart(1));
}

// Closing and writing compete here: a unit must vanish from the list at once, yet its interface
// may not be closed under a write that is still running. The test holds one write open to make
// that moment last.
TEST_F(Surfaces, UnpluggingClosesAfterTheQueuedWritesAndAReplugStartsAfresh) {
    backend->interfaces = {unit("/dev/hidraw0", StreamDeckModel::vendorID, 128, 20, 12, 1)};
    manager->start();
    auto device = opened("/dev/hidraw0");
    ASSERT_TRUE(device);
    ASSERT_TRUE(turnUntil([&] { return imagesPerKey(device->written()).size() == 15; }));
    QByteArray down(4 + 15, '\0');
    down[0] = 1;
    down[4 + 0] = 1; // PLAYA, nothing loaded: carries out nothing

    // Pulled out in the middle of a write: the unit goes at once, and its interface
    // closes once the write ran.
    device->holdWrites(true);
    device->press(down); // its pressed face is queued and held inside the write
    // Waits until the press was handled before unplugging; otherwise the unit could disappear with
    // no pressed face queued.
    ASSERT_TRUE(turnUntil([&] { return manager->lastEvent().startsWith("Stream Deck: toets 1"); }));
    device->unplug();
    ASSERT_TRUE(turnUntil([&] { return manager->devices().isEmpty(); }));
    EXPECT_EQ(manager->lastEvent(), "Stream Deck losgekoppeld");
    // Something that must not happen needs time to go wrong. A close that ignored the held write
    // would show within this pause.
    QThread::msleep(150);
    EXPECT_EQ(backend->closes->load(), 0) << "still writing";
    device->holdWrites(false);
    // The test lets go of its own reference to the old device before it waits for the close. The
    // variable is not reused: the replugged unit is fetched afresh below.
    device.reset();
    ASSERT_TRUE(turnUntil([&] { return backend->closes->load() == 1; }));

    // Plugged in again on the same port: the same key, and every key image sent again.
    manager->scan();
    ASSERT_EQ(manager->devices().size(), 1);
    EXPECT_EQ(manager->devices()[0].id, "4057-128-20");
    EXPECT_EQ(manager->lastEvent(), "Stream Deck verbonden");
    const auto again = opened("/dev/hidraw0");
    ASSERT_TRUE(again);
    ASSERT_TRUE(turnUntil([&] { return imagesPerKey(again->written()).size() == 15; }));
    QByteArray up(4 + 15, '\0');
    up[0] = 1;
    again->press(up);
    again->press(down);
    // The event text last read "verbonden", so a text about key 1 can only come from the new
    // connection.
    ASSERT_TRUE(turnUntil([&] { return manager->lastEvent().startsWith("Stream Deck: toets 1"); }))
        << "no held key carried over: the first press counts";

    // The system's removal notice does the same as a failed read.
    backend->onRemoved("/dev/hidraw0");
    // No turn of the event loop is needed here: the list is already empty when the notice returns.
    EXPECT_TRUE(manager->devices().isEmpty());
    EXPECT_EQ(manager->lastEvent(), "Stream Deck losgekoppeld");
}

TEST_F(Surfaces, UnsupportedAndBusyUnits) {
    const QString mini = QStringLiteral("/dev/hidraw5");
    backend->interfaces = {unit(mini, StreamDeckModel::vendorID, 99, 30, 12, 1)};
    QSignalSpy problems(manager.get(), &SurfaceManager::problemChanged);
    manager->start();
    EXPECT_EQ(manager->problem(), "Stream Deck Mini wordt nog niet ondersteund (wel: MK.2, XL en +)");
    // A model that is known but not supported is reported without trying to open it.
    EXPECT_TRUE(backend->opens.empty());
    EXPECT_EQ(problems.count(), 1);

    // A Stream Deck held by another program: tried every 4 s, the text each time.
    const QString busy = QStringLiteral("/dev/hidraw6");
    backend->interfaces.push_back(unit(busy, StreamDeckModel::vendorID, 108, 40, 12, 1));
    // The backend answers an open of this path with the given errno. Failed attempts count in
    // opens as well, which is how the retry delay is measured below.
    backend->failures[busy] = EBUSY;
    manager->scan();
    const QString inUse =
        "Stream Deck MK.2 is in gebruik door een ander programma (bijv. de Stream Deck-app van "
        "Elgato, Bitfocus Companion of MacroWorks). Sluit dat af en klik op Opnieuw verbinden.";
    EXPECT_EQ(manager->problem(), inUse);
    EXPECT_EQ(backend->opens[busy], 1);
    // Moves the rig's clock, not real time. After 2 s the scan skips the unit; after another 2.1 s
    // the 4 s have passed and it is tried again.
    rig.clock.advance(2);
    manager->scan();
    EXPECT_EQ(backend->opens[busy], 1) << "waits 4 s";
    rig.clock.advance(2.1);
    manager->scan();
    EXPECT_EQ(backend->opens[busy], 2);
    // Each errno gets its own text: EBUSY names the programs that may hold the unit, EACCES
    // explains the udev rule, and others show the number. ENODEV is 19, hence 0x00000013.
    backend->failures[busy] = EACCES;
    rig.clock.advance(4.1);
    manager->scan();
    EXPECT_EQ(manager->problem(),
              "Geen toegang tot het USB-bedieningspaneel (/dev/hidraw). Installeer de udev-regel "
              "van Vorn (zie README) en sluit het apparaat opnieuw aan.");
    backend->failures[busy] = ENODEV;
    rig.clock.advance(4.1);
    manager->scan();
    EXPECT_EQ(manager->problem(), "Stream Deck MK.2 kon niet worden geopend (fout 0x00000013).");

    // That program quits: the unit opens, the problem goes.
    backend->failures.erase(busy);
    // The delay still counts after the cause is gone, so the clock must move on before a scan
    // opens the unit.
    rig.clock.advance(4.1);
    manager->scan();
    EXPECT_EQ(manager->problem(), std::nullopt);
    EXPECT_EQ(manager->lastEvent(), "Stream Deck XL verbonden");
    ASSERT_EQ(manager->devices().size(), 1);

    // The Mini is looked at again after an hour, without a second text.
    const int before = problems.count();
    rig.clock.advance(3600);
    manager->scan();
    EXPECT_EQ(manager->problem(), std::nullopt);
    EXPECT_EQ(problems.count(), before);

    // An X-keys whose model is not known, and a unit without a suitable interface.
    HidInterface strange = unit("/dev/hidraw7", XKeysModel::vendorID, 9999, 50);
    strange.product = QStringLiteral("Pedaal");
    HidInterface keyboard = unit("/dev/hidraw8", StreamDeckModel::vendorID, 128, 60, 1, 6);
    // Replaces the whole list, so the Mini and the open XL are gone as well, and the problem text
    // can only be about the new units.
    backend->interfaces = {strange, keyboard};
    manager->scan();
    EXPECT_EQ(manager->problem(), "X-Keys Pedaal (PID 9999) wordt nog niet ondersteund");
    EXPECT_EQ(backend->opens.count("/dev/hidraw8"), 0u) << "a keyboard interface only: left alone";
}

TEST_F(Surfaces, XKeysPadsLightsAndWideKeys) {
    Station& s = *rig.station;
    JingleBank& bank = s.jingles();
    bank.assign(QUrl::fromLocalFile(rig.file(QStringLiteral("Pad"), 10)), 0);
    ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(0).deck().item().has_value(); }));
    backend->interfaces = {unit("/dev/hidraw0", XKeysModel::vendorID, 1089, 20)};
    manager->start();
    EXPECT_EQ(manager->lastEvent(), "XK-80 verbonden");
    const auto device = opened("/dev/hidraw0");
    ASSERT_TRUE(device);
    // Two setup reports, then one per light: 80 keys with two banks each make 160. Later counts in
    // this test build on these 162.
    ASSERT_TRUE(writesReach(device, 2 + 160));
    const auto written = device->written();
    // Reports without id: a 0 byte, then padded to outSize (35, the descriptor said 20).
    EXPECT_EQ(written[0].bytes, bytes({0x00, 0xBA, 0x40}) + QByteArray(33, '\0'));
    EXPECT_EQ(written[1].bytes, bytes({0x00, 0xBB, 0xFF, 0xFF}) + QByteArray(32, '\0'));
    // Pad 1 holds audio: its first bank is on for both of its keys (columns 0 and 1).
    std::map<int, int> lights;
    for (size_t i = 2; i < written.size(); ++i) {
        ASSERT_EQ(written[i].bytes.size(), 36);
        ASSERT_EQ(written[i].bytes[1], char(0xB5));
        // Light numbers run to 159, and above 127 a signed char would turn negative. The number is
        // column × 8 + row, plus 80 for the second bank.
        lights[static_cast<unsigned char>(written[i].bytes[2])] = written[i].bytes[3];
    }
    ASSERT_EQ(lights.size(), 160u);
    EXPECT_EQ(lights[0], 1);
    EXPECT_EQ(lights[8], 1) << "column 1, row 0";
    EXPECT_EQ(lights[16], 0) << "column 2 is pad 2, empty";
    EXPECT_EQ(lights[0 + 80], 0);

    // Pressing column 1 of row 0 starts pad 1.
    QByteArray report(12, '\0');
    // From byte 2 on there is one byte per column, with one bit per row. Key numbers in the event
    // text run along the rows instead, so column 1 of row 0 is key 2.
    report[2 + 1] = 0x01;
    device->press(report);
    ASSERT_TRUE(turnUntil([&] { return bank.slot(0).deck().state() == DeckPlayer::State::playing; }));
    EXPECT_EQ(manager->lastEvent(), "XK-80: toets 2 → " + SurfaceAction::jingle(1).label());
    // Playing: first bank off, second on, for both keys of the pad.
    ASSERT_TRUE(writesReach(device, 162 + 4));
    const auto after = device->written();
    QList<QByteArray> changes;
    for (size_t i = 162; i < after.size(); ++i) changes << after[i].bytes.mid(1, 3);
    EXPECT_EQ(changes, (QList<QByteArray>{bytes({0xB5, 0, 0}), bytes({0xB5, 80, 1}), bytes({0xB5, 8, 0}),
                                          bytes({0xB5, 88, 1})}));
    // Nothing changed since the last lights were sent. Any report from these two calls would push
    // the total above the 170 checked below.
    manager->refreshAll();
    manager->refreshAll();
    bank.stopAll();
    ASSERT_TRUE(
        rig.renderUntil([&] { return bank.slot(0).deck().state() != DeckPlayer::State::playing; }, 2));
    manager->refreshAll();
    ASSERT_TRUE(writesReach(device, 166 + 4));
    EXPECT_EQ(device->writeCount(), 170u) << "unchanged refreshes sent nothing in between";

    // Loaded and pre-listened: first bank on, second bank flashing.
    s.togglePFL(bank.slot(0).deck());
    ASSERT_EQ(s.pflSource(), &bank.slot(0).deck());
    manager->refreshAll();
    ASSERT_TRUE(writesReach(device, 170 + 4));
    const auto listened = device->written();
    QList<QByteArray> flashing;
    for (size_t i = 170; i < listened.size(); ++i) flashing << listened[i].bytes.mid(1, 3);
    // The third byte is the light's state: 0 off, 1 on, 2 flashing. Lights 0 and 8 are the first
    // bank of the pad's two keys, 80 and 88 their second.
    EXPECT_EQ(flashing, (QList<QByteArray>{bytes({0xB5, 0, 1}), bytes({0xB5, 80, 2}), bytes({0xB5, 8, 1}),
                                           bytes({0xB5, 88, 2})}));
    s.stopPFL();

    // Without double caps, rows 4 to 7 start nothing and stay dark.
    Settings::setFlag("xk.double.xk80", false);
    QByteArray low(12, '\0');
    // Row 5 in column 0 is 5 × 10 + 0 + 1 = key 51. The press is still reported, but with the
    // label of the empty action.
    low[2 + 0] = char(1 << 5); // column 0, row 5
    device->press(low);
    ASSERT_TRUE(turnUntil([&] { return manager->lastEvent().startsWith("XK-80: toets 51"); }));
    EXPECT_EQ(manager->lastEvent(), "XK-80: toets 51 → " + SurfaceAction().label());
}

TEST_F(Surfaces, XKeysJogShuttleAndStartSetting) {
    // The start number is read on each call, so no manager has to be restarted. Text that is no
    // number and numbers below 1 both fall back to 1.
    Settings::setText("xk.start", "abc");
    EXPECT_EQ(SurfaceManager::xkeysStartJingle(), 1);
    Settings::setInteger("xk.start", 0);
    EXPECT_EQ(SurfaceManager::xkeysStartJingle(), 1);
    Settings::setInteger("xk.start", 12);
    EXPECT_EQ(SurfaceManager::xkeysStartJingle(), 12);
    Settings::remove("xk.start");
    EXPECT_TRUE(SurfaceManager::xkeysDoubleCaps("xk80"));
    EXPECT_FALSE(SurfaceManager::xkeysDoubleCaps("xk24"));
    Settings::setText("xk.double.xk80", "ja");
    EXPECT_TRUE(SurfaceManager::xkeysDoubleCaps("xk80")) << "not a flag: the default";

    HidInterface jog = unit("/dev/hidraw0", XKeysModel::vendorID, 1062, 20);
    backend->interfaces = {jog};
    manager->start();
    const auto device = opened("/dev/hidraw0");
    ASSERT_TRUE(device);
    // On this model byte 6 is the jog and byte 7 the shuttle, both signed.
    const auto send = [&](int jogByte, int shuttleByte) {
        QByteArray report(8, '\0');
        report[6] = char(jogByte);
        report[7] = char(shuttleByte);
        device->press(report);
    };
    // 0xFF read as a signed byte is −1. The shuttle is limited to −7 to 7 below: 0x09 is 9 and
    // gives 7, 0xF0 is −16 and gives −7.
    send(0xFF, 0);
    ASSERT_TRUE(turnUntil([&] { return manager->lastEvent() == "XK-12 Jog & Shuttle: jog -1"; }));
    send(0x01, 0);
    ASSERT_TRUE(turnUntil([&] { return manager->lastEvent() == "XK-12 Jog & Shuttle: jog +1"; }));
    send(0, 0x09);
    ASSERT_TRUE(turnUntil([&] { return manager->lastEvent() == "XK-12 Jog & Shuttle: shuttle 7"; }));
    send(0, 0xF0);
    ASSERT_TRUE(turnUntil([&] { return manager->lastEvent() == "XK-12 Jog & Shuttle: shuttle -7"; }));
    // An unchanged shuttle sets no new text: a key press shows, and then nothing replaces it.
    QByteArray key(8, '\0');
    key[2] = 1;
    // The shuttle byte stays at its last value, so this report differs from the previous one only
    // in the key.
    key[7] = char(0xF0);
    device->press(key);
    ASSERT_TRUE(turnUntil([&] { return manager->lastEvent().startsWith("XK-12 Jog & Shuttle: toets 1"); }));
    key[2] = 0;
    device->press(key);
    device->press(QByteArray(3, '\0')); // short: the keys count as up, no jog or shuttle
    // Waits and then handles what came in, so that a wrong new text would have had its chance to
    // replace the old one.
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager->lastEvent().startsWith("XK-12 Jog & Shuttle: toets 1"));
}

TEST_F(Surfaces, StreamDeckLayouts) {
    EXPECT_EQ(SurfaceManager::streamDeckLayout("mk2"), StreamDeckModel::defaultLayout("mk2"));
    Settings::setText("sd.mk2", "geen json");
    EXPECT_EQ(SurfaceManager::streamDeckLayout("mk2"), StreamDeckModel::defaultLayout("mk2"));
    // Valid JSON of the wrong kind: an array without any string counts as no layout, just like
    // unreadable text.
    Settings::setText("sd.mk2", "[1, 2, 3]");
    EXPECT_EQ(SurfaceManager::streamDeckLayout("mk2"), StreamDeckModel::defaultLayout("mk2"));
    // A short layout is filled up with empty codes to the model's 15 keys. The unknown code X9
    // keeps its place, so the keys after it do not shift.
    Settings::setText("sd.mk2", R"(["C1","X9","J3","","NEXT","STOPA","C2","C3","C4","PFLA"])");
    const QStringList ten = SurfaceManager::streamDeckLayout("mk2");
    ASSERT_EQ(ten.size(), 15);
    EXPECT_EQ(ten[1], "X9");
    EXPECT_EQ(SurfaceAction(ten[1]), SurfaceAction()) << "an invalid code is the empty action";
    EXPECT_EQ(ten.mid(10), QStringList(5, QString()));
    QJsonArray forty;
    for (int n = 1; n <= 40; ++n) forty.append(QStringLiteral("J%1").arg(n));
    Settings::setJson("sd.mk2", QJsonDocument(forty));
    // Too many entries are cut off at the model's key count: of J1 to J40 the first 15 remain.
    EXPECT_EQ(SurfaceManager::streamDeckLayout("mk2").size(), 15);
    EXPECT_EQ(SurfaceManager::streamDeckLayout("mk2").back(), "J15");

    QSignalSpy changed(manager.get(), &SurfaceManager::settingsChanged);
    // Indexes run from 0 to 14 here. One outside that range stores nothing and announces nothing,
    // which the signal count confirms.
    manager->setStreamDeckAction("mk2", 15, SurfaceAction::cart(1));
    EXPECT_EQ(SurfaceManager::streamDeckLayout("mk2").back(), "J15") << "key 15 is not on an mk2";
    EXPECT_EQ(changed.count(), 0);
    manager->setStreamDeckAction("mk2", 2, SurfaceAction());
    EXPECT_EQ(SurfaceManager::streamDeckLayout("mk2")[2], "");
    EXPECT_EQ(changed.count(), 1);
    manager->streamDeckAllJingles("plus");
    // Reads the stored value itself, not the layout made from it, to show that exactly 8 codes are
    // written for this model.
    EXPECT_EQ(Settings::json("sd.plus")->array(),
              QJsonArray::fromStringList({"J1", "J2", "J3", "J4", "J5", "J6", "J7", "J8"}));
    manager->streamDeckAllJingles("xl");
    EXPECT_EQ(SurfaceManager::streamDeckLayout("xl").back(), "J32");
    Settings::remove("sd.xl");
    EXPECT_EQ(SurfaceManager::streamDeckLayout("xl"), StreamDeckModel::defaultLayout("xl"));
}

TEST_F(Surfaces, PlusIgnoresEventsThatAreNotKeys) {
    Station& s = *rig.station;
    ASSERT_TRUE(test::loadReady(rig, s.cart(1), rig.item(QStringLiteral("Cart"), 20)));
    backend->interfaces = {unit("/dev/hidraw0", StreamDeckModel::vendorID, 132, 20, 12, 1)};
    manager->start();
    const auto device = opened("/dev/hidraw0");
    ASSERT_TRUE(device);
    // Every byte after the header is 1, so if this were read as a key report all eight keys would
    // be down. Byte 1 tells the two apart: 3 here, 0 in the key report below.
    QByteArray dial(4 + 8, '\1');
    dial[0] = 1;
    dial[1] = 3;
    device->press(dial);
    // An empty report has not even an id to look at and must be dropped before any byte is read.
    device->press(QByteArray());
    QByteArray keys(4 + 8, '\0');
    keys[0] = 1;
    keys[4 + 4] = 1; // C1 on the plus
    device->press(keys);
    ASSERT_TRUE(turnUntil([&] { return s.cart(1).state() == DeckPlayer::State::playing; }));
    EXPECT_EQ(manager->lastEvent(), "Stream Deck +: toets 5 → " + SurfaceAction::cart(1).label())
        << "the dial report pressed nothing before it";
    s.stopAndEject(s.cart(1));
}

} // namespace
