#pragma once

#include "Audio/Engine/AudioFileDecoder.h"
#include "Audio/Engine/StretchPrimer.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace vorn {

// The file audio of one player, decoded ahead on a reader thread of the shared
// FileReaderPool into a ring of fixed blocks that the audio thread only reads.
// Memory is fixed when the source is made (a few seconds, whatever the length
// of the files), and nothing on the audio side waits or allocates.
//
// Every scheduled segment gets a serial number; each block names the segment and
// the frame of it that it holds, so the audio thread can tell stale audio (of a
// stopped or overtaken segment) from what it wants and drops it. A stop moves the
// source to a new epoch: the reader abandons what belongs to earlier ones.
//
// Threads: schedule() and discardBefore() on one controlling thread (the main
// thread); fill() on a pool thread; take() and readyFrames() on the audio thread.
// A decoder handed to schedule() is read by the pool from then on and must not be
// read elsewhere at the same time.
class StreamingFileSource {
public:
    static constexpr uint32_t blockFrames = 1024;

    explicit StreamingFileSource(double seconds = 2.0, double sampleRate = 48000);
    ~StreamingFileSource();
    StreamingFileSource(const StreamingFileSource&) = delete;
    StreamingFileSource& operator=(const StreamingFileSource&) = delete;

    // Queues frames first … first + count of `file` for decoding; answers the
    // segment's serial number (never 0). A primer is handed the segment's frames
    // as they are decoded.
    uint64_t schedule(std::shared_ptr<AudioFileDecoder> file, int64_t first, uint32_t count, uint64_t epoch,
                      std::shared_ptr<StretchPrimer> primer = {});
    // Drops every segment scheduled in an epoch before `epoch`.
    void discardBefore(uint64_t epoch);
    size_t memoryBytes() const;
    // About how many frames are decoded ahead (any thread; for meters and tests).
    uint64_t bufferedFrames() const {
        return (writeIndex.load(std::memory_order_acquire) - readIndex.load(std::memory_order_acquire)) * blockFrames;
    }

    // Pool thread: decodes up to `blocks` blocks; false when there was nothing to
    // do. The pool holds fillGuard() around it so one thread fills a source.
    bool fill(uint32_t blocks);
    std::mutex& fillGuard() { return fillMutex; }
    // Segments are left to decode (the ring may be full for now); pool or main thread.
    bool hasRequests() const;

    // Audio thread: copies frames offset … offset + frames of segment `serial`
    // into `out` (`channels` buffers; a mono file fills both of a stereo pair) as
    // far as they are decoded, and answers how many. Blocks before them are freed.
    uint32_t take(uint64_t serial, int64_t offset, uint32_t frames, float* const* out, uint32_t channels) noexcept;
    // Audio thread: frames of segment `serial` from `offset` on that are ready;
    // stale blocks before them are freed.
    uint32_t readyFrames(uint64_t serial, int64_t offset) noexcept;
    // The reader has decoded segment `serial` to its end (or dropped it).
    bool finishedDecoding(uint64_t serial) const noexcept {
        return decodedThrough.load(std::memory_order_acquire) >= serial;
    }

private:
    struct Segment {
        uint64_t serial;
        uint64_t epoch;
        std::shared_ptr<AudioFileDecoder> file;
        int64_t first;
        uint32_t count;
        uint32_t decoded = 0;
        std::shared_ptr<StretchPrimer> primer;
    };
    struct Block {
        uint64_t serial = 0;
        int64_t offset = 0;
        uint32_t count = 0;
        uint32_t channels = 1;
    };
    float* blockData(size_t slot, uint32_t channel) const {
        return samples.get() + (slot * 2 + channel) * blockFrames;
    }

    const size_t capacity; // blocks
    std::unique_ptr<Block[]> blocks;
    std::unique_ptr<float[]> samples;
    std::atomic<uint64_t> writeIndex{0}; // published by the reader
    std::atomic<uint64_t> readIndex{0};  // freed by the audio thread
    std::atomic<uint64_t> decodedThrough{0};
    std::atomic<uint64_t> writtenEpoch{0}; // of the newest block

    mutable std::mutex requestsMutex; // main thread and pool only
    std::deque<Segment> requests;
    uint64_t nextSerial = 1;
    std::atomic<uint64_t> currentEpoch{0};
    std::mutex fillMutex; // one pool thread per source at a time
};

// The shared reader threads that keep every source's ring filled.
namespace FileReaderPool {
void add(const std::shared_ptr<StreamingFileSource>& source);
// New work for the readers; while a start waits for it they look again soon.
void wake(bool startWaits);
// Stops all reading while true, as a stalled disk would (tests of the run-dry path).
void setStalled(bool stalled);
} // namespace FileReaderPool

} // namespace vorn
