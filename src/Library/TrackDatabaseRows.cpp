/*
 * Turns requests about tracks and folders into SQL. Reads run inside queue.sync and hand back a
 * finished result. Writes are handed to enqueue as a description, statements and bound values,
 * return before the SQL has run, and are carried out by runWrites, so a read can still miss a
 * write that waits for a retry. Rows are keyed by path, and the edited flag decides whether
 * registerItem may refresh a row: saveEdited, updateTags (for text tags), setIntro and
 * updateLoudness (with a gain) set it. The connection db belongs to the queue, so new SQL has to
 * run there too.
 */
#include "Library/TrackDatabase.h"

#include "Library/TrackDatabaseSQL.h"

#include <QHash>
#include <QRegularExpression>
#include <array>
#include <sqlite3.h>
#include <string_view>

namespace vorn {

using namespace TrackDatabaseSQL;

namespace {

// The key under which a track is stored. For a URL that is not a local file only its path part is
// used, without scheme or host, so registerItem and saveEdited have to build their key through
// this one function to meet on the same row.
QString itemPath(const PlaylistItem& item) {
    return item.url.isLocalFile() ? item.url.toLocalFile() : item.url.path();
}

// The tempo as typed in the tag editor: blanks and tabs trimmed at both ends, a
// decimal comma taken as a point, the whole rest a plain decimal number.
std::optional<double> typedTempo(const QString& typed) {
    // Worked through: " 128,5 " is trimmed to "128,5", becomes "128.5" and gives 128.5. "1,234.5"
    // becomes "1.234.5", fails the pattern and gives nothing, so a comma is never read as a
    // thousands separator.
    qsizetype start = 0;
    qsizetype end = typed.size();
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && isBlank(typed[start])) ++start;
    while (end > start && isBlank(typed[end - 1])) --end;
    QString number = typed.mid(start, end - start);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(number).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    // The pattern lets any exponent through, so a number like 1e999 passes it and is turned away
    // here as too large for a double.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A stored tempo source by its raw text, compared exactly.
std::optional<BPMSource> bpmSourceFromBytes(std::string_view text) {
    // Built from toString on the first call, so the comparison uses the same spelling the writes
    // store. The array is static, which lets readTracks compare bytes for each row without making
    // a QString.
    static const std::array<std::pair<QByteArray, BPMSource>, 3> raw{
        {{toString(BPMSource::tag).toUtf8(), BPMSource::tag},
         {toString(BPMSource::measured).toUtf8(), BPMSource::measured},
         {toString(BPMSource::manual).toUtf8(), BPMSource::manual}}};
    for (const auto& [value, source] : raw)
        if (text == std::string_view(value.constData(), size_t(value.size()))) return source;
    // A text that matches none of the three reads as no source rather than as an error.
    return std::nullopt;
}

} // namespace

// Adds a track, or refreshes the tags of one that is already there. The WHERE on the conflict
// branch leaves a row with edited = 1 untouched, so registering the same file again cannot undo a
// user's work. On a refresh added keeps its first value and only updated moves; markers, category
// and notes are not in the statement and stay as they are.
void TrackDatabase::registerItem(const PlaylistItem& item) {
    const QString path = itemPath(item);
    QList<Bind> binds{
        Bind::text(path),         Bind::text(lastPathComponent(path)), Bind::text(item.title),
        Bind::text(item.artist),  Bind::optText(item.album),           Bind::optText(item.genre),
        Bind::optText(item.year), Bind::real(item.duration),           Bind::real(nowSeconds())};
    // The text is for the log line if the write fails; it plays no part in finding the row.
    enqueue(QStringLiteral("registreren van ") + path,
            "INSERT INTO tracks (path, filename, title, artist, album, genre, year, duration, edited, "
            "added, updated) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, ?9, ?9) "
            "ON CONFLICT(path) DO UPDATE SET title = excluded.title, artist = excluded.artist, "
            "album = excluded.album, genre = excluded.genre, year = excluded.year, duration = "
            "excluded.duration, "
            "updated = excluded.updated WHERE tracks.edited = 0;",
            std::move(binds));
}

// Stores the whole item and marks the row as edited. Unlike registerItem it has no WHERE on the
// conflict branch, so it replaces an edited row as well. Optional values without content overwrite
// what was stored, so the item must be complete: a caller that fills in just a few fields would
// wipe the other markers.
void TrackDatabase::saveEdited(const PlaylistItem& item) {
    const QString path = itemPath(item);
    QList<Bind> binds{
        Bind::text(path),
        Bind::text(lastPathComponent(path)),
        Bind::text(item.title),
        Bind::text(item.artist),
        Bind::optText(item.album),
        Bind::optText(item.genre),
        Bind::optText(item.year),
        Bind::real(item.duration),
        Bind::real(item.cueIn),
        Bind::optDouble(item.cueOut),
        Bind::optDouble(item.fadeIn),
        Bind::optDouble(item.introEnd),
        Bind::optDouble(item.startNext),
        Bind::optDouble(item.fadeOut),
        Bind::optDouble(item.gainDB),
        Bind::optDouble(item.speed),
        Bind::optText(item.fadeShape ? std::optional<QString>(toString(*item.fadeShape)) : std::nullopt),
        Bind::real(nowSeconds())};
    // The numbered parameters follow the order of the binds above, so a new column needs a place
    // in both. ?18 serves added and updated alike; on a conflict added is left out, so the row
    // keeps the time it first came in.
    enqueue(QStringLiteral("bewaren van de bewerking van ") + path,
            "INSERT INTO tracks (path, filename, title, artist, album, genre, year, duration, cue_in, "
            "cue_out, "
            "fade_in, intro_end, start_next, fade_out, gain_db, speed, fade_shape, edited, added, updated) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, 1, ?18, "
            "?18) "
            "ON CONFLICT(path) DO UPDATE SET title = excluded.title, artist = excluded.artist, "
            "album = excluded.album, genre = excluded.genre, year = excluded.year, duration = "
            "excluded.duration, "
            "cue_in = excluded.cue_in, cue_out = excluded.cue_out, fade_in = excluded.fade_in, "
            "intro_end = excluded.intro_end, start_next = excluded.start_next, fade_out = excluded.fade_out, "
            "gain_db = excluded.gain_db, speed = excluded.speed, fade_shape = excluded.fade_shape, edited = "
            "1, "
            "updated = excluded.updated;",
            std::move(binds));
}

// Reads at most one row into a Record, and gives nothing when no row matches or the statement
// cannot be prepared. It does not enter the queue itself: record() calls it from within its own
// queue job. The condition becomes part of the SQL text, so it has to be a fixed text from the
// code, with values passed through binds.
std::optional<TrackDatabase::Record> TrackDatabase::fetch(const char* condition, const QList<Bind>& binds) {
    const QByteArray sql =
        QByteArray("SELECT title, artist, album, genre, year, duration, cue_in, cue_out, fade_in, "
                   "intro_end, start_next, fade_out, edited, gain_db, speed, fade_shape "
                   "FROM tracks WHERE ") +
        condition + " LIMIT 1";
    sqlite3_stmt* statement = prepare(sql.constData(), false);
    if (!statement) return std::nullopt;
    bind(statement, binds);
    std::optional<Record> found;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        // The column numbers below follow the SELECT list. edited sits in the middle, at 12, with
        // gain_db, speed and fade_shape after it, so inserting a column shifts the numbers behind
        // it.
        Record record;
        record.title = optText(statement, 0);
        record.artist = optText(statement, 1);
        record.album = optText(statement, 2);
        record.genre = optText(statement, 3);
        record.year = optText(statement, 4);
        record.duration = real(statement, 5);
        record.cueIn = real(statement, 6);
        record.cueOut = optReal(statement, 7);
        record.fadeIn = optReal(statement, 8);
        record.introEnd = optReal(statement, 9);
        record.startNext = optReal(statement, 10);
        record.fadeOut = optReal(statement, 11);
        record.edited = flag(statement, 12);
        record.gainDB = optReal(statement, 13);
        record.speed = optReal(statement, 14);
        record.fadeShape = optText(statement, 15);
        found = std::move(record);
    }
    // The row's values must be copied out before this, since finalizing ends the life of the texts
    // SQLite handed over.
    sqlite3_finalize(statement);
    return found;
}

