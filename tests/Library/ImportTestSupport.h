#pragma once

// Shared by the import, folder-watching and batch-analysis tests: audio files made by
// ffmpeg, the library's status line recorded as it changes, and waits on the main loop.

#include "Core/AppLog.h"
#include "Library/Library.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace vorn::test {

inline bool ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A stereo file of a lavfi source ("sine=f=440:d=1"), in the format its name says.
inline QString makeFile(const QString& path, const QString& source, const QStringList& extra = {}) {
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(ffmpeg(QStringList{"-f", "lavfi", "-i", source, "-ac", "2"} + extra + QStringList{path}))
        << path.toStdString();
    return path;
}

// A click track: a short decaying noise burst on every beat.
inline QString makeClicks(const QString& path, double bpm, double seconds, const QStringList& extra = {}) {
    const double beat = 60.0 / bpm;
    const QString source = QStringLiteral("aevalsrc='if(lt(mod(t,%1),0.03),0.8*(2*random(0)-1)*exp(-mod(t,%1)*200),0)'"
                                          ":s=48000:d=%2")
                               .arg(beat, 0, 'f', 9)
                               .arg(seconds);
    return makeFile(path, source, extra);
}

// Every value the library's status line and progress took, in order.
struct StatusRecorder {
    std::vector<std::optional<QString>> statuses;
    std::vector<double> progress;
    QMetaObject::Connection a, b;
    StatusRecorder() {
        Library& library = Library::shared();
        a = QObject::connect(&library, &Library::importStatusChanged, [this] {
            statuses.push_back(Library::shared().importStatus());
        });
        b = QObject::connect(&library, &Library::importProgressChanged, [this] {
            progress.push_back(Library::shared().importProgress());
        });
    }
    ~StatusRecorder() {
        QObject::disconnect(a);
        QObject::disconnect(b);
    }
    QStringList texts() const {
        QStringList result;
        for (const auto& s : statuses) result.append(s.value_or(QStringLiteral("<geen>")));
        return result;
    }
};

// Runs the main loop until the status line reads `text` and nothing runs.
inline bool waitForClosing(const QString& text, int timeoutMs = 60000) {
    return QTest::qWaitFor(
        [&] { return !Library::shared().importing() && Library::shared().importStatus() == text; }, timeoutMs);
}

inline int logCount(const QString& text) {
    int count = 0;
    for (const AppLog::Line& line : AppLog::shared().lines())
        if (line.text == text) ++count;
    return count;
}

inline const LibraryTrack* trackAt(const QString& path) {
    for (const LibraryTrack& track : Library::shared().tracks())
        if (track.path == path) return &track;
    return nullptr;
}

} // namespace vorn::test
