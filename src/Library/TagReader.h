#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vorn::FileTagParser {
class Handle;
}

namespace vorn::TagReader {

// What a reader found in a file's tags. Absent means "not found"; the readers drop
// empty texts. Records of several sources are combined with fillIn, first source wins.
struct Tags {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> genre; // after cleanGenre
    std::optional<QString> year;  // four digits, after fourDigitYear
    std::optional<double> bpm;    // 40.0 … 250.0, one decimal, after bpmValue

    // Takes every field of other that is still absent here; present fields stay.
    void fillIn(const Tags& other);
    bool hasAllTexts() const { return title && artist && album && genre && year; }
    bool operator==(const Tags&) const = default;
};

// The six fields, for readers that follow which of them a tag block has an item for.
enum class Field { title, artist, album, genre, year, bpm };
bool hasField(const Tags& tags, Field field);

// The 80 ID3v1 genre names, indexed 0…79.
const QStringList& id3Genres();

std::optional<QString> cleanGenre(const QString& raw);
std::optional<QString> fourDigitYear(const QString& text);
std::optional<double> bpmValue(const QString& text);

// Trims blanks and tabs (white space other than line breaks) from both ends.
QString trimBlanks(const QString& text);

// The tags of an audio file: the file's own tag parser first, the media metadata
// of TagLib and FFmpeg for whatever is still missing. Never fails; blocking.
Tags read(const QString& path);

// One item of a file's media metadata: an identifier ("<format>/<key>", lower case
// keys) and whichever of a text, a number and raw bytes the item offers.
struct MetadataItem {
    QString identifier;
    std::optional<QString> string;
    std::optional<double> number;
    std::optional<QByteArray> data;
};

// The media metadata of one file: the common items (identifiers below) and all items.
struct MediaMetadata {
    std::vector<MetadataItem> common;
    std::vector<MetadataItem> items;
};

inline const QString commonTitle = QStringLiteral("common/title");
inline const QString commonArtist = QStringLiteral("common/artist");
inline const QString commonAlbumName = QStringLiteral("common/album");
inline const QString commonCreationDate = QStringLiteral("common/date");

// FFmpeg's view of the file's metadata (container and audio streams); empty when
// FFmpeg cannot open it.
MediaMetadata loadMediaMetadata(const QString& path);
MediaMetadata loadMediaMetadata(FileTagParser::Handle& handle); // the file already open

// The record the media metadata gives: common title, artist and album, then the
// items by identifier, the common creation date as the last resort for the year.
Tags fromMediaMetadata(const MediaMetadata& metadata);

// Whether TagLib or FFmpeg could take an item of this name (a tag key, the description of
// a user-defined text or comment, a private frame's owner, a freeform atom's name) for
// one of the six fields: the identifier tests of fromMediaMetadata on "<format>/<name>",
// TagLib's property keys, and names like a frame id, which FFmpeg renames to a field.
bool mayHoldField(QStringView name);
Tags readAVFoundation(const QString& path); // fromMediaMetadata(loadMediaMetadata(path))

std::optional<QString> firstString(const std::vector<MetadataItem>& items, const QString& identifier);
std::optional<QString> stringValue(const MetadataItem& item);
std::optional<QString> genreValue(const MetadataItem& item, const QString& identifier);

} // namespace vorn::TagReader