// Looks a track up by path and, if that fails, tries to recognise it as a file that was moved. In
// that case the old row is returned at once and a write is set up to give it the new path, so this
// read can change the database.
std::optional<TrackDatabase::Record> TrackDatabase::record(const QString& path, double duration) {
    std::optional<Record> result;
    // Lookup, search and rename share one queue job, so no other job on the queue can change the
    // rows between them.
    queue.sync([&] {
        if (!db) return;
        result = fetch("path = ?", {Bind::text(path)});
        if (result) return;
        // A moved file: an edited row of the same file name and length whose own
        // file is gone. A row whose file still exists is another copy, not this one.
        std::optional<QString> moved;
        if (sqlite3_stmt* statement = prepare(
                "SELECT path FROM tracks WHERE filename = ? AND abs(duration - ?) < 0.05 AND edited = 1",
                false)) {
            // Lengths may differ by less than 0.05 seconds: a stored 200.00 matches 200.04 but not
            // 200.06. Rows with edited = 0 are not considered.
            bind(statement, {Bind::text(lastPathComponent(path)), Bind::real(duration)});
            while (sqlite3_step(statement) == SQLITE_ROW) {
                // The text is asked for before its length, because sqlite3_column_bytes reports
                // the size of the form the value was last converted to.
                const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                if (!bytes || fileExists(bytes, sqlite3_column_bytes(statement, 0))) continue;
                moved = text(statement, 0);
                // The first row whose file is gone wins; further candidates are not compared.
                break;
            }
            // Done before the rename below, so no open read on the table is left when the UPDATE
            // runs.
            sqlite3_finalize(statement);
        }
        if (!moved) return;
        result = fetch("path = ?", {Bind::rawText(*moved)});
        if (!result) return;
        // enqueue normally does this count. The write goes straight to writeOnQueue because this
        // code is already on the queue, so it has to be counted by hand.
        queuedWrites.fetch_add(1);
        writeOnQueue(
            {QStringLiteral("verplaatsen van ") + path,
             {{"UPDATE tracks SET path = ? WHERE path = ?;", {Bind::text(path), Bind::rawText(*moved)}}}});
    });
    return result;
}

