/*
 * Opens audio through one replaceable, process-wide opener and gathers a source's interleaved
 * frames into buffers. Until setOpener has installed an opener, open gives null. The mono sum
 * takes interleaved samples laid out as the reading helper leaves them.
 */
#include "Audio/Analysis/AudioFrameSource.h"

#include <algorithm>
#include <mutex>

namespace vorn {

namespace {
std::mutex openerLock;
AudioFrameSource::Opener& currentOpener() {
    static AudioFrameSource::Opener opener;
    return opener;
}
} // namespace

void AudioFrameSource::setOpener(Opener opener) {
    std::lock_guard guard(openerLock);
    currentOpener() = std::move(opener);
}

std::unique_ptr<AudioFrameSource> AudioFrameSource::open(const QUrl& url) {
    // Copied under the lock and called outside it, so a slow open holds up no other thread.
    Opener opener;
    {
        std::lock_guard guard(openerLock);
        opener = currentOpener();
    }
    if (!opener) return nullptr;
    return opener(url);
}

namespace FrameReading {

bool readInterleaved(AudioFrameSource& source, qint64 frames, std::vector<float>& out, qint64& framesRead) {
    const int channels = source.channelCount();
    framesRead = 0;
    if (frames <= 0 || channels <= 0) {
        out.clear();
        // Zero frames from a source with channels is an empty success; no channels is a failure.
        return frames <= 0 && channels > 0;
    }
    // Never more than the source holds, so a wrong request cannot ask for a huge buffer.
    const qint64 available = std::max<qint64>(0, source.lengthFrames());
    frames = std::min(frames, available);
    out.assign(size_t(frames) * size_t(channels), 0.0f);
    while (framesRead < frames) {
        const qint64 got = source.read(out.data() + framesRead * channels, frames - framesRead);
        // On failure out keeps its full size, with framesRead telling how much was filled.
        if (got < 0) return false;
        if (got == 0) break;
        framesRead += got;
    }
    // An early end trims the zero padding: 600 of 1000 stereo frames leave 1200 samples.
    out.resize(size_t(framesRead) * size_t(channels));
    return true;
}

std::vector<float> monoSum(const std::vector<float>& interleaved, qint64 frames, int channels) {
    std::vector<float> mono(size_t(std::max<qint64>(frames, 0)), 0.0f);
    monoSum(interleaved.data(), frames, channels, mono.data());
    return mono;
}

void monoSum(const float* interleaved, qint64 frames, int channels, float* mono) {
    for (qint64 i = 0; i < frames; ++i) {
        const float* frame = interleaved + i * channels;
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += frame[c];
        // A sum, not an average: 0.5 in both stereo channels gives 1.0.
        mono[i] = sum;
    }
}

} // namespace FrameReading

} // namespace vorn
