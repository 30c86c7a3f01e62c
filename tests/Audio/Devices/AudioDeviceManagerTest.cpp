/*
 * Queries the device list of a live JACK server, in which test clients with physical ports play
 * the part of sound cards. The fixture tests share one running server, while the plain tests run
 * without a server or start one of their own, since they need another card or have to stop it.
 * Such a server is selected and started first, and the list is polled until its card shows up.
 * Device ids tie the queries together: a test takes an id from a list and hands it to the other
 * lookups or to an output unit. Failures come back as values or as lines in the shared log, and
 * tests that read the last line do so right after the call that writes it.
 */
#include "Audio/Devices/AudioDeviceManager.h"

#include "Audio/Devices/DeviceProbe.h"
#include "Audio/Devices/HardwareOutputUnit.h"
#include "Audio/JackTestClient.h"
#include "Core/AppLog.h"
#include "Core/ChangeNotifier.h"
#include "Core/MainThread.h"
#include "support/JackServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using test::JackTestClient;

namespace {

class AudioDevices : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so a fixture test never runs its
    // checks without a server.
    void SetUp() override { ASSERT_TRUE(test::JackServer::shared().running()); }
};

// Counts from 1, as the port names do: numbered("system:playback_", 2) gives "system:playback_1"
// and "system:playback_2".
QStringList numbered(const QString& prefix, int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) names.append(prefix + QString::number(i));
    return names;
}

// Asks for the list anew on each call, so the answer holds for that moment only. It is empty when
// no output has the uid, so using -> on the result requires the card to be listed.
std::optional<AudioOutputDevice> output(const QString& uid) {
    for (const auto& device : AudioDeviceManager::outputDevices())
        if (device.uid == uid) return device;
    return std::nullopt;
}

} // namespace

TEST_F(AudioDevices, TheServersCardIsListedWithItsPortsAndRate) {
    const auto outputs = AudioDeviceManager::outputDevices();
    // Fatal, because first() may not be called on an empty list.
    ASSERT_EQ(outputs.size(), 1);
    const AudioOutputDevice system = outputs.first();
    EXPECT_EQ(system.uid, "system");
    EXPECT_EQ(system.name, "system");
    EXPECT_EQ(system.outputChannels, 8);
    EXPECT_NE(system.id, 0u);

    const auto inputs = AudioDeviceManager::inputDevices();
    ASSERT_EQ(inputs.size(), 1);
    // A card that plays and records appears in both lists under one id, so an id stands for the
    // card and not for a direction.
    EXPECT_EQ(inputs.first().id, system.id);
    EXPECT_EQ(inputs.first().inputChannels, 8);

    EXPECT_EQ(AudioDeviceManager::defaultOutputDeviceID(), system.id);
    EXPECT_EQ(AudioDeviceManager::nominalSampleRate(system.id), 48000.0);
    EXPECT_EQ(AudioDeviceManager::deviceName(system.id), "system");
    EXPECT_EQ(AudioDeviceManager::deviceUID(system.id), "system");
    EXPECT_TRUE(AudioDeviceManager::isAlive(system.id));
    // Empty means that nothing is known about a plug, which is not the same as unplugged: the card
    // still counts as usable.
    EXPECT_EQ(AudioDeviceManager::jackConnected(system.id), std::nullopt);
    EXPECT_TRUE(AudioDeviceManager::isUsable(system.id));
    EXPECT_EQ(AudioDeviceManager::playbackPorts(system.id), numbered("system:playback_", 8));
    EXPECT_EQ(AudioDeviceManager::capturePorts(system.id), numbered("system:capture_", 8));

    // An id that belongs to no listed card gives false, an empty optional or an empty list from
    // these lookups.
    const uint32_t unknown = system.id + 1000;
    EXPECT_FALSE(AudioDeviceManager::isAlive(unknown));
    EXPECT_FALSE(AudioDeviceManager::isUsable(unknown));
    EXPECT_EQ(AudioDeviceManager::deviceUID(unknown), std::nullopt);
    EXPECT_EQ(AudioDeviceManager::nominalSampleRate(unknown), std::nullopt);
    EXPECT_TRUE(AudioDeviceManager::playbackPorts(unknown).isEmpty());
}