// Reads the whole table. With parts given, rows are also handed over in blocks while the read is
// still going on.
QList<LibraryTrack> TrackDatabase::allTracks(Reading reading, const Parts* parts) {
    return readTracks(reading, parts, std::nullopt);
}

// The lower bound is left out and the upper one included: (10, 20) gives rowids 11 to 20. Passing
// the previous lastRow as the next afterRow therefore neither skips nor repeats a row.
QList<LibraryTrack> TrackDatabase::tracksBetween(qint64 afterRow, qint64 lastRow) {
    return readTracks(Reading::full, nullptr, std::pair{afterRow, lastRow});
}

// Builds the list for allTracks and tracksBetween in one queue job: count, reserve, read, hand
// over. The parts callbacks run inside that job, before this method returns, and get pointers into
// the list's own storage. That is why the list must not move once rows have been handed over, and
// why settle is called if it has to.
QList<LibraryTrack> TrackDatabase::readTracks(Reading reading, const Parts* parts,
                                              std::optional<std::pair<qint64, qint64>> rows) {
    QList<LibraryTrack> tracks;
    const bool full = reading == Reading::full;
    queue.sync([&] {
        if (!db) return;
        // One read transaction, so the count and the rows are of the same moment.
        const bool transaction = sqlite3_get_autocommit(db) != 0 && exec("BEGIN");
        // BEGIN is skipped when a transaction is already open, since SQLite does not nest them,
        // and only one begun here is committed here. As a destructor it also covers the early
        // return when the main statement cannot be prepared.
        struct End {
            TrackDatabase* database;
            bool transaction;
            ~End() {
                if (transaction) database->exec("COMMIT");
            }
        } end{this, transaction};
        // Counting takes the smallest index, next to nothing against reading the rows;
        // the list then never grows row by row (nor moves rows handed over).
        qsizetype expected = 0;
        const QByteArray where = rows ? QByteArrayLiteral(" WHERE rowid > ? AND rowid <= ?") : QByteArray();
        const QList<Bind> range =
            rows ? QList<Bind>{Bind::integer(rows->first), Bind::integer(rows->second)} : QList<Bind>();
        if (sqlite3_stmt* count = prepare(("SELECT count(*) FROM tracks" + where).constData(), false)) {
            bind(count, range);
            if (sqlite3_step(count) == SQLITE_ROW) expected = qsizetype(sqlite3_column_int64(count, 0));
            sqlite3_finalize(count);
        }
        // If the count could not be read, expected is 0 and the list grows as it fills, through
        // the settle call in the loop.
        tracks.reserve(expected + 16);
        // At least 1, since a part size of 0 would never equal the number of rows waiting and
        // nothing would be handed over before the end.
        const qsizetype partRows = parts ? std::max<qsizetype>(parts->rows, 1) : 0;
        // Texts per row as in the last read, for the room each block of texts starts with.
        const qsizetype bytesPerRow = lastBytesPerRow > 0 ? lastBytesPerRow : 160;
        LibraryTrack::Builder texts(bytesPerRow * (parts ? partRows : expected + 16));
        qsizetype handed = 0;
        // The column numbers used in the loop follow this list. Column 8 is worked out by SQLite:
        // a cue_in of 0 or NULL is no marker, while any other marker counts as soon as it is not
        // NULL, even at 0.
        sqlite3_stmt* statement = prepare(
            (QByteArrayLiteral("SELECT path, title, artist, album, genre, year, duration, edited, "
            "(IFNULL(cue_in, 0) > 0 OR cue_out IS NOT NULL OR fade_in IS NOT NULL OR intro_end IS NOT NULL "
            "OR start_next IS NOT NULL OR fade_out IS NOT NULL), "
            "added, loudness, bpm, bpm_source, category, last_played, play_count, intro_end, cue_in, notes "
            "FROM tracks") + where).constData(),
            false);
        if (!statement) return;
        bind(statement, range);
        using Text = LibraryTrack::Text;
        // Each column's value is taken once and read through the value calls, a good
        // deal cheaper per row than the column calls; the connection is only ever
        // used from this queue, which is all those calls ask.
        const auto value = [&](int column) { return sqlite3_column_value(statement, column); };
        // This and optReal hide the helpers of the same name inside the lambda, so here they take
        // just a column number. NULL reads as 0.
        const auto real = [&](int column) { return sqlite3_value_double(value(column)); };
        const auto optReal = [&](int column) -> std::optional<double> {
            sqlite3_value* cell = value(column);
            if (sqlite3_value_type(cell) == SQLITE_NULL) return std::nullopt;
            return sqlite3_value_double(cell);
        };
        // Texts go into the shared block as the bytes SQLite holds; artists, albums,
        // genres, years and categories repeat across a library and are stored once.
        const auto setText = [&](LibraryTrack& track, Text field, int column, bool shared) {
            sqlite3_value* cell = value(column);
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(cell));
            // The text call above must come before the bytes call, which gives the length of the
            // converted text. A NULL leaves the field unset.
            if (bytes) texts.setText(track, field, bytes, sqlite3_value_bytes(cell), shared);
        };
        while (sqlite3_step(statement) == SQLITE_ROW) {
            LibraryTrack track = texts.row();
            setText(track, Text::path, 0, false);
            // Needs the path, so the path is set first. updateTags stores an emptied title as
            // NULL, and such a track then shows a title taken from its path.
            if (sqlite3_value_type(value(1)) == SQLITE_NULL) texts.setTitleFromPath(track);
            else setText(track, Text::title, 1, false);
            setText(track, Text::artist, 2, true);
            setText(track, Text::album, 3, true);
            setText(track, Text::genre, 4, true);
            setText(track, Text::year, 5, true);
            track.setDuration(real(6));
            track.setEdited(sqlite3_value_int64(value(7)) != 0);
            track.setHasMarkers(sqlite3_value_int64(value(8)) != 0);
            track.setAdded(real(9));
            track.setLoudness(optReal(10));
            track.setBPM(optReal(11));
            if (sqlite3_value* source = value(12); sqlite3_value_type(source) != SQLITE_NULL)
                if (const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(source)))
                    track.setBPMSource(
                        bpmSourceFromBytes(std::string_view(bytes, size_t(sqlite3_value_bytes(source)))));
            setText(track, Text::category, 13, true);
            track.setLastPlayed(optReal(14));
            track.setPlayCount(static_cast<int>(sqlite3_value_int64(value(15))));
            // The intro is counted from the cue-in point, not from the start of the file:
            // intro_end 14.5 with cue_in 2.0 gives 12.5 seconds. A NULL cue_in counts as 0.
            if (const auto introEnd = optReal(16)) track.setIntro(*introEnd - real(17));
            // This asks the file system once per row, which is why a reading other than full
            // leaves it out.
            if (full) {
                // The stored bytes themselves, as the file system knows them.
                sqlite3_value* path = value(0);
                const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(path));
                track.setMissing(!bytes || !fileExists(bytes, sqlite3_value_bytes(path)));
            }
            setText(track, Text::notes, 18, true);
            // More rows than counted (never within the transaction): the list moves,
            // so nothing handed over may be read any more.
            if (parts && tracks.size() == tracks.capacity()) parts->settle();
            tracks.append(std::move(track));
            // With parts of 500 and 1200 rows, ready is called for rows 0 to 499 and 500 to 999
            // here, and for the last 200 after the loop.
            if (parts && tracks.size() - handed == partRows) {
                // Started before the finished rows are handed over, so the texts of later rows
                // begin in a new block.
                texts.newBlock(bytesPerRow * partRows);
                parts->ready(tracks.constData() + handed, handed, partRows);
                handed += partRows;
            }
        }
        // Finalized before end goes out of scope, so the read is over by the time COMMIT runs.
        sqlite3_finalize(statement);
        texts.finish();
        if (parts && tracks.size() > handed)
            parts->ready(tracks.constData() + handed, handed, tracks.size() - handed);
        // The average for the next read, rounded up: 150300 bytes over 1000 tracks gives 151. An
        // empty result keeps the earlier value and avoids dividing by zero.
        if (!tracks.isEmpty()) lastBytesPerRow = texts.size() / tracks.size() + 1;
    });
    return tracks;
}

