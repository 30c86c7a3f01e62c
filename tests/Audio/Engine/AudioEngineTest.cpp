#include "Audio/Engine/AudioEngine.h"
#include "Audio/Engine/CompletionThread.h"
#include "Audio/Engine/EQNode.h"
#include "Audio/Engine/GainRamp.h"
#include "Audio/Engine/MixerNode.h"
#include "Audio/Engine/PlayerNode.h"
#include "Audio/Engine/TimePitchNode.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace vorn;

namespace {

constexpr AudioFormat stereo48k{48000, 2};

// A buffer whose left samples count up from `base` and whose right samples are their negatives.
std::shared_ptr<PCMBuffer> ramp(uint32_t frames, float base, uint32_t channels = 2) {
    auto buffer = std::make_shared<PCMBuffer>(AudioFormat{48000, channels}, frames);
    buffer->setFrameLength(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        buffer->channelData(0)[i] = base + float(i);
        if (channels > 1) buffer->channelData(1)[i] = -(base + float(i));
    }
    return buffer;
}

struct Rendered {
    std::vector<float> left, right;
};

struct Graph {
    AudioEngine engine;
    std::shared_ptr<MixerNode> mixer = std::make_shared<MixerNode>();
    Graph() {
        engine.attach(mixer);
        mixer->setMaximumFramesToRender(maximumRenderFrames);
        EXPECT_FALSE(engine.enableManualRenderingMode(stereo48k, maximumRenderFrames));
        EXPECT_FALSE(engine.connect(*mixer, engine.outputNode(), 0, stereo48k));
    }
    std::shared_ptr<PlayerNode> addPlayer() {
        auto player = std::make_shared<PlayerNode>();
        player->setMaximumFramesToRender(maximumRenderFrames);
        engine.attach(player);
        EXPECT_FALSE(engine.connect(*player, *mixer, stereo48k));
        return player;
    }
    RenderStatus render(uint32_t frames, Rendered& into) {
        std::vector<float> l(frames, 99.0f), r(frames, 99.0f);
        AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), frames);
        const RenderStatus status = engine.renderOffline(frames, list);
        into.left.insert(into.left.end(), l.begin(), l.end());
        into.right.insert(into.right.end(), r.begin(), r.end());
        return status;
    }
};

class Events {
public:
    PlayerNode::Completion note(int id) {
        return [this, id] {
            std::lock_guard lock(mutex);
            seen.push_back(id);
        };
    }
    std::vector<int> list() {
        CompletionThread::drain();
        std::lock_guard lock(mutex);
        return seen;
    }

private:
    std::mutex mutex;
    std::vector<int> seen;
};

} // namespace

TEST(PlayerNode, SegmentsAndBuffersPlayBackToBackFrameExact) {
    Graph graph;
    auto player = graph.addPlayer();
    Events events;
    player->scheduleSegment(ramp(100, 0), 10, 5, events.note(1)); // frames 10…14
    player->scheduleBuffer(ramp(3, 1000), events.note(2));
    player->scheduleSegment(ramp(10, 500, 1), 8, 50, events.note(3)); // cut at the end: frames 8, 9 (mono)
    ASSERT_FALSE(graph.engine.start());
    player->play();

    Rendered out;
    ASSERT_EQ(graph.render(4, out), RenderStatus::success);
    EXPECT_TRUE(events.list().empty()); // the first segment is not fully rendered yet
    ASSERT_EQ(graph.render(2, out), RenderStatus::success);
    EXPECT_EQ(events.list(), std::vector<int>({1}));
    ASSERT_EQ(graph.render(6, out), RenderStatus::success);

    const std::vector<float> left{10, 11, 12, 13, 14, 1000, 1001, 1002, 508, 509, 0, 0};
    const std::vector<float> right{-10, -11, -12, -13, -14, -1000, -1001, -1002, 508, 509, 0, 0};
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right); // a mono buffer sounds on both channels
    EXPECT_EQ(events.list(), std::vector<int>({1, 2, 3}));
}

TEST(PlayerNode, SampleClockCountsPlayedFramesAndHoldsInPause) {
    Graph graph;
    auto player = graph.addPlayer();
    ASSERT_FALSE(graph.engine.start());
    Rendered out;
    graph.render(64, out);
    EXPECT_FALSE(player->playerTimeAtLastRender()); // never played

    player->play();
    graph.render(64, out); // engine time 64, player time 0 at its start
    graph.render(64, out);
    auto time = player->playerTimeAtLastRender();
    ASSERT_TRUE(time);
    EXPECT_EQ(time->nodeSampleTime, 128);
    EXPECT_EQ(time->playerSampleTime, 64); // the player clock runs without anything scheduled
    EXPECT_EQ(time->sampleRate, 48000);

    player->pause();
    graph.render(64, out);
    graph.render(64, out);
    time = player->playerTimeAtLastRender();
    EXPECT_EQ(time->nodeSampleTime, 256);
    EXPECT_EQ(time->playerSampleTime, 128);
    player->play();
    graph.render(32, out);
    graph.render(32, out);
    EXPECT_EQ(player->playerTimeAtLastRender()->playerSampleTime, 160);

    player->stop();
    EXPECT_FALSE(player->playerTimeAtLastRender());
    player->play();
    graph.render(16, out);
    graph.render(16, out);
    EXPECT_EQ(player->playerTimeAtLastRender()->playerSampleTime, 16); // a new start counts from 0
}

