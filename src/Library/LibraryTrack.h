#pragma once

#include "Library/BPMSource.h"

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string_view>

namespace vorn {

// The texts of the rows read together, one after the other.
struct LibraryTrackTexts : QSharedData {
    QByteArray bytes;
};

// One row of the in-memory library: what the track database knows of one audio
// file. A plain value; two rows with the same path are the same library entry.
//
// A library holds a hundred thousand of these, so a row is small: its texts are
// UTF-8 in a block shared by every row read together (the few distinct artists,
// genres and categories stored once), its optional numbers a presence bit each.
// The text accessors build a QString when asked; the library's own loops read the
// bytes. A copy shares the block; changing a text gives the row a block of its own.
class LibraryTrack {
public:
    enum class Text : quint8 { path, title, artist, album, genre, year, category, notes };
    static constexpr int textCount = 8;

    QString path() const { return text(Text::path); }
    QString title() const { return text(Text::title); } // the file name without extension when none is stored
    QString artist() const { return text(Text::artist); }
    QString album() const { return text(Text::album); }
    QString genre() const { return text(Text::genre); }
    QString year() const {
        return text(Text::year);
    } // as stored: four digits from tags, any text after a batch edit
    QString category() const { return text(Text::category); } // empty for music
    QString notes() const { return text(Text::notes); }
    double duration() const { return durationValue; }
    bool edited() const { return has(editedBit); }
    bool hasMarkers() const { return has(markersBit); }
    double added() const { return addedValue; } // seconds since 1970
    std::optional<double> loudness() const { return optional(loudnessBit, loudnessValue); } // LUFS
    std::optional<double> bpm() const { return optional(bpmBit, bpmValue); }
    std::optional<BPMSource> bpmSource() const;
    std::optional<double> lastPlayed() const { return optional(lastPlayedBit, lastPlayedValue); }
    int playCount() const { return playCountValue; }
    std::optional<double> intro() const { return optional(introBit, introValue); } // from the cue-in point, s
    bool missing() const { return has(missingBit); }

    QString id() const { return path(); }

    // A text as its UTF-8 bytes, valid while this row (or a copy of it) lives and is
    // not changed; and whether it is empty, without building a QString.
    QString text(Text field) const;
    std::string_view bytes(Text field) const {
        const Span span = spans[size_t(field)];
        return span.size == 0 ? std::string_view()
                              : std::string_view(texts->bytes.constData() + span.offset, span.size);
    }
    bool isEmpty(Text field) const { return spans[size_t(field)].size == 0; }

    void setText(Text field, const QString& value);
    void setPath(const QString& value) { setText(Text::path, value); }
    void setTitle(const QString& value) { setText(Text::title, value); }
    void setArtist(const QString& value) { setText(Text::artist, value); }
    void setAlbum(const QString& value) { setText(Text::album, value); }
    void setGenre(const QString& value) { setText(Text::genre, value); }
    void setYear(const QString& value) { setText(Text::year, value); }
    void setCategory(const QString& value) { setText(Text::category, value); }
    void setNotes(const QString& value) { setText(Text::notes, value); }
    void setDuration(double value) { durationValue = value; }
    void setEdited(bool value) { set(editedBit, value); }
    void setHasMarkers(bool value) { set(markersBit, value); }
    void setAdded(double value) { addedValue = value; }
    void setLoudness(std::optional<double> value) { setOptional(loudnessBit, loudnessValue, value); }
    void setBPM(std::optional<double> value) { setOptional(bpmBit, bpmValue, value); }
    void setBPMSource(std::optional<BPMSource> value);
    void setLastPlayed(std::optional<double> value) { setOptional(lastPlayedBit, lastPlayedValue, value); }
    void setPlayCount(int value) { playCountValue = value; }
    void setIntro(std::optional<double> value) { setOptional(introBit, introValue, value); }
    void setMissing(bool value) { set(missingBit, value); }