TEST_F(AudioDevices, ACardAppearsAndGoesAwayWithItsClient) {
    const uint32_t system = output("system")->id;
    const uint64_t changesBefore = AudioDeviceManager::changeCount();
    QObject receiver;
    int signalled = 0;
    bool onMainThread = true;
    // With the receiver as context, a signal emitted on another thread is queued to the thread the
    // receiver lives in. The lambda may therefore touch these locals, and it records whether it
    // really ran on the main thread.
    QObject::connect(&AudioDeviceManager::changes(), &ChangeNotifier::changed, &receiver, [&] {
        ++signalled;
        // Once false it stays false, so a single call on another thread is enough to fail the
        // check below.
        onMainThread = onMainThread && MainThread::isCurrent();
    });

    // Held by pointer so that the card can be taken away halfway through the test.
    auto card = std::make_unique<JackTestClient>("vorn-test-card");
    JackTestClient::card(*card, 2, 4);
    JackTestClient microphone("vorn-test-mic");
    JackTestClient::card(microphone, 0, 1);
    JackTestClient plain("vorn-test-plain"); // ordinary ports: an application, not a card
    // JACK names a direction as seen from the port: an input port receives audio, so on a card it
    // is a playback port.
    plain.addPort("in", JackPortIsInput, false);
    plain.addPort("out", JackPortIsOutput, false);
    plain.activate();

    // Read without waiting: the list has to show the ports of this moment, while the change count
    // and the signal may follow later.
    const auto outputs = AudioDeviceManager::outputDevices();
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_EQ(outputs[0].uid, "system");
    const AudioOutputDevice cardDevice = outputs[1];
    EXPECT_EQ(cardDevice.uid, "vorn-test-card");
    EXPECT_EQ(cardDevice.name, "vorn-test-card");
    EXPECT_EQ(cardDevice.outputChannels, 2);
    EXPECT_NE(cardDevice.id, system);

    const auto inputs = AudioDeviceManager::inputDevices();
    // The card with both directions counts here too: system with 8 channels, the card with 4 and
    // the microphone with 1. The plain client's output port adds nothing.
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(inputs[1].uid, "vorn-test-card");
    EXPECT_EQ(inputs[1].inputChannels, 4);
    EXPECT_EQ(inputs[2].uid, "vorn-test-mic");
    EXPECT_EQ(inputs[2].inputChannels, 1);
    EXPECT_EQ(AudioDeviceManager::playbackPorts(cardDevice.id), numbered("vorn-test-card:playback_", 2));
    EXPECT_EQ(AudioDeviceManager::defaultOutputDeviceID(), system);
    EXPECT_TRUE(test::waitUntil([&] { return AudioDeviceManager::changeCount() > changesBefore; }));
    // qWaitFor runs the event loop, which a queued signal needs to be delivered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return signalled > 0; }, 3000));
    EXPECT_TRUE(onMainThread);

    // A new baseline, so that the rise seen for the card's arrival cannot pass for the one caused
    // by its departure.
    const uint64_t changesWhilePresent = AudioDeviceManager::changeCount();
    card.reset();
    ASSERT_EQ(AudioDeviceManager::outputDevices().size(), 1);
    EXPECT_FALSE(AudioDeviceManager::isAlive(cardDevice.id));
    EXPECT_EQ(AudioDeviceManager::deviceName(cardDevice.id), std::nullopt);
    EXPECT_TRUE(test::waitUntil([&] { return AudioDeviceManager::changeCount() > changesWhilePresent; }));

    // Back under the same client name: the same device, with the same id, this run.
    JackTestClient again("vorn-test-card");
    JackTestClient::card(again, 2, 0);
    const auto back = output("vorn-test-card");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->id, cardDevice.id);
    // The returned card has no capture ports this time, so system and the microphone remain. Its
    // id stayed the same although its channels differ.
    EXPECT_EQ(AudioDeviceManager::inputDevices().size(), 2);
}

