// The saved state and the own playlist file with a 10,000-item playlist: the encode
// runs on the save queue, the open of a list on the main thread.
#include "Playout/Stored/PlaylistFile.h"
#include "Playout/Station/SavedState.h"

#include <benchmark/benchmark.h>

using namespace vorn;

namespace {

QList<PlaylistItem> bigPlaylist() {
    QList<PlaylistItem> list;
    for (int i = 0; i < 10000; ++i) {
        // QString::arg fills both %1 with the number, so item 7 is /muziek/Artiest 7/Nummer 7.mp3.
        // Name, artist and duration change per item, so no two entries hold the same data.
        PlaylistItem item(QUrl::fromLocalFile(QStringLiteral("/muziek/Artiest %1/Nummer %1.mp3").arg(i)),
                          QStringLiteral("Nummer %1").arg(i), QStringLiteral("Artiest %1").arg(i), 180.25 + i);
        item.album = QStringLiteral("Album");
        // The cue out stays below the shortest duration, the 180.25 of item 0, so it falls inside
        // every item.
        item.cueOut = 170.5;
        item.introEnd = 12.25;
        list.append(item);
    }
    return list;
}

Station::SavedState bigState() {
    Station::SavedState state;
    state.playlist = bigPlaylist();
    for (int i = 0; i < 4; ++i) state.carts.append(Station::CartConfig{});
    state.jingles = QList<JingleSlotConfig>(40);
    return state;
}

void StateEncode(benchmark::State& run) {
    // Made before the loop, so the time covers encode() alone and not the building of 10,000
    // items.
    const Station::SavedState state = bigState();
    for (auto _ : run) benchmark::DoNotOptimize(state.encode());
}

void StateDecode(benchmark::State& run) {
    // The bytes come from encode() itself, so the decoder reads the current format without a
    // stored sample.
    const QByteArray bytes = bigState().encode();
    for (auto _ : run) benchmark::DoNotOptimize(Station::SavedState::decode(bytes));
}

void OwnListDecode(benchmark::State& run) {
    const QByteArray bytes = PlaylistFile::encode(bigPlaylist());
    for (auto _ : run) benchmark::DoNotOptimize(PlaylistFile::decode(bytes));
}

} // namespace

BENCHMARK(StateEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(StateDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(OwnListDecode)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
