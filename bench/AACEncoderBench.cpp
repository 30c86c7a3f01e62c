// The AAC encoder on a 4-minute 48 kHz stereo signal fed as the stream encoder's
// pump feeds it (2400-frame blocks, 50 ms of audio each), beside the ffmpeg program
// coding the same signal from a WAV file to ADTS at the same bit rate. The worst
// block is the longest one pump tick spends encoding.
//   vorn_aac_encoder_bench --benchmark_repetitions=5
#include "Broadcast/AACEncoder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

using namespace vorn;

namespace {

// Times two ways of coding one generated signal. signal() builds it on first use and keeps it, so
// both benchmarks code the same samples and neither times their making. EncoderInPumpBlocks hands
// them to AACEncoder from memory, while FFmpegProgram has wavFile() write them to a temporary
// folder and then starts one process per iteration. Both report xRealTime, the seconds of audio
// coded per second of wall time.
constexpr double rate = 48000;
constexpr double seconds = 240;
constexpr int block = 2400;

struct Signal {
    std::vector<float> left, right;
};

// Chords, a kick at 120 BPM and a little noise: enough for the encoder to have work.
const Signal& signal() {
    static const Signal made = [] {
        const size_t frames = size_t(rate * seconds);
        Signal s{std::vector<float>(frames), std::vector<float>(frames)};
        uint32_t seed = 1;
        for (size_t i = 0; i < frames; ++i) {
            const double t = double(i) / rate;
            // Position inside the half-second beat: t = 1.3 s gives 0.3, so the kick's decay
            // starts again twice a second.
            const double beat = std::fmod(t, 0.5);
            // Unsigned arithmetic wraps at 32 bits, and the fixed first seed gives the same noise
            // in every run.
            seed = seed * 1664525u + 1013904223u;
            const double noise = double(int32_t(seed >> 8) % 32768) / 32768.0;
            const double chord =
                0.1 * (std::sin(2 * std::numbers::pi * 220 * t) + std::sin(2 * std::numbers::pi * 277 * t) +
                       std::sin(2 * std::numbers::pi * 330 * t));
            const double kick = 0.4 * std::exp(-beat / 0.06) * std::sin(2 * std::numbers::pi * 60 * beat);
            // The parts reach at most 0.3 + 0.4 + 0.02 = 0.72, inside full scale. The weaker chord
            // and inverted noise on the right keep the channels from being copies.
            s.left[i] = float(chord + kick + 0.02 * noise);
            s.right[i] = float(0.8 * chord + kick - 0.02 * noise);
        }
        return s;
    }();
    return made;
}

// Writes the header by hand, then the samples as 32-bit floats. The file is deleted with the
// caller's folder, which must therefore outlive every use of the returned path.
QString wavFile(const QTemporaryDir& folder) {
    const Signal& s = signal();
    const QString path = folder.filePath(QStringLiteral("signal.wav"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const auto dataBytes = quint32(s.left.size() * 2 * sizeof(float));
    QByteArray head("RIFF");
    // v is the lambda's own copy, so it can be swapped to little-endian in place before its bytes
    // are appended.
    auto u32 = [&](quint32 v) { head.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
    auto u16 = [&](quint16 v) { head.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36.
    u32(36 + dataBytes);
    head += "WAVEfmt ";
    u32(16);
    u16(3); // IEEE float
    u16(2);
    u32(quint32(rate));
    u32(quint32(rate) * 8);
    u16(8);
    u16(32);
    head += "data";
    u32(dataBytes);
    file.write(head);
    std::vector<float> interleaved(s.left.size() * 2);
    for (size_t i = 0; i < s.left.size(); ++i) {
        interleaved[2 * i] = s.left[i];
        interleaved[2 * i + 1] = s.right[i];
    }
    file.write(reinterpret_cast<const char*>(interleaved.data()), qint64(interleaved.size() * sizeof(float)));
    return path;
}

void EncoderInPumpBlocks(benchmark::State& state) {
    const Signal& s = signal();
    double worst = 0;
    for (auto _ : state) {
        // Each iteration codes a whole stream up to finish(), so it needs a new encoder. Creating
        // it counts in the iteration time but not in worst.
        auto encoder = AACEncoder::create(rate, 128, 2);
        size_t bytes = 0;
        for (size_t at = 0; at < s.left.size(); at += block) {
            // The length divides evenly into 4800 blocks; the minimum keeps a shorter last block
            // inside the vectors if the constants change.
            const auto n = int64_t(std::min<size_t>(block, s.left.size() - at));
            const auto begun = std::chrono::steady_clock::now();
            bytes += size_t(encoder->encode(s.left.data() + at, s.right.data() + at, n).size());
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
            worst = std::max(worst, ms);
        }
        bytes += size_t(encoder->finish().size());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["worstBlockMs"] = worst;
    state.counters["xRealTime"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EncoderInPumpBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

void FFmpegProgram(benchmark::State& state) {
    QTemporaryDir folder;
    const QString input = wavFile(folder);
    const QString output = folder.filePath(QStringLiteral("out.aac"));
    for (auto _ : state) {
        QProcess ffmpeg;
        // Every iteration writes the same output path, so -y is needed to overwrite the previous
        // result without a question.
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", input, "-c:a", "aac", "-b:a", "128k", "-f",
                                                "adts", output});
        ffmpeg.waitForFinished(-1);
        if (ffmpeg.exitCode() != 0) state.SkipWithError("ffmpeg failed");
    }
    state.counters["xRealTime"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
// The coding happens in a child process, so only wall time covers it.
BENCHMARK(FFmpegProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
