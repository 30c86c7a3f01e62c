// The saved state under SIGKILL: a second process edits and saves the playlist and
// is killed at random moments, a few hundred times. Every time, "state.json" must be
// the complete state of the last finished write or of the one in flight, and the
// next start must restore exactly that.
#include "Playout/Station/SavedState.h"
#include "Playout/Station/Station.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <random>

using namespace vorn;

namespace {

constexpr int kills = 300;
// How long the writer may take to say something: a start takes a fraction of a second,
// but many seconds in a sanitizer build on a machine that runs other builds too.
constexpr int patience = 60000;

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The generation a state file holds, checked whole: its size and every title as the
// writer makes them. -1 for no file; -2 for a file that is no complete generation.
int generationOf(const QByteArray& bytes) {
    if (bytes.isNull()) return -1;
    const auto state = Station::SavedState::decode(bytes);
    if (!state || state->playlist.isEmpty() || state->carts.size() != 4) return -2;
    const QString first = state->playlist.first().title;
    const int g = first.mid(1, first.indexOf(QLatin1Char('-')) - 1).toInt();
    if (state->playlist.size() != 20 + (g * 37) % 180) return -2;
    for (qsizetype k = 0; k < state->playlist.size(); ++k)
        if (state->playlist[k].title != QStringLiteral("g%1-%2").arg(g).arg(k)) return -2;
    return g;
}

TEST(StateReliability, StateFileSurvivesSIGKILLAtRandomMoments) {
    const QString path = Station::stateURL().toLocalFile();
    QFile::remove(path);
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> delayMicroseconds(0, 60000);
    std::bernoulli_distribution duringStart(0.1);
    std::bernoulli_distribution afterAWrite(0.5);
    int runsAfterAWrite = 0;
    int killedWhileWriting = 0;
    int newestSeen = -1;

    for (int run = 0; run < kills; ++run) {
        const QByteArray before = contents(QFileInfo::exists(path) ? path : QString());
        const int previous = generationOf(before);
        ASSERT_NE(previous, -2) << "run " << run;

        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(VORN_STATE_WRITER), {});
        ASSERT_TRUE(writer.waitForStarted()) << "run " << run;
        const bool early = duringStart(random);
        if (!early) {
            // Up to the restore's report, then a random moment of editing and saving.
            while (!writer.canReadLine() && writer.waitForReadyRead(patience)) {
            }
            const QByteArray restored = writer.readLine().trimmed();
            ASSERT_TRUE(restored.startsWith("restored ")) << restored.constData();
            EXPECT_EQ(restored.split(' ').value(1).toInt(), previous) << "run " << run << ": the start restores the file";
        }
        QByteArray output;
        if (!early && afterAWrite(random)) {
            // Half the runs are killed only once writing is under way, however slow the machine.
            while (!output.contains("written ") && writer.waitForReadyRead(patience)) output += writer.readAll();
            ++runsAfterAWrite;
        }
        QThread::usleep(unsigned(delayMicroseconds(random)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(patience));
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
        output += writer.readAllStandardOutput();

        int lastWritten = previous;
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("written ")) lastWritten = line.mid(8).toInt();
        const int found = generationOf(contents(QFileInfo::exists(path) ? path : QString()));
        ASSERT_TRUE(found == lastWritten || found == lastWritten + 1)
            << "run " << run << ": the file holds " << found << ", the last finished write " << lastWritten;
        if (found == lastWritten + 1 && !early) ++killedWhileWriting;
        EXPECT_GE(found, newestSeen) << "never an older state";
        newestSeen = found;
    }
    // The writer really was killed while it edited and saved.
    EXPECT_GE(newestSeen, runsAfterAWrite);
    EXPECT_GT(runsAfterAWrite, kills / 4);
    std::printf("%d kills; %d while a write was in flight or unreported; last generation %d\n", kills,
                killedWhileWriting, newestSeen);
    // What a killed write leaves beside the state is cleared by the next run's first
    // write: at most the last kill's file stays.
    const QStringList beside = QDir(QFileInfo(path).path()).entryList({"state.json.*"}, QDir::Files | QDir::Hidden);
    EXPECT_LE(beside.size(), 1) << beside.join(", ").toStdString();
}

} // namespace
