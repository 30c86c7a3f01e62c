// The time-pitch unit over a click track, rendered offline.
#include "Audio/Engine/AudioEngine.h"
#include "Audio/Engine/CompletionThread.h"
#include "Audio/Engine/MixerNode.h"
#include "Audio/Engine/PCMBuffer.h"
#include "Audio/Engine/PlayerNode.h"
#include "Audio/Engine/StreamingFileSource.h"
#include "Audio/Engine/TimePitchNode.h"

#include "EngineTestFiles.h"

#include <QTemporaryDir>
#include <thread>

#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

constexpr AudioFormat stereo48k{48000, 2};
constexpr uint32_t clickEvery = 12000; // 0.25 s
constexpr uint32_t clicks = 16;        // the last at 3.75 s, the track ends at 3.9 s

std::shared_ptr<PCMBuffer> clickTrack() {
    const uint32_t frames = clickEvery * (clicks - 1) + 7200;
    auto buffer = std::make_shared<PCMBuffer>(stereo48k, frames);
    buffer->setFrameLength(frames);
    std::fill_n(buffer->channelData(0), frames, 0.0f);
    std::fill_n(buffer->channelData(1), frames, 0.0f);
    for (uint32_t k = 0; k < clicks; ++k)
        for (uint32_t i = 0; i < 48; ++i) // 1 ms of a 3 kHz burst
            buffer->channelData(0)[k * clickEvery + i] = buffer->channelData(1)[k * clickEvery + i] =
                float(0.8 * std::sin(2 * M_PI * 3000 * i / 48000.0));
    return buffer;
}

// Where each click sounds: the first frame of each burst of loud samples.
std::vector<int64_t> clickOnsets(const std::vector<float>& samples) {
    std::vector<int64_t> onsets;
    int64_t last = -100000;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 0.2f) {
            if (int64_t(i) - last > 2400) onsets.push_back(int64_t(i));
            last = int64_t(i);
        }
    return onsets;
}

} // namespace

// Every click is heard, the last one too, where it belongs: click k at k × 0.25 s
// of the track sounds k × 0.25 s / speed after the first (a fresh stretch sounds
// once it has analysed what its first frames overlap, within a few renders). The
// track's completion comes only after its end was heard, and the player's clock
// less the latency names the frame that sounds. The same after a hard stop and a
// restart, which swaps in a stretcher that was primed again.
TEST(TimePitchNode, EveryClickIsHeardWhereItBelongsAtEachStart) {
    for (const float speed : {2.0f, 1.5f, 1.05f, 0.8f}) {
        SCOPED_TRACE(speed);
        AudioEngine engine;
        auto player = std::make_shared<PlayerNode>();
        auto stretch = std::make_shared<TimePitchNode>();
        player->setMaximumFramesToRender(maximumRenderFrames);
        stretch->setMaximumFramesToRender(maximumRenderFrames);
        engine.attach(player);
        engine.attach(stretch);
        ASSERT_FALSE(engine.enableManualRenderingMode(stereo48k, maximumRenderFrames));
        ASSERT_FALSE(engine.connect(*player, *stretch, 0, stereo48k));
        ASSERT_FALSE(engine.connect(*stretch, engine.outputNode(), 0, stereo48k));
        ASSERT_FALSE(engine.start());
        stretch->setRate(speed);
        const auto track = clickTrack();
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            if (start > 0) { // a seek back to the start, as the deck does it
                player->stop();
                stretch->reset();
            }
            std::atomic<bool> completed{false};
            player->scheduleBuffer(track, [&] { completed = true; });
            player->play();

            constexpr uint32_t block = 256;
            const auto renders = int(double(track->frameLength()) / speed / block) + 100;
            std::vector<float> out;
            std::vector<std::pair<int64_t, int64_t>> heardAt; // (output frames, heard track frame)
            int64_t completedAt = -1;
            for (int n = 0; n < renders && completedAt < 0; ++n) {
                std::vector<float> l(block), r(block);
                AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), block);
                ASSERT_EQ(engine.renderOffline(block, list), RenderStatus::success);
                out.insert(out.end(), l.begin(), l.end());
                // The frame of the track the output gave out last, by the player's clock.
                if (const auto time = player->playerTimeAtLastRender())
                    heardAt.emplace_back(int64_t(out.size()), time->playerSampleTime - int64_t(time->latencyFrames));
                CompletionThread::drain();
                if (completed) completedAt = int64_t(out.size());
            }
            const auto onsets = clickOnsets(out);
            ASSERT_EQ(onsets.size(), size_t(clicks)) << "a click is missing";
            const int64_t sounds = onsets.front(); // where the track begins to sound
            EXPECT_LE(sounds, 1200);               // within 25 ms
            for (uint32_t k = 0; k < clicks; ++k)
                // Within the stretcher's analysis hop (a phase vocoder places a transient on
                // its hop grid, which drifts and is corrected by a few hundred frames).
                EXPECT_NEAR(double(onsets[k]), double(sounds) + k * clickEvery / speed, 400) << "click " << k;
            EXPECT_GT(completedAt, onsets.back()); // heard before the completion
            EXPECT_NEAR(double(completedAt), double(sounds) + track->frameLength() / speed, 2.0 * block);
            // Positions stay within a block of the truth (at speed 2 the player's own
            // blocks are pulled two at a time, so a block of output is two of its blocks).
            int64_t worstPositionError = 0;
            for (const auto& [frames, heard] : heardAt) {
                const double truth = double(frames - sounds) * speed;
                if (frames > sounds + 4 * block && truth < 0.9 * track->frameLength())
                    worstPositionError = std::max<int64_t>(worstPositionError, std::llabs(heard - int64_t(truth)));
            }
            EXPECT_LE(worstPositionError, int64_t(4 * block));
        }
    }
}

