#pragma once

#include "Audio/Analysis/AudioFrameSource.h"

#include <QString>
#include <memory>
#include <vector>

namespace vorn {

// A whole audio file decoded once into memory (interleaved float, through the
// program's decoder), so several measures of one batch step read it without decoding
// it again each. Immutable once made and shared between threads; every reader takes a
// source of its own.
class DecodedFile : public std::enable_shared_from_this<DecodedFile> {
public:
    // Nothing when the file cannot be decoded or would take more than `maximumBytes`.
    static std::shared_ptr<const DecodedFile> decode(const QString& path, size_t maximumBytes);

    std::unique_ptr<AudioFrameSource> source() const;
    double sampleRate() const { return rate; }
    int channelCount() const { return channels; }
    qint64 lengthFrames() const { return frames; }

private:
    class Reader;
    std::vector<float> samples;
    double rate = 0;
    int channels = 0;
    qint64 frames = 0;
};

} // namespace vorn
