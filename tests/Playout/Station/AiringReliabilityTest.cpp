// An item that has aired is never aired again after a crash: a station process on
// air in automatic mode is killed with SIGKILL between 0.1 and 0.9 s after an item
// ended, started again, a hundred times over. The saved state must hold the item as
// played every time, and the play history must hold no item twice.
#include "Audio/DeckTestRig.h"
#include "Playout/Station/SavedState.h"
#include "Playout/Station/Station.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <random>
#include <sqlite3.h>

using namespace vorn;

namespace {

// Four stations side by side, each in a home of its own, a quarter of the rounds each.
constexpr int lanes = 4;
constexpr int roundsPerLane = 25;

struct Lane {
    QString home;
    QString files;
    QString statePath;
    QString databasePath;
    QStringList aired;          // in the order the process reported them
    QStringList notSavedPlayed; // reported aired, but not "played" in the state it left
    QStringList problems;
};

QProcessEnvironment environmentOf(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"},
                                          {"XDG_STATE_HOME", "/.local/state"}, {"XDG_CACHE_HOME", "/.cache"},
                                          {"XDG_RUNTIME_DIR", "/runtime"}}) {
        QDir().mkpath(home + QString::fromLatin1(folder));
        environment.insert(QString::fromLatin1(variable), home + QString::fromLatin1(folder));
    }
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return environment;
}

std::optional<PlaylistItem::Status> savedStatus(const QString& statePath, const QString& title) {
    QFile file(statePath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto state = Station::SavedState::decode(file.readAll());
    if (!state) return std::nullopt;
    for (const PlaylistItem& item : state->playlist)
        if (item.title == title) return item.status;
    return std::nullopt;
}

void runLane(Lane& lane, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMilliseconds(100, 900);
    const QProcessEnvironment environment = environmentOf(lane.home);
    for (int round = 0; round < roundsPerLane; ++round) {
        QProcess station;
        station.setProcessEnvironment(environment);
        station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station.start(QStringLiteral(VORN_AIRING_PROCESS), {lane.files});
        if (!station.waitForStarted(10000)) {
            lane.problems << QStringLiteral("round %1: no start").arg(round);
            return;
        }
        QString aired;
        QElapsedTimer waited;
        waited.start();
        while (aired.isEmpty() && waited.elapsed() < 30000) {
            if (!station.canReadLine() && !station.waitForReadyRead(1000)) continue;
            while (station.canReadLine()) {
                const QString line = QString::fromUtf8(station.readLine()).trimmed();
                if (line.startsWith(QLatin1String("state "))) lane.statePath = line.mid(6);
                else if (line.startsWith(QLatin1String("database "))) lane.databasePath = line.mid(9);
                else if (line.startsWith(QLatin1String("aired "))) aired = line.mid(6);
            }
        }
        if (aired.isEmpty()) {
            station.kill();
            station.waitForFinished(10000);
            lane.problems << QStringLiteral("round %1: nothing aired within 30 s").arg(round);
            return;
        }
        QThread::msleep(unsigned(killAfterMilliseconds(random)));
        ::kill(pid_t(station.processId()), SIGKILL);
        station.waitForFinished(10000);
        lane.aired << aired;
        if (savedStatus(lane.statePath, aired) != PlaylistItem::Status::played) lane.notSavedPlayed << aired;
    }
}

QMap<QString, int> historyRows(const QString& databasePath) {
    QMap<QString, int> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT path, COUNT(*) FROM history GROUP BY path", -1, &statement, nullptr) ==
        SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                        sqlite3_column_int(statement, 1));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

TEST(AiringReliability, AnItemKilledAfterItsEndIsNeverAiredAgain) {
    // Items of 1.5 s: the next one, started at the end of the one before, is still
    // playing when the kill comes. Each round airs one item, so a few spare ones
    // are enough; the lanes share the files, each with a playlist of its own.
    const QString files = test::TestEnvironment::home() + QStringLiteral("/muziek");
    QDir().mkpath(files);
    for (int k = 0; k < roundsPerLane + 5; ++k)
        ASSERT_TRUE(test::writeConstantWav(files + QStringLiteral("/lied%1.wav").arg(k, 3, 10, QLatin1Char('0')), 48000,
                                           72000, 0.5f, 0.5f));
    std::vector<Lane> all(lanes);
    for (int n = 0; n < lanes; ++n) {
        all[size_t(n)].home = test::TestEnvironment::home() + QStringLiteral("/lane%1").arg(n);
        all[size_t(n)].files = files;
    }
    std::vector<std::unique_ptr<QThread>> threads;
    for (int n = 0; n < lanes; ++n) {
        threads.emplace_back(QThread::create([&all, n] { runLane(all[size_t(n)], 20260601u + unsigned(n)); }));
        threads.back()->start();
    }
    for (auto& thread : threads) thread->wait();

    int rounds = 0;
    int duplicates = 0;
    for (const Lane& lane : all) {
        EXPECT_TRUE(lane.problems.isEmpty()) << lane.problems.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(lane.notSavedPlayed.isEmpty())
            << "aired, but saved as not played: " << lane.notSavedPlayed.join(QStringLiteral(", ")).toStdString();
        rounds += int(lane.aired.size());
        const QMap<QString, int> rows = historyRows(lane.databasePath);
        for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
            EXPECT_EQ(row.value(), 1) << row.key().toStdString() << " in the history more than once";
            duplicates += row.value() - 1;
        }
        for (const QString& title : lane.aired) {
            const QString path = lane.files + QLatin1Char('/') + title + QStringLiteral(".wav");
            EXPECT_EQ(rows.value(path), 1) << title.toStdString() << ": its history row";
            EXPECT_EQ(lane.aired.count(title), 1) << title.toStdString() << " aired twice";
        }
    }
    EXPECT_GE(rounds, lanes * roundsPerLane);
    std::printf("%d kills 0.1-0.9 s after an item ended; %d items aired; %d duplicate history rows\n",
                lanes * roundsPerLane, rounds, duplicates);
}