// A rate change while playing glides: no gap, no repeated stretch of audio.
TEST(TimePitchNode, ARateChangeDoesNotJump) {
    AudioEngine engine;
    auto player = std::make_shared<PlayerNode>();
    auto stretch = std::make_shared<TimePitchNode>();
    player->setMaximumFramesToRender(maximumRenderFrames);
    stretch->setMaximumFramesToRender(maximumRenderFrames);
    engine.attach(player);
    engine.attach(stretch);
    ASSERT_FALSE(engine.enableManualRenderingMode(stereo48k, maximumRenderFrames));
    ASSERT_FALSE(engine.connect(*player, *stretch, 0, stereo48k));
    ASSERT_FALSE(engine.connect(*stretch, engine.outputNode(), 0, stereo48k));
    ASSERT_FALSE(engine.start());
    stretch->setRate(1.05f);
    const auto track = clickTrack();
    player->scheduleBuffer(track);
    player->play();
    std::vector<float> out;
    for (int n = 0; n < 1100; ++n) {
        if (n == 200) stretch->setRate(0.8f);
        std::vector<float> l(256), r(256);
        AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 256);
        ASSERT_EQ(engine.renderOffline(256, list), RenderStatus::success);
        out.insert(out.end(), l.begin(), l.end());
    }
    const auto onsets = clickOnsets(out);
    ASSERT_EQ(onsets.size(), size_t(clicks));
    const int64_t change = 200 * 256;
    for (uint32_t k = 0; k + 1 < clicks; ++k) {
        const double gap = double(onsets[k + 1] - onsets[k]);
        const bool after = onsets[k] > change + 12000;
        if (onsets[k + 1] < change) {
            EXPECT_NEAR(gap, clickEvery / 1.05, 100) << k;
        }
        if (after) {
            EXPECT_NEAR(gap, clickEvery / 0.8, 100) << k;
        }
        EXPECT_GT(gap, clickEvery / 1.05 - 100) << k; // never closer: nothing skipped back
    }
}

