/*
 * Makes one set of random rows and gives it two forms, so that a search in memory and an SQL query
 * can be timed on the same data. stationRows() is the source; libraryOf() and writeTrackDatabase()
 * each convert its result. Call it once and pass the same vector to both, because the last-played
 * times count back from the moment of the call. The path that writeTrackDatabase() returns is what
 * the sqlite3 timing takes.
 */
#pragma once

// A station-size library of 10,000 tracks (realistic genres, years and tempos, one in fifty a
// jingle, half of them played in the last month), as library rows and as a track database
// holding the same rows, and the sqlite3 program's own timing of a query on that database.
#include "Library/LibraryTrack.h"
#include "Library/TrackDatabase.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace vorn::bench {

constexpr int stationTrackCount = 10'000;

// An empty bpm or lastPlayed means no value and becomes NULL in the database. lastPlayed is in
// seconds since the epoch. duration has no default, so whoever makes a row must set it.
struct StationRow {
    QString path, title, artist, genre, year, category;
    double duration;
    std::optional<double> bpm, lastPlayed;
};

inline std::vector<StationRow> stationRows() {
    const QStringList genres{"Pop",  "Rock",      "Nederpop",          "Dance",
                             "Soul", "Country",   "Pop/Rock",          "Dutch Pop",
                             "Jazz", "Hard Rock", "Singer-Songwriter", ""};
    // A fixed seed, so the draws repeat between runs. Jingles skip the genre draw, so changing
    // which rows are jingles shifts every later value too.
    std::mt19937 random(42);
    const double now = double(QDateTime::currentSecsSinceEpoch());
    std::vector<StationRow> rows;
    rows.reserve(stationTrackCount);
    for (int i = 0; i < stationTrackCount; ++i) {
        StationRow row;
        const bool isJingle = i % 50 == 0;
        row.artist = QStringLiteral("Artiest %1").arg(int(random() % 2500));
        row.title = QStringLiteral("Titel %1").arg(i);
        row.path = QStringLiteral("/srv/muziek/%1/%2.mp3").arg(row.artist, row.title);
        row.genre = isJingle ? QString() : genres[int(random() % genres.size())];
        row.year = QString::number(1960 + int(random() % 64));
        row.category = isJingle ? QStringLiteral("Jingle") : QString();
        // Jingles last 5 to 24, other tracks 150 to 359.
        row.duration = isJingle ? 5 + random() % 20 : 150 + random() % 210;
        // One track in ten or so has no tempo; the rest lie between 60 and 179.99.
        if (random() % 10 != 0) row.bpm = 60 + double(random() % 12000) / 100;
        if (random() % 2 == 0) row.lastPlayed = now - double(random() % (30 * 86400));
        rows.push_back(row);
    }
    return rows;
}

inline QList<LibraryTrack> libraryOf(const std::vector<StationRow>& rows) {
    QList<LibraryTrack> library;
    for (const StationRow& row : rows) {
        LibraryTrack track;
        track.setPath(row.path);
        track.setTitle(row.title);
        track.setArtist(row.artist);
        track.setGenre(row.genre);
        track.setYear(row.year);
        track.setCategory(row.category);
        track.setDuration(row.duration);
        track.setBPM(row.bpm);
        track.setLastPlayed(row.lastPlayed);
        library.append(track);
    }
    return library;
}

// The rows in the program's own track database; its path.
inline QString writeTrackDatabase(const std::vector<StationRow>& rows) {
    const QString databasePath = TrackDatabase::filePath();
    // Comes before the raw connection, because the INSERT needs a tracks table that is already
    // there.
    TrackDatabase::shared().isOpen(); // the schema
    sqlite3* db = nullptr;
    sqlite3_open(databasePath.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO tracks (path, title, artist, genre, year, category, duration, bpm, last_played) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &insert, nullptr);
    for (const StationRow& row : rows) {
        const QByteArray texts[] = {row.path.toUtf8(), row.title.toUtf8(), row.artist.toUtf8(),
                                    row.genre.toUtf8(), row.year.toUtf8()};
        for (int c = 0; c < 5; ++c)
            sqlite3_bind_text(insert, c + 1, texts[c].constData(), -1, SQLITE_TRANSIENT);
        // Bindings survive sqlite3_reset, so an empty value must be bound as NULL or the previous
        // row's would be stored again; the same holds for tempo and last played below. The literal
        // suffices because stationRows() gives no other category.
        if (row.category.isEmpty()) sqlite3_bind_null(insert, 6);
        else sqlite3_bind_text(insert, 6, "Jingle", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 7, row.duration);
        if (row.bpm) sqlite3_bind_double(insert, 8, *row.bpm);
        else sqlite3_bind_null(insert, 8);
        if (row.lastPlayed) sqlite3_bind_double(insert, 9, *row.lastPlayed);
        else sqlite3_bind_null(insert, 9);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return databasePath;
}

// The query's own time as the sqlite3 program reports it (".timer on"), the median of 20
// runs in one process, without its start; none when the program gives no times.
inline std::optional<double> sqliteProgramQueryMilliseconds(const QString& databasePath, const QByteArray& query) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {databasePath});
    process.waitForStarted();
    QByteArray script = ".output /dev/null\n.timer on\n";
    // The query must bring its own semicolon: only a newline is added here, and the program runs a
    // statement once it sees the semicolon.
    for (int i = 0; i < 20; ++i) script += query + QByteArray("\n");
    process.write(script);
    // The end of input makes the program quit; without it the wait below, which has no time limit,
    // would not return.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    std::vector<double> reals;
    // Both channels are searched for the timing lines. The prefix is 15 characters long, so "Run
    // Time: real 0.004 user ..." leaves "0.004", which becomes 4 ms.
    for (const QByteArray& line :
         process.readAllStandardError().split('\n') + process.readAllStandardOutput().split('\n'))
        if (line.startsWith("Run Time: real "))
            reals.push_back(line.mid(15).split(' ').first().toDouble() * 1000);
    if (reals.empty()) return std::nullopt;
    std::sort(reals.begin(), reals.end());
    // With all 20 times present this is the eleventh smallest, the upper of the middle two.
    return reals[reals.size() / 2];
}

} // namespace vorn::bench