TEST(PlayerNode, StopDiscardsEverythingAndCompletesIt) {
    Graph graph;
    auto player = graph.addPlayer();
    Events events;
    player->scheduleBuffer(ramp(10, 1), events.note(1));
    player->scheduleBuffer(ramp(10, 1), events.note(2));
    ASSERT_FALSE(graph.engine.start());
    player->play();
    Rendered out;
    graph.render(4, out);
    player->stop();
    player->play();
    out = {};
    graph.render(8, out); // carries out the stop
    EXPECT_EQ(events.list(), std::vector<int>({1, 2}));
    EXPECT_EQ(out.left, std::vector<float>(8, 0.0f));
    // Scheduled while stopped: waits for play, then sounds from its first frame.
    player->stop();
    player->scheduleBuffer(ramp(2, 7));
    out = {};
    graph.render(2, out);
    player->play();
    graph.render(2, out);
    EXPECT_EQ(out.left, std::vector<float>({0, 0, 7, 8}));
}

TEST(MixerNode, SumsInputsAtTheirVolumesThenAppliesTheOutputVolume) {
    Graph graph;
    auto a = graph.addPlayer();
    auto b = graph.addPlayer();
    auto c = graph.addPlayer(); // connected, but nothing scheduled
    a->scheduleBuffer(ramp(4, 1));
    b->scheduleBuffer(ramp(4, 8));
    a->setVolume(0.5f);
    b->setVolume(0.25f);
    graph.mixer->setOutputVolume(2.0f);
    ASSERT_FALSE(graph.engine.start());
    a->play();
    b->play();
    c->play();
    Rendered out;
    graph.render(4, out);
    // 2 × (0.5 × (1 + i) + 0.25 × (8 + i))
    EXPECT_EQ(out.left, std::vector<float>({5, 6.5, 8, 9.5}));
    EXPECT_EQ(out.right, std::vector<float>({-5, -6.5, -8, -9.5}));

    graph.engine.disconnectNodeOutput(*a);
    graph.engine.disconnectNodeOutput(*b);
    graph.engine.disconnectNodeOutput(*c);
    out = {};
    graph.render(4, out);
    EXPECT_EQ(out.left, std::vector<float>(4, 0.0f)); // a mixer without inputs is silent
}

TEST(EQNode, GlobalGainAndBypass) {
    AudioEngine engine;
    auto player = std::make_shared<PlayerNode>();
    auto eq = std::make_shared<EQNode>(1);
    engine.attach(player);
    engine.attach(eq);
    ASSERT_FALSE(engine.enableManualRenderingMode(stereo48k, 512));
    ASSERT_FALSE(engine.connect(*player, *eq, 0, stereo48k));
    ASSERT_FALSE(engine.connect(*eq, engine.outputNode(), 0, stereo48k));
    ASSERT_FALSE(engine.start());
    auto buffer = ramp(2000, 0.125f);
    player->scheduleBuffer(buffer);
    player->play();

    struct Case {
        float gainDB;
        bool bypass;
        float factor;
    };
    for (const Case& c : {Case{0, false, 1}, Case{20, false, 10}, Case{20, true, 1}}) {
        eq->setGlobalGain(c.gainDB);
        eq->setBypass(c.bypass);
        // A new gain is reached within a short ramp: 5 ms, 241 frames at 48 kHz.
        float l[300], r[300];
        AudioBufferList list = AudioBufferList::stereo(l, r, 300);
        ASSERT_EQ(engine.renderOffline(300, list), RenderStatus::success);
        const uint32_t base = uint32_t(engine.manualRenderingSampleTime()) - 300;
        for (uint32_t i = 242; i < 300; ++i) {
            EXPECT_FLOAT_EQ(l[i], buffer->channelData(0)[base + i] * c.factor) << c.gainDB << " dB, frame " << i;
            EXPECT_FLOAT_EQ(r[i], buffer->channelData(1)[base + i] * c.factor);
        }
    }
}

