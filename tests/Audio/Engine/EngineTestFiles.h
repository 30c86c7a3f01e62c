#pragma once

// Audio files made with the ffmpeg program for the engine tests, and ffmpeg's own
// decode of them to compare against.
#include "support/GsmAiff.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vorn::test {

inline bool runFfmpeg(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    if (!process.waitForStarted(10000)) return false;
    process.closeWriteChannel();
    QByteArray collected;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1000);
        collected += process.readAllStandardOutput();
    }
    collected += process.readAllStandardOutput();
    if (output) *output = collected;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A stereo test signal of `frames` frames: a sine on the left, a different one
// plus a little noise on the right, so misplaced frames show.
inline bool makeSignalFile(const QString& path, int rate, int64_t frames, const QStringList& codec = {}) {
    const QString seconds = QString::number(double(frames) / rate, 'f', 9);
    const QString source = QString("aevalsrc=0.5*sin(2*PI*441*t)|0.4*sin(2*PI*1234.5*t)+0.05*sin(2*PI*7000*t*t):s=%1:d=%2")
                               .arg(rate)
                               .arg(seconds);
    return runFfmpeg(QStringList{"-f", "lavfi", "-i", source, "-af", QString("atrim=end_sample=%1").arg(frames)} +
                     codec + QStringList{path});
}

// ffmpeg's decode of a file as deinterleaved float channels.
inline std::vector<std::vector<float>> ffmpegDecode(const QString& path, int channels,
                                                    const QStringList& filter = {}) {
    QByteArray raw;
    if (!runFfmpeg(QStringList{"-i", path} + filter +
                       QStringList{"-ac", QString::number(channels), "-f", "f32le", "-"},
                   &raw))
        return {};
    std::vector<std::vector<float>> result{size_t(channels)};
    const size_t frames = size_t(raw.size()) / sizeof(float) / size_t(channels);
    for (auto& channel : result) channel.resize(frames);
    const auto* samples = reinterpret_cast<const float*>(raw.constData());
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) result[size_t(c)][i] = samples[i * size_t(channels) + size_t(c)];
    return result;
}

// GSM 6.10 in an AIFF-C file as other programs write it (ffmpeg's muxer cannot):
// a mono tone of `frames` frames at 8000 Hz in whole 160-frame blocks, and the
// header's COMM chunk stating `frames`.
inline bool writeGsmAiff(const QString& path, uint32_t frames) {
    QByteArray blocks;
    if (!runFfmpeg({"-f", "lavfi", "-i", "sine=f=300:r=8000", "-af", QString("atrim=end_sample=%1").arg(frames),
                    "-c:a", "libgsm", "-f", "gsm", "-"},
                   &blocks))
        return false;
    const QByteArray file = gsmAiff(blocks, frames);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

} // namespace vorn::test
