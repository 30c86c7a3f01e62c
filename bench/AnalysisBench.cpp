// Speed of the audio measures on a 4-minute stereo track at 44.1 kHz held in memory
// (decoding left out: it is the file decoder's cost and the same for every measure),
// each measure alone and all four together, beside ffmpeg's ebur128 filter measuring
// loudness alone on the same audio written as a WAV file.
//   AnalysisBench --benchmark_filter=All
#include "Audio/Analysis/IntroDetector.h"
#include "Audio/Analysis/Loudness.h"
#include "Audio/Analysis/TempoDetector.h"
#include "Audio/Analysis/WaveformData.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace vorn;

namespace {

// Runs each audio measure over one generated track and compares the loudness measure with an
// ffmpeg process. track() builds the interleaved samples once, and each iteration wraps them in a
// new MemorySource, which copies no audio and starts at frame 0. The single-measure benchmarks and
// AllMeasures read through that source. FfmpegEbur128 instead writes the samples to a temporary
// WAV file before its timed loop.
constexpr double rate = 44100;
constexpr double seconds = 240;

// Serves interleaved stereo floats from memory as a frame source. It keeps only a reference, so
// the vector must outlive it; the static one from track() does. Frames are counted per channel
// pair, so frame n starts at sample 2n.
class MemorySource : public AudioFrameSource {
public:
    explicit MemorySource(const std::vector<float>& interleaved) : samples(interleaved) {}
    double sampleRate() const override { return rate; }
    int channelCount() const override { return 2; }
    qint64 lengthFrames() const override { return qint64(samples.size() / 2); }
    bool seek(qint64 frame) override {
        // Clamping keeps position between 0 and the length, so read() never computes a negative
        // remainder from it. A seek past the end succeeds and the next read returns 0.
        position = std::clamp<qint64>(frame, 0, lengthFrames());
        return true;
    }
    qint64 read(float* out, qint64 frames) override {
        // Near the end fewer frames are delivered than asked for, and at the end none; the caller
        // learns this from the returned count.
        const qint64 count = std::min(frames, lengthFrames() - position);
        std::memcpy(out, samples.data() + position * 2, size_t(count) * 2 * sizeof(float));
        position += count;
        return count;
    }

private:
    const std::vector<float>& samples;
    qint64 position = 0;
};

// A song-like signal: chords, a kick and a snare at 120 BPM, a vibrato voice from 12 s.
const std::vector<float>& track() {
    // Built by the first caller and kept until the program ends: 10,584,000 frames, or 21,168,000
    // samples.
    static const std::vector<float> samples = [] {
        const size_t frames = size_t(rate * seconds);
        std::vector<float> out(frames * 2);
        uint32_t seed = 1;
        double phase = 0;
        for (size_t i = 0; i < frames; ++i) {
            const double t = double(i) / rate;
            const double beat = std::fmod(t, 0.5);
            seed = seed * 1664525u + 1013904223u;
            const double noise = double(int32_t(seed >> 8) % 32768) / 32768.0;
            double s =
                0.05 * (std::sin(2 * std::numbers::pi * 220 * t) + std::sin(2 * std::numbers::pi * 330 * t));
            s += 0.4 * std::exp(-beat / 0.06) * std::sin(2 * std::numbers::pi * 60 * beat);
            // Only odd beats get the snare: t = 0.7 s lies in beat 1 and has it, t = 1.2 s lies in
            // beat 2 and has not.
            if (int(t / 0.5) % 2 == 1) s += 0.1 * std::exp(-beat / 0.05) * noise;
            if (t >= 12) {
                // The pitch swings 1.5% around 220 Hz, from 216.7 to 223.3 Hz, so the phase is
                // summed frame by frame. Multiplying the current frequency by t would make the
                // phase jump further as t grows.
                phase += 2 * std::numbers::pi * 220 * (1 + 0.015 * std::sin(2 * std::numbers::pi * 5.5 * t)) /
                         rate;
                // Ten harmonics, each weakened by its number, all follow the one phase and so
                // share the vibrato.
                for (int h = 1; h <= 10; ++h) s += 0.1 * std::sin(h * phase) / h;
            }
            // Both channels carry the same sample.
            out[2 * i] = out[2 * i + 1] = float(s);
        }
        return out;
    }();
    return samples;
}

void LoudnessAlone(benchmark::State& state) {
    const std::vector<float>& audio = track(); // made once, before the timing
    for (auto _ : state) {
        MemorySource source(audio);
        benchmark::DoNotOptimize(Loudness::measure(source, 0, seconds));
    }
}

void TempoAlone(benchmark::State& state) {
    const std::vector<float>& audio = track(); // made once, before the timing
    for (auto _ : state) {
        MemorySource source(audio);
        benchmark::DoNotOptimize(TempoDetector::measure(source, 0, std::nullopt));
    }
}

void IntroAlone(benchmark::State& state) {
    const std::vector<float>& audio = track(); // made once, before the timing
    for (auto _ : state) {
        MemorySource source(audio);
        // The tempo is given as 120, the rate of the generated kick, so that no tempo measurement
        // is timed here.
        benchmark::DoNotOptimize(IntroDetector::suggest(source, 0, seconds, 120.0));
    }
}

void WaveformAlone(benchmark::State& state) {
    const std::vector<float>& audio = track(); // made once, before the timing
    for (auto _ : state) {
        MemorySource source(audio);
        benchmark::DoNotOptimize(WaveformData::build(source));
    }
}

// Runs the four measures in turn on one source, whose read position carries over from call to
// call. Tempo comes before intro because the intro detector receives the measured value, which may
// be empty, where IntroAlone passes a constant.
void AllMeasures(benchmark::State& state) {
    const std::vector<float>& audio = track(); // made once, before the timing
    for (auto _ : state) {
        MemorySource source(audio);
        benchmark::DoNotOptimize(Loudness::measure(source, 0, seconds));
        const std::optional<double> bpm = TempoDetector::measure(source, 0, std::nullopt);
        benchmark::DoNotOptimize(IntroDetector::suggest(source, 0, seconds, bpm));
        benchmark::DoNotOptimize(WaveformData::build(source));
    }
}

// Appends the lowest bytes of value in little-endian order: put(out, 32, 2) adds 20 00 in
// hexadecimal. bytes may be at most 4, and with 2 the value must be below 65,536 or its upper half
// is lost.
void put(QByteArray& out, quint32 value, int bytes) {
    char buffer[4];
    qToLittleEndian(value, buffer);
    out.append(buffer, bytes);
}

void FfmpegEbur128(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("track.wav"));
    {
        const std::vector<float>& samples = track();
        QByteArray file("RIFF");
        const quint32 dataSize = quint32(samples.size() * 4);
        // The RIFF size counts everything after itself: 36 bytes of header and 84,672,000 of
        // samples.
        put(file, 36 + dataSize, 4);
        file.append("WAVEfmt ");
        put(file, 16, 4);
        put(file, 3, 2);
        put(file, 2, 2);
        put(file, quint32(rate), 4);
        put(file, quint32(rate) * 8, 4);
        put(file, 8, 2);
        put(file, 32, 2);
        file.append("data");
        put(file, dataSize, 4);
        file.append(reinterpret_cast<const char*>(samples.data()), qsizetype(dataSize));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
            state.SkipWithError("cannot write the WAV file");
            return;
        }
    }
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-nostats"), QStringLiteral("-i"), path, QStringLiteral("-af"),
                      QStringLiteral("ebur128"), QStringLiteral("-f"), QStringLiteral("null"),
                      QStringLiteral("-")});
        // A run that takes over two minutes or exits with an error ends the benchmark instead of
        // giving a false time.
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}

} // namespace

BENCHMARK(LoudnessAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(TempoAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(IntroAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(WaveformAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(AllMeasures)->Unit(benchmark::kMillisecond);
// The work is done in a child process, whose CPU time is not counted here, so this one is measured
// by wall time.
BENCHMARK(FfmpegEbur128)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
