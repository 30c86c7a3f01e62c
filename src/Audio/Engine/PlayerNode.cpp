#include "Audio/Engine/PlayerNode.h"

#include "Audio/Engine/CompletionThread.h"
#include "Audio/Engine/RateConverter.h"

#include <algorithm>
#include <cstring>

namespace vorn {

namespace {
// The longest the first segment after a start waits for the reader before it
// plays on with what is there (a stalled disk must not hold the deck forever).
constexpr double longestStartHold = 0.25; // seconds
// What a start waits for beyond the frames of its first pull: a time-pitch unit
// after it pulls several times that in its first render (its start delay and a
// speed up to 2: about 3 800 frames under a 256-frame period), and the reader
// must stay ahead of all of it.
constexpr int64_t startReserve = 4096;
} // namespace

struct PlayerNode::Item final : DeferredTask {
    std::shared_ptr<const PCMBuffer> buffer; // a buffer piece, or
    StreamingFileSource* source = nullptr;   // a file piece (owned by the player)
    uint64_t serial = 0;
    int64_t first = 0;
    uint32_t count = 0;
    uint32_t played = 0;
    uint64_t epoch = 0; // stop() calls before it was scheduled
    int64_t dueAt = 0;  // node time just past its last frame
    int64_t dueByPlayerTime = 0; // a bound, should no news of the output come
    Completion completion;
    std::shared_ptr<StretchPrimer> primer; // freed with the item, off the audio thread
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
    for (Item* list : {head, finishing})
        for (item = list; item;) {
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
    // Audio at another rate than the node renders is converted now, never played
    // at the wrong pitch.
    const double rate = renderFormat().sampleRate;
    if (file && item->count > 0 && rate > 0 && file->format().sampleRate > 0 && file->format().sampleRate != rate) {
        const uint32_t channels = file->format().channels;
        const uint32_t capacity = RateConverter::outputCapacityFor(file->format().sampleRate, rate, item->count);
        auto converted = std::make_shared<PCMBuffer>(AudioFormat{rate, channels}, capacity);
        const float* in[2] = {file->channelData(0) + item->first,
                              file->channelData(channels > 1 ? 1 : 0) + item->first};
        float* out[2] = {converted->channelData(0), converted->channelData(channels > 1 ? 1 : 0)};
        converted->setFrameLength(
            RateConverter::convertAll(file->format().sampleRate, rate, channels, in, item->count, out, capacity));
        file = converted;
        item->first = 0;
        item->count = converted->frameLength();
    }
    item->buffer = std::move(file);
    item->completion = std::move(completion);
    enqueue(item);
}

void PlayerNode::scheduleSegment(std::shared_ptr<AudioFileDecoder> file, int64_t startingFrame,
                                 uint32_t frameCount, Completion completion, std::shared_ptr<StretchPrimer> primer) {
    if (!stream) {
        const double rate = file ? std::max(48000.0, file->format().sampleRate) : 48000.0;
        stream = std::make_shared<StreamingFileSource>(2.0, rate);
        FileReaderPool::add(stream);
    }
    auto* item = new Item;
    const int64_t length = file ? file->length() : 0;
    item->first = std::clamp<int64_t>(startingFrame, 0, length);
    item->count = uint32_t(std::min<int64_t>(frameCount, length - item->first));
    item->source = stream.get();
    item->completion = std::move(completion);
    const uint64_t epoch = stopEpoch.load(std::memory_order_relaxed);
    item->primer = primer;
    item->serial = stream->schedule(std::move(file), item->first, item->count, epoch, std::move(primer));
    enqueue(item);
}

void PlayerNode::enqueue(Item* item) {
    item->epoch = stopEpoch.load(std::memory_order_relaxed);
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
        if (batch->epoch < appliedEpoch) {
            CompletionThread::post(batch); // scheduled before a stop already carried out
        } else {
            batch->following = ordered;
            ordered = batch;
        }
        batch = next;
    }
    if (!ordered) return;
    if (tail) tail->following = ordered;
    else head = ordered;
    tail = ordered;
    while (tail->following) tail = tail->following;
}

void PlayerNode::play() { wantPlaying.store(true, std::memory_order_release); }

void PlayerNode::pause() { wantPlaying.store(false, std::memory_order_release); }

void PlayerNode::stop() {
    wantPlaying.store(false, std::memory_order_relaxed);
    const uint64_t epoch = stopEpoch.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (stream) stream->discardBefore(epoch);
}

// Real-time: drops every piece scheduled before the stop numbered `epoch`; their
// completions go to the completion thread.
void PlayerNode::applyStop(uint64_t epoch) noexcept {
    Item* kept = nullptr;
    Item* keptTail = nullptr;
    for (Item* item = head; item;) {
        Item* next = item->following;
        item->following = nullptr;
        if (item->epoch < epoch) {
            CompletionThread::post(item);
        } else {
            if (keptTail) keptTail->following = item;
            else kept = item;
            keptTail = item;
        }
        item = next;
    }
    head = kept;
    tail = keptTail;
    completeDue(true);
    appliedEpoch = epoch;
    primedStartFile = nullptr;
    stopped = true;
    playerFrames = 0;
}

// Real-time: completions of the pieces whose end the output has given out. Should
// the output never say (a consumer that does not pass givenOut on), a piece
// completes a little after its estimated time instead of never.
void PlayerNode::completeDue(bool all) noexcept {
    const int64_t slack = 2 * int64_t(maximumFramesToRender());
    while (finishing && (all || finishing->dueAt <= heardThrough || finishing->dueByPlayerTime + slack <= playerFrames)) {
        Item* item = finishing;
        finishing = item->following;
        item->following = nullptr;
        CompletionThread::post(item);
    }
    if (!finishing) finishingTail = nullptr;
}

bool PlayerNode::isIdle() const noexcept {
    const bool noCommand =
        !incoming.load(std::memory_order_acquire) && stopEpoch.load(std::memory_order_acquire) == appliedEpoch;
    if (primedStartFile) // holds while its stretch is primed
        return noCommand && !finishing && wantPlaying.load(std::memory_order_acquire) && !startHeldLong() &&
               primedStartFile->primer->phase() == StretchPrimer::Phase::priming;
    return stopped && !wantPlaying.load(std::memory_order_acquire) && !head && !finishing && noCommand;
}

void PlayerNode::givenOut(int64_t through) noexcept {
    heardThrough = through;
    measuredLatency.store(uint32_t(std::max<int64_t>(0, renderedThrough - through)), std::memory_order_relaxed);
    completeDue(false);
}

std::optional<PlayerNode::PlayerTime> PlayerNode::playerTimeAtLastRender() const {
    // A sequence lock: the render thread writes without waiting, readers retry.
    for (;;) {
        const uint32_t before = clockSequence.load(std::memory_order_acquire);
        if (before & 1) continue;
        const int64_t node = clockNodeTime.load(std::memory_order_relaxed);
        const int64_t player = clockPlayerTime.load(std::memory_order_relaxed);
        const uint64_t epoch = clockEpoch.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (clockSequence.load(std::memory_order_relaxed) != before) continue;
        // A clock from before the latest stop() belongs to playback that is gone.
        if (player < 0 || epoch != stopEpoch.load(std::memory_order_acquire)) return std::nullopt;
        return PlayerTime{node, player, renderFormat().sampleRate, measuredLatency.load(std::memory_order_relaxed)};
    }
}

void PlayerNode::publishClock(int64_t nodeTime, int64_t playerTime) noexcept {
    clockSequence.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    clockNodeTime.store(nodeTime, std::memory_order_relaxed);
    clockPlayerTime.store(playerTime, std::memory_order_relaxed);
    clockEpoch.store(appliedEpoch, std::memory_order_relaxed);
    clockSequence.fetch_add(1, std::memory_order_release);
}

bool PlayerNode::startHeldLong() const noexcept {
    return double(heldFrames) >= longestStartHold * renderFormat().sampleRate;
}

// The first file segment after a start waits for its first frames and a reserve
// beyond them (or the end of its decoding) rather than start with a run-dry. A
// primed start (lead-in silence and all) waits while the reader primes its stretch,
// then takes the stretch over for the time-pitch unit and plays from its first
// frame in the same render, so both begin on the same frame; a start held too
// long gives its primer up and goes on as an unprimed one.
bool PlayerNode::holdingStart(uint32_t frames) noexcept {
    primedStartFile = nullptr;
    if (!starting) return false;
    Item* item = head;
    if (!item || item->played > 0) {
        starting = item == nullptr; // an empty queue may still get a first file segment
        return false;
    }
    const bool heldLong = startHeldLong();
    Item* file = item->buffer && item->following ? item->following : item;
    if (StretchPrimer* primer = file->primer.get()) {
        if (primer->phase() == StretchPrimer::Phase::priming && !heldLong) {
            heldFrames += frames;
            primedStartFile = file;
            file->source->readyFrames(file->serial, 0); // frees what a stop left in the ring
            return true;
        }
        if (primer->take() || primer->phase() == StretchPrimer::Phase::taken) {
            starting = false;
            return false;
        }
        primer->giveUp();
    }
    if (!item->source) {
        starting = false;
        return false;
    }
    const auto wanted = uint32_t(std::min<int64_t>(int64_t(frames) + startReserve, item->count));
    if (item->source->readyFrames(item->serial, 0) >= wanted || item->source->finishedDecoding(item->serial) ||
        heldLong) {
        starting = false;
        return false;
    }
    heldFrames += frames;
    return true;
}

// Real-time: a primed start left out while it holds counts its wait and keeps
// the ring free for the reader, as its render would.
void PlayerNode::skipped(uint32_t frames) noexcept {
    if (!primedStartFile) return;
    heldFrames += frames;
    primedStartFile->source->readyFrames(primedStartFile->serial, 0);
    publishClock(renderedThrough, playerFrames);
    renderedThrough += frames;
}

uint32_t PlayerNode::renderItem(Item& item, float* const* out, uint32_t channels, uint32_t offset,
                                uint32_t frames) noexcept {
    const uint32_t n = std::min(item.count - item.played, frames - offset);
    if (n == 0) return 0;
    if (item.buffer) {
        const PCMBuffer& buffer = *item.buffer;
        const size_t from = size_t(item.first) + item.played;
        for (uint32_t c = 0; c < channels; ++c) {
            const uint32_t sourceChannel = c < buffer.format().channels ? c : 0; // mono on both sides
            std::memcpy(out[c] + offset, buffer.channelData(sourceChannel) + from, n * sizeof(float));
        }
    } else {
        float* at[2] = {out[0] + offset, channels > 1 ? out[1] + offset : nullptr};
        const uint32_t got = item.source->take(item.serial, item.played, n, at, channels);
        if (got < n) {
            // Ran dry: silence for what is missing, and the segment goes on at the
            // frame that is due after it.
            for (uint32_t c = 0; c < channels; ++c) std::memset(at[c] + got, 0, (n - got) * sizeof(float));
            underrunRenders.fetch_add(1, std::memory_order_relaxed);
            underrunFrames.fetch_add(n - got, std::memory_order_relaxed);
        }
    }
    item.played += n;
    return n;
}

RenderStatus PlayerNode::render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept {
    const uint32_t channels = std::min<uint32_t>(renderFormat().channels, 2);
    float* buffers[2] = {out.buffers[0].data, channels > 1 ? out.buffers[1].data : nullptr};
    takeIncoming();
    const uint64_t epoch = stopEpoch.load(std::memory_order_acquire);
    if (epoch != appliedEpoch) applyStop(epoch);
    const int64_t nodeTime = int64_t(time.sampleTime);
    renderedThrough = nodeTime + frames;
    if (!wantPlaying.load(std::memory_order_acquire)) {
        zeroFrames(out, frames);
        publishClock(nodeTime, stopped ? -1 : playerFrames);
        return RenderStatus::success;
    }
    if (stopped) {
        stopped = false;
        playerFrames = 0;
        starting = true;
        heldFrames = 0;
        jumpLevel();
    }
    if (holdingStart(frames)) {
        zeroFrames(out, frames);
        publishClock(nodeTime, playerFrames);
        return RenderStatus::success;
    }
    publishClock(nodeTime, playerFrames);

    uint32_t offset = 0;
    while (offset < frames && head) {
        Item* item = head;
        offset += renderItem(*item, buffers, channels, offset, frames);
        if (item->played >= item->count) {
            head = item->following;
            if (!head) tail = nullptr;
            item->following = nullptr;
            item->dueAt = nodeTime + offset;
            item->dueByPlayerTime = playerFrames + offset + latencyToOutput();
            if (finishingTail) finishingTail->following = item;
            else finishing = item;
            finishingTail = item;
        }
    }
    if (offset < frames)
        for (uint32_t c = 0; c < channels; ++c) std::memset(buffers[c] + offset, 0, (frames - offset) * sizeof(float));
    playerFrames += frames;
    return RenderStatus::success;
}

} // namespace vorn