// A unit that is only ever bypassed makes no stretcher (a deck at speed 1, a
// jingle pad): memory and time only where an item needs a speed.
TEST(TimePitchNode, MakesAStretcherOnlyWhenItFirstStretches) {
    AudioEngine engine;
    auto player = std::make_shared<PlayerNode>();
    auto stretch = std::make_shared<TimePitchNode>();
    stretch->setMaximumFramesToRender(maximumRenderFrames);
    stretch->setBypass(true);
    engine.attach(player);
    engine.attach(stretch);
    ASSERT_FALSE(engine.enableManualRenderingMode(stereo48k, maximumRenderFrames));
    ASSERT_FALSE(engine.connect(*player, *stretch, 0, stereo48k));
    ASSERT_FALSE(engine.connect(*stretch, engine.outputNode(), 0, stereo48k));
    ASSERT_FALSE(engine.start());
    std::vector<float> l(256), r(256);
    for (int i = 0; i < 4; ++i) {
        stretch->reset(); // as every hard stop of the deck does
        AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 256);
        ASSERT_EQ(engine.renderOffline(256, list), RenderStatus::success);
    }
    EXPECT_EQ(stretch->stretchersMade(), 0);
    stretch->setRate(1.5f);
    stretch->setBypass(false);
    EXPECT_EQ(stretch->stretchersMade(), 1);
    auto second = std::make_shared<PCMBuffer>(stereo48k, 48000); // a playing item: the chain renders
    second->setFrameLength(48000);
    player->scheduleBuffer(second);
    player->play();
    for (int i = 0; i < 8; ++i) { // resets swap stretchers, never make more than a few
        stretch->reset();
        AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 256);
        ASSERT_EQ(engine.renderOffline(256, list), RenderStatus::success);
    }
    EXPECT_LE(stretch->stretchersMade(), 3);
    EXPECT_GT(stretch->latencyFrames(), 0u);
}

// A file restarted every 300 ms at speeds across the clamp range, pulled at the
// pace of a device: the start waits for what the stretcher needs in its first
// render (its start delay, the speed), so no start runs dry.
TEST(TimePitchNode, AStartAtAnySpeedHasNoUnderrun) {
    QTemporaryDir folder;
    const QString file = folder.filePath("a.mp3");
    ASSERT_TRUE(vorn::test::makeSignalFile(file, 44100, 60 * 44100, {"-c:a", "libmp3lame"}));
    for (const float speed : {0.5f, 1.5f, 2.0f}) {
        SCOPED_TRACE(speed);
        auto opened = AudioFileDecoder::open(file.toStdString());
        ASSERT_TRUE(opened.decoder) << opened.error;
        std::shared_ptr<AudioFileDecoder> decoder(std::move(opened.decoder));
        AudioEngine engine;
        auto player = std::make_shared<PlayerNode>();
        auto fader = std::make_shared<MixerNode>();
        auto stretch = std::make_shared<TimePitchNode>();
        for (AudioNode* node : {static_cast<AudioNode*>(player.get()), static_cast<AudioNode*>(fader.get()),
                                static_cast<AudioNode*>(stretch.get())})
            node->setMaximumFramesToRender(maximumRenderFrames);
        engine.attach(player);
        engine.attach(fader);
        engine.attach(stretch);
        ASSERT_FALSE(engine.enableManualRenderingMode(stereo48k, maximumRenderFrames));
        ASSERT_FALSE(engine.connect(*player, *fader, 0, decoder->format()));
        ASSERT_FALSE(engine.connect(*fader, *stretch, 0, stereo48k));
        ASSERT_FALSE(engine.connect(*stretch, engine.outputNode(), 0, stereo48k));
        ASSERT_FALSE(engine.start());
        stretch->setRate(speed);
        std::vector<float> l(256), r(256);
        for (int start = 0; start < 12; ++start) {
            player->stop();
            stretch->reset();
            player->scheduleSegment(decoder, int64_t(start) * 97 * 4410, 20 * 44100);
            player->play();
            // The first render comes at once, as a device's next period may: the
            // reader has only begun.
            for (int n = 0; n < 56; ++n) { // 300 ms, a period every 5.3 ms
                AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 256);
                ASSERT_EQ(engine.renderOffline(256, list), RenderStatus::success);
                std::this_thread::sleep_for(std::chrono::microseconds(5333));
            }
        }
        EXPECT_EQ(player->underruns().frames, 0u);
    }
}

