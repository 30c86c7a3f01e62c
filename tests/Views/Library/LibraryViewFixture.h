#pragma once

// The library views on the real library: every case empties the track database and the
// settings the views read, writes its own rows straight into the file (as an earlier run
// of the program would have left them) and waits until the library has published them.
#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Library/CategoryList.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vorn::test {

// One stored track; a file is written at the path unless it is to be missing.
struct StoredTrack {
    QString path;
    QString title;
    QString artist;
    double duration = 180;
    QString genre;
    QString category;
    QString album;
    QString year;
    QVariant bpm;
    QVariant bpmSource;
    QVariant loudness;
    QVariant introEnd; // with cue-in 0: the intro
    QVariant lastPlayed;
    int playCount = 0;
    QString notes;
    QVariant added; // now when not given
    bool present = true;
};

class LibraryViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl");
        for (const char* key : {"categories", "library.watch"}) Settings::remove(QString::fromLatin1(key));
        Library& library = Library::shared();
        // Every publication counted from here on: a reload may finish while an event loop of
        // the test runs (an alert, a window coming up), before anyone waits for it.
        QObject::connect(&library, &Library::filesChecked, &counting, [this] { ++checkedCount; });
        if (library.loading()) published();
        ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
        ASSERT_EQ(sqlite3_open(TrackDatabase::filePath().toUtf8().constData(), &file), SQLITE_OK);
        sqlite3_busy_timeout(file, 5000);
        ASSERT_EQ(sqlite3_exec(file, "DELETE FROM tracks; DELETE FROM folders; DELETE FROM history;", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        library.setImportStatus(std::nullopt);
        library.setMaintenanceStatus(std::nullopt);
        folder = TestEnvironment::home() + QStringLiteral("/Muziek/") +
                 QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        reload();
    }
    void TearDown() override { sqlite3_close(file); }

    QString pathOf(const QString& name) const { return folder + QLatin1Char('/') + name; }

    void store(const StoredTrack& track) {
        if (track.present) {
            QDir().mkpath(QFileInfo(track.path).path());
            QFile made(track.path);
            ASSERT_TRUE(made.exists() || made.open(QIODevice::WriteOnly));
        }
        const char* sql =
            "INSERT INTO tracks (path, filename, title, artist, genre, duration, category, album, year, bpm, "
            "bpm_source, loudness, intro_end, last_played, play_count, notes, added, updated, cue_in, edited) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)";
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(file, sql, -1, &statement, nullptr), SQLITE_OK);
        const double now = Clock::now().toMSecsSinceEpoch() / 1000.0;
        const auto orNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
        const QVariantList values{track.path,       QFileInfo(track.path).fileName(),
                                  track.title,      orNull(track.artist),
                                  orNull(track.genre), track.duration,
                                  orNull(track.category), orNull(track.album),
                                  orNull(track.year), track.bpm,
                                  track.bpmSource,  track.loudness,
                                  track.introEnd,   track.lastPlayed,
                                  track.playCount,  orNull(track.notes),
                                  track.added.isValid() ? track.added : QVariant(now), now};
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& value = values[i];
            if (!value.isValid() || value.isNull()) sqlite3_bind_null(statement, i + 1);
            else if (value.typeId() == QMetaType::QString)
                sqlite3_bind_text(statement, i + 1, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else if (value.typeId() == QMetaType::Int) sqlite3_bind_int(statement, i + 1, value.toInt());
            else sqlite3_bind_double(statement, i + 1, value.toDouble());
        }
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }
    void storeFolder(const QString& path) {
        const QString sql = QStringLiteral("INSERT INTO folders (path, added) VALUES ('%1', 0)").arg(path);
        ASSERT_EQ(sqlite3_exec(file, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }

    // Starts a reload and waits until its rows are published with their missing flags.
    void reload() {
        expectPublication();
        Library::shared().reload();
        published();
    }
    // Before something that reloads the library by itself: what was published so far is old.
    void expectPublication() { consumed = checkedCount; }
    // Waits until a reload started since the last wait has published its rows and flags.
    void published() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return checkedCount > consumed; }, 10000));
        consumed = checkedCount;
    }

    // The first column of the first row of a query on the file, as text ("<null>", "<no row>").
    QString value(const QString& sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(file, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK);
        QString result = QStringLiteral("<no row>");
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            result = raw ? QString::fromUtf8(raw) : QStringLiteral("<null>");
        }
        sqlite3_finalize(statement);
        return result;
    }

    sqlite3* file = nullptr;
    QString folder;
    QObject counting; // the connection's context, gone with the case
    int checkedCount = 0;
    int consumed = 0;
};

} // namespace vorn::test