TEST(AudioEngine, RefusesRendersItCannotDo) {
    Graph graph;
    auto player = graph.addPlayer();
    float l[maximumRenderFrames], r[maximumRenderFrames];
    AudioBufferList list = AudioBufferList::stereo(l, r, maximumRenderFrames);
    EXPECT_EQ(graph.engine.renderOffline(256, list), RenderStatus::cannotDoInCurrentContext); // not started
    ASSERT_FALSE(graph.engine.start());
    EXPECT_EQ(graph.engine.renderOffline(maximumRenderFrames, list), RenderStatus::success);
    EXPECT_EQ(graph.engine.renderOffline(maximumRenderFrames + 1, list), RenderStatus::error);
    AudioBufferList mono = list;
    mono.count = 1;
    EXPECT_EQ(graph.engine.renderOffline(16, mono), RenderStatus::error);

    // A node left at the default slice size fails a full-size render; its limit can
    // only be raised before its render resources exist.
    auto small = std::make_shared<PlayerNode>();
    graph.engine.attach(small);
    ASSERT_FALSE(graph.engine.connect(*small, *graph.mixer, stereo48k));
    EXPECT_TRUE(small->renderResourcesAllocated()); // connected into a running engine
    small->setMaximumFramesToRender(maximumRenderFrames);
    EXPECT_EQ(small->maximumFramesToRender(), AudioNode::defaultMaximumFrames);
    EXPECT_EQ(graph.engine.renderOffline(AudioNode::defaultMaximumFrames, list), RenderStatus::success);
    EXPECT_EQ(graph.engine.renderOffline(AudioNode::defaultMaximumFrames + 1, list), RenderStatus::error);

    graph.engine.stop();
    EXPECT_NE(graph.engine.renderOffline(16, list), RenderStatus::success);
}

TEST(AudioEngine, ConnectionsReplaceAndNeverLoop) {
    AudioEngine engine;
    auto a = std::make_shared<MixerNode>();
    auto b = std::make_shared<MixerNode>();
    auto stray = std::make_shared<EQNode>();
    engine.attach(a);
    engine.attach(b);
    ASSERT_FALSE(engine.connect(*a, *b, 0, stereo48k));
    EXPECT_TRUE(engine.connect(*b, *a, 0, stereo48k));                  // would close a loop
    EXPECT_TRUE(engine.connect(*a, *stray, 0, stereo48k));              // not attached
    EXPECT_TRUE(engine.connect(*a, engine.outputNode(), 1, stereo48k)); // the output has one input
    ASSERT_FALSE(engine.connect(*a, engine.outputNode(), 0, stereo48k));
    EXPECT_EQ(b->connectedInputs(), 0u); // moved, not copied
    EXPECT_EQ(engine.outputNode().input(0), a.get());
    engine.disconnectNodeInput(engine.outputNode(), 0);
    EXPECT_EQ(engine.outputNode().input(0), nullptr);
    EXPECT_FALSE(engine.connectionFormat(*a));
    EXPECT_TRUE(engine.enableManualRenderingMode(stereo48k, maximumRenderFrames + 1));
    EXPECT_TRUE(engine.enableManualRenderingMode({0, 2}, 512));
}

// Buffers scheduled on one thread while another renders come out whole and in
// order, and each completes once, in order.
TEST(PlayerNode, SchedulingWhileRenderingKeepsOrder) {
    Graph graph;
    auto player = graph.addPlayer();
    ASSERT_FALSE(graph.engine.start());
    player->play();
    constexpr int pieces = 3000;
    std::vector<float> played;
    played.reserve(pieces * 40);
    size_t total = 0;
    for (int i = 0; i < pieces; ++i) total += 1 + size_t(i % 13);
    std::atomic<bool> scheduling{true};
    std::thread renderer([&] {
        std::vector<float> l(256), r(256);
        // Renders until everything came out, or for a while after the last was scheduled.
        for (int after = 0; played.size() < total && after < 10000; after += scheduling ? 0 : 1) {
            AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 256);
            graph.engine.renderOffline(256, list);
            for (float v : l)
                if (v != 0) played.push_back(v);
        }
    });
    std::mutex mutex;
    std::vector<int> completed;
    float next = 1;
    for (int i = 0; i < pieces; ++i) {
        const uint32_t length = 1 + uint32_t(i % 13);
        auto buffer = std::make_shared<PCMBuffer>(AudioFormat{48000, 1}, length);
        buffer->setFrameLength(length);
        for (uint32_t f = 0; f < length; ++f) buffer->channelData(0)[f] = next++;
        player->scheduleBuffer(buffer, [&, i] {
            std::lock_guard lock(mutex);
            completed.push_back(i);
        });
        if (i % 50 == 0) std::this_thread::yield();
    }
    scheduling = false;
    renderer.join();
    ASSERT_EQ(played.size(), total);
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], float(i + 1));
    CompletionThread::drain();
    std::lock_guard lock(mutex);
    ASSERT_EQ(completed.size(), size_t(pieces));
    for (int i = 0; i < pieces; ++i) ASSERT_EQ(completed[size_t(i)], i);
}