namespace {

// The click track as a file at `rate` (a click every 0.25 s of it), for starts the
// file reader primes.
QString clickFile(const QTemporaryDir& folder, int rate) {
    const uint32_t every = uint32_t(rate / 4);
    const uint32_t frames = every * clicks;
    QByteArray raw(int(frames * 2 * sizeof(float)), '\0');
    auto* samples = reinterpret_cast<float*>(raw.data());
    for (uint32_t k = 0; k < clicks; ++k)
        for (uint32_t i = 0; i < uint32_t(rate / 500); ++i) // 2 ms of a 1.5 kHz burst
            samples[2 * (k * every + i)] = samples[2 * (k * every + i) + 1] =
                float(0.8 * std::sin(2 * M_PI * 1500 * i / double(rate)));
    const QString rawPath = folder.filePath(QString("clicks-%1.raw").arg(rate));
    const QString wavPath = folder.filePath(QString("clicks-%1.wav").arg(rate));
    QFile file(rawPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(raw) != raw.size()) return {};
    file.close();
    if (!vorn::test::runFfmpeg({"-f", "f32le", "-ar", QString::number(rate), "-ac", "2", "-i", rawPath, "-c:a",
                                "pcm_f32le", wavPath}))
        return {};
    return wavPath;
}

bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 20000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// A file player → fader (to 48 kHz) → time-pitch chain, rendered offline in
// 256-frame blocks, and started as a deck starts a time-pitched file.
struct PrimedChain {
    AudioEngine engine;
    std::shared_ptr<PlayerNode> player = std::make_shared<PlayerNode>();
    std::shared_ptr<MixerNode> fader = std::make_shared<MixerNode>();
    std::shared_ptr<TimePitchNode> stretch = std::make_shared<TimePitchNode>();
    std::shared_ptr<AudioFileDecoder> file;
    std::vector<float> out;
    std::vector<std::pair<int64_t, int64_t>> heardAt; // (output frames, heard file frame)
    std::atomic<bool> completed{false};
    int64_t completedAt = -1;

    // On a bus: the chain goes into a bus mixer, beside `other`, a second player.
    std::shared_ptr<MixerNode> bus = std::make_shared<MixerNode>();
    std::shared_ptr<PlayerNode> other = std::make_shared<PlayerNode>();

    PrimedChain(const QString& path, float speed, bool onABus = false) {
        auto opened = AudioFileDecoder::open(path.toStdString());
        EXPECT_TRUE(opened.decoder) << opened.error;
        file = std::shared_ptr<AudioFileDecoder>(std::move(opened.decoder));
        for (AudioNode* node : {static_cast<AudioNode*>(player.get()), static_cast<AudioNode*>(fader.get()),
                                static_cast<AudioNode*>(stretch.get()), static_cast<AudioNode*>(bus.get()),
                                static_cast<AudioNode*>(other.get())})
            node->setMaximumFramesToRender(maximumRenderFrames);
        engine.attach(player);
        engine.attach(fader);
        engine.attach(stretch);
        EXPECT_FALSE(engine.enableManualRenderingMode(stereo48k, maximumRenderFrames));
        EXPECT_FALSE(engine.connect(*player, *fader, 0, file->format()));
        EXPECT_FALSE(engine.connect(*fader, *stretch, 0, stereo48k));
        if (onABus) {
            engine.attach(bus);
            engine.attach(other);
            EXPECT_FALSE(engine.connect(*stretch, *bus, stereo48k));
            EXPECT_FALSE(engine.connect(*other, *bus, stereo48k));
            EXPECT_FALSE(engine.connect(*bus, engine.outputNode(), 0, stereo48k));
        } else {
            EXPECT_FALSE(engine.connect(*stretch, engine.outputNode(), 0, stereo48k));
        }
        EXPECT_FALSE(engine.start());
        stretch->setRate(speed);
    }
    double fileRate() const { return file->format().sampleRate; }
    // A seek on a time-pitched deck: stop, a fresh primed stretch, the new segment.
    std::shared_ptr<StretchPrimer> seek(int64_t frame, uint32_t count) {
        player->stop();
        auto primer = stretch->restartPrimed({fileRate(), 1.0f, 0});
        EXPECT_TRUE(primer);
        completed = false;
        player->scheduleSegment(file, frame, count, [this] { completed = true; }, primer);
        player->play();
        return primer;
    }
    // `paced`: a millisecond between renders, so the reader (which decodes far faster)
    // stays ahead of renders that come five times as fast as a device's.
    void render(int renders, bool paced = false) {
        for (int n = 0; n < renders; ++n) {
            if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::vector<float> l(256), r(256);
            AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 256);
            ASSERT_EQ(engine.renderOffline(256, list), RenderStatus::success);
            out.insert(out.end(), l.begin(), l.end());
            if (const auto time = player->playerTimeAtLastRender())
                heardAt.emplace_back(int64_t(out.size()), time->playerSampleTime - int64_t(time->latencyFrames));
            CompletionThread::drain();
            if (completed && completedAt < 0) completedAt = int64_t(out.size());
        }
    }
};

} // namespace

