#include "Audio/Analysis/AnalysisPass.h"

#include "Audio/Analysis/HeldStretch.h"
#include "Audio/Analysis/TempoDetector.h"
#include "Audio/Analysis/VocalClassifier.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vorn::AnalysisPass {

namespace {

constexpr qint64 blockFrames = 16384;
constexpr size_t queueDepth = 8;
// The intro's stretch of a 48 kHz stereo file fits; eight tracks at once stay within
// 512 MB whatever the file.
constexpr size_t heldBytes = size_t(48) << 20;

// The part of [first, end) that a block of frames [blockStart, blockEnd) covers.
struct Overlap {
    qint64 offset = 0; // frames into the block
    qint64 count = 0;
};
Overlap overlap(qint64 first, qint64 end, qint64 blockStart, qint64 blockEnd) {
    const qint64 from = std::max(first, blockStart), to = std::min(end, blockEnd);
    return to > from ? Overlap{from - blockStart, to - from} : Overlap{};
}

struct Block {
    qint64 position = 0; // file frame of the first frame
    qint64 frames = 0;
    std::vector<float> samples;
};

// Decoded blocks on their way from the reading thread to one measure's thread. At most
// a few wait, so the reader never runs far ahead of the slowest measure.
class BlockQueue {
public:
    void push(std::shared_ptr<const Block> block) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return waiting.size() < queueDepth; });
        waiting.push_back(std::move(block));
        changed.notify_all();
    }
    void close() {
        std::lock_guard lock(mutex);
        closed = true;
        changed.notify_all();
    }
    // Nothing once the queue is closed and empty.
    std::shared_ptr<const Block> pop() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !waiting.empty() || closed; });
        if (waiting.empty()) return nullptr;
        auto block = std::move(waiting.front());
        waiting.pop_front();
        changed.notify_all();
        return block;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<const Block>> waiting;
    bool closed = false;
};

// One measure fed on a thread of its own: `take` gets the frames of [first, end) of
// every block, in order.
class Feed {
public:
    using Take = std::function<void(const float* interleaved, qint64 frames)>;
    Feed(qint64 first, qint64 end, int channels, Take take)
        : thread([this, first, end, channels, take = std::move(take)] {
              while (const auto block = queue.pop()) {
                  const Overlap part = overlap(first, end, block->position, block->position + block->frames);
                  if (part.count > 0) take(block->samples.data() + part.offset * channels, part.count);
              }
          }) {}
    ~Feed() { finish(); }
    void push(const std::shared_ptr<const Block>& block) { queue.push(block); }
    void finish() {
        queue.close();
        if (thread.joinable()) thread.join();
    }

private:
    BlockQueue queue;
    std::thread thread;
};

} // namespace

std::optional<Outcome> run(const QUrl& url, const Request& request) {
    std::unique_ptr<AudioFrameSource> source = AudioFrameSource::open(url);
    if (!source) return std::nullopt;
    const double fs = source->sampleRate();
    const int channels = source->channelCount();
    const qint64 length = source->lengthFrames();
    if (channels <= 0 || !(fs > 0)) return std::nullopt;

    std::optional<std::pair<qint64, qint64>> loudnessRange;
    std::optional<Loudness::Meter> meter;
    if (request.loudness) loudnessRange = Loudness::frameRange(fs, length, request.loudness->first, request.loudness->second);
    if (loudnessRange) meter.emplace(fs, channels);

    std::optional<TempoDetector::Stretch> tempoRange;
    std::optional<TempoDetector::Envelope> envelope;
    if (request.tempo) tempoRange = TempoDetector::stretch(fs, length, 0, std::nullopt);
    if (tempoRange) envelope.emplace(fs);

    // The classifier reads its longest stretch from the cue-in; the onset finder looks
    // up to 3 s before what it found and about 2 s past it.
    qint64 heldFirst = 0, heldEnd = 0;
    if (request.introCueIn && std::isfinite(*request.introCueIn)) {
        const double start = std::max(*request.introCueIn, 0.0);
        heldFirst = std::clamp<qint64>(qint64((start - 3) * fs), 0, length);
        heldEnd = std::clamp<qint64>(qint64((start + VocalClassifier::longestStretch + 5) * fs), heldFirst, length);
        // Never more than heldBytes, whatever the rate and channels: what lies beyond
        // is read from the file again.
        heldEnd = std::min(heldEnd, heldFirst + qint64(heldBytes / (sizeof(float) * size_t(channels))));
    }
    std::vector<float> held;
    held.reserve(size_t(heldEnd - heldFirst) * size_t(channels));

    qint64 end = 0;
    if (loudnessRange) end = std::max(end, loudnessRange->second);
    if (tempoRange) end = std::max(end, tempoRange->first + tempoRange->count);
    end = std::max(end, heldEnd);

    // Loudness and tempo each on a thread of their own, beside the reading.
    // A meter whose filter fails gives nothing.
    std::optional<Feed> loudnessFeed, tempoFeed;
    if (meter)
        loudnessFeed.emplace(loudnessRange->first, loudnessRange->second, channels,
                             [&](const float* interleaved, qint64 frames) { meter->add(interleaved, frames); });
    std::vector<float> mono;
    if (envelope)
        tempoFeed.emplace(tempoRange->first, tempoRange->first + tempoRange->count, channels,
                          [&](const float* interleaved, qint64 frames) {
                              mono.resize(size_t(frames));
                              FrameReading::monoSum(interleaved, frames, channels, mono.data());
                              envelope->add(mono.data(), size_t(frames));
                          });

    bool tempoFailed = false;
    qint64 position = 0;
    while (position < end) {
        auto block = std::make_shared<Block>();
        block->position = position;
        block->samples.resize(size_t(std::min(blockFrames, end - position)) * size_t(channels));
        const qint64 got = source->read(block->samples.data(), std::min(blockFrames, end - position));
        // As each measure reads on its own: an error ends loudness with what it has,
        // and leaves tempo with nothing.
        if (got < 0) tempoFailed = true;
        if (got <= 0) break;
        block->frames = got;
        const Overlap kept = overlap(heldFirst, heldEnd, position, position + got);
        held.insert(held.end(), block->samples.begin() + kept.offset * channels,
                    block->samples.begin() + (kept.offset + kept.count) * channels);
        position += got;
        if (loudnessFeed) loudnessFeed->push(block);
        if (tempoFeed) tempoFeed->push(block);
    }
    if (loudnessFeed) loudnessFeed->finish();
    if (tempoFeed) tempoFeed->finish();

    Outcome outcome;
    if (meter) outcome.loudness = meter->result();
    if (envelope && !tempoFailed) outcome.tempo = envelope->tempo();
    if (request.introCueIn)
        outcome.introSource = std::make_unique<HeldStretch>(url, fs, channels, length, heldFirst, std::move(held));
    return outcome;
}

} // namespace vorn::AnalysisPass
