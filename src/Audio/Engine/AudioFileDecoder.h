#pragma once

#include "Audio/Engine/AudioTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

// Reads an audio file as deinterleaved float frames in the file's own rate, one or
// two channels (more are mixed down to stereo). This is the one decode path of the
// program: analysis, waveforms and the decks all count the same frames, so a
// marker measured on one is the frame another plays.
//
// Frame numbers are exact: the codec's priming and padding (gapless information)
// are removed, frame 0 is the first frame a listener hears, and length() is the
// number of frames read() delivers from frame 0 to the end. To get there, open()
// walks every packet of the file once (demuxing only, no decoding) and keeps a
// small index of where each packet starts; a seek then restarts decoding a few
// packets before the target on a known frame and drops what lies before it.
//
// Only regular files are opened: a FIFO, a device or a folder is refused before
// anything opens it (reading one would hang or have side effects).
//
// Not thread-safe: one thread reads a decoder at a time.
class AudioFileDecoder {
public:
    struct OpenResult;
    // The decoder, or the Dutch reason why the file cannot be read.
    static OpenResult open(const std::string& path);
    ~AudioFileDecoder();
    AudioFileDecoder(const AudioFileDecoder&) = delete;
    AudioFileDecoder& operator=(const AudioFileDecoder&) = delete;

    const std::string& path() const { return filePath; }
    // The processing format: the file's sample rate, 1 or 2 channels.
    AudioFormat format() const { return processingFormat; }
    int64_t length() const { return frameCount; }
    int64_t position() const { return nextFrame; }

    // Moves the read position to `frame` (clamped to 0…length). False when the
    // file could not be read there; the position is then at the end.
    bool seek(int64_t frame);
    // Reads up to `frames` frames into `channels` (format().channels buffers) and
    // answers how many were read: fewer only at the end of the file.
    uint32_t read(float* const* channels, uint32_t frames);
    // The last read or seek hit damaged data; the missing frames were given as
    // silence so frame numbers stay right.
    bool hadDecodeError() const { return decodeErrors > 0; }

private:
    struct Packet {
        int64_t position; // byte offset in the file, or -1
        int64_t pts;      // in the stream's time base
        int64_t rawStart; // first decoded sample of the packet, priming included
    };
    struct Context;
    AudioFileDecoder();
    std::string scan();
    bool reopenCodec();
    bool restartAt(size_t packetIndex);
    bool decodeMore();
    void takeFrame();
    size_t packetFor(int64_t rawFrame) const;
    std::optional<int64_t> rawStartOf(const void* packet) const;

    std::string filePath;
    AudioFormat processingFormat;
    std::unique_ptr<Context> context;
    std::vector<Packet> packets;
    bool positionsAscending = true;
    int64_t priming = 0;    // raw samples dropped before frame 0
    int64_t frameCount = 0; // frames after priming and padding
    int64_t nextFrame = 0;  // frame the next read() delivers
    // Decoded frames not yet handed out: `pendingStart` is the frame number of
    // pending[c][pendingOffset].
    std::vector<float> pending[2];
    size_t pendingOffset = 0;
    int64_t pendingStart = 0;
    int64_t decodedUpTo = 0; // frame number just past the last decoded sample
    bool endOfInput = false;
    bool synced = false; // a packet of the index was met since the last restart
    int decodeErrors = 0;
};

struct AudioFileDecoder::OpenResult {
    std::unique_ptr<AudioFileDecoder> decoder;
    // A fixed Dutch text (translated where it is shown), empty with a decoder;
    // the system's error number where one caused it.
    std::string error;
    int systemError = 0;
};

} // namespace vorn