// The set is a snapshot: a write still waiting in the queue is not in it.
QSet<QString> TrackDatabase::knownPaths() {
    QSet<QString> paths;
    queue.sync([&] {
        sqlite3_stmt* statement = prepare("SELECT path FROM tracks", false);
        if (!statement) return;
        while (sqlite3_step(statement) == SQLITE_ROW)
            if (const auto path = optText(statement, 0)) paths.insert(*path);
        sqlite3_finalize(statement);
    });
    return paths;
}

// Pages through the table with row as the cursor, so a long list can be read in short queue jobs.
// With rowids 3, 7 and 9, row 0 and count 2 give the first two paths and leave row at 7; the next
// call gives the third. When no rows are left, row stays as it was.
QStringList TrackDatabase::pathsAfter(qint64& row, int count) {
    QStringList paths;
    queue.sync([&] {
        sqlite3_stmt* statement = prepare("SELECT rowid, path FROM tracks WHERE rowid > ? ORDER BY rowid LIMIT ?", false);
        if (!statement) return;
        bind(statement, {Bind::integer(row), Bind::integer(count)});
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Moved on before the path is looked at, so a row without a path cannot hold the
            // cursor in place.
            row = sqlite3_column_int64(statement, 0);
            if (const auto path = optText(statement, 1)) paths.append(*path);
        }
        sqlite3_finalize(statement);
    });
    return paths;
}

