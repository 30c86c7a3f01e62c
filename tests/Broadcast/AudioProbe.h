/*
 * Runs ffprobe or ffmpeg as a child process, waits for it, and turns its standard output into a
 * plain struct. One path asks for JSON metadata, the other for raw float samples. Nothing is kept
 * between calls. Failure raises no exception: missing output ends as empty strings, zeros or empty
 * vectors, so a test has to check the values it gets.
 */
#pragma once

// What ffprobe and ffmpeg make of a file or a stream: the reference readers the
// broadcast tests judge the encoder's and the recorders' output by.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <vector>

namespace vorn::test {

struct ProbedStream {
    QString codec, profile, sampleFormat;
    int sampleRate = 0, channels = 0, bitsPerSample = 0;
};

inline ProbedStream probeAudio(const QString& pathOrUrl) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_name,profile,sample_rate,channels,bits_per_sample,sample_fmt"),
                 QStringLiteral("-of"), QStringLiteral("json"), pathOrUrl});
    probe.waitForFinished(20000);
    // Indexing a missing key or element gives an undefined value, so output without a stream falls
    // through to an empty object and default fields.
    const QJsonObject stream =
        QJsonDocument::fromJson(probe.readAllStandardOutput())[QStringLiteral("streams")][0].toObject();
    // The values follow the declaration order of ProbedStream. ffprobe writes sample_rate as a
    // JSON string, hence the step through toString; channels is a number.
    return {stream[QStringLiteral("codec_name")].toString(), stream[QStringLiteral("profile")].toString(),
            stream[QStringLiteral("sample_fmt")].toString(), stream[QStringLiteral("sample_rate")].toString().toInt(),
            stream[QStringLiteral("channels")].toInt(), stream[QStringLiteral("bits_per_sample")].toInt()};
}

// Every decoded frame as float stereo at the stream's own rate, and what the decoder complained of.
struct Decoded {
    std::vector<float> left, right;
    QString errors;
    size_t frames() const { return left.size(); }
};

// The options in before precede -i, so they apply to the input. A seconds value of 0 sets no time
// limit.
inline Decoded decodeAudio(const QString& pathOrUrl, const QStringList& before = {}, double seconds = 0) {
    QStringList arguments = {QStringLiteral("-hide_banner"), QStringLiteral("-v"), QStringLiteral("error")};
    arguments << before << QStringLiteral("-i") << pathOrUrl;
    if (seconds > 0) arguments << QStringLiteral("-t") << QString::number(seconds);
    arguments << QStringLiteral("-ac") << QStringLiteral("2") << QStringLiteral("-f") << QStringLiteral("f32le")
              << QStringLiteral("-");
    QProcess decoder;
    decoder.start(QStringLiteral("ffmpeg"), arguments);
    decoder.waitForFinished(60000);
    const QByteArray raw = decoder.readAllStandardOutput();
    Decoded decoded;
    decoded.errors = QString::fromUtf8(decoder.readAllStandardError());
    const auto* samples = reinterpret_cast<const float*>(raw.constData());
    // A stereo frame is 2 * 4 = 8 bytes, and an incomplete one at the end is dropped: 20 bytes
    // give 2 frames.
    const size_t frames = size_t(raw.size()) / (2 * sizeof(float));
    for (size_t i = 0; i < frames; ++i) {
        decoded.left.push_back(samples[2 * i]);
        decoded.right.push_back(samples[2 * i + 1]);
    }
    return decoded;
}

} // namespace vorn::test