TEST_F(AudioDevices, PortsWithoutChannelNumbersKeepTheCardsOrder) {
    // PipeWire names a surround card's ports by position, registered in channel order.
    JackTestClient surround("vorn-test-surround");
    // Sorting by name would give FC, FL, FR, LFE and send sound to the wrong speakers; the order
    // of registration is the one expected.
    for (const char* position : {"playback_FL", "playback_FR", "playback_FC", "playback_LFE"})
        surround.addPort(position, JackPortIsInput, true);
    surround.activate();
    // Numbered ports registered out of order are put in channel order.
    JackTestClient numbered("vorn-test-numbered");
    // Compared as text, playback_10 would come before playback_2. Compared by number the order is
    // 1, 2, 10.
    for (const char* port : {"playback_10", "playback_2", "playback_1"})
        numbered.addPort(port, JackPortIsInput, true);
    numbered.activate();
    // Both must be listed before the checks below use -> on the lookups.
    ASSERT_TRUE(output("vorn-test-surround") && output("vorn-test-numbered"));
    EXPECT_EQ(AudioDeviceManager::playbackPorts(output("vorn-test-surround")->id),
              QStringList({"vorn-test-surround:playback_FL", "vorn-test-surround:playback_FR",
                           "vorn-test-surround:playback_FC", "vorn-test-surround:playback_LFE"}));
    EXPECT_EQ(AudioDeviceManager::playbackPorts(output("vorn-test-numbered")->id),
              QStringList({"vorn-test-numbered:playback_1", "vorn-test-numbered:playback_2",
                           "vorn-test-numbered:playback_10"}));
}

TEST_F(AudioDevices, TheSystemDefaultOutputIsOnlyReported) {
    AudioDeviceManager::ensureUsableDefaultOutput();
    ASSERT_FALSE(AppLog::shared().lines().isEmpty());
    const AppLog::Line line = AppLog::shared().lines().last();
    EXPECT_EQ(line.kind, AppLog::Kind::info);
    EXPECT_EQ(line.text, "Standaarduitgang systeem: system · actief ja · aansluiting geen detectie (Vorn "
                         "gebruikt hem niet zelf)");
}

// No fixture: this process never starts its server, so nothing answers.
TEST(AudioDevicesWithoutServer, NothingIsListedAndNothingStarts) {
    // Both variables are set before the first call that opens a JACK client, because libjack
    // consults them then. The unique name matches no running server, and the second variable keeps
    // libjack from launching one.
    qputenv("JACK_DEFAULT_SERVER", test::TestEnvironment::uniqueName("vorn-absent").toUtf8());
    qputenv("JACK_NO_START_SERVER", "1");
    EXPECT_TRUE(AudioDeviceManager::outputDevices().isEmpty());
    EXPECT_TRUE(AudioDeviceManager::inputDevices().isEmpty());
    EXPECT_EQ(AudioDeviceManager::defaultOutputDeviceID(), std::nullopt);
    EXPECT_FALSE(DeviceProbe::responds(1));

    AudioDeviceManager::ensureUsableDefaultOutput();
    ASSERT_FALSE(AppLog::shared().lines().isEmpty());
    EXPECT_EQ(AppLog::shared().lines().last().kind, AppLog::Kind::warning);
    EXPECT_EQ(AppLog::shared().lines().last().text, "Systeem heeft geen standaarduitgang");

    HardwareOutputUnit unit;
    const auto silent = [](void*, float*, float*, uint32_t) noexcept {};
    // start() returns the text of the failure, and an empty optional when it succeeded. The silent
    // callback writes nothing, since no cycle follows a failed start.
    EXPECT_EQ(unit.start(1, 8, 0, silent, nullptr), "Geen audio-uitgang beschikbaar");
    EXPECT_FALSE(unit.running());
}