// The deletions form one Write, which runWrites carries out or undoes as a whole. A path without a
// row deletes nothing and is no error, and an empty list queues nothing.
void TrackDatabase::deleteTracks(const QStringList& paths) {
    Write write{QStringLiteral("verwijderen van %1 nummers").arg(paths.size()), {}};
    for (const QString& path : paths)
        write.statements.append({"DELETE FROM tracks WHERE path = ?;", {Bind::text(path)}});
    if (!write.statements.isEmpty()) enqueue(std::move(write));
}

QStringList TrackDatabase::folders() {
    QStringList paths;
    queue.sync([&] {
        sqlite3_stmt* statement = prepare("SELECT path FROM folders ORDER BY path", false);
        if (!statement) return;
        while (sqlite3_step(statement) == SQLITE_ROW)
            if (const auto path = optText(statement, 0)) paths.append(*path);
        sqlite3_finalize(statement);
    });
    return paths;
}

// OR IGNORE makes adding a folder that is already there a quiet success that keeps the old row and
// its time; a plain INSERT would be refused and logged as an error.
void TrackDatabase::addFolder(const QString& path) {
    enqueue(QStringLiteral("toevoegen van de map ") + path,
            "INSERT OR IGNORE INTO folders (path, added) VALUES (?, ?);",
            {Bind::text(path), Bind::real(nowSeconds())});
}

