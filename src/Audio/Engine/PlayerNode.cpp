#include "Audio/Engine/PlayerNode.h"

#include "Audio/Engine/CompletionThread.h"

#include <algorithm>
#include <cstring>

namespace vorn {

struct PlayerNode::Item final : DeferredTask {
    std::shared_ptr<const PCMBuffer> buffer;
    int64_t first = 0;
    uint32_t count = 0;
    uint32_t played = 0;
    Completion completion;
    Item* following = nullptr; // the play queue; `next` belongs to the completion thread

    void run() override {
        if (completion) completion();
    }
};

PlayerNode::PlayerNode() { CompletionThread::start(); }

PlayerNode::~PlayerNode() {
    // Nothing renders a node that is being destroyed; what is still queued is
    // dropped without completions, as the player they belonged to is gone.
    Item* item = incoming.exchange(nullptr);
    while (item) {
        Item* next = static_cast<Item*>(item->next);
        delete item;
        item = next;
    }
    for (item = head; item;) {
        Item* next = item->following;
        delete item;
        item = next;
    }
}

void PlayerNode::scheduleBuffer(std::shared_ptr<const PCMBuffer> buffer, Completion completion) {
    const uint32_t length = buffer ? buffer->frameLength() : 0;
    scheduleSegment(std::move(buffer), 0, length, std::move(completion));
}

void PlayerNode::scheduleSegment(std::shared_ptr<const PCMBuffer> file, int64_t startingFrame,
                                 uint32_t frameCount, Completion completion) {
    auto* item = new Item;
    const int64_t length = file ? int64_t(file->frameLength()) : 0;
    item->first = std::clamp<int64_t>(startingFrame, 0, length);
    item->count = uint32_t(std::min<int64_t>(frameCount, length - item->first));
    item->buffer = std::move(file);
    item->completion = std::move(completion);
    enqueue(item);
}

void PlayerNode::enqueue(Item* item) {
    Item* top = incoming.load(std::memory_order_relaxed);
    do item->next = top;
    while (!incoming.compare_exchange_weak(top, item, std::memory_order_release, std::memory_order_relaxed));
}

void PlayerNode::takeIncoming() noexcept {
    Item* batch = incoming.exchange(nullptr, std::memory_order_acquire);
    if (!batch) return;
    Item* ordered = nullptr; // the stack holds the newest first
    while (batch) {
        Item* next = static_cast<Item*>(batch->next);
        batch->next = nullptr;
        batch->following = ordered;
        ordered = batch;
        batch = next;
    }
    if (tail) tail->following = ordered;
    else head = ordered;
    tail = ordered;
    while (tail->following) tail = tail->following;
}

void PlayerNode::play() {
    std::lock_guard lock(control);
    if (stopped) {
        stopped = false;
        playerFrames = 0;
    }
    playing.store(true, std::memory_order_release);
}

void PlayerNode::pause() {
    std::lock_guard lock(control);
    playing.store(false, std::memory_order_release);
}

void PlayerNode::stop() {
    std::lock_guard lock(control);
    playing.store(false, std::memory_order_release);
    stopped = true;
    playerFrames = 0;
    takeIncoming();
    for (Item* item = head; item;) {
        Item* next = item->following;
        CompletionThread::post(item);
        item = next;
    }
    head = tail = nullptr;
    publishClock(clockNodeTime.load(std::memory_order_relaxed), -1);
}

std::optional<PlayerNode::PlayerTime> PlayerNode::playerTimeAtLastRender() const {
    // A sequence lock: the render thread writes without waiting, readers retry.
    for (;;) {
        const uint32_t before = clockSequence.load(std::memory_order_acquire);
        if (before & 1) continue;
        const int64_t node = clockNodeTime.load(std::memory_order_relaxed);
        const int64_t player = clockPlayerTime.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (clockSequence.load(std::memory_order_relaxed) != before) continue;
        if (player < 0) return std::nullopt;
        return PlayerTime{node, player, renderFormat().sampleRate};
    }
}

void PlayerNode::publishClock(int64_t nodeTime, int64_t playerTime) noexcept {
    clockSequence.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    clockNodeTime.store(nodeTime, std::memory_order_relaxed);
    clockPlayerTime.store(playerTime, std::memory_order_relaxed);
    clockSequence.fetch_add(1, std::memory_order_release);
}

RenderStatus PlayerNode::render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept {
    float* left = out.buffers[0].data;
    float* right = out.buffers[1].data;
    std::unique_lock lock(control, std::try_to_lock);
    if (!lock.owns_lock()) { // a play, pause or stop is being made
        zeroFrames(out, frames);
        return RenderStatus::success;
    }
    takeIncoming();
    const int64_t nodeTime = int64_t(time.sampleTime);
    if (!playing.load(std::memory_order_relaxed)) {
        zeroFrames(out, frames);
        publishClock(nodeTime, stopped ? -1 : playerFrames);
        return RenderStatus::success;
    }
    publishClock(nodeTime, playerFrames);

    uint32_t offset = 0;
    while (offset < frames && head) {
        Item* item = head;
        const uint32_t n = std::min(item->count - item->played, frames - offset);
        if (n > 0) {
            const PCMBuffer& buffer = *item->buffer;
            const size_t from = size_t(item->first) + item->played;
            const float* l = buffer.channelData(0) + from;
            const float* r = buffer.format().channels > 1 ? buffer.channelData(1) + from : l;
            std::memcpy(left + offset, l, n * sizeof(float));
            std::memcpy(right + offset, r, n * sizeof(float));
            item->played += n;
            offset += n;
        }
        if (item->played >= item->count) {
            head = item->following;
            if (!head) tail = nullptr;
            CompletionThread::post(item);
        }
    }
    if (offset < frames) {
        std::memset(left + offset, 0, (frames - offset) * sizeof(float));
        std::memset(right + offset, 0, (frames - offset) * sizeof(float));
    }
    playerFrames += frames;
    return RenderStatus::success;
}

} // namespace vorn
