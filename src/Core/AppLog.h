#pragma once

#include "Core/SerialQueue.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUuid>

namespace vorn {

// The system's one log: a plain-text file per day and the most recent lines in memory.
class AppLog : public QObject {
    Q_OBJECT
public:
    enum class Kind { air, control, warning, error, info };
    static QString toString(Kind kind); // the raw value written to the file
    static QString label(Kind kind);    // the log window's label

    struct Line {
        QUuid id;
        QDateTime date;
        Kind kind;
        QString text;
    };
    static constexpr int maximumLines = 1000;

    static AppLog& shared();

    // Callable from any thread; never waits for the disk.
    void log(Kind kind, const QString& text);
    const QList<Line>& lines() const { return recentLines; } // main thread
    SerialQueue& queue() { return writeQueue; }              // drained at termination

    // Where a line of that moment is written, and how its record reads.
    static QString dayFilePath(const QDateTime& moment);
    static QByteArray record(const QDateTime& moment, Kind kind, const QString& text);

signals:
    void linesChanged();

private:
    AppLog();
    void append(Line line);
    static void appendToFile(const QString& path, const QByteArray& bytes);

    QList<Line> recentLines;
    SerialQueue writeQueue;
};

} // namespace vorn
