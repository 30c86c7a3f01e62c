#pragma once

#include "Audio/Analysis/AudioFrameSource.h"
#include "Audio/Engine/AudioFileDecoder.h"

#include <QString>
#include <memory>
#include <vector>

namespace vorn {

// The program's file decoder as the source the measures read from, so loudness,
// intro, tempo, vocal start and waveforms count exactly the frames a deck plays.
class DecoderFrameSource : public AudioFrameSource {
public:
    explicit DecoderFrameSource(std::unique_ptr<AudioFileDecoder> decoder);

    // A source over a local file; nothing (and the decoder's Dutch reason in `error`)
    // when it cannot be read.
    static std::unique_ptr<DecoderFrameSource> open(const QString& path, QString* error = nullptr);
    // Makes every file URL handed to the measures open through the decoder. Called
    // once at start-up (and by tests); calling it again changes nothing.
    static void install();

    double sampleRate() const override;
    int channelCount() const override;
    qint64 lengthFrames() const override;
    bool seek(qint64 frame) override;
    qint64 read(float* interleaved, qint64 frames) override;

    const AudioFileDecoder& decoder() const { return *fileDecoder; }

private:
    std::unique_ptr<AudioFileDecoder> fileDecoder;
    std::vector<float> planar[2]; // one chunk of the decoder's planar output
};

} // namespace vorn
