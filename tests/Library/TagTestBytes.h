/*
 * Assembles ID3v2, RIFF, AIFF, Vorbis comment and FLAC byte structures in memory, and has ffmpeg
 * write real audio files. The integer helpers sit at the bottom: frame and chunk builders prepend
 * an id and a size to their data, and their results concatenate into the body or chunk list that a
 * tag or file builder wraps. Sizes come from the data passed in, so a test that needs a wrong size
 * has to alter the bytes afterwards. Only the Vorbis comment count can be overridden directly.
 */
#pragma once

// Builders for tag bytes laid out by hand, so each test shows the exact structure it feeds.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <ostream>

#include "TagPrinters.h"

namespace vorn::test {

// The width counts bytes, at most 4 for a 32-bit value; bytes that do not fit are dropped from the
// top. be(0x1234, 3) gives 00 12 34.
inline QByteArray be(std::uint32_t value, int width) {
    QByteArray out;
    for (int i = width - 1; i >= 0; --i) out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

inline QByteArray le(std::uint32_t value, int width) {
    QByteArray out;
    for (int i = 0; i < width; ++i) out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

// Seven bits go in each byte, so the top bit stays clear: 200 is 1 * 128 + 72 and becomes 00 00 01
// 48. Bits above the lowest 28 are lost.
inline QByteArray syncsafeBytes(std::uint32_t value) {
    const char bytes[4] = {char((value >> 21) & 0x7F), char((value >> 14) & 0x7F), char((value >> 7) & 0x7F),
                           char(value & 0x7F)};
    return QByteArray(bytes, 4);
}

// Text frame data with encoding byte 0 (ISO Latin-1) or 3 (UTF-8).
inline QByteArray latin1Text(const char* text) { return QByteArray(1, '\0') + QByteArray(text); }
inline QByteArray utf8Text(const QString& text) { return QByteArray(1, '\3') + text.toUtf8(); }

inline QByteArray frame3(const char* id, const QByteArray& data, std::uint16_t flags = 0) {
    return QByteArray(id, 4) + be(std::uint32_t(data.size()), 4) + be(flags, 2) + data;
}
// Differs from frame3 only in the syncsafe size, so the two give the same bytes until the data
// reaches 128 bytes.
inline QByteArray frame4(const char* id, const QByteArray& data, std::uint16_t flags = 0) {
    return QByteArray(id, 4) + syncsafeBytes(std::uint32_t(data.size())) + be(flags, 2) + data;
}
// Three-character id, three-byte size and no flags, which makes a 6-byte header instead of 10.
inline QByteArray frame2(const char* id, const QByteArray& data) {
    return QByteArray(id, 3) + be(std::uint32_t(data.size()), 3) + data;
}

// A whole ID3v2 tag: header with the body's syncsafe size, then the body.
inline QByteArray id3Tag(std::uint8_t version, std::uint8_t flags, const QByteArray& body) {
    return QByteArray("ID3") + char(version) + '\0' + char(flags) +
           syncsafeBytes(std::uint32_t(body.size())) + body;
}

inline QByteArray riffChunk(const char* id, const QByteArray& data) {
    QByteArray out = QByteArray(id, 4) + le(std::uint32_t(data.size()), 4) + data;
    // The pad byte keeps the next chunk on an even offset but is not counted in the size: 3 data
    // bytes give size 3 and 12 bytes in all.
    if (data.size() % 2) out.append('\0');
    return out;
}
inline QByteArray aiffChunk(const char* id, const QByteArray& data) {
    QByteArray out = QByteArray(id, 4) + be(std::uint32_t(data.size()), 4) + data;
    if (data.size() % 2) out.append('\0');
    return out;
}
inline QByteArray riffFile(const QByteArray& chunks, const char* magic = "RIFF") {
    // The extra 4 counts the WAVE form type. Another magic changes only the first four letters;
    // the size stays little-endian.
    return QByteArray(magic, 4) + le(std::uint32_t(chunks.size() + 4), 4) + "WAVE" + chunks;
}
inline QByteArray aiffFile(const QByteArray& chunks) {
    return QByteArray("FORM") + be(std::uint32_t(chunks.size() + 4), 4) + "AIFF" + chunks;
}

// A non-zero announced count replaces the real one, so a block can claim more comments than it
// holds. Zero means the real count.
inline QByteArray vorbisBlock(const QList<QByteArray>& comments, std::uint32_t announced = 0) {
    QByteArray out = le(6, 4) + "vendor" + le(announced ? announced : std::uint32_t(comments.size()), 4);
    for (const auto& comment : comments) out += le(std::uint32_t(comment.size()), 4) + comment;
    return out;
}
// The top bit of the first byte marks the last block, which leaves seven bits for the type. The
// size leaves out the 4-byte header.
inline QByteArray flacBlock(int type, const QByteArray& data, bool last) {
    return QByteArray(1, char((last ? 0x80 : 0) | type)) + be(std::uint32_t(data.size()), 3) + data;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A short real audio file written by ffmpeg; arguments go between the input and the path
// (codec, "-metadata key=value" pairs, muxer options).
// ffmpeg writing a short tone with the arguments given, started and not waited for.
inline std::unique_ptr<QProcess> startAudioFile(const QString& path, const QStringList& arguments) {
    auto ffmpeg = std::make_unique<QProcess>();
    ffmpeg->start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                                                        "-i", "sine=frequency=440:duration=0.2"} +
                                                arguments + QStringList{path});
    return ffmpeg;
}

inline bool finished(QProcess& ffmpeg) {
    // A timeout after 30 seconds, a crash and a non-zero exit code all count as failure.
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

inline bool makeAudioFile(const QString& path, const QStringList& arguments) {
    // The temporary process object lives until the end of this full expression, so it outlasts the
    // wait.
    return finished(*startAudioFile(path, arguments));
}

inline QStringList metadata(const QList<std::pair<const char*, QString>>& pairs) {
    QStringList out;
    for (const auto& [key, value] : pairs)
        out << QStringLiteral("-metadata") << QString::fromLatin1(key) + "=" + value;
    return out;
}

} // namespace vorn::test