    // Sort keys of the library table: an absent value sorts as a fixed number.
    double loudnessSort() const { return has(loudnessBit) ? loudnessValue : -100; }
    double bpmSort() const { return has(bpmBit) ? bpmValue : 0; }
    double introSort() const { return has(introBit) ? introValue : -1; }
    double lastPlayedSort() const { return has(lastPlayedBit) ? lastPlayedValue : 0; }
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

    // The folded searched text: the seven searched parts joined by blanks, folded.
    QString searchText() const;
    // The same as UTF-8, appended to `out`: how an index over many rows builds its
    // text without a QString per row. Substring search over UTF-8 bytes is exact.
    // Gives the position in `out` where the folded file name, the last part, begins.
    qsizetype appendSearchText(QByteArray& out) const;
    // TextTools::key of a UTF-8 text, appended to `out` as UTF-8.
    static void appendMatchKey(std::string_view utf8, QByteArray& out);

    bool operator==(const LibraryTrack& other) const;

    // Builds the rows of one database read on one shared block of texts. Texts are
    // taken as the database's UTF-8 bytes; bytes that are not valid UTF-8 are stored
    // as QString would read them, so every text reads back as it did before.
    class Builder {
    public:
        explicit Builder(qsizetype expectedBytes = 0);
        // The next row: a value of its own that shares the builder's block.
        LibraryTrack row() const;
        // Every text of the row but the title: `shared` texts repeat across a library
        // (artist, album, genre, year, category) and are stored once per distinct text.
        void setText(LibraryTrack& track, Text field, const char* utf8, qsizetype size, bool shared);
        // The title when none is stored: the row's file name without its extension.
        void setTitleFromPath(LibraryTrack& track);
        // A row of this block equal to `track`: rows taken from many reads share one block.
        LibraryTrack copyOf(const LibraryTrack& track);
        // The texts stored so far, in every block.
        qsizetype size() const { return storedBefore + block->bytes.size(); }
        // Rows made from here on go into a new block, so the rows made so far are
        // never touched again: another thread may read them.
        void newBlock(qsizetype expectedBytes);
        // The room a growing block kept beyond its texts goes back.
        void finish();

    private:
        quint32 store(const char* utf8, qsizetype size);
        QExplicitlySharedDataPointer<LibraryTrackTexts> block;
        static constexpr size_t sharedSlots = 8192;
        std::vector<quint64> sharedTable; // open addressing: offset << 24 | size, 0 for free
        qsizetype sharedCount = 0;
        qsizetype storedBefore = 0;
    };

private:
    friend size_t qHash(const LibraryTrack& track, size_t seed);
    struct Span {
        quint32 offset = 0;
        quint32 size = 0;
    };
    enum Bit : quint16 {
        editedBit = 1,
        markersBit = 2,
        missingBit = 4,
        loudnessBit = 8,
        bpmBit = 16,
        lastPlayedBit = 32,
        introBit = 64,
        sourceShift = 7, // two bits: 0 none, else BPMSource + 1
    };
    bool has(quint16 bit) const { return (bits & bit) != 0; }
    void set(quint16 bit, bool value) { bits = value ? quint16(bits | bit) : quint16(bits & ~bit); }
    std::optional<double> optional(quint16 bit, double value) const {
        return has(bit) ? std::optional<double>(value) : std::nullopt;
    }
    void setOptional(quint16 bit, double& slot, std::optional<double> value) {
        set(bit, value.has_value());
        slot = value.value_or(0);
    }

    QExplicitlySharedDataPointer<LibraryTrackTexts> texts;
    std::array<Span, textCount> spans{};
    double durationValue = 0;
    double addedValue = 0;
    double loudnessValue = 0;
    double bpmValue = 0;
    double lastPlayedValue = 0;
    double introValue = 0;
    qint32 playCountValue = 0;
    quint16 bits = 0;
};

size_t qHash(const LibraryTrack& track, size_t seed = 0);

} // namespace vorn
