#pragma once

#include "Core/EventQueue.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class ProgramInput;

// The station's record of what went out: the programme input as captured, before any
// processing, encoded to AAC and written one file per clock hour in a folder per day,
// "<folder>/<yyyy-MM-dd>/<yyyy-MM-dd HH>.00.aac", appended to whenever that hour comes
// round again (a restart, the repeated hour of autumn). Day folders older than the
// retention go to the trash. Everything runs on the queue "Vorn logger", every 0.2 s;
// recording, currentFile and status change on the main thread.
class ProgramLogger : public QObject {
    Q_OBJECT
public:
    // What the logger reads of the programme input.
    struct Source {
        ProgramInput* input = nullptr;
        std::function<bool()> capturing; // empty: the input's own answer
    };

    static ProgramLogger& shared();
    explicit ProgramLogger(Source source);
    ~ProgramLogger() override;
    ProgramLogger(const ProgramLogger&) = delete;
    ProgramLogger& operator=(const ProgramLogger&) = delete;

    // Any thread; each hands its work to the queue and returns at once.
    void start();
    void stop();
    // What the termination path drains, so that a stop has closed the hour file.
    EventQueue& queue() { return workQueue; }

    // Main thread.
    void openFolder();
    static QString folder(); // "logger.folder", or "Vorn Playout/Logger" in the music folder
    bool recording() const { return isRecording; }
    const std::optional<QString>& currentFile() const { return fileName; }
    const QString& status() const { return statusText; }

    // The hour file of the hour that begins at `hourStart`, below `root`.
    static QString hourFilePath(const QString& root, const QDateTime& hourStart);
    // The start of the calendar hour, in local time, that holds `moment`.
    static QDateTime startOfHour(const QDateTime& moment);

signals:
    void changed(); // recording, currentFile and status, published together

private:
    class Recorder;
    void publish(bool recording, const std::optional<QString>& file, const QString& status);

    bool isRecording = false;
    std::optional<QString> fileName;
    QString statusText;
    EventQueue workQueue;
    std::unique_ptr<Recorder> recorder; // used on `workQueue` only
};

} // namespace vorn
