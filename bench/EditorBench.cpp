// The audio editor's main-thread work: its share of a playlist change (10,000 items, three
// editors open, each window finds its item and partner again on the turn after the signal),
// the drawing of a lane of a 10-minute file 1700 points wide at several zooms, and a
// playhead's repaint over a lane that is already drawn.
#include "Playout/Station/Station.h"
#include "QtBenchMain.h"
#include "Audio/Decks/DecoderFrameSource.h"
#include "Views/Editor/EditableLane.h"
#include "Views/Editor/EditorView.h"
#include "Views/Editor/EditorWindow.h"
#include "Views/Editor/LaneWaveform.h"
#include "Views/Editor/TrackEditor.h"

#include <QApplication>
#include <QThread>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWheelEvent>
#include <cmath>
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

// A waveform of ten minutes at the cache's own resolution, with a shape that varies.
WaveformData tenMinutes() {
    WaveformData wave;
    wave.id = QUuid::createUuid();
    wave.duration = 600;
    const int count = WaveformData::bucketCount(wave.duration);
    wave.peaks.reserve(count);
    for (int i = 0; i < count; ++i) wave.peaks.append(0.3f + 0.6f * float((i * 7919) % 101) / 100.0f);
    return wave;
}

LaneWaveform::Value laneOf(double visible) {
    LaneWaveform::Value value;
    value.wave = tenMinutes();
    value.color = Qt::cyan;
    value.visible = visible;
    value.viewStart = 300 - visible / 2;
    value.laneStart = 5;
    value.cueIn = 5;
    value.end = 590;
    value.fadeIn = 3;
    value.fadeOut = 580;
    value.intro = 20;
    return value;
}

// The column rule alone.
void LaneColumnRule(benchmark::State& run) {
    const LaneWaveform::Value value = laneOf(double(run.range(0)));
    for (auto _ : run) benchmark::DoNotOptimize(LaneWaveform::draw(value, 1700, 200));
}

// The whole repaint of a changed lane on screen: also the tint, the guides, the fade
// curves, the picture's clearing and its copy to the window. of the three sets and the fades: a lane drawn anew.
void LanePaint(benchmark::State& run) {
    LaneWaveform lane;
    lane.resize(1700, 200);
    LaneWaveform::Value value = laneOf(double(run.range(0)));
    lane.setValue(value);
    lane.show();
    QCoreApplication::processEvents();
    for (auto _ : run) {
        value.gainDB = value.gainDB == 0 ? 0.5 : 0; // a changed value: drawn again
        lane.setValue(value);
        QElapsedTimer paint;
        paint.start();
        lane.repaint();
        run.SetIterationTime(double(paint.nsecsElapsed()) * 1e-9);
    }
}

// A playhead frame: the strip under the old and the new line of a lane drawn before.
void PlayheadFrameOverALane(benchmark::State& run) {
    LaneWaveform lane;
    lane.resize(1700, 200);
    lane.setValue(laneOf(60));
    lane.show();
    QCoreApplication::processEvents();
    lane.repaint();
    int x = 100;
    for (auto _ : run) {
        QElapsedTimer frame;
        frame.start();
        lane.repaint(QRect(x, 0, 2, 200));
        lane.repaint(QRect(x + 1, 0, 2, 200));
        run.SetIterationTime(double(frame.nsecsElapsed()) * 1e-9);
        x = x >= 1600 ? 100 : x + 1;
    }
}

// Ten minutes of a mono 16-bit tone at 8 kHz whose level rises and falls.
QUrl tenMinuteFile() {
    const QString path = QDir::homePath() + QStringLiteral("/zes-honderd.wav");
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QDataStream out(&file);
        out.setByteOrder(QDataStream::LittleEndian);
        const quint32 rate = 8000, frames = 600 * rate;
        file.write("RIFF");
        out << quint32(36 + frames * 2);
        file.write("WAVEfmt ");
        out << quint32(16) << quint16(1) << quint16(1) << rate << rate * 2 << quint16(2) << quint16(16);
        file.write("data");
        out << frames * 2;
        for (quint32 n = 0; n < frames; ++n)
            out << qint16(12000 * std::sin(n * 0.3) * (0.5 + 0.5 * std::sin(n / 40000.0)));
    }
    return QUrl::fromLocalFile(path);
}

// A wheel step over the track timeline of a 10-minute file, 1700 points wide: the zoom, the
// lane laid out again and its picture drawn anew, until the frame is on screen.
void WheelZoomOnTheTrackLane(benchmark::State& run) {
    Station::Options options;
    options.offline = true;
    options.rereadTags = [] {};
    options.safeStartAsked = [] { return false; };
    Station station(options);
    PlaylistItem item(tenMinuteFile(), QStringLiteral("Lang"), QStringLiteral("Artiest"), 600);
    EditorView editor(station, item, std::nullopt, AuxClose{});
    editor.resize(1900, 680);
    editor.show();
    for (int waited = 0; !editor.wave() && waited < 30000; waited += 10) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    if (!editor.wave()) {
        run.SkipWithError("no waveform");
        return;
    }
    QWidget* timeline = editor.trackEditor()->timeline();
    int direction = 1;
    for (auto _ : run) {
        QWheelEvent wheel(QPointF(850, 100), timeline->mapToGlobal(QPointF(850, 100)), QPoint(),
                          QPoint(0, 120 * direction), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        direction = -direction;
        QElapsedTimer step;
        step.start();
        QCoreApplication::sendEvent(timeline, &wheel);
        editor.trackEditor()->lane()->repaint();
        run.SetIterationTime(double(step.nsecsElapsed()) * 1e-9);
    }
}

} // namespace

BENCHMARK(WheelZoomOnTheTrackLane)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LaneColumnRule)->Arg(600)->Arg(60)->Arg(6)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LanePaint)->Arg(600)->Arg(60)->Arg(6)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlayheadFrameOverALane)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ChangeSignalWithThreeEditors)->Arg(10000)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return vorn::bench::runInPrivateHome<QApplication>(argc, argv, [] { DecoderFrameSource::install(); });
}