namespace {

std::shared_ptr<PCMBuffer> sine(uint32_t frames, double hz = 441) {
    auto buffer = std::make_shared<PCMBuffer>(stereo48k, frames);
    buffer->setFrameLength(frames);
    for (uint32_t i = 0; i < frames; ++i)
        buffer->channelData(0)[i] = buffer->channelData(1)[i] = float(0.5 * std::sin(2 * M_PI * hz * i / 48000));
    return buffer;
}

bool silent(const std::vector<float>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](float v) { return v == 0.0f; });
}

} // namespace

// Commands never cost a period: repeated play() on a playing node changes
// nothing, and pauses cost exactly the periods rendered while paused, which the
// player clock leaves out.
TEST(PlayerNode, CommandsFromAnotherThreadNeverSilenceAPlayingNode) {
    Graph graph;
    auto player = graph.addPlayer();
    ASSERT_FALSE(graph.engine.start());
    auto tone = sine(48000);
    constexpr int tones = 50000; // more than the test renders, even while the commands wait for a core
    for (int i = 0; i < tones; ++i) player->scheduleBuffer(tone);
    player->play();

    for (const bool withPauses : {false, true}) {
        std::atomic<bool> done{false};
        std::atomic<int> issued{0};
        std::thread commands([&] {
            for (int i = 0; i < 10000; ++i) {
                if (withPauses && i % 10 == 0) {
                    player->pause();
                    std::this_thread::yield();
                }
                player->play();
                issued.store(i + 1, std::memory_order_relaxed);
                if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            done = true;
        });
        const int64_t startNode = graph.engine.manualRenderingSampleTime();
        Rendered first;
        graph.render(256, first);
        const int64_t startPlayer = player->playerTimeAtLastRender()->playerSampleTime;
        int periods = 1, silentPeriods = silent(first.left) ? 1 : 0;
        while (!done || periods < 50) {
            // A few periods per command, however a loaded machine schedules the two threads.
            if (!done && periods > 4 * issued.load(std::memory_order_relaxed) + 64) {
                std::this_thread::yield();
                continue;
            }
            Rendered out;
            graph.render(256, out);
            ++periods;
            silentPeriods += silent(out.left) ? 1 : 0;
            if (periods % 64 == 0) std::this_thread::yield(); // the command thread may share this core
        }
        commands.join();
        ASSERT_LT(int64_t(periods), int64_t(tones) * 48000 / 256 / 2) << "the tone ran out";
        Rendered last;
        graph.render(256, last); // playing again: its clock counts what came before
        const auto time = player->playerTimeAtLastRender();
        ASSERT_TRUE(time);
        EXPECT_EQ(time->nodeSampleTime, startNode + int64_t(periods) * 256);
        EXPECT_EQ(time->playerSampleTime, startPlayer + int64_t(periods - silentPeriods) * 256);
        if (!withPauses) {
            EXPECT_EQ(silentPeriods, 0);
        }
    }
}

// A level change glides: between two adjacent samples the gain moves by at most
// the change spread over the ramp, for the node volume, the mixer output volume
// and the EQ gain alike, and the new level is reached within the ramp.
TEST(GainRamp, VolumeChangesNeverStepBetweenSamples) {
    AudioEngine engine;
    auto player = std::make_shared<PlayerNode>();
    auto mixer = std::make_shared<MixerNode>();
    auto eq = std::make_shared<EQNode>(0);
    for (AudioNode* node : {static_cast<AudioNode*>(player.get()), static_cast<AudioNode*>(mixer.get()),
                            static_cast<AudioNode*>(eq.get())}) {
        node->setMaximumFramesToRender(maximumRenderFrames);
    }
    engine.attach(player);
    engine.attach(mixer);
    engine.attach(eq);
    ASSERT_FALSE(engine.enableManualRenderingMode(stereo48k, maximumRenderFrames));
    ASSERT_FALSE(engine.connect(*player, *mixer, 0, stereo48k));
    ASSERT_FALSE(engine.connect(*mixer, *eq, 0, stereo48k));
    ASSERT_FALSE(engine.connect(*eq, engine.outputNode(), 0, stereo48k));
    ASSERT_FALSE(engine.start());
    auto ones = std::make_shared<PCMBuffer>(stereo48k, 48000);
    ones->setFrameLength(48000);
    std::fill_n(ones->channelData(0), 48000, 1.0f);
    std::fill_n(ones->channelData(1), 48000, 1.0f);
    player->scheduleBuffer(ones);
    player->play();
    {
        float l[64], r[64];
        AudioBufferList list = AudioBufferList::stereo(l, r, 64);
        ASSERT_EQ(engine.renderOffline(64, list), RenderStatus::success);
    }

    const uint32_t rampFrames = uint32_t(48000 * GainRamp::rampSeconds) + 1;
    const struct {
        const char* stage;
        std::function<void(float)> set;
    } stages[] = {
        {"node volume", [&](float v) { player->setVolume(v); }},
        {"mixer output volume", [&](float v) { mixer->setOutputVolume(v); }},
        {"EQ gain", [&](float v) { eq->setGlobalGain(float(20 * std::log10(v))); }},
    };
    float level = 1.0f;
    for (const auto& stage : stages) {
        for (const float target : {0.1f, 1.0f}) {
            stage.set(target);
            float l[64], r[64];
            float previous = level, worst = 0;
            for (int block = 0; block < 10; ++block) { // small blocks: the ramp spans several
                AudioBufferList list = AudioBufferList::stereo(l, r, 64);
                ASSERT_EQ(engine.renderOffline(64, list), RenderStatus::success);
                for (float v : l) {
                    worst = std::max(worst, std::fabs(v - previous));
                    previous = v;
                }
            }
            EXPECT_LE(worst, std::fabs(target - level) / float(rampFrames) * 1.01f + 1e-6f) << stage.stage;
            EXPECT_NEAR(previous, target, 1e-5f) << stage.stage;
            level = target;
        }
    }
}

namespace {
class FailingNode : public AudioNode {
public:
    uint32_t inputBusLimit() const override { return 0; }

protected:
    RenderStatus render(const AudioTimeStamp&, uint32_t frames, AudioBufferList& out) noexcept override {
        for (uint32_t i = 0; i < frames; ++i) out.buffers[0].data[i] = 1e6f; // garbage it must not leave
        return RenderStatus::error;
    }
};
} // namespace

// An input that fails is silent for that render and counted; the others play,
// whether the failing one comes before or after them.
TEST(MixerNode, AFailingInputSilencesOnlyItself) {
    Graph graph;
    auto before = std::make_shared<FailingNode>();
    graph.engine.attach(before);
    ASSERT_FALSE(graph.engine.connect(*before, *graph.mixer, stereo48k));
    auto player = graph.addPlayer();
    auto after = std::make_shared<FailingNode>();
    after->setMaximumFramesToRender(16); // fails by size as well
    graph.engine.attach(after);
    ASSERT_FALSE(graph.engine.connect(*after, *graph.mixer, stereo48k));
    ASSERT_FALSE(graph.engine.start());
    auto tone = sine(4800);
    player->scheduleBuffer(tone);
    player->play();
    Rendered out;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(graph.render(256, out), RenderStatus::success);
    for (uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(out.left[i], tone->channelData(0)[i]) << i;
    EXPECT_EQ(graph.mixer->failedInputRenders(), 8u);
}

namespace {
// A source at its own rate that gives a tone, or silence.
class SourceNode : public AudioNode {
public:
    explicit SourceNode(bool sounding) : sounding(sounding) {}
    uint32_t inputBusLimit() const override { return 0; }

protected:
    RenderStatus render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept override {
        for (uint32_t i = 0; i < frames; ++i) {
            const float v = sounding ? 0.5f * float(std::sin(2 * M_PI * 1000 * (time.sampleTime + i) / 44100)) : 0.0f;
            out.buffers[0].data[i] = out.buffers[1].data[i] = v;
        }
        return RenderStatus::success;
    }

private:
    bool sounding;
};
} // namespace

int32_t countRender(void* count, uint32_t flags, const AudioTimeStamp&, uint32_t, AudioBufferList*) noexcept {
    if (flags & renderActionPostRender) static_cast<std::atomic<int>*>(count)->fetch_add(1);
    return 0;
}

// A graph whose every source waits is silence at once: none of its nodes renders.
// A source that does not say it waits is rendered in every period, sounding or not.
TEST(AudioEngine, AGraphOfWaitingSourcesRendersNothing) {
    for (const bool withSource : {false, true}) {
        SCOPED_TRACE(withSource);
        Graph graph;
        auto player = graph.addPlayer();
        auto source = std::make_shared<SourceNode>(false);
        source->setMaximumFramesToRender(maximumRenderFrames);
        if (withSource) {
            graph.engine.attach(source);
            ASSERT_FALSE(graph.engine.connect(*source, *graph.mixer, stereo48k));
        }
        std::atomic<int> renders{0};
        ASSERT_TRUE(graph.mixer->setRenderNotify(&countRender, &renders));
        ASSERT_FALSE(graph.engine.start());
        Rendered waiting;
        for (int i = 0; i < 4; ++i) ASSERT_EQ(graph.render(256, waiting), RenderStatus::success);
        EXPECT_EQ(renders.load(), withSource ? 4 : 0);
        EXPECT_TRUE(std::all_of(waiting.left.begin(), waiting.left.end(), [](float v) { return v == 0; }));
        EXPECT_TRUE(std::all_of(waiting.right.begin(), waiting.right.end(), [](float v) { return v == 0; }));

        player->scheduleBuffer(ramp(512, 1));
        player->play();
        Rendered playing;
        ASSERT_EQ(graph.render(256, playing), RenderStatus::success);
        EXPECT_EQ(renders.load(), withSource ? 5 : 1);
        EXPECT_EQ(playing.left[0], 1.0f);
        EXPECT_EQ(playing.right[255], -256.0f);
    }
}

// A source removed and destroyed, and a new one that happens to be made at the
// same address: the mixer knows its inputs by the connection's generation, so the
// new one starts with a converter of its own and nothing of the old tone is heard.
TEST(MixerNode, ANewSourceAtARemovedOnesAddressHearsNothingOfIt) {
    Graph graph;
    ASSERT_FALSE(graph.engine.start());
    alignas(SourceNode) unsigned char place[sizeof(SourceNode)];
    auto inPlace = [&](bool sounding) {
        auto* node = new (place) SourceNode(sounding);
        node->setMaximumFramesToRender(maximumRenderFrames);
        return std::shared_ptr<SourceNode>(node, [](SourceNode* n) { n->~SourceNode(); });
    };
    const AudioFormat at44{44100, 2};
    {
        auto tone = inPlace(true);
        graph.engine.attach(tone);
        ASSERT_FALSE(graph.engine.connect(*tone, *graph.mixer, at44));
        Rendered heard;
        for (int i = 0; i < 4; ++i) ASSERT_EQ(graph.render(256, heard), RenderStatus::success);
        EXPECT_GT(*std::max_element(heard.left.begin(), heard.left.end()), 0.4f); // the tone sounds
        graph.engine.detach(*tone);
    }
    auto silent = inPlace(false);
    ASSERT_EQ(static_cast<void*>(silent.get()), static_cast<void*>(place)); // where the tone's source was
    graph.engine.attach(silent);
    ASSERT_FALSE(graph.engine.connect(*silent, *graph.mixer, at44));
    Rendered out;
    for (int i = 0; i < 8; ++i) ASSERT_EQ(graph.render(256, out), RenderStatus::success);
    float loudest = 0;
    for (float v : out.left) loudest = std::max(loudest, std::fabs(v));
    EXPECT_EQ(loudest, 0.0f);
    graph.engine.detach(*silent);
}

// Stopped players cost a render nothing: the mixer leaves them out (and so a bus
// whose decks all wait gives silence at once), and a player at another rate
// picks up where its converted timeline paused: its completion still comes in the
// render that gives out its last frame. The same while another player on the bus
// plays (silence) all along, so that the bus mixer leaves the waiting chain out
// on its own and learns of it again once it plays.
TEST(MixerNode, StoppedSourcesAreLeftOutAndResumeOnTheirTimeline) {
    for (const bool otherPlays : {false, true}) {
        SCOPED_TRACE(otherPlays);
        Graph graph;
        auto fader = std::make_shared<MixerNode>();
        auto player = std::make_shared<PlayerNode>();
        fader->setMaximumFramesToRender(maximumRenderFrames);
        player->setMaximumFramesToRender(maximumRenderFrames);
        graph.engine.attach(fader);
        graph.engine.attach(player);
        ASSERT_FALSE(graph.engine.connect(*player, *fader, 0, AudioFormat{44100, 2}));
        ASSERT_FALSE(graph.engine.connect(*fader, *graph.mixer, stereo48k));
        auto other = graph.addPlayer();
        ASSERT_FALSE(graph.engine.start());
        if (otherPlays) {
            auto silence = std::make_shared<PCMBuffer>(stereo48k, 480000);
            silence->setFrameLength(480000);
            other->scheduleBuffer(silence);
            other->play();
        }
        Rendered out;
        for (int i = 0; i < 20; ++i) ASSERT_EQ(graph.render(256, out), RenderStatus::success);
        EXPECT_EQ(graph.mixer->mixingRenders(), otherPlays ? 20u : 0u);
        EXPECT_TRUE(std::all_of(out.left.begin(), out.left.end(), [](float v) { return v == 0.0f; }));

        auto tone = std::make_shared<PCMBuffer>(AudioFormat{44100, 2}, 4410);
        tone->setFrameLength(4410);
        std::fill_n(tone->channelData(0), 4410, 0.5f);
        std::fill_n(tone->channelData(1), 4410, 0.5f);
        uint32_t latency[2] = {0, 0};
        for (int round = 0; round < 2; ++round) {
            std::atomic<bool> completed{false};
            player->scheduleBuffer(tone, [&] { completed = true; });
            player->play();
            Rendered heard;
            int64_t completedAt = -1;
            for (int i = 0; i < 200 && completedAt < 0; ++i) { // short renders, to see the frame it comes at
                ASSERT_EQ(graph.render(32, heard), RenderStatus::success);
                CompletionThread::drain();
                if (completed) completedAt = int64_t(heard.left.size());
                if (i == 50) latency[round] = player->playerTimeAtLastRender()->latencyFrames;
            }
            // The completion comes in the render that gives out the tone's last frame.
            int64_t last = -1;
            for (size_t k = 0; k < heard.left.size(); ++k)
                if (std::fabs(heard.left[k]) > 0.25f) last = int64_t(k);
            ASSERT_GE(last, 4700) << round; // 4410 frames at 44.1 kHz are 4800 at 48 kHz
            EXPECT_GT(completedAt, last) << round;
            EXPECT_LE(completedAt, last + 32 + 64) << round;
            player->stop();
            for (int i = 0; i < 30; ++i) { // idle: left out, its timeline paused
                Rendered block;
                ASSERT_EQ(graph.render(256, block), RenderStatus::success);
            }
        }
        // What the converter reads ahead, as the player hears of it: about the same after the pause.
        EXPECT_GT(latency[0], 0u);
        EXPECT_NEAR(double(latency[1]), double(latency[0]), 400); // soxr converts in batches
        EXPECT_GT(graph.mixer->mixingRenders(), 0u);
        graph.engine.detach(*other);
    }
}

// Attaching, wiring and detaching a whole deck chain (player, fader, gain,
// time-pitch) a hundred times while another player plays on the same bus never
// costs that player a period: every render succeeds and its sine comes out whole.
TEST(AudioEngine, GraphEditsNeverDropAnotherPlayersPeriod) {
    Graph graph;
    auto other = graph.addPlayer();
    ASSERT_FALSE(graph.engine.start());
    constexpr uint32_t length = 48000;
    auto tone = sine(length, 375); // a whole number of cycles: it repeats seamlessly
    for (int i = 0; i < 400; ++i) other->scheduleBuffer(tone);
    other->play();

    std::atomic<bool> quit{false};
    std::atomic<int> failedRenders{0}, wrongPeriods{0}, renders{0};
    std::thread renderer([&] {
        std::vector<float> l(256), r(256);
        uint64_t frame = 0;
        while (!quit) {
            AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 256);
            if (graph.engine.renderOffline(256, list) != RenderStatus::success) {
                failedRenders.fetch_add(1);
                continue;
            }
            bool whole = true;
            for (uint32_t i = 0; i < 256; ++i)
                whole = whole && std::fabs(l[i] - tone->channelData(0)[(frame + i) % length]) < 1e-6f;
            wrongPeriods.fetch_add(whole ? 0 : 1);
            frame += 256;
            renders.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(50)); // ~100× real time
        }
    });
    for (int round = 0; round < 100; ++round) {
        auto player = std::make_shared<PlayerNode>();
        auto fader = std::make_shared<MixerNode>();
        auto gain = std::make_shared<EQNode>(0);
        auto stretch = std::make_shared<TimePitchNode>();
        for (AudioNode* node : {static_cast<AudioNode*>(player.get()), static_cast<AudioNode*>(fader.get()),
                                static_cast<AudioNode*>(gain.get()), static_cast<AudioNode*>(stretch.get())})
            node->setMaximumFramesToRender(maximumRenderFrames);
        graph.engine.attach(player);
        graph.engine.attach(fader);
        graph.engine.attach(gain);
        graph.engine.attach(stretch);
        stretch->setRate(round % 2 ? 1.1f : 0.9f);
        ASSERT_FALSE(graph.engine.connect(*player, *fader, 0, AudioFormat{44100, 2}));
        ASSERT_FALSE(graph.engine.connect(*fader, *gain, 0, stereo48k));
        ASSERT_FALSE(graph.engine.connect(*gain, *stretch, 0, stereo48k));
        ASSERT_FALSE(graph.engine.connect(*stretch, *graph.mixer, stereo48k));
        player->play();
        const int seen = renders.load();
        while (renders.load() < seen + 3) std::this_thread::yield();
        graph.engine.detach(*stretch);
        graph.engine.detach(*gain);
        graph.engine.detach(*fader);
        graph.engine.detach(*player);
    }
    quit = true;
    renderer.join();
    EXPECT_GT(renders.load(), 300);
    EXPECT_EQ(failedRenders.load(), 0);
    EXPECT_EQ(wrongPeriods.load(), 0);
}

