/*
 * Makes test signals as planar TestAudio, which can be wrapped in a MemorySource for frame reading
 * or written to a WAV file and read back. While a WavOpener lives, opening a local file URL runs
 * readWav and hands out a MemorySource over the decoded samples, so code that takes a URL reads
 * from memory too. The opener and the count of opened sources are process-wide, so tests that use
 * them share that state. External tools run through runProgram, which gives their output only on
 * success.
 */
#include "AnalysisTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace vorn::test {

MemorySource::MemorySource(std::vector<float> interleaved, int channelCount, double sampleRate)
    : samples(std::move(interleaved)), channels(channelCount), rate(sampleRate) {}

bool MemorySource::seek(qint64 frame) {
    // The end itself is a valid target, where the next read gives 0; a rejected frame leaves the
    // position as it was.
    if (frame < 0 || frame > lengthFrames()) return false;
    position = frame;
    return true;
}

qint64 MemorySource::read(float* interleaved, qint64 frames) {
    ++reads;
    if (failAt && position + frames > *failAt) {
        // The frames before the bad block still arrive, in a read of their own.
        if (position >= *failAt) return -1;
        // With failAt at 100, a read of 20 frames from 90 is cut to 10, and the next one, starting
        // at 100, gives -1.
        frames = *failAt - position;
    }
    // A read across the end comes back short, and one at the end gives 0, which keeps it apart
    // from the -1 of a failure.
    const qint64 count = std::min(frames, lengthFrames() - position);
    if (count <= 0) return 0;
    std::memcpy(interleaved, samples.data() + position * channels, size_t(count * channels) * sizeof(float));
    position += count;
    return count;
}

std::vector<float> TestAudio::interleaved() const {
    const size_t count = channels.size();
    // The first channel sets the length, so the others must be at least as long.
    std::vector<float> out(size_t(frames()) * count);
    for (size_t c = 0; c < count; ++c)
        for (size_t i = 0; i < size_t(frames()); ++i) out[i * count + c] = channels[c][i];
    return out;
}

TestAudio sine(double frequency, double amplitude, double seconds, int channels, double rate) {
    TestAudio audio{rate, {}};
    std::vector<float> wave(size_t(std::llround(seconds * rate)));
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
    audio.channels.assign(size_t(channels), wave);
    return audio;
}

TestAudio silence(double seconds, int channels, double rate) {
    return TestAudio{rate, std::vector<std::vector<float>>(
                               size_t(channels), std::vector<float>(size_t(std::llround(seconds * rate))))};
}

TestAudio clicks(double bpm, double seconds, double rate) {
    TestAudio audio = silence(seconds, 1, rate);
    // The fixed seed makes each call draw the same noise, so a click track is repeatable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1, 1);
    std::vector<float>& out = audio.channels[0];
    const double beat = 60 / bpm;
    for (double t = 0; t < seconds; t += beat) {
        const size_t at = size_t(std::llround(t * rate));
        // At 48 kHz a burst is 1440 frames with a decay of 240, so it has fallen to e^-6, about a
        // 400th, where it is cut off.
        for (size_t i = 0; i < size_t(0.03 * rate) && at + i < out.size(); ++i)
            out[at + i] = 0.8f * noise(random) * float(std::exp(-double(i) / (0.005 * rate)));
    }
    return audio;
}

namespace {

void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}
void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

bool writeWav(const QString& path, const TestAudio& audio, bool asFloat) {
    const quint16 channels = quint16(audio.channels.size());
    const quint16 bits = asFloat ? 32 : 16;
    const std::vector<float> samples = audio.interleaved();
    QByteArray data;
    data.reserve(qsizetype(samples.size()) * bits / 8);
    for (float sample : samples) {
        if (asFloat) {
            quint32 raw;
            std::memcpy(&raw, &sample, 4);
            put32(data, raw);
        } else {
            // Scaled by 32767 here but divided by 32768 in readWav, so 1.0 comes back as about
            // 0.99997; float samples come back bit for bit.
            put16(data, quint16(qint16(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767))));
        }
    }
    QByteArray file("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36.
    put32(file, quint32(36 + data.size()));
    file.append("WAVEfmt ");
    put32(file, 16);
    put16(file, asFloat ? 3 : 1);
    put16(file, channels);
    put32(file, quint32(audio.rate));
    put32(file, quint32(audio.rate) * channels * bits / 8);
    put16(file, quint16(channels * bits / 8));
    put16(file, bits);
    file.append("data");
    put32(file, quint32(data.size()));
    file.append(data);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

std::optional<TestAudio> readWav(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray file = in.readAll();
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") return std::nullopt;
    int format = 0, channels = 0, bits = 0;
    double rate = 0;
    qsizetype at = 12;
    // Walks the chunks up to the first data chunk. The fmt chunk must come before it, as the
    // samples cannot be split into frames without it and the result is then empty.
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        qsizetype size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16) {
            format = qFromLittleEndian<quint16>(file.constData() + body);
            channels = qFromLittleEndian<quint16>(file.constData() + body + 2);
            rate = qFromLittleEndian<quint32>(file.constData() + body + 4);
            bits = qFromLittleEndian<quint16>(file.constData() + body + 14);
            // 0xFFFE marks the extensible header, where the real format code opens the sub-format
            // field at byte 24.
            if (format == 0xFFFE && size >= 26)
                format = qFromLittleEndian<quint16>(file.constData() + body + 24);
        } else if (id == "data") {
            // Writers that stream (ffmpeg to a pipe, espeak-ng) may leave the size open.
            if (size == 0 || size == qsizetype(0xFFFFFFFF) || body + size > file.size())
                size = file.size() - body;
            if (channels <= 0 || !(rate > 0) || !((format == 1 && bits == 16) || (format == 3 && bits == 32)))
                return std::nullopt;
            // Integer division drops an incomplete last frame: 1003 bytes of 16-bit stereo give
            // 250 frames.
            const qsizetype frames = size / (channels * bits / 8);
            TestAudio audio{
                rate, std::vector<std::vector<float>>(size_t(channels), std::vector<float>(size_t(frames)))};
            const char* p = file.constData() + body;
            for (qsizetype i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c) {
                    float value;
                    if (bits == 16) {
                        value = float(qFromLittleEndian<qint16>(p)) / 32768.0f;
                    } else {
                        const quint32 raw = qFromLittleEndian<quint32>(p);
                        std::memcpy(&value, &raw, 4);
                    }
                    p += bits / 8;
                    audio.channels[size_t(c)][size_t(i)] = value;
                }
            return audio;
        }
        // Chunks are padded to an even length that their size does not count: a body of 5 bytes
        // takes up 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

namespace {
// Making or destroying a WavOpener does not clear this, so a test calls reset before it counts.
std::atomic<int> openedSources{0};
}

WavOpener::WavOpener() {
    AudioFrameSource::setOpener([](const QUrl& url) -> std::unique_ptr<AudioFrameSource> {
        if (!url.isLocalFile()) return nullptr;
        std::optional<TestAudio> audio = readWav(url.toLocalFile());
        if (!audio) return nullptr;
        ++openedSources;
        // The source owns its samples, so the file is not read again after opening.
        return std::make_unique<MemorySource>(audio->source());
    });
}

// Sets an empty opener rather than the one that was there before, so the lifetimes of two of these
// must not overlap.
WavOpener::~WavOpener() { AudioFrameSource::setOpener({}); }

int WavOpener::opened() { return openedSources; }

void WavOpener::reset() { openedSources = 0; }

std::optional<QString> runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) return std::nullopt;
    // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAll());
}

} // namespace vorn::test
