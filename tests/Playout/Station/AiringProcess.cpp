// A second process for the airing reliability test: a station on air in automatic
// mode that plays its playlist in real time, as the program does, with the
// application's own timers. On its first start it takes the WAV files of the folder
// it is given; later starts restore "state.json". It says "playing" once it has
// started, and "aired <title>" once an item has aired and everything that was queued
// for it (the saved state, the play count, the history row) has been written. The
// test kills it with SIGKILL at random moments and starts it again. Started with
// "settle" after the folder, it only writes the history rows the state still owes.
#include "Audio/Engine/AudioTypes.h"
#include "Core/OnAir.h"
#include "Core/Product.h"
#include "Library/PlaylistItemFactory.h"
#include "Library/TrackDatabase.h"
#include "Playout/Station/Station.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vorn;

namespace {

constexpr double rate = 48000;
constexpr uint32_t block = 480;

QList<PlaylistItem> filesOf(const QString& folder) {
    QList<PlaylistItem> list;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name)) {
        const auto length = PlaylistItemFactory::audioLength(dir.filePath(name));
        if (!length) continue;
        list.append(PlaylistItem(QUrl::fromLocalFile(dir.filePath(name)), name.chopped(4), QStringLiteral("Artiest"),
                                 length->seconds()));
    }
    return list;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(Product::organisation);
    QCoreApplication::setApplicationName(Product::name);
    if (argc < 2) return 2;
    OnAir::shared().setIsOn(true);
    Station::Options options;
    options.offline = true;
    options.rereadTags = [] {};
    options.safeStartAsked = [] { return false; };
    Station station(options);
    std::printf("state %s\ndatabase %s\n", qPrintable(Station::stateURL().toLocalFile()),
                qPrintable(TrackDatabase::filePath()));
    std::fflush(stdout);
    station.setCrossfade(0);
    if (argc > 2 && QByteArray(argv[2]) == "settle") {
        // A start that only writes what the state still owes, then ends.
        Station::flushHistory();
        TrackDatabase::shared().waitForWrites();
        QCoreApplication::processEvents(); // the rows found written leave the state
        station.saveNow();
        Station::flushSave();
        std::printf("settled\n");
        std::fflush(stdout);
        return 0;
    }
    if (station.playlist().isEmpty()) station.setPlaylist(filesOf(QString::fromLocal8Bit(argv[1])));

    QHash<QUuid, PlaylistItem::Status> seen;
    for (const PlaylistItem& item : station.playlist()) seen.insert(item.id, item.status);
    auto report = [&] {
        for (const PlaylistItem& item : station.playlist()) {
            const PlaylistItem::Status before = seen.value(item.id, item.status);
            seen.insert(item.id, item.status);
            if (before == PlaylistItem::Status::played || item.status != PlaylistItem::Status::played) continue;
            // Whatever the station queued for it is written before the line goes out.
            Station::flushSave();
            Station::flushHistory();
            TrackDatabase::shared().waitForWrites();
            std::printf("aired %s\n", qPrintable(item.title));
            std::fflush(stdout);
        }
    };
    auto later = [&station](std::function<void()> work) {
        QMetaObject::invokeMethod(&station, std::move(work), Qt::QueuedConnection);
    };
    // The signal comes before the change is stored, and the station hands its own
    // work of that turn to the main queue as well: looked at behind that work.
    QObject::connect(&station.playlistChanges(), &ChangeNotifier::changed, &station,
                     [&] { later([&] { later(report); }); });

    station.setAutoMode(true);
    if (DeckPlayer* next = station.nextReadyPlayer()) station.start(*next, true, 0);
    std::printf("playing\n");
    std::fflush(stdout);

    // Every bus rendered as a sound card would pull it: block by block on the wall clock.
    std::vector<float> l(block), r(block);
    QElapsedTimer clock;
    clock.start();
    int64_t rendered = 0;
    while (clock.elapsed() < 120000) { // ends on its own should no one kill it
        while (rendered + block <= int64_t(double(clock.nsecsElapsed()) * 1e-9 * rate)) {
            for (const BusID id : allBusIDs()) {
                AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), block);
                station.bus(id).engine().renderOffline(block, list);
            }
            rendered += block;
        }
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return 0;
}
