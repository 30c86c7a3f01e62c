#pragma once

#include "Audio/Engine/AudioTypes.h"

#include <atomic>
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
// walks every packet of the file once (demuxing only) and keeps a small index of
// where each packet starts, by the stream's time stamps where they count samples
// exactly and else by the codec's own frame lengths; it then decodes only the
// first packet (where frame 0 lies) and the last few (where the end lies: a
// cut-off last frame that cannot be decoded whole is no part of the file). A
// frame count the container states exactly (AIFF's, an MP4 edit list) ends the
// file within its last packet. A seek restarts decoding a few packets before the
// target on a known frame and drops what lies before it.
//
// Only regular files are opened: a FIFO, a device or a folder is refused before
// anything opens it (reading one would hang or have side effects).
//
// Not thread-safe: one thread reads a decoder at a time.
class AudioFileDecoder {
public:
    struct OpenResult;
    // The decoder, or the Dutch reason why the file cannot be read. With `demuxers` (FFmpeg
    // names, comma separated) no other demuxer may read the file: for files from outside.
    static OpenResult open(const std::string& path, const char* demuxers = nullptr);
    // The demuxers of the audio files the program plays: no playlist, reference,
    // concatenation or image demuxer among them.
    static constexpr const char* audioDemuxers =
        "wav,w64,aiff,mp3,aac,flac,caf,mov,mp4,m4a,ogg,matroska,webm,ac3,eac3";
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
    // The frame just past the last one the file really holds, once a read met the end
    // of the input before length() (a file cut short while it was open); those reads
    // gave silence for the rest. Any thread: a deck asks while its reader reads.
    std::optional<int64_t> endMetEarly() const {
        const int64_t end = earlyEnd.load(std::memory_order_acquire);
        return end < 0 ? std::nullopt : std::optional<int64_t>(end);
    }

private:
    struct Packet {
        int64_t position; // byte offset in the file, or -1
        int64_t pts;      // in the stream's time base
        int64_t rawStart; // first decoded sample of the packet, priming included
        int size;         // bytes, to recognise it where nothing else does
    };
    struct Context;
    AudioFileDecoder();
    std::string scan();
    bool reopenCodec();
    bool restartAt(size_t packetIndex);
    bool decodeMore();
    bool feedPacket();
    struct Span {
        int64_t first; // raw sample of the first decoded frame
        int64_t end;   // raw sample just past the last one
    };
    std::optional<Span> decodedSpan(size_t packetIndex, bool firstFrameOnly);
    std::optional<int64_t> statedFrames() const;
    void takeFrame();
    size_t packetFor(int64_t rawFrame) const;
    std::optional<size_t> indexOf(const void* packet) const;

    std::string filePath;
    AudioFormat processingFormat;
    std::unique_ptr<Context> context;
    std::vector<Packet> packets;
    bool positionsAscending = true;
    int64_t preroll = 0;    // raw samples decoded before a seek target
    bool byteSeeks = false; // the container restarts exactly at a packet's byte position
    int64_t priming = 0;    // raw sample number of frame 0: where decoding starts plus the codec's priming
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
    size_t restartIndex = 0; // the packet the last restart sought
    size_t nextIndex = 0;    // the packet expected next
    int decodeErrors = 0;
    std::atomic<int64_t> earlyEnd{-1};
};

struct AudioFileDecoder::OpenResult {
    std::unique_ptr<AudioFileDecoder> decoder;
    // A fixed Dutch text (translated where it is shown), empty with a decoder;
    // the system's error number where one caused it.
    std::string error;
    int systemError = 0;
};

} // namespace vorn
