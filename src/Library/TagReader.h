#pragma once

#include <QString>
#include <QStringList>
#include <optional>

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

// The 80 ID3v1 genre names, indexed 0…79.
const QStringList& id3Genres();

std::optional<QString> cleanGenre(const QString& raw);
std::optional<QString> fourDigitYear(const QString& text);
std::optional<double> bpmValue(const QString& text);

// The tags of an audio file: the file's own tag parser first, the media metadata
// of TagLib and FFmpeg for whatever is still missing. Never fails; blocking.
Tags read(const QString& path);

} // namespace vorn::TagReader
