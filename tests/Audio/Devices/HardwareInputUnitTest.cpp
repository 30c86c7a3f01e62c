/*
 * Captures from JACK ports through HardwareInputUnit and checks the samples, the connections and
 * the error texts. Capture::take is handed to the unit together with a Capture as its context; it
 * runs in the audio callback, while the test polls the atomic counters from its own thread. A
 * separate client looks at the port graph from outside, so connections are not judged by the
 * unit's own word. A device has to be listed before its id can be looked up and started.
 */
#include "Audio/Devices/HardwareInputUnit.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/JackTestClient.h"
#include "support/JackServer.h"

#include <gtest/gtest.h>

using namespace vorn;
using test::JackTestClient;
using test::waitUntil;

namespace {

// What the capture function received, frame by frame.
struct Capture {
    // The buffers get their full size here, so the audio callback never has to allocate.
    explicit Capture(size_t frames) : left(frames), right(frames) {}
    std::vector<float> left, right;
    std::atomic<size_t> recorded{0};
    std::atomic<uint32_t> largest{0};
    std::atomic<uint64_t> calls{0};

    static void take(void* context, const float* l, const float* r, uint32_t frames) noexcept {
        auto* capture = static_cast<Capture*>(context);
        const size_t at = capture->recorded.load();
        // Frames beyond the buffer are dropped. With 24000 frames and periods of 256, 93 periods
        // fill 23808, the next adds 192, and later ones add 0.
        const size_t n = std::min<size_t>(frames, capture->left.size() - at);
        std::copy_n(l, n, capture->left.begin() + long(at));
        std::copy_n(r, n, capture->right.begin() + long(at));
        // Stored after the copies, so a thread that reads this count also sees the samples below
        // it. A plain load and store will do because only the callback writes it.
        capture->recorded.store(at + n);
        if (frames > capture->largest.load()) capture->largest.store(frames);
        // Counts calls that copy nothing too, so a full buffer does not hide a callback that is
        // still running.
        capture->calls.fetch_add(1);
    }
};

// Gives 0 when no input has the uid, which also serves to wait for a server to come up.
uint32_t inputID(const QString& uid) {
    for (const auto& device : AudioDeviceManager::inputDevices())
        if (device.uid == uid) return device.id;
    return 0;
}

class InputUnit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::JackServer::shared().running());
        checker = std::make_unique<JackTestClient>("vorn-test-checker");
        checker->activate();
    }
    std::unique_ptr<JackTestClient> checker;
};

} // namespace

TEST_F(InputUnit, RecordsWhatTheDevicePlaysFrameExact) {
    JackTestClient source("vorn-test-source");
    JackTestClient::signalCard(source, 4);
    const uint32_t id = inputID("vorn-test-source");
    ASSERT_NE(id, 0u);

    Capture capture(24000);
    HardwareInputUnit unit;
    unit.setName("test");
    // The first channel counts from 0 and port names from 1, so channel 1 means capture_2 on the
    // left and capture_3 on the right.
    ASSERT_EQ(unit.start(id, 4, 1, Capture::take, &capture), std::nullopt);
    EXPECT_EQ(unit.channelMapError(), std::nullopt);
    EXPECT_TRUE(unit.running());
    EXPECT_EQ(unit.sampleRate(), 48000.0);
    checker->expectConnections("Vorn Playout:test in_left", QStringList{"vorn-test-source:capture_2"});
    checker->expectConnections("Vorn Playout:test in_right", QStringList{"vorn-test-source:capture_3"});
    // Once the count equals the size, take() writes no more samples and the buffers can be read.
    ASSERT_TRUE(waitUntil([&] { return capture.recorded.load() == capture.left.size(); }, 5000));
    unit.stop();

    // Skip the periods before both connections were made; from there every frame
    // is the one sent in the same period, channel 2 on the left and 3 on the right.
    // A loaded machine may skip a whole cycle of one client (an xrun): the count may
    // then jump, but only where a period starts, never inside one.
    const uint32_t period = 256;
    size_t start = 0;
    while (start < capture.left.size() && (capture.left[start] == 0 || capture.right[start] == 0)) ++start;
    // 4096 frames are 16 periods; at least 19904 frames remain to compare.
    ASSERT_LT(start, 4096u);
    // The signal rises by one per frame, so subtracting the value of frame 0 leaves the frame
    // number: 700 above it is frame 700.
    const auto frameOf = [](float left) { return uint64_t(left - JackTestClient::signalValue(0, 2)); };
    uint64_t frame = frameOf(capture.left[start]);
    size_t wrong = 0;
    for (size_t i = start; i < capture.left.size(); ++i, ++frame) {
        // Only the left channel sets the new frame number. The right one must then match it as
        // well, so a shift between the two channels still counts as wrong.
        if (i % period == 0 && capture.left[i] != JackTestClient::signalValue(frame, 2))
            frame = frameOf(capture.left[i]);
        wrong += capture.left[i] != JackTestClient::signalValue(frame, 2) ||
                         capture.right[i] != JackTestClient::signalValue(frame, 3)
                     ? 1
                     : 0;
    }
    EXPECT_EQ(wrong, 0u);
    // Also supports the use of i % period above, which takes the buffer to be filled in blocks of
    // 256.
    EXPECT_EQ(capture.largest.load(), 256u);

    // The buffer is full by now, so only the number of calls can show that the callback really
    // ended.
    const uint64_t callsAtStop = capture.calls.load();
    QThread::msleep(100); // about 19 periods
    EXPECT_EQ(capture.calls.load(), callsAtStop);
    EXPECT_FALSE(checker->hasPort("Vorn Playout:test in_left"));
}