// A seek whose stretch the file reader primed sounds from the first render that
// takes it: the first click after the seek point is heard where it lies from the
// point at the speed (no lead-in of silence), the rest follow at the speed, the
// segment completes once its end was heard, and the player's clock names the
// frame that sounds. For a file at the bus rate and one that is converted.
TEST(TimePitchNode, APrimedSeekSoundsFromItsFirstRender) {
    QTemporaryDir folder;
    for (const int fileRate : {48000, 44100}) {
        const QString path = clickFile(folder, fileRate);
        ASSERT_FALSE(path.isEmpty());
        for (const float speed : {2.0f, 1.5f, 1.05f, 0.8f}) {
            SCOPED_TRACE(testing::Message() << fileRate << " Hz at " << speed);
            PrimedChain chain(path, speed);
            chain.render(4); // playing something else first is no condition
            chain.out.clear();
            chain.heardAt.clear();
            const auto every = int64_t(fileRate / 4);
            const int64_t from = 4 * every - fileRate / 20; // 50 ms before click 4
            const auto count = uint32_t(every * 6);         // clicks 4 to 9
            const auto primer = chain.seek(from, count);
            ASSERT_TRUE(waitFor([&] { return primer->phase() == StretchPrimer::Phase::primed; }));
            // The renders come faster than a device's: the reader is let finish the segment first.
            ASSERT_TRUE(waitFor([&] { return chain.player->streamedAheadFrames() + 1024 >= count; }));
            const double outPerFile = 48000.0 / fileRate / speed;
            chain.render(int(count * outPerFile / 256) + 40);
            EXPECT_EQ(chain.stretch->primedStarts(), 1u);
            EXPECT_EQ(primer->phase(), StretchPrimer::Phase::taken);
            EXPECT_EQ(chain.player->underruns().frames, 0u);

            const auto onsets = clickOnsets(chain.out);
            ASSERT_EQ(onsets.size(), 6u);
            // The first within the stretch's hop (an unprimed start would sound its lead-in
            // of 11–16 ms later), the rest within its placement on the hop grid.
            EXPECT_NEAR(double(onsets[0]), double(fileRate / 20) * outPerFile, 400);
            for (size_t k = 1; k < onsets.size(); ++k)
                EXPECT_NEAR(double(onsets[k]), double(fileRate / 20 + int64_t(k) * every) * outPerFile, 512)
                    << "click " << k;
            EXPECT_GT(chain.completedAt, onsets.back());
            EXPECT_NEAR(double(chain.completedAt), count * outPerFile, 2 * 256);
            int64_t worst = 0;
            for (const auto& [frames, heard] : chain.heardAt) {
                const double truth = double(frames) / outPerFile;
                if (frames > 4 * 256 && truth < 0.9 * count)
                    worst = std::max<int64_t>(worst, std::llabs(heard - int64_t(truth)));
            }
            EXPECT_LE(worst, 4 * 256);
        }
    }
}

// A stretch primed for a start that is no longer wanted is never heard: a second
// seek before the first was taken, a hard stop meanwhile. The stale primer was
// primed right on a click, so using it would put a click at the very start.
TEST(TimePitchNode, AStalePrimedStretchIsNeverUsed) {
    QTemporaryDir folder;
    const QString path = clickFile(folder, 48000);
    ASSERT_FALSE(path.isEmpty());
    constexpr int64_t every = 12000;
    constexpr float speed = 1.5f;
    enum class Then { seekAgain, hardStop };
    for (const Then then : {Then::seekAgain, Then::hardStop}) {
        SCOPED_TRACE(int(then));
        PrimedChain chain(path, speed);
        const auto stale = chain.seek(3 * every, uint32_t(5 * every));
        ASSERT_TRUE(waitFor([&] { return stale->phase() == StretchPrimer::Phase::primed; }));
        const int64_t later = 7 * every - 4800; // 100 ms before click 7
        uint64_t primedStarts = 0;
        switch (then) {
        case Then::seekAgain: {
            const auto wanted = chain.seek(later, uint32_t(5 * every));
            ASSERT_TRUE(waitFor([&] { return wanted->phase() == StretchPrimer::Phase::primed; }));
            primedStarts = 1;
            break;
        }
        case Then::hardStop:
            chain.player->stop();
            chain.stretch->reset();
            chain.player->scheduleSegment(chain.file, later, uint32_t(5 * every));
            chain.player->play();
            break;
        }
        chain.render(int(5 * every / speed / 256), true);
        EXPECT_EQ(stale->phase(), StretchPrimer::Phase::abandoned);
        EXPECT_EQ(chain.stretch->primedStarts(), primedStarts);
        const auto onsets = clickOnsets(chain.out);
        ASSERT_GE(onsets.size(), 3u);
        if (then == Then::seekAgain) { // the wanted primed start, from its first render
            EXPECT_NEAR(double(onsets[0]), 4800 / speed, 400);
        } else { // an unprimed start: nothing before the lead-in
            EXPECT_GT(double(onsets[0]), 4800 / speed - 400);
        }
    }
}