// A server of this test's own, since it is stopped and started again: the list
// empties when it goes, running units report it, and the same card is found with
// the same id when the server is back.
TEST(AudioDevicesServerLoss, ListsAndUnitsFollowTheServer) {
    const QString name = QStringLiteral("vorn-test-restart");
    // The rate differs from the 48000 of the shared server, so the rate check below also shows
    // which server answered.
    test::JackServer server(name, 44100, 2, 2);
    // Selecting comes before the first query, so that the list and the units reach this server.
    server.select();
    server.start();
    ASSERT_TRUE(test::waitUntil([] { return !AudioDeviceManager::outputDevices().isEmpty(); }, 10000));
    const AudioOutputDevice card = AudioDeviceManager::outputDevices().first();
    EXPECT_EQ(card.outputChannels, 2);
    EXPECT_EQ(AudioDeviceManager::nominalSampleRate(card.id), 44100.0);

    HardwareOutputUnit unit, early;
    // Without captures the lambda can serve as a plain function. It fills both buffers, because
    // what a callback leaves in them is what gets played.
    const auto silent = [](void*, float* left, float* right, uint32_t frames) noexcept {
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
    };
    ASSERT_EQ(unit.start(card.id, 2, 0, silent, nullptr), std::nullopt);
    ASSERT_EQ(early.start(card.id, 2, 0, silent, nullptr), std::nullopt);
    EXPECT_TRUE(unit.running());

    server.stop();
    // Nobody has called stop() yet: the units must notice the loss by themselves.
    EXPECT_TRUE(test::waitUntil([&] { return !unit.running() && !early.running(); }));
    early.stop(); // before anything tries the server again
    EXPECT_TRUE(test::waitUntil([] { return AudioDeviceManager::outputDevices().isEmpty(); }));
    unit.stop(); // after a new attempt, which made libjack let go of what the lost server left

    server.start();
    ASSERT_TRUE(test::waitUntil([] { return !AudioDeviceManager::outputDevices().isEmpty(); }, 10000));
    // Compares the whole value, id included, so a device remembered from before the restart can
    // still be used, as the next start does.
    EXPECT_EQ(AudioDeviceManager::outputDevices().first(), card);
    EXPECT_EQ(unit.start(card.id, 2, 0, silent, nullptr), std::nullopt);
    unit.stop();
    server.stop();
    // A server that is stopped under its clients leaves their semaphores behind.
    QDir shm("/dev/shm");
    // The pattern contains this server's name, so semaphores of other servers on the machine are
    // left alone.
    for (const QString& file : shm.entryList({"jack_sem.*_" + name + "_*"}, QDir::Files)) shm.remove(file);
}

// A server of this test's own whose card only records, so the order of the cards'
// ports is the test's: the default output is the owner of the first physical
// playback port, not the first card seen that has any playback port.
TEST(AudioDevicesDefault, TheDefaultOwnsTheFirstPlaybackPort) {
    const QString name = QStringLiteral("vorn-test-default");
    // No playback ports and two capture ports, so the server's own card cannot become the default
    // output.
    test::JackServer server(name, 48000, 0, 2);
    server.select();
    server.start();
    JackTestClient headset("vorn-test-headset");
    headset.addPort("capture_1", JackPortIsOutput, true); // its microphone registers first
    headset.activate();
    JackTestClient speakers("vorn-test-speakers");
    JackTestClient::card(speakers, 2, 0);
    // Registered last on purpose. The physical ports now run: headset capture, speakers playback 1
    // and 2, headset playback. Taking the first card that can play would give the headset, taking
    // the first playback port gives the speakers.
    headset.addPort("playback_1", JackPortIsInput, true);
    ASSERT_TRUE(test::waitUntil([] { return AudioDeviceManager::outputDevices().size() == 2; }));
    EXPECT_EQ(AudioDeviceManager::defaultOutputDeviceID(), output("vorn-test-speakers")->id);
    // The clients close while the server still runs, so they clean up after themselves.
    headset.close();
    speakers.close();
    server.stop();
    QDir shm("/dev/shm"); // what the device list's client leaves of a server stopped under it
    for (const QString& file : shm.entryList({"jack_sem.*_" + name + "_*"}, QDir::Files)) shm.remove(file);
}