// Removes just the folder's own row; the statement does not touch tracks.
void TrackDatabase::removeFolder(const QString& path) {
    enqueue(QStringLiteral("vergeten van de map ") + path, "DELETE FROM folders WHERE path = ?;",
            {Bind::text(path)});
}

// Leaves edited alone, so registerItem may still refresh the tags of these tracks. It does not
// write category, so the choice survives that. No value clears the category.
void TrackDatabase::setCategory(const QStringList& paths, const std::optional<QString>& category) {
    Write write{QStringLiteral("categorie van %1 nummers").arg(paths.size()), {}};
    for (const QString& path : paths)
        write.statements.append(
            {"UPDATE tracks SET category = ? WHERE path = ?;", {Bind::optText(category), Bind::text(path)}});
    if (!write.statements.isEmpty()) enqueue(std::move(write));
}

// Applies one edit to many tracks. A field without a value is left as it is, an empty one is
// cleared and any other is stored. The statements for the paths go into one Write, so a failure
// does not leave half the selection changed. Only the text tags mark a row as edited; category and
// tempo do not.
void TrackDatabase::updateTags(const QStringList& paths, const TagEdit& edit) {
    if (edit.isEmpty()) return;
    // Parsed once, ahead of the loop, as is the time below, so the rows of one edit get the same
    // tempo and the same stamp.
    const std::optional<double> tempo = edit.bpm ? typedTempo(*edit.bpm) : std::nullopt;
    const bool anyTag = edit.title || edit.artist || edit.album || edit.genre || edit.year;
    const double now = nowSeconds();
    Write write{QStringLiteral("tags van %1 nummers").arg(paths.size()), {}};
    for (const QString& path : paths) {
        if (edit.category)
            write.statements.append({"UPDATE tracks SET category = ? WHERE path = ?;",
                                     {Bind::optText(edit.category), Bind::text(path)}});
        // An emptied tempo field clears the value and its source together, which opens the row to
        // a tag or a measurement again through tempoUpdate.
        if (edit.bpm)
            write.statements.append(
                {"UPDATE tracks SET bpm = ?, bpm_source = ? WHERE path = ?;",
                 {Bind::optDouble(tempo),
                  Bind::optText(edit.bpm->isEmpty() ? std::nullopt
                                                    : std::optional<QString>(toString(BPMSource::manual))),
                  Bind::text(path)}});
        // In the CASE lines NULL means keep and '' means clear, so an emptied field has to reach
        // SQLite as '' and not as NULL. With title '' and artist unset, title becomes NULL and
        // artist keeps its value.
        if (anyTag)
            write.statements.append(
                {"UPDATE tracks SET "
                 "title = CASE WHEN ?1 IS NULL THEN title WHEN ?1 = '' THEN NULL ELSE ?1 END, "
                 "artist = CASE WHEN ?2 IS NULL THEN artist WHEN ?2 = '' THEN NULL ELSE ?2 END, "
                 "album = CASE WHEN ?3 IS NULL THEN album WHEN ?3 = '' THEN NULL ELSE ?3 END, "
                 "genre = CASE WHEN ?4 IS NULL THEN genre WHEN ?4 = '' THEN NULL ELSE ?4 END, "
                 "year = CASE WHEN ?5 IS NULL THEN year WHEN ?5 = '' THEN NULL ELSE ?5 END, "
                 "edited = 1, updated = ?6 WHERE path = ?7;",
                 {Bind::nullableText(edit.title), Bind::nullableText(edit.artist),
                  Bind::nullableText(edit.album), Bind::nullableText(edit.genre),
                  Bind::nullableText(edit.year), Bind::real(now), Bind::text(path)}});
    }
    if (!write.statements.isEmpty()) enqueue(std::move(write));
}

// Marks the row as edited, so registerItem leaves it alone from then on. No value removes the
// intro marker.
void TrackDatabase::setIntro(const QString& path, std::optional<double> introEnd) {
    enqueue(QStringLiteral("intro van ") + path,
            "UPDATE tracks SET intro_end = ?, edited = 1 WHERE path = ?;",
            {Bind::optDouble(introEnd), Bind::text(path)});
}

