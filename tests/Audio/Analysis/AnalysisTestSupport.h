#pragma once

#include "Audio/Analysis/AudioFrameSource.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorn::test {

// Interleaved samples held in memory as a frame source. `failAt` makes every read that
// reaches that frame fail, as a file with a bad block half way does.
class MemorySource : public AudioFrameSource {
public:
    MemorySource(std::vector<float> interleaved, int channels, double rate);

    double sampleRate() const override { return rate; }
    int channelCount() const override { return channels; }
    qint64 lengthFrames() const override { return qint64(samples.size()) / std::max(channels, 1); }
    bool seek(qint64 frame) override;
    qint64 read(float* interleaved, qint64 frames) override;

    std::optional<qint64> failAt;
    int reads = 0;

private:
    std::vector<float> samples;
    int channels;
    double rate;
    qint64 position = 0;
};

// Audio as the tests make it: planar channels at a rate.
struct TestAudio {
    double rate = 48000;
    std::vector<std::vector<float>> channels;

    qint64 frames() const { return channels.empty() ? 0 : qint64(channels.front().size()); }
    std::vector<float> interleaved() const;
    MemorySource source() const { return MemorySource(interleaved(), int(channels.size()), rate); }
};

TestAudio sine(double frequency, double amplitude, double seconds, int channels, double rate = 48000);
TestAudio silence(double seconds, int channels, double rate = 48000);
// A click track: short decaying noise bursts on every beat.
TestAudio clicks(double bpm, double seconds, double rate = 48000);

// A plain RIFF/WAVE reader and writer (16-bit PCM or 32-bit float), enough for the files
// the tests make and those ffmpeg and espeak-ng write.
bool writeWav(const QString& path, const TestAudio& audio, bool asFloat = true);
std::optional<TestAudio> readWav(const QString& path);

// Opens file URLs through the WAV reader for as long as it lives.
class WavOpener {
public:
    WavOpener();
    ~WavOpener();
    static int opened(); // sources opened since the last reset
    static void reset();
};

// Runs a program and gives its standard output and error together; nothing when it
// cannot be started or fails.
std::optional<QString> runProgram(const QString& program, const QStringList& arguments);

} // namespace vorn::test