TEST_F(InputUnit, TheChannelPairIsHeldInsideTheDevice) {
    JackTestClient four("vorn-test-four");
    JackTestClient::card(four, 0, 4);
    JackTestClient two("vorn-test-two");
    JackTestClient::card(two, 0, 2);
    JackTestClient mono("vorn-test-mono");
    JackTestClient::card(mono, 0, 1);
    struct Case {
        QString device;
        int channels, firstChannel;
        QString left, right;
    };
    // The pair is the first channel and the next, each held within the device. For 4 channels, 3
    // gives 3 and 4, and the 4 is brought back to 3, so both sides take capture_4; -2 is raised to
    // 0 and gives capture_1 and capture_2. A mono device feeds both sides.
    const QList<Case> cases = {
        {"vorn-test-four", 4, 0, "vorn-test-four:capture_1", "vorn-test-four:capture_2"},
        {"vorn-test-four", 4, 3, "vorn-test-four:capture_4", "vorn-test-four:capture_4"},
        {"vorn-test-four", 4, -2, "vorn-test-four:capture_1", "vorn-test-four:capture_2"},
        {"vorn-test-two", 2, 5, "vorn-test-two:capture_2", "vorn-test-two:capture_2"},
        {"vorn-test-mono", 1, 0, "vorn-test-mono:capture_1", "vorn-test-mono:capture_1"},
    };
    // One frame is enough, as only the connections matter here.
    Capture capture(1);
    HardwareInputUnit unit;
    unit.setName("kanalen");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.toStdString() + " first channel " + std::to_string(c.firstChannel));
        const uint32_t id = inputID(c.device);
        ASSERT_NE(id, 0u);
        // The unit is still running from the previous case: start() must replace the old
        // connections, because each input is expected to have exactly one.
        ASSERT_EQ(unit.start(id, c.channels, c.firstChannel, Capture::take, &capture), std::nullopt);
        EXPECT_EQ(unit.channelMapError(), std::nullopt);
        checker->expectConnections("Vorn Playout:kanalen in_left", QStringList{c.left});
        checker->expectConnections("Vorn Playout:kanalen in_right", QStringList{c.right});
    }
    EXPECT_EQ(HardwareInputUnit::channelPair(2, 5), std::make_pair(1, 1));
    EXPECT_EQ(HardwareInputUnit::channelPair(1, 0), std::make_pair(0, 0));
}

TEST_F(InputUnit, TheChosenDeviceOrTheFirstAndFailuresInDutch) {
    const QList<AudioInputDevice> devices = {{1, "system", "system", 8}, {2, "usb", "usb", 2}};
    EXPECT_EQ(HardwareInputUnit::chooseDevice(devices, QStringLiteral("usb"))->uid, "usb");
    // A uid that is not in the list falls back to the first device, just like no choice at all;
    // only an empty list gives nothing.
    EXPECT_EQ(HardwareInputUnit::chooseDevice(devices, QStringLiteral("weg"))->uid, "system");
    EXPECT_EQ(HardwareInputUnit::chooseDevice(devices, std::nullopt)->uid, "system");
    EXPECT_FALSE(HardwareInputUnit::chooseDevice({}, QStringLiteral("usb")));

    Capture capture(1);
    HardwareInputUnit unit;
    // No device has this id, so the text shows the number; for a known device it shows the name.
    EXPECT_EQ(unit.start(4242, 2, 0, Capture::take, &capture), "Kan 4242 niet kiezen");
    EXPECT_FALSE(unit.running());
    // A device with playback ports only cannot be captured from.
    JackTestClient speakers("vorn-test-speakers");
    JackTestClient::card(speakers, 2, 0);
    // Looked up among the outputs, since a device without capture ports is not an input and
    // inputID() would give 0.
    uint32_t speakersID = 0;
    for (const auto& device : AudioDeviceManager::outputDevices())
        if (device.uid == "vorn-test-speakers") speakersID = device.id;
    ASSERT_NE(speakersID, 0u);
    EXPECT_EQ(unit.start(speakersID, 2, 0, Capture::take, &capture), "Kan vorn-test-speakers niet kiezen");
    // The device itself is fine; it is the null capture function that makes the start fail.
    EXPECT_EQ(unit.start(inputID("system"), 8, 0, nullptr, nullptr), "Ingang starten mislukt");
}

// The server goes away under a running capture and comes back: the unit says it
// no longer runs, and a new start captures again.
TEST(InputUnitServer, SurvivesTheLossOfTheServer) {
    auto server = std::make_unique<test::JackServer>(QStringLiteral("vorn-test-input"), 48000, 2, 2);
    server->select();
    server->start();
    ASSERT_TRUE(waitUntil([] { return inputID("system") != 0; }, 10000));
    Capture capture(48000);
    HardwareInputUnit unit;
    ASSERT_EQ(unit.start(inputID("system"), 2, 0, Capture::take, &capture), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return capture.recorded.load() > 0; }));
    server->stop();
    EXPECT_TRUE(waitUntil([&] { return !unit.running(); }, 5000));
    // The absent server is reported, rather than the device that can no longer be found.
    EXPECT_EQ(unit.start(inputID("system"), 2, 0, Capture::take, &capture), "JACK niet beschikbaar");

    server->start();
    ASSERT_TRUE(waitUntil([] { return inputID("system") != 0; }, 10000));
    // The count carries on from before the loss, so only a rise above it proves that the new start
    // captures.
    const size_t before = capture.recorded.load();
    ASSERT_EQ(unit.start(inputID("system"), 2, 0, Capture::take, &capture), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return capture.recorded.load() > before; }));
    unit.stop();
    server->stop();
}