namespace {
class SilentNode : public AudioNode {
public:
    uint32_t inputBusLimit() const override { return 0; }

protected:
    RenderStatus render(const AudioTimeStamp&, uint32_t frames, AudioBufferList& out) noexcept override {
        zeroFrames(out, frames);
        return RenderStatus::success;
    }
};

// A notify's context knows which function it belongs to; each call records
// whether the pair it got was one that was installed together.
struct NotifyContext {
    std::atomic<uint64_t> calls{0};
};
std::atomic<uint64_t> mismatchedNotifies{0};
NotifyContext firstContext, secondContext;

int32_t firstNotify(void* context, uint32_t, const AudioTimeStamp&, uint32_t, AudioBufferList*) noexcept {
    if (context != &firstContext) mismatchedNotifies.fetch_add(1, std::memory_order_relaxed);
    else firstContext.calls.fetch_add(1, std::memory_order_relaxed);
    return 0;
}
int32_t secondNotify(void* context, uint32_t, const AudioTimeStamp&, uint32_t, AudioBufferList*) noexcept {
    if (context != &secondContext) mismatchedNotifies.fetch_add(1, std::memory_order_relaxed);
    else secondContext.calls.fetch_add(1, std::memory_order_relaxed);
    return 0;
}
} // namespace

// Installing and removing notifies while another thread renders the node: every
// call gets the context installed with its function, never none or another's.
TEST(AudioNode, ARenderNeverSeesAHalfChangedNotify) {
    Graph graph;
    auto node = std::make_shared<SilentNode>();
    node->setMaximumFramesToRender(maximumRenderFrames);
    graph.engine.attach(node);
    ASSERT_FALSE(graph.engine.connect(*node, *graph.mixer, stereo48k));
    ASSERT_FALSE(graph.engine.start());
    mismatchedNotifies = 0;

    std::atomic<bool> done{false};
    std::atomic<uint64_t> renders{0};
    std::thread renderer([&] {
        std::vector<float> l(16), r(16);
        while (!done.load(std::memory_order_relaxed)) {
            AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 16);
            if (graph.engine.renderOffline(16, list) == RenderStatus::success)
                renders.fetch_add(1, std::memory_order_relaxed);
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    uint64_t changes = 0;
    while (std::chrono::steady_clock::now() < until) {
        const bool first = (changes++ & 1) == 0;
        EXPECT_TRUE(node->setRenderNotify(first ? &firstNotify : &secondNotify,
                                          first ? &firstContext : &secondContext));
        EXPECT_FALSE(node->setRenderNotify(&firstNotify, &secondContext)); // one at a time
        node->removeRenderNotify();
    }
    done = true;
    renderer.join();
    EXPECT_GT(renders.load(), 1000u);
    EXPECT_EQ(mismatchedNotifies.load(), 0u);
    EXPECT_GT(firstContext.calls.load() + secondContext.calls.load(), 0u);

    // Installed and left alone, it is called twice per render (before and after).
    const uint64_t before = firstContext.calls.load();
    ASSERT_TRUE(node->setRenderNotify(&firstNotify, &firstContext));
    Rendered out;
    for (int i = 0; i < 5; ++i) ASSERT_EQ(graph.render(64, out), RenderStatus::success);
    EXPECT_EQ(firstContext.calls.load() - before, 10u);
    node->removeRenderNotify();
    ASSERT_EQ(graph.render(64, out), RenderStatus::success);
    EXPECT_EQ(firstContext.calls.load() - before, 10u);
}

// What follows the engine's output (a bus's effect chain) delays what is heard:
// the player's latency, its heard position and its completions include it.
TEST(AudioEngine, OutputLatencyDelaysWhatPlayersCountAsHeard) {
    const auto completedAfter = [](uint32_t outputLatency, uint32_t* reported) {
        Graph graph;
        auto player = graph.addPlayer();
        graph.engine.setOutputLatencyFrames(outputLatency);
        EXPECT_EQ(graph.engine.outputLatencyFrames(), outputLatency);
        EXPECT_EQ(player->latencyToOutput(), outputLatency);
        EXPECT_FALSE(graph.engine.start());
        Events events;
        player->scheduleBuffer(ramp(1000, 0), events.note(1));
        player->play();
        Rendered out;
        int64_t rendered = 0;
        while (events.list().empty() && rendered < 10000) {
            EXPECT_EQ(graph.render(16, out), RenderStatus::success);
            rendered += 16;
        }
        *reported = player->playerTimeAtLastRender()->latencyFrames;
        EXPECT_EQ(out.left[999], 999.0f); // the engine's own output is not delayed
        return rendered;
    };
    uint32_t none = 99, some = 0;
    const int64_t direct = completedAfter(0, &none);
    const int64_t delayed = completedAfter(480, &some);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(some, 480u);
    EXPECT_EQ(delayed - direct, 480);
}