// Starts the station of a lane and reads its lines until one starts with `until`.
bool startUntil(QProcess& station, Lane& lane, const QStringList& arguments, const QString& until) {
    station.setProcessEnvironment(environmentOf(lane.home));
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    station.start(QStringLiteral(VORN_AIRING_PROCESS), QStringList{lane.files} + arguments);
    if (!station.waitForStarted(10000)) return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        if (!station.canReadLine() && !station.waitForReadyRead(1000)) continue;
        while (station.canReadLine()) {
            const QString line = QString::fromUtf8(station.readLine()).trimmed();
            if (line.startsWith(QLatin1String("state "))) lane.statePath = line.mid(6);
            else if (line.startsWith(QLatin1String("database "))) lane.databasePath = line.mid(9);
            else if (line.startsWith(until)) return true;
        }
    }
    return false;
}

} // namespace

TEST(AiringReliability, KillsAroundItemEndsLoseNoHistoryRowAndDoubleNone) {
    // Items of 1.5 s and kills 0.7 to 3.7 s after the start: every kill falls within
    // 0.75 s of an item's end, before or after it, also in the moment its history row
    // is on its way to the database. A last start writes what the state still owes.
    const QString files = test::TestEnvironment::home() + QStringLiteral("/rondom");
    QDir().mkpath(files);
    for (int k = 0; k < 40; ++k)
        ASSERT_TRUE(test::writeConstantWav(files + QStringLiteral("/stuk%1.wav").arg(k, 3, 10, QLatin1Char('0')), 48000,
                                           72000, 0.5f, 0.5f));
    constexpr int killLanes = 4, killsPerLane = 5;
    std::vector<Lane> all(killLanes);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int n = 0; n < killLanes; ++n) {
        Lane& lane = all[size_t(n)];
        lane.home = test::TestEnvironment::home() + QStringLiteral("/rond%1").arg(n);
        lane.files = files;
        threads.emplace_back(QThread::create([&lane, n] {
            std::mt19937 random(20270101u + unsigned(n));
            std::uniform_int_distribution<int> killAfterMilliseconds(700, 3700);
            for (int round = 0; round < killsPerLane; ++round) {
                QProcess station;
                if (!startUntil(station, lane, {}, QStringLiteral("playing"))) {
                    lane.problems << QStringLiteral("round %1: no start").arg(round);
                    station.kill();
                    station.waitForFinished(10000);
                    return;
                }
                QThread::msleep(unsigned(killAfterMilliseconds(random)));
                ::kill(pid_t(station.processId()), SIGKILL);
                station.waitForFinished(10000);
            }
            QProcess settle;
            if (!startUntil(settle, lane, {QStringLiteral("settle")}, QStringLiteral("settled")))
                lane.problems << QStringLiteral("the last start did not settle");
            settle.waitForFinished(10000);
        }));
        threads.back()->start();
    }
    for (auto& thread : threads) thread->wait();

    int aired = 0, lost = 0, doubled = 0;
    for (const Lane& lane : all) {
        EXPECT_TRUE(lane.problems.isEmpty()) << lane.problems.join(QStringLiteral("; ")).toStdString();
        QFile file(lane.statePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << lane.statePath.toStdString();
        const auto state = Station::SavedState::decode(file.readAll());
        ASSERT_TRUE(state);
        EXPECT_TRUE(state->historyToWrite.isEmpty()) << "still owed after the last start";
        const QMap<QString, int> rows = historyRows(lane.databasePath);
        for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
            EXPECT_EQ(row.value(), 1) << row.key().toStdString() << " in the history more than once";
            doubled += std::max(0, row.value() - 1);
        }
        // Every item the state holds as played aired (1.5 s is past its 1.2 s threshold).
        for (const PlaylistItem& item : state->playlist) {
            if (item.status != PlaylistItem::Status::played) continue;
            ++aired;
            if (rows.value(item.url.toLocalFile()) == 0) {
                ++lost;
                ADD_FAILURE() << item.title.toStdString() << ": played, but no history row";
            }
        }
    }
    EXPECT_GE(aired, killLanes); // the kills found items aired
    std::printf("%d kills around item ends; %d items aired; %d history rows lost, %d doubled\n",
                killLanes * killsPerLane, aired, lost, doubled);
}
