#pragma once

#include "Audio/Engine/AudioFileDecoder.h"
#include "Audio/Engine/AudioNode.h"
#include "Audio/Engine/PCMBuffer.h"
#include "Audio/Engine/StreamingFileSource.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

// Plays scheduled audio one piece after another: whole buffers, segments of a
// buffer, and segments of a file that streams from disk (decoded ahead on a
// reader thread into this player's ring, see StreamingFileSource). The node
// renders in the format it is connected with: a file's own rate and channels,
// which the mixer it feeds converts to the bus format.
//
// Scheduling is lock-free and may happen while the node plays. play, pause and
// stop are commands to the render: the controlling thread (one at a time, the
// main thread) sets them and the next render carries them out, so a render never
// waits and a play() on a playing node changes nothing. A stop discards what was
// scheduled before it, never what is scheduled after it.
//
// A file segment that runs dry (the reader fell behind) gives silence for the
// missing frames, is counted, and goes on at the frame that is due then, so the
// file never slips against the clock. Only the first segment after a start waits
// (briefly) for its first frames instead.
//
// Completions run on the engine's completion thread, never on the audio thread and
// never inside the call that caused them: in the render in which the engine's
// output gives out the last frame of the piece (the latency downstream counted),
// or in the render that carries out a stop that discards the piece.
// A completion must not destroy its own player.
class PlayerNode : public AudioNode {
public:
    using Completion = std::function<void()>;

    PlayerNode();
    ~PlayerNode() override;
    uint32_t inputBusLimit() const override { return 0; }

    void scheduleBuffer(std::shared_ptr<const PCMBuffer> buffer, Completion completion = {});
    // Frames startingFrame … startingFrame + frameCount of `file`, cut at its length.
    void scheduleSegment(std::shared_ptr<const PCMBuffer> file, int64_t startingFrame, uint32_t frameCount,
                         Completion completion = {});
    // The same from a file on disk, frame-exact in the file's own frames. The
    // decoder is read by the reader pool from now on. With a primer (the first
    // segment of a time-pitched start), the reader primes the stretch with the
    // segment's first frames, and the start holds until the stretch is taken over
    // (or given up), so the stretch and the player begin on the same frame.
    void scheduleSegment(std::shared_ptr<AudioFileDecoder> file, int64_t startingFrame, uint32_t frameCount,
                         Completion completion = {}, std::shared_ptr<StretchPrimer> primer = {});

    void play();  // starts, or resumes after pause()
    void pause(); // holds the position and what is scheduled
    void stop();  // discards everything scheduled; the player time is gone until play()
    bool isPlaying() const { return wantPlaying.load(std::memory_order_acquire); }

    // The sample clock: at the start of the most recent render, the engine's
    // sample time (node time) and the player's own sample time, which counts the
    // frames rendered while playing since play() after a stop. None before the
    // first render and from stop() until the first render after the next play().
    // `latencyFrames` is the delay from this node to the engine's output (rate
    // conversion, time-pitch) as the last render measured it: at the end of that
    // render the output had given out the player's frames up to
    // playerSampleTime + frames rendered − latencyFrames.
    struct PlayerTime {
        int64_t nodeSampleTime = 0;
        int64_t playerSampleTime = 0;
        double sampleRate = 0;
        uint32_t latencyFrames = 0;
    };
    std::optional<PlayerTime> playerTimeAtLastRender() const;

    // File frames that were due but not decoded in time (given as silence), and
    // the number of renders in which that happened.
    struct Underruns {
        uint64_t renders = 0;
        uint64_t frames = 0;
    };
    Underruns underruns() const {
        return {underrunRenders.load(std::memory_order_relaxed), underrunFrames.load(std::memory_order_relaxed)};
    }
    // About how many file frames the reader has decoded ahead.
    uint64_t streamedAheadFrames() const { return stream ? stream->bufferedFrames() : 0; }
    // The reader has decoded all it was given, to the end of the file if that came first
    // (main thread; for tests that wait for the reader).
    bool decodedAllScheduled() const { return !stream || !stream->hasRequests(); }
    // Memory the file ring holds (fixed once the first file is scheduled).
    size_t streamingMemory() const { return stream ? stream->memoryBytes() : 0; }

    void givenOut(int64_t through) noexcept override;
    // Stopped, with no command, piece or completion waiting: it would only render
    // silence. Also while a primed start holds for the reader to prime its stretch
    // (then a converter after it stays untouched, as if the start had not begun).
    bool isIdle() const noexcept override;
    bool countsSkippedFrames() const noexcept override { return true; }
    void skipped(uint32_t frames) noexcept override;

protected:
    RenderStatus render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept override;

private:
    struct Item;
    void enqueue(Item* item);
    void takeIncoming() noexcept;
    void applyStop(uint64_t epoch) noexcept;
    void completeDue(bool all) noexcept;
    bool holdingStart(uint32_t frames) noexcept;
    bool startHeldLong() const noexcept;
    void publishClock(int64_t nodeTime, int64_t playerTime) noexcept;
    uint32_t renderItem(Item& item, float* const* out, uint32_t channels, uint32_t offset, uint32_t frames) noexcept;

    std::atomic<Item*> incoming{nullptr}; // newest first, pushed by schedule calls
    std::shared_ptr<StreamingFileSource> stream; // made on the first file segment

    // Commands: set by the controlling thread, carried out by the next render.
    std::atomic<bool> wantPlaying{false};
    std::atomic<uint64_t> stopEpoch{0}; // number of stop() calls

    // Audio thread only.
    Item* head = nullptr;
    Item* tail = nullptr;
    Item* finishing = nullptr; // rendered, completing once the output gives out their end
    Item* finishingTail = nullptr;
    uint64_t appliedEpoch = 0;
    bool stopped = true;
    bool starting = false;   // nothing sounded yet since the start
    int64_t heldFrames = 0;  // frames the start has waited for its first file frames
    Item* primedStartFile = nullptr; // the file piece of a primed start that holds for its primer
    int64_t playerFrames = 0;
    int64_t renderedThrough = 0; // node time just past the last render
    int64_t heardThrough = 0;    // node time the output has given out
    std::atomic<uint32_t> measuredLatency{0};

    std::atomic<uint64_t> underrunRenders{0};
    std::atomic<uint64_t> underrunFrames{0};

    std::atomic<uint32_t> clockSequence{0};
    std::atomic<int64_t> clockNodeTime{0};
    std::atomic<int64_t> clockPlayerTime{-1};
    std::atomic<uint64_t> clockEpoch{0};
};

} // namespace vorn
