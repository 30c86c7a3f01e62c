#pragma once

// A station whose buses the test renders itself: every bus engine is pulled in
// blocks on a manual clock, and the station's tick, its delayed work and the decks'
// fade and duck timers all run on that same simulated time. The main players' bus
// outputs are kept, so a start or a fade can be found to the frame.
#include "Audio/DeckTestRig.h"
#include "Audio/Engine/CompletionThread.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Playout/Station/Station.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <vector>

namespace vorn::test {

// The station's stored keys, cleared so every case starts as a first launch.
inline void clearStationSettings() {
    for (const QString& key :
         {Station::Keys::crossfade, Station::Keys::warningTime, Station::Keys::fadeOnNext, Station::Keys::fadeManual,
          Station::Keys::cartCount, Station::Keys::jinglesEnabled, Station::Keys::routes, Station::Keys::pflTargets,
          Station::Keys::tagReaderVersion, Station::Keys::duckDB})
        Settings::remove(key);
}

// Every case of a program that uses the rig starts as a first launch whatever ran
// before it in the same process: no state file of an earlier case, a folder of its
// own for its files, and only the log lines it wrote itself.
class FreshStationCase : public ::testing::EmptyTestEventListener {
public:
    static QUuid& lastEarlierLine() {
        static QUuid id;
        return id;
    }
    static QString folder() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = info ? QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') +
                                        QString::fromUtf8(info->name())
                                  : QStringLiteral("outside");
        return TestEnvironment::home() + QStringLiteral("/cases/") + QString(name).replace(QLatin1Char('/'), QLatin1Char('_'));
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        Station::flushSave(); // a write an earlier case queued lands before the file goes
        const QFileInfo state(Station::stateURL().toLocalFile());
        const QDir stateFolder = state.dir();
        for (const QString& name : stateFolder.entryList({state.fileName() + QLatin1Char('*')},
                                                         QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(stateFolder.filePath(name));
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        const auto& lines = AppLog::shared().lines();
        lastEarlierLine() = lines.isEmpty() ? QUuid() : lines.back().id;
    }
};
inline const bool freshStationCases = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStationCase);
    return true;
}();

// The log lines of the running case, oldest first.
inline QList<AppLog::Line> caseLog() {
    const QList<AppLog::Line>& lines = AppLog::shared().lines();
    const QUuid& mark = FreshStationCase::lastEarlierLine();
    qsizetype from = 0; // the mark scrolled out of the recent lines: all are the case's own
    for (qsizetype i = lines.size() - 1; !mark.isNull() && i >= 0; --i)
        if (lines[i].id == mark) {
            from = i + 1;
            break;
        }
    return lines.mid(from);
}

inline bool logHas(const QString& text) {
    for (const auto& line : caseLog())
        if (line.text == text) return true;
    return false;
}

inline std::optional<AppLog::Line> lastLogContaining(const QString& part) {
    const QList<AppLog::Line> lines = caseLog();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->text.contains(part)) return *line;
    return std::nullopt;
}

class StationRig {
public:
    static constexpr double rate = 48000;

    explicit StationRig(std::function<void(Station::Options&)> adjust = {})
        : clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0))) {
        Station::Options options;
        options.offline = true;
        options.timers = timers.factory();
        options.rereadTags = [this] { ++rereads; };
        options.safeStartAsked = [] { return false; };
        options.safeStartAlert = [this] { ++alerts; };
        if (adjust) adjust(options);
        station = std::make_unique<Station>(options);
    }
    // The state a station saved stays with it: the next rig of the same test starts
    // as a first launch unless the test writes a state file for it.
    ~StationRig() {
        station.reset();
        Station::flushSave();
        QFile::remove(Station::stateURL().toLocalFile());
    }

    // A constant 0.5 stereo WAV of that length in the case's own folder.
    QString file(const QString& name, double seconds) {
        const QString path = FreshStationCase::folder() + QLatin1Char('/') + name + QStringLiteral(".wav");
        writeConstantWav(path, int(rate), std::llround(seconds * rate), 0.5f, 0.5f);
        return path;
    }
    PlaylistItem item(const QString& name, double seconds, const QString& artist = QStringLiteral("Artiest")) {
        PlaylistItem made(QUrl::fromLocalFile(file(name, seconds)), name, artist, seconds);
        return made;
    }

    template <typename Condition> bool settleUntil(Condition condition, int milliseconds = 5000) {
        return test::settleUntil(std::move(condition), milliseconds);
    }
    // Real time for the file readers after a start, as the gap to the next period gives them.
    void letReadersFill() { settleUntil([] { return false; }, 30); }
    // Frames a deck could not be fed in time: a timing check is only valid without them.
    static uint64_t underruns(DeckPlayer& deck) { return deck.node().underruns().frames; }
    bool ready(DeckPlayer& deck) {
        return settleUntil([&] { return deck.state() == DeckPlayer::State::ready && !deck.isLoading(); });
    }

    uint32_t block = 480; // 10 ms
    // Real time the file readers get after each block to stay ahead of the render;
    // a test that waits for them itself before each block needs none.
    unsigned long readerPause = 1500; // µs

    // Renders every bus for `seconds`; after each block the clock moves on by the
    // block, completions reach the decks and the due timers fire.
    void render(double seconds) {
        const int64_t total = std::llround(seconds * rate);
        std::vector<float> l(block), r(block);
        for (int64_t done = 0; done < total; done += block) {
            const uint32_t n = uint32_t(std::min<int64_t>(block, total - done));
            for (const BusID id : allBusIDs()) {
                AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), n);
                station->bus(id).engine().renderOffline(n, list);
                if (id == BusID::playerA) outA.insert(outA.end(), l.begin(), l.begin() + n);
                if (id == BusID::playerB) outB.insert(outB.end(), l.begin(), l.begin() + n);
            }
            clock.advance(double(n) / rate);
            timers.pass(double(n) / rate);
            CompletionThread::drain();
            QCoreApplication::processEvents();
            timers.fire();
            if (readerPause > 0) QThread::usleep(readerPause);
        }
    }
    template <typename Condition> bool renderUntil(Condition condition, double limit) {
        for (double t = 0; t < limit; t += 0.01) {
            if (condition()) return true;
            render(0.01);
        }
        return condition();
    }
    static int64_t firstSound(const std::vector<float>& out, int64_t from = 0) {
        for (int64_t i = from; i < int64_t(out.size()); ++i)
            if (std::fabs(out[size_t(i)]) > 1e-6f) return i;
        return -1;
    }

    ManualClock clock;
    std::unique_ptr<Station> station;
    std::vector<float> outA, outB;
    int rereads = 0;
    int alerts = 0;

private:
    SimulatedTimers timers;
};

// Loads an item straight into a deck (a cart, a pad, a main player) and waits until
// its file is open.
inline bool loadReady(StationRig& rig, DeckPlayer& deck, const PlaylistItem& item) {
    if (deck.load(item)) return false;
    return rig.ready(deck);
}

} // namespace vorn::test
