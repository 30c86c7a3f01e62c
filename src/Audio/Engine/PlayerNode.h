#pragma once

#include "Audio/Engine/AudioNode.h"
#include "Audio/Engine/PCMBuffer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vorn {

// Plays scheduled audio one piece after another: whole buffers, or segments of a
// file given as frame offsets into its samples. Files are decoded into memory by
// the caller (a PCMBuffer at the render rate) before they are scheduled; a segment
// then names the first frame and the frame count to play from it.
//
// Scheduling is lock-free and may happen while the node plays; play, pause and
// stop take a short lock that the render thread only try-locks (a render that
// meets it outputs silence for that slice).
//
// Completions run on the engine's completion thread, never on the audio thread and
// never inside the call that caused them: once the last frame of the piece has
// been rendered, or when stop() discards the piece. A completion must not destroy
// its own player.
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

    void play();  // starts, or resumes after pause()
    void pause(); // holds the position and what is scheduled
    void stop();  // discards everything scheduled; the player time is gone until play()
    bool isPlaying() const { return playing.load(std::memory_order_acquire); }

    // The sample clock: at the start of the most recent render, the engine's
    // sample time (node time) and the player's own sample time, which counts the
    // frames rendered while playing since play() after a stop. None before the
    // first render and while stopped.
    struct PlayerTime {
        int64_t nodeSampleTime = 0;
        int64_t playerSampleTime = 0;
        double sampleRate = 0;
    };
    std::optional<PlayerTime> playerTimeAtLastRender() const;

protected:
    RenderStatus render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept override;

private:
    struct Item;
    void enqueue(Item* item);
    void takeIncoming() noexcept;
    void publishClock(int64_t nodeTime, int64_t playerTime) noexcept;

    std::mutex control;                   // render thread: try_lock only
    std::atomic<Item*> incoming{nullptr}; // newest first, pushed by schedule calls
    Item* head = nullptr;                 // playing order; touched with `control` held
    Item* tail = nullptr;
    std::atomic<bool> playing{false};
    bool stopped = true;      // under `control`
    int64_t playerFrames = 0; // under `control`

    std::atomic<uint32_t> clockSequence{0};
    std::atomic<int64_t> clockNodeTime{0};
    std::atomic<int64_t> clockPlayerTime{-1};
};

} // namespace vorn
