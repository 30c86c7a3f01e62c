// The audio editor's share of a playlist change: with 10,000 items and three editors
// open, each window finds its item and partner again on the turn after the signal.
#include "Playout/Station/Station.h"
#include "QtBenchMain.h"
#include "Views/Editor/EditorWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <memory>
#include <vector>

using namespace vorn;

namespace {

void ChangeSignalWithThreeEditors(benchmark::State& run) {
    Station::Options options;
    options.offline = true;
    options.rereadTags = [] {};
    options.safeStartAsked = [] { return false; };
    Station station(options);
    QList<PlaylistItem> list;
    const int count = int(run.range(0));
    for (int i = 0; i < count; ++i)
        list.append(PlaylistItem(QUrl::fromLocalFile(QStringLiteral("/geen/map/%1.wav").arg(i)),
                                 QStringLiteral("Nummer %1").arg(i), QStringLiteral("Artiest"), 180));
    station.setPlaylist(list);
    std::vector<std::unique_ptr<EditorWindow>> windows;
    for (const int index : {count / 10, count / 2, count - 2}) {
        windows.push_back(std::make_unique<EditorWindow>(station, list[index].id, AuxClose{}));
        windows.back()->resize(1240, 680);
        windows.back()->show();
    }
    QCoreApplication::processEvents();
    const QUuid toggled = list[count / 3].id;
    bool played = false;
    for (auto _ : run) {
        played = !played;
        station.setStatus(toggled, played ? PlaylistItem::Status::played : PlaylistItem::Status::pending);
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        run.SetIterationTime(double(turn.nsecsElapsed()) * 1e-9);
    }
    windows.clear();
}

} // namespace

BENCHMARK(ChangeSignalWithThreeEditors)->Arg(10000)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return vorn::bench::runInPrivateHome<QApplication>(argc, argv);
}