namespace {
// A tempo from a tag or a measurement never replaces one of another kind.
const char* const tempoUpdate = "UPDATE tracks SET bpm = ?1, bpm_source = ?2 WHERE path = ?3 "
                                "AND (bpm IS NULL OR bpm_source IS NULL OR bpm_source = ?2);";
} // namespace

// Takes effect only where tempoUpdate allows it: the row has no tempo, no source, or already the
// source tag. Otherwise the UPDATE matches no row and passes without an error.
void TrackDatabase::setTagBPM(const QString& path, double bpm) {
    QList<Bind> binds{Bind::real(bpm), Bind::text(toString(BPMSource::tag)), Bind::text(path)};
    enqueue(QStringLiteral("tempo van ") + path, tempoUpdate, std::move(binds));
}

// Same rule with the source measured: a new measurement of 127.9 replaces a measured 126, but
// leaves a manual 128 as it is.
void TrackDatabase::setMeasuredBPM(const QString& path, double bpm) {
    enqueue(QStringLiteral("gemeten tempo van ") + path, tempoUpdate,
            {Bind::real(bpm), Bind::text(toString(BPMSource::measured)), Bind::text(path)});
}

void TrackDatabase::updateLoudness(const QString& path, double lufs, std::optional<double> gainDB) {
    const QString what = QStringLiteral("luidheid van ") + path;
    // Without a gain this just records a measurement, so the row does not become edited and
    // registerItem can still refresh it.
    if (!gainDB) {
        enqueue(what, "UPDATE tracks SET loudness = ? WHERE path = ?;", {Bind::real(lufs), Bind::text(path)});
        return;
    }
    // A gain smaller than 0.05 dB either way is stored as none: 0.04 becomes NULL, -0.3 is kept.
    // The row is marked as edited in both cases.
    const std::optional<double> gain = std::abs(*gainDB) < 0.05 ? std::nullopt : gainDB;
    enqueue(what, "UPDATE tracks SET loudness = ?, gain_db = ?, edited = 1, updated = ? WHERE path = ?;",
            {Bind::real(lufs), Bind::optDouble(gain), Bind::real(nowSeconds()), Bind::text(path)});
}

// Does not set edited; registerItem and saveEdited leave notes out of their statements, so neither
// overwrites them.
void TrackDatabase::setNotes(const QString& path, const QString& notes) {
    QList<Bind> binds{Bind::optText(notes), Bind::text(path)};
    enqueue(QStringLiteral("notities van ") + path, "UPDATE tracks SET notes = ? WHERE path = ?;",
            std::move(binds));
}

// No result means there is no row for the path or the statement could not be prepared. A row
// without notes or info gives empty texts, and fetched stays unset until setInfo has stored a
// time.
std::optional<TrackDatabase::InfoRecord> TrackDatabase::info(const QString& path) {
    std::optional<InfoRecord> found;
    queue.sync([&] {
        sqlite3_stmt* statement =
            prepare("SELECT notes, info, info_fetched FROM tracks WHERE path = ? LIMIT 1", false);
        if (!statement) return;
        bind(statement, {Bind::text(path)});
        if (sqlite3_step(statement) == SQLITE_ROW) {
            InfoRecord record{text(statement, 0), text(statement, 1), std::nullopt};
            // Stored as seconds with a fraction and rounded to whole milliseconds: 12.3456 becomes
            // 12346. Plain truncation could lose a millisecond where the double lies just under
            // the intended value.
            if (const auto fetched = optReal(statement, 2))
                record.fetched = QDateTime::fromMSecsSinceEpoch(std::llround(*fetched * 1000.0), Qt::UTC);
            found = std::move(record);
        }
        sqlite3_finalize(statement);
    });
    return found;
}

// The time is stored along with the text whatever its content, so info() can tell a row whose text
// was set from one that never had any.
void TrackDatabase::setInfo(const QString& path, const QString& info) {
    QList<Bind> binds{Bind::optText(info), Bind::real(nowSeconds()), Bind::text(path)};
    enqueue(QStringLiteral("achtergrondtekst van ") + path,
            "UPDATE tracks SET info = ?, info_fetched = ? WHERE path = ?;", std::move(binds));
}

} // namespace vorn
