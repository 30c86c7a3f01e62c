#include "Audio/Engine/StreamingFileSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <vector>

namespace vorn {

StreamingFileSource::StreamingFileSource(double seconds, double sampleRate)
    : capacity(std::max<size_t>(16, size_t(std::ceil(seconds * sampleRate / blockFrames)))),
      blocks(std::make_unique<Block[]>(capacity)),
      samples(std::make_unique<float[]>(capacity * 2 * blockFrames)) {}

StreamingFileSource::~StreamingFileSource() = default;

size_t StreamingFileSource::memoryBytes() const {
    return capacity * (sizeof(Block) + 2 * blockFrames * sizeof(float));
}

uint64_t StreamingFileSource::schedule(std::shared_ptr<AudioFileDecoder> file, int64_t first, uint32_t count,
                                       uint64_t epoch, std::shared_ptr<StretchPrimer> primer) {
    uint64_t serial;
    {
        std::lock_guard lock(requestsMutex);
        serial = nextSerial++;
        const int64_t length = file ? file->length() : 0;
        first = std::clamp<int64_t>(first, 0, length);
        count = uint32_t(std::min<int64_t>(count, length - first));
        requests.push_back({serial, epoch, std::move(file), first, count, 0, std::move(primer)});
    }
    // A segment queued behind audio of its own epoch (a loop's next pass) is needed only
    // once that has played; after a stop, or into an empty ring, a start waits for it.
    const bool startWaits = writeIndex.load(std::memory_order_acquire) == readIndex.load(std::memory_order_acquire) ||
                            writtenEpoch.load(std::memory_order_acquire) < epoch;
    FileReaderPool::wake(startWaits);
    return serial;
}

void StreamingFileSource::discardBefore(uint64_t epoch) {
    std::lock_guard lock(requestsMutex);
    currentEpoch.store(epoch, std::memory_order_relaxed);
    while (!requests.empty() && requests.front().epoch < epoch) {
        decodedThrough.store(requests.front().serial, std::memory_order_release);
        requests.pop_front();
    }
}

bool StreamingFileSource::fill(uint32_t budget) {
    bool progressed = false;
    for (uint32_t round = 0; round < budget; ++round) {
        const uint64_t write = writeIndex.load(std::memory_order_relaxed);
        if (write - readIndex.load(std::memory_order_acquire) >= capacity) break; // ring full

        Segment segment;
        {
            std::lock_guard lock(requestsMutex);
            const uint64_t epoch = currentEpoch.load(std::memory_order_relaxed);
            while (!requests.empty() &&
                   (requests.front().epoch < epoch || requests.front().decoded >= requests.front().count)) {
                decodedThrough.store(requests.front().serial, std::memory_order_release);
                requests.pop_front();
                progressed = true;
            }
            if (requests.empty()) break;
            segment = requests.front();
        }

        const uint32_t n = std::min(blockFrames, segment.count - segment.decoded);
        AudioFileDecoder& file = *segment.file;
        const int64_t at = segment.first + segment.decoded;
        if (file.position() != at) file.seek(at);
        const size_t slot = size_t(write % capacity);
        const uint32_t channels = file.format().channels;
        float* out[2] = {blockData(slot, 0), blockData(slot, 1)};
        const uint32_t got = file.read(out, n);
        for (uint32_t c = 0; c < channels; ++c) std::fill(out[c] + got, out[c] + n, 0.0f);
        blocks[slot] = Block{segment.serial, int64_t(segment.decoded), n, channels};
        writtenEpoch.store(segment.epoch, std::memory_order_release);
        writeIndex.store(write + 1, std::memory_order_release);
        progressed = true;
        // The block stays this thread's to read until it writes the slot again.
        if (segment.primer) {
            segment.primer->consume(out, channels, n);
            if (segment.decoded + n >= segment.count) segment.primer->segmentEnded();
        }

        std::lock_guard lock(requestsMutex);
        if (!requests.empty() && requests.front().serial == segment.serial) {
            requests.front().decoded += n;
            if (requests.front().decoded >= requests.front().count) {
                decodedThrough.store(segment.serial, std::memory_order_release);
                requests.pop_front();
            }
        }
    }
    return progressed;
}

bool StreamingFileSource::hasRequests() const {
    std::lock_guard lock(requestsMutex);
    return !requests.empty();
}

uint32_t StreamingFileSource::take(uint64_t serial, int64_t offset, uint32_t frames, float* const* out,
                                   uint32_t channels) noexcept {
    uint32_t copied = 0;
    uint64_t read = readIndex.load(std::memory_order_relaxed);
    const uint64_t write = writeIndex.load(std::memory_order_acquire);
    while (copied < frames && read != write) {
        const size_t slot = size_t(read % capacity);
        const Block& block = blocks[slot];
        const int64_t want = offset + copied;
        if (block.serial < serial || (block.serial == serial && block.offset + block.count <= want)) {
            ++read; // stale, or overtaken after a run-dry: freed unplayed
            continue;
        }
        if (block.serial > serial || block.offset > want) break; // ours is missing
        const auto from = uint32_t(want - block.offset);
        const uint32_t n = std::min(block.count - from, frames - copied);
        for (uint32_t c = 0; c < channels; ++c) {
            const float* source = blockData(slot, block.channels > 1 ? c : 0);
            std::memcpy(out[c] + copied, source + from, n * sizeof(float));
        }
        copied += n;
        if (from + n == block.count) ++read;
    }
    readIndex.store(read, std::memory_order_release);
    return copied;
}

uint32_t StreamingFileSource::readyFrames(uint64_t serial, int64_t offset) noexcept {
    uint32_t ready = 0;
    const uint64_t write = writeIndex.load(std::memory_order_acquire);
    uint64_t read = readIndex.load(std::memory_order_relaxed);
    // Stale blocks in front are freed, so the reader has room for what is wanted.
    while (read != write) {
        const Block& block = blocks[size_t(read % capacity)];
        if (!(block.serial < serial || (block.serial == serial && block.offset + block.count <= offset))) break;
        ++read;
    }
    readIndex.store(read, std::memory_order_release);
    for (; read != write; ++read) {
        const Block& block = blocks[size_t(read % capacity)];
        const int64_t want = offset + ready;
        if (block.serial != serial || block.offset > want) break;
        ready += uint32_t(block.offset + block.count - want);
    }
    return ready;
}

namespace FileReaderPool {

namespace {

// Two threads: one long decode (a seek into a big file) never starves the others.
class Pool {
public:
    Pool() {
        for (int i = 0; i < 2; ++i) threads.emplace_back([this] { loop(); });
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex);
            quitting = true;
        }
        changed.notify_all();
        for (auto& thread : threads) thread.join();
    }
    void add(const std::shared_ptr<StreamingFileSource>& source) {
        {
            std::lock_guard lock(mutex);
            sources.push_back(source);
            ++work;
        }
        changed.notify_all();
    }
    void wake(bool startWaits) {
        {
            std::lock_guard lock(mutex);
            ++work;
            if (startWaits) ++starts;
        }
        changed.notify_all();
    }

private:
    void loop() {
        std::vector<std::weak_ptr<StreamingFileSource>> snapshot;
        uint64_t seen = 0;
        uint64_t startsSeen = 0;
        auto lastStart = std::chrono::steady_clock::time_point{};
        for (;;) {
            {
                std::unique_lock lock(mutex);
                if (quitting) return;
                std::erase_if(sources, [](const auto& s) { return s.expired(); });
                snapshot = sources;
                seen = work;
                if (starts != startsSeen) {
                    startsSeen = starts;
                    lastStart = std::chrono::steady_clock::now();
                }
            }
            bool progressed = false;
            bool waiting = false; // a source has more to decode once its ring has room
            if (!stalled.load()) for (auto& weak : snapshot) {
                const auto source = weak.lock();
                if (!source) continue;
                std::unique_lock busy(source->fillGuard(), std::try_to_lock);
                if (!busy.owns_lock()) {
                    waiting = true; // the other thread fills it now
                    continue;
                }
                if (source->fill(8)) progressed = true;
                waiting = waiting || source->hasRequests();
            }
            if (progressed) continue;
            std::unique_lock lock(mutex);
            const auto wakes = [&] { return quitting || work != seen; };
            if (!waiting) {
                changed.wait(lock, wakes);
                continue;
            }
            // The audio side frees blocks without telling anyone (it may not wake a
            // thread), so a source that waits for room is looked at again after a
            // while: soon after a start (it, or a seek, frees what went before in its
            // first renders, and the start waits for its frames), else once a
            // pass's worth has run down at the fastest speed. A ring of two seconds
            // loses at most eight 21 ms blocks in 80 ms at speed 2, so it is refilled
            // in whole passes and never runs below four fifths; a wake per block would
            // cost more than the decoding.
            using namespace std::chrono_literals;
            changed.wait_for(lock, std::chrono::steady_clock::now() - lastStart < 500ms ? 2ms : 80ms, wakes);
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::weak_ptr<StreamingFileSource>> sources;
    uint64_t work = 0;
    uint64_t starts = 0; // the part of `work` that a start waits for
    bool quitting = false;

public:
    std::atomic<bool> stalled{false};

private:
    std::vector<std::thread> threads;
};

Pool& pool() {
    static Pool shared;
    return shared;
}

} // namespace

void add(const std::shared_ptr<StreamingFileSource>& source) { pool().add(source); }
void wake(bool startWaits) { pool().wake(startWaits); }
void setStalled(bool stalled) {
    pool().stalled.store(stalled);
    pool().wake(true);
}

} // namespace FileReaderPool

} // namespace vorn
