#pragma once

#include "Library/BPMSource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// One row of the in-memory library: what the track database knows of one audio
// file. A plain value; two rows with the same path are the same library entry.
struct LibraryTrack {
    QString path;
    QString title; // the file name without extension when no title is stored
    QString artist;
    QString album;
    QString genre;
    QString year; // as stored: four digits from tags, any text after a batch edit
    double duration = 0;
    bool edited = false;
    bool hasMarkers = false;
    double added = 0;               // seconds since 1970
    std::optional<double> loudness; // LUFS
    std::optional<double> bpm;
    std::optional<BPMSource> bpmSource;
    QString category;                 // empty for music
    std::optional<double> lastPlayed; // seconds since 1970
    int playCount = 0;
    std::optional<double> intro; // intro length from the cue-in point, seconds
    bool missing = false;
    QString notes;

    const QString& id() const { return path; }

    // Sort keys of the library table: an absent value sorts as a fixed number.
    double loudnessSort() const { return loudness.value_or(-100); }
    double bpmSort() const { return bpm.value_or(0); }
    double introSort() const { return intro.value_or(-1); }
    double lastPlayedSort() const { return lastPlayed.value_or(0); }
    std::optional<int> yearValue() const; // the first four digits of `year`

    // Free-text search: every blank-separated word of the query occurs, folded for
    // case and accents, in title, artist, album, genre, year, category or file name.
    bool matches(const QString& query) const;

    // The query folded once, for a search over many rows (per keystroke over the
    // whole library the query is the same for every row).
    struct SearchQuery {
        explicit SearchQuery(const QString& query);
        bool isEmpty() const { return words.isEmpty(); }
        QList<QByteArray> words; // folded, UTF-8
    };
    bool matches(const SearchQuery& query) const;
    static QStringList searchWords(const QString& query); // the folded words
    bool matchesWords(const QStringList& foldedWords) const;

    // The folded searched text, kept with the row so a search over the whole
    // library does not fold every row per keystroke. The database read fills it;
    // whoever changes a searched field of a row in memory calls this again. A row
    // without it folds on the fly. Not part of the row's value (equality, hash).
    void refreshSearchText();
    QString searchText() const;
    const QByteArray& searchBytes() const { return foldedSearchText; } // empty when not kept

    bool operator==(const LibraryTrack& other) const;

private:
    QByteArray foldedSearchText; // UTF-8: substring search over bytes is exact in UTF-8
};

size_t qHash(const LibraryTrack& track, size_t seed = 0);

} // namespace vorn
