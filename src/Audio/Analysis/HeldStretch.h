#pragma once

#include "Audio/Analysis/AudioFrameSource.h"

#include <memory>
#include <vector>

namespace vorn {

// A stretch of a file's frames kept in memory while the rest of the file went by, read
// as the whole file: reads inside the stretch come from memory, reads outside it from
// the file, opened the first time one is needed.
class HeldStretch : public AudioFrameSource {
public:
    // `first` is the file frame of the held samples' first frame.
    HeldStretch(QUrl url, double rate, int channels, qint64 lengthFrames, qint64 first, std::vector<float> samples);
    ~HeldStretch() override;

    double sampleRate() const override { return rate; }
    int channelCount() const override { return channels; }
    qint64 lengthFrames() const override { return length; }
    bool seek(qint64 frame) override;
    qint64 read(float* interleaved, qint64 frames) override;

private:
    qint64 heldEnd() const { return first + qint64(samples.size()) / channels; }
    QUrl url;
    double rate;
    int channels;
    qint64 length;
    qint64 first;
    std::vector<float> samples;
    qint64 position = 0;
    std::unique_ptr<AudioFrameSource> file;
    qint64 filePosition = -1; // where the opened file reads next; −1: not known
};

} // namespace vorn
