#pragma once

#include "Audio/Engine/AudioTypes.h"
#include "Audio/Streams/StreamRing.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVFrame;
struct SwrContext;

namespace vorn {

// The stream's audio parser and decoder: FFmpeg's MP3 or ADTS-AAC demuxer reads,
// through a custom I/O reader, the audio bytes the stream source hands it (the ICY
// metadata already taken out), decodes them on a thread of its own and writes float
// frames at the stream's own rate into the ring. More than two channels are mixed
// down to stereo, because the engine carries one or two. A damaged packet is
// dropped; after a failure the bytes are taken and thrown away.
class StreamDecoder {
public:
    enum class Container { mp3, aac };
    struct Callbacks {
        std::function<void(const QString&)> fail;     // decoder thread
        std::function<void(AudioFormat)> formatKnown; // decoder thread, once
    };

    StreamDecoder(Container container, std::shared_ptr<StreamRing> ring, Callbacks callbacks);
    ~StreamDecoder(); // closes and joins
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    static constexpr int64_t pipeBytes = 256 * 1024; // compressed bytes waiting for the demuxer

    // Network side: how many bytes push() takes now; more than that is dropped.
    int64_t room() const;
    void push(const char* data, int64_t size);
    void endOfStream(); // no more bytes will come: decode what waits, then end
    void close();       // stop now; what waits is dropped

private:
    void enqueue(const char* data, int64_t size);             // with `mutex` held
    int64_t skipLeadingTag(const char*& data, int64_t& size); // with `mutex` held
    void run();
    int readPacket(uint8_t* into, int size);
    static int readThunk(void* opaque, uint8_t* into, int size);
    void deliver(const AVFrame* frame);
    bool configureResampler(const AVFrame* frame);
    void failOnce(const QString& text);

    const Container container;
    const std::shared_ptr<StreamRing> ring;
    const Callbacks callbacks;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::vector<char> pipe; // a ring of pipeBytes
    int64_t pipeHead = 0;
    int64_t pipeCount = 0;
    bool ended = false;
    // An ID3v2 tag at the very start is skipped here: FFmpeg would reserve the size it
    // claims (up to 256 MB) before a byte of it has arrived.
    char lead[10] = {};
    int leadCount = 0;
    int64_t tagLeft = 0;
    bool leadDone = false;
    std::atomic<bool> closed{false};
    std::atomic<bool> discarding{false};

    // Decoder thread only.
    SwrContext* resampler = nullptr;
    int resamplerRate = 0;
    int resamplerFormat = -1;
    int resamplerChannels = 0;
    AudioFormat output;
    std::vector<float> scratch;

    std::thread worker;
};

} // namespace vorn
