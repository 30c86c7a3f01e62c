#pragma once

#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

namespace vorn {

// What the measures read audio from: decoded 32-bit float frames, interleaved, with
// the file's own rate and channel count. The program's file decoder implements it for
// files; tests implement it over sample arrays. One source is used by one thread.
class AudioFrameSource {
public:
    virtual ~AudioFrameSource() = default;

    virtual double sampleRate() const = 0;
    virtual int channelCount() const = 0;
    virtual qint64 lengthFrames() const = 0;

    // Moves the read position to a frame; false when the source cannot go there.
    virtual bool seek(qint64 frame) = 0;
    // Reads up to `frames` frames from the read position into `interleaved`
    // (frames × channelCount floats) and moves on by what was read. Answers the frames
    // read, 0 at the end, or −1 on a read error.
    virtual qint64 read(float* interleaved, qint64 frames) = 0;

    // How a file URL becomes a source. Set once at start-up by whoever owns the file
    // decoder; until then every URL opens as nothing.
    using Opener = std::function<std::unique_ptr<AudioFrameSource>(const QUrl&)>;
    static void setOpener(Opener opener);
    static std::unique_ptr<AudioFrameSource> open(const QUrl& url);
};

namespace FrameReading {

// Reads up to `frames` frames from the read position, as many reads as it takes to
// get them or reach the end. False on a read error; `out` then holds nothing useful.
bool readInterleaved(AudioFrameSource& source, qint64 frames, std::vector<float>& out, qint64& framesRead);

// The sum of all channels per frame (not their average).
std::vector<float> monoSum(const std::vector<float>& interleaved, qint64 frames, int channels);
void monoSum(const float* interleaved, qint64 frames, int channels, float* mono);

} // namespace FrameReading

} // namespace vorn
