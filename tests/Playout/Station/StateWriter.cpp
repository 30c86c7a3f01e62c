// A second process for the saved-state reliability test: a station that restores
// "state.json", says which generation it found, then edits and saves the playlist
// as fast as it can, saying each generation once its write has finished. The test
// kills it with SIGKILL at random moments.
#include "Core/Product.h"
#include "Playout/Station/SavedState.h"
#include "Playout/Station/Station.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace vorn;

namespace {

// The playlist of one generation: its size and every title follow from the number,
// so a file that holds a mix of two generations, or a part of one, is recognised.
QList<PlaylistItem> generation(int g) {
    QList<PlaylistItem> list;
    const int count = 20 + (g * 37) % 180;
    const QString padding(160, QLatin1Char('x'));
    for (int k = 0; k < count; ++k) {
        const QString name = QStringLiteral("g%1-%2").arg(g).arg(k);
        PlaylistItem item(QUrl::fromLocalFile(QStringLiteral("/nergens/") + name + QStringLiteral(".wav")), name,
                          padding, 60 + k);
        list.append(item);
    }
    return list;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(Product::organisation);
    QCoreApplication::setApplicationName(Product::name);
    Station::Options options;
    options.offline = true;
    options.rereadTags = [] {};
    options.safeStartAsked = [] { return false; };
    Station station(options);

    int g = -1;
    if (!station.playlist().isEmpty()) {
        const QString first = station.playlist().first().title;
        g = first.mid(1, first.indexOf(QLatin1Char('-')) - 1).toInt();
    }
    std::printf("restored %d %lld\n", g, static_cast<long long>(station.playlist().size()));
    std::fflush(stdout);

    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 20000) { // ends on its own should no one kill it
        ++g;
        station.setPlaylist(generation(g));
        station.saveNow();
        Station::flushSave();
        std::printf("written %d\n", g);
        std::fflush(stdout);
        QCoreApplication::processEvents();
    }
    return 0;
}