// A rate changed while a primed start waits primes it again at the new rate: the
// start still sounds from its first render, every click is spaced for the new
// speed, and the stretch primed for the old one is never heard. Whether the change
// comes once the first priming is done, at once after the seek (while the reader
// may still be priming), or twice in a row.
TEST(TimePitchNode, ARateChangedWhileAPrimedStartWaitsPrimesItAgain) {
    QTemporaryDir folder;
    for (const int fileRate : {48000, 44100}) {
        const QString path = clickFile(folder, fileRate);
        ASSERT_FALSE(path.isEmpty());
        const int64_t every = fileRate / 4;
        const int64_t from = 3 * every - fileRate / 10; // 100 ms before click 3
        enum class When { oncePrimed, atOnce, twice };
        for (const When when : {When::oncePrimed, When::atOnce, When::twice}) {
            SCOPED_TRACE(testing::Message() << fileRate << " Hz, case " << int(when));
            PrimedChain chain(path, 1.5f);
            chain.render(4);
            chain.out.clear();
            const auto primer = chain.seek(from, uint32_t(5 * every));
            if (when == When::oncePrimed) {
                ASSERT_TRUE(waitFor([&] { return primer->phase() == StretchPrimer::Phase::primed; }));
            }
            if (when == When::twice) chain.stretch->setRate(2.0f);
            const float speed = 0.8f;
            chain.stretch->setRate(speed);
            ASSERT_TRUE(waitFor([&] { return primer->phase() == StretchPrimer::Phase::primed; }));
            EXPECT_EQ(primer->rate(), speed);
            const double outPerFile = 48000.0 / fileRate / speed;
            chain.render(int(5 * every * outPerFile / 256), true);
            EXPECT_EQ(primer->phase(), StretchPrimer::Phase::taken);
            EXPECT_EQ(primer->stretch()->rate, speed);
            EXPECT_EQ(chain.stretch->primedStarts(), 1u);
            const auto onsets = clickOnsets(chain.out);
            ASSERT_GE(onsets.size(), 4u);
            EXPECT_NEAR(double(onsets[0]), double(fileRate / 10) * outPerFile, 400);
            for (size_t k = 1; k < 4; ++k)
                EXPECT_NEAR(double(onsets[k] - onsets[0]), double(int64_t(k) * every) * outPerFile, 512)
                    << "click " << k;
        }
    }
}

// A primed start whose primer never gets ready (the disk stalls) holds only so
// long, also while it is left out of the renders: with the whole bus waiting, and
// with another player on the bus playing all along. Then it gives the primer up
// and starts as an unprimed one would.
TEST(TimePitchNode, APrimedStartWhosePrimerNeverComesHoldsOnlySoLong) {
    QTemporaryDir folder;
    const QString path = clickFile(folder, 48000);
    ASSERT_FALSE(path.isEmpty());
    for (const bool otherPlays : {false, true}) {
        SCOPED_TRACE(otherPlays);
        PrimedChain chain(path, 1.5f, true);
        if (otherPlays) {
            auto silence = std::make_shared<PCMBuffer>(stereo48k, 96000);
            silence->setFrameLength(96000);
            chain.other->scheduleBuffer(silence);
            chain.other->play();
        }
        FileReaderPool::setStalled(true);
        struct Resume {
            ~Resume() { FileReaderPool::setStalled(false); }
        } resume;
        const auto primer = chain.seek(12000, 48000);
        int renders = 0;
        while (renders < 188 && primer->phase() == StretchPrimer::Phase::priming) { // up to a second
            chain.render(1);
            ++renders;
        }
        EXPECT_EQ(primer->phase(), StretchPrimer::Phase::abandoned);
        EXPECT_NEAR(renders * 256.0, 0.25 * 48000, 3 * 256); // the hold, in rendered time
    }
}
