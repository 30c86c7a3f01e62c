/*
 * Serves reads at one logical position from two places, samples in memory and a lazily opened
 * file, so a single read can cross from one into the other. Seeking moves only the logical
 * position; the file is repositioned when a read needs it and its own position differs.
 */
#include "Audio/Analysis/HeldStretch.h"

#include <algorithm>
#include <cstring>

namespace vorn {

HeldStretch::HeldStretch(QUrl url, double rate, int channels, qint64 lengthFrames, qint64 first,
                         std::vector<float> samples)
    : url(std::move(url)), rate(rate), channels(std::max(channels, 1)), length(lengthFrames), first(first),
      samples(std::move(samples)) {}

HeldStretch::~HeldStretch() = default;

bool HeldStretch::seek(qint64 frame) {
    if (frame < 0 || frame > length) return false;
    position = frame;
    return true;
}

qint64 HeldStretch::read(float* interleaved, qint64 frames) {
    qint64 done = 0;
    while (done < frames && position < length) {
        float* target = interleaved + done * channels;
        if (position >= first && position < heldEnd()) {
            const qint64 count = std::min(frames - done, heldEnd() - position);
            std::memcpy(target, samples.data() + (position - first) * channels,
                        size_t(count) * size_t(channels) * sizeof(float));
            position += count;
            done += count;
            continue;
        }
        if (!file) file = AudioFrameSource::open(url);
        // Frames already delivered win over a failure: the caller gets the short count now, and a
        // failure that persists shows as −1 on the next read, which starts at the failing frame.
        if (!file) return done > 0 ? done : -1;
        if (filePosition != position) {
            if (!file->seek(position)) return done > 0 ? done : -1;
            filePosition = position;
        }
        // Up to the held stretch when it lies ahead, so its frames come from memory.
        const qint64 until = position < first ? std::min(first, length) : length;
        const qint64 got = file->read(target, std::min(frames - done, until - position));
        if (got < 0) return done > 0 ? done : -1;
        if (got == 0) break;
        position += got;
        filePosition += got;
        done += got;
    }
    return done;
}

} // namespace vorn
