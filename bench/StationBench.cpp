// The station's main-thread turns with a long playlist: applying the results of a
// tag re-read, the backtime store's update of every second, the playlist panel's
// refresh, and "save as". The automation tick runs every 40 ms, so each of these has a
// few milliseconds at most.
#include "Core/Clock.h"
#include "Core/OnAir.h"
#include "Playout/Backtime.h"
#include "Playout/Station/Station.h"
#include "Views/Playlist/PlaylistModel.h"
#include "QtBenchMain.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>

using namespace vorn;

namespace {

// Mono 16-bit silence of that many seconds at 8 kHz.
QUrl silentFile(const QString& name, double seconds) {
    const QString path = QDir::homePath() + QLatin1Char('/') + name + QStringLiteral(".wav");
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QDataStream out(&file);
        out.setByteOrder(QDataStream::LittleEndian);
        const quint32 rate = 8000;
        const auto data = quint32(seconds * rate) * 2;
        file.write("RIFF");
        out << quint32(36 + data);
        file.write("WAVEfmt ");
        out << quint32(16) << quint16(1) << quint16(1) << rate << rate * 2 << quint16(2) << quint16(16);
        file.write("data");
        out << data;
        file.write(QByteArray(int(data), '\0'));
    }
    return QUrl::fromLocalFile(path);
}

// The items share a tenth of a second of silence, so a re-read of thousands of
// entries reads one small file over and over; the first one is long enough to stay
// on air while the benchmark runs.
QList<PlaylistItem> playlistOf(int count) {
    const QUrl url = silentFile(QStringLiteral("kort"), 0.1);
    QList<PlaylistItem> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(PlaylistItem(i == 0 ? silentFile(QStringLiteral("lang"), 1800) : url,
                                 QStringLiteral("Nummer %1").arg(i), QStringLiteral("Artiest %1").arg(i),
                                 i == 0 ? 1800.0 : 150.0 + i % 120));
    return list;
}

std::unique_ptr<Station> offlineStation() {
    Station::Options options;
    options.offline = true;
    options.rereadTags = [] {};
    options.safeStartAsked = [] { return false; };
    return std::make_unique<Station>(options);
}

// The main thread's own CPU time: a turn on a loaded machine is not lengthened by the
// time other processes had the core.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One main-thread turn at a time until `done`: the longest of them and their mean, in
// the main thread's CPU time.
struct Turns {
    double longest = 0;
    double total = 0;
    int count = 0;
};
template <typename Done> Turns turnsUntil(Done done) {
    Turns turns;
    while (!done()) {
        const double begin = threadSeconds();
        QCoreApplication::processEvents();
        const double spent = threadSeconds() - begin;
        turns.longest = std::max(turns.longest, spent);
        QThread::usleep(200);
        if (spent < 50e-6) continue; // a turn that found nothing to do
        turns.total += spent;
        ++turns.count;
    }
    return turns;
}

// The longest main-thread turn while the results of a re-read of every entry are
// applied (and the mean of the turns that did anything): the station alone, and with
// the playlist panel following it as in the program.
void RereadApplyTurn(benchmark::State& run) {
    auto station = offlineStation();
    const int count = int(run.range(0));
    station->setPlaylist(playlistOf(count));
    BacktimeStore::Options options;
    options.station = station.get();
    options.timer = [](int, std::function<void()>) { return RepeatingTimer::Handle(); };
    BacktimeStore store(options);
    std::optional<PlaylistModel> panel;
    if (run.range(1)) {
        panel.emplace(*station, store);
        panel->setRowsOnScreen([] { return std::pair<int, int>(0, 30); });
    }
    run.SetLabel(run.range(1) ? "with the panel" : "station alone");
    int changes = 0;
    QObject::connect(&station->playlistChanges(), &ChangeNotifier::changed, [&] { ++changes; });
    double meanTurn = 0;
    for (auto _ : run) {
        changes = 0;
        station->rereadTags(std::nullopt);
        const Turns turns = turnsUntil([&] { return changes >= count; });
        run.SetIterationTime(turns.longest);
        meanTurn = std::max(meanTurn, turns.total / std::max(turns.count, 1));
    }
    run.counters["mean_turn_ms"] = meanTurn * 1e3;
}

// The store's update of every second, with nothing playing (every projected start
// moves on by the second) and with player A on air (the starts stand still).
void BacktimeUpdate(benchmark::State& run) {
    ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    auto station = offlineStation();
    station->setPlaylist(playlistOf(int(run.range(0))));
    if (run.range(1)) {
        while (station->playerA().isLoading()) QCoreApplication::processEvents();
        station->start(station->playerA(), false, 0);
    }
    BacktimeStore::Options options;
    options.station = station.get();
    options.timer = [](int, std::function<void()>) { return RepeatingTimer::Handle(); };
    BacktimeStore store(options);
    store.update();
    for (auto _ : run) {
        clock.advance(1.0);
        const auto begin = std::chrono::steady_clock::now();
        store.update();
        run.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    run.SetLabel(run.range(1) ? "A on air" : "nothing playing");
}

// The playlist panel's refresh with a screen of rows shown: after a station signal with
// nothing changed, and after the second's new projected starts (nothing playing, so
// every start moved on).
void PanelRefresh(benchmark::State& run) {
    ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    auto station = offlineStation();
    station->setPlaylist(playlistOf(int(run.range(0))));
    BacktimeStore::Options options;
    options.station = station.get();
    options.timer = [](int, std::function<void()>) { return RepeatingTimer::Handle(); };
    BacktimeStore store(options);
    store.update();
    PlaylistModel model(*station, store);
    model.setRowsOnScreen([] { return std::pair<int, int>(0, 30); });
    const bool newStarts = run.range(1) != 0;
    for (auto _ : run) {
        if (newStarts) {
            clock.advance(1.0);
            store.update();
        }
        const auto begin = std::chrono::steady_clock::now();
        model.refresh();
        run.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    run.SetLabel(newStarts ? "new starts" : "nothing changed");
}

// The whole projection, as the top bar's backtime display computes it every second.
void BacktimeCompute(benchmark::State& run) {
    auto station = offlineStation();
    station->setPlaylist(playlistOf(int(run.range(0))));
    const QDateTime now = Clock::now();
    for (auto _ : run) benchmark::DoNotOptimize(Backtime::compute(*station, now));
}

// "Save as": what the main thread does before the list is encoded and written on
// the save queue.
void SaveAsTurn(benchmark::State& run) {
    auto station = offlineStation();
    station->setPlaylist(playlistOf(int(run.range(0))));
    const QUrl target = QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Playlist.vornlist"));
    for (auto _ : run) {
        const auto begin = std::chrono::steady_clock::now();
        station->savePlaylist(target);
        run.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        Station::flushSave();
    }
}

} // namespace

BENCHMARK(RereadApplyTurn)->ArgsProduct({{1000, 10000, 30000}, {0, 1}})->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BacktimeUpdate)->ArgsProduct({{1000, 10000, 30000}, {0, 1}})->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PanelRefresh)->ArgsProduct({{1000, 10000, 30000}, {0, 1}})->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BacktimeCompute)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAsTurn)->Arg(10000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return vorn::bench::runInPrivateHome(argc, argv); }
