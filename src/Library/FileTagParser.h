#pragma once

#include "Library/ID3v2Body.h"
#include "Library/TagReader.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vorn::FileTagParser {

// The tags of one audio file from its own bytes (a leading ID3v2 tag, RIFF/RF64, AIFF/AIFC,
// FLAC), then filled in from TagLib's view of the file. Never fails; blocking.
TagReader::Tags read(const QString& path);

// An open regular file, read by offset only. Closed when it goes out of scope. A
// name that is not a regular file (a named pipe, a socket, a device, a folder) is
// refused at once, so no reader of it ever waits for a writer.
class Handle {
public:
    explicit Handle(const QString& path);
    explicit Handle(int adoptedDescriptor); // takes ownership
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::optional<std::uint64_t> length() const { return length_; } // absent where it cannot seek
    int descriptor() const { return fd_; } // for the readers that share the open file

private:
    friend QByteArray read(Handle&, std::uint64_t, qint64);
    int fd_ = -1;
    std::optional<std::uint64_t> length_;
};

// read(path) on a file already open; the name only tells TagLib the file type.
TagReader::Tags read(Handle& handle, const QString& path);

// Up to count bytes at offset: fewer where the file ends, none on any failure or count <= 0.
// Never allocates more than the file still holds.
QByteArray read(Handle& handle, std::uint64_t offset, qint64 count);

QString fourCC(QByteArrayView bytes, qsizetype offset);     // empty when fewer than 4 bytes remain
std::uint32_t le32(QByteArrayView bytes, qsizetype offset); // 0 when fewer than 4 bytes remain
std::uint32_t be32(QByteArrayView bytes, qsizetype offset);

// The parser the first bytes choose, without TagLib: what this file says by itself.
// Absent when the file holds fewer than 4 bytes.
std::optional<TagReader::Tags> parseOwn(Handle& handle);

// read(handle, path), and whether the readers asked read every tag block of the file that
// TagLib and FFmpeg read: then FFmpeg's metadata can add nothing, and a field still
// absent is absent from the file.
Reading readWhole(Handle& handle, const QString& path);

TagReader::Tags id3(Handle& handle, std::uint64_t offset);
TagReader::Tags riff(Handle& handle);
TagReader::Tags aiff(Handle& handle);
TagReader::Tags flac(Handle& handle);
TagReader::Tags riffInfo(QByteArrayView listData); // never sets bpm
TagReader::Tags vorbisComments(QByteArrayView blockData);

// The per-file text dictionary of the platform's tag library (TagLib's property map here):
// title, artist, album, genre, year or recorded date, tempo or bpm.
TagReader::Tags coreAudio(const QString& path);
TagReader::Tags coreAudio(Handle& handle, const QString& path); // TagLib reading the open file

// The limits that keep a damaged or hostile file from costing more than a tag should.
inline constexpr qint64 maxID3Body = 16'000'000;
inline constexpr qint64 maxListData = 1'000'000;
inline constexpr qint64 maxAiffText = 1'000;
inline constexpr int maxChunkHeaders = 200;
inline constexpr int maxFlacBlocks = 64;
inline constexpr std::uint32_t maxVorbisComments = 1'000;
inline constexpr std::uint64_t smallestChunkedFile = 20;

} // namespace vorn::FileTagParser
