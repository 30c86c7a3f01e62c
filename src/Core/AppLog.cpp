#include "Core/AppLog.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/MainThread.h"
#include "Core/PathRoots.h"
#include "Core/Product.h"
#include "Core/TimeFormat.h"

#include <QDir>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vorn {

namespace {

constexpr int labelWidth = 9;
// A continuation line starts with as many blanks as the record's prefix is wide,
// so no text (a tag, a stream title) can forge a line that reads like a record.
constexpr int continuationIndent = 8 + 2 + labelWidth + 2;

// A record is made without anything that static destruction takes away: a line
// logged while the process ends (an exit handler waiting for a server that does not
// answer, or another thread meanwhile) still belongs in its day's file with its
// time. So the day and the time come from the moment's own fields, not from Qt's
// date formatting, whose calendar registry is gone by then. Only integers are
// formatted with printf here, so the C library locale cannot change the text.
QString dayText(const QDateTime& moment) {
    const QDate day = moment.toLocalTime().date();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year(), day.month(), day.day());
    return QString::fromLatin1(text);
}

QString timeText(const QDateTime& moment) {
    return TimeFormat::wallSeconds(moment.toSecsSinceEpoch(), moment.toLocalTime().offsetFromUtc());
}

} // namespace

QString AppLog::toString(Kind kind) {
    switch (kind) {
    case Kind::air:
        return QStringLiteral("ON AIR");
    case Kind::control:
        return QStringLiteral("BEDIENING");
    case Kind::warning:
        return QStringLiteral("LET OP");
    case Kind::error:
        return QStringLiteral("FOUT");
    case Kind::info:
        return QStringLiteral("INFO");
    }
    return {};
}

QString AppLog::label(Kind kind) {
    switch (kind) {
    case Kind::air:
        return QStringLiteral("ON AIR");
    case Kind::control:
        return L("BEDIENING");
    case Kind::warning:
        return L("LET OP");
    case Kind::error:
        return L("FOUT");
    case Kind::info:
        return QStringLiteral("INFO");
    }
    return {};
}

AppLog& AppLog::shared() {
    static AppLog* instance = new AppLog(); // lives for the whole run
    return *instance;
}

AppLog::AppLog() : writeQueue(Product::bundleIdentifier + QStringLiteral(".log")) {
    QDir().mkpath(PathRoots::logs());
}

QString AppLog::dayFilePath(const QDateTime& moment) {
    return PathRoots::logs() + QStringLiteral("/Vorn Playout ") +
           dayText(moment) + QStringLiteral(".log");
}

QByteArray AppLog::record(const QDateTime& moment, Kind kind, const QString& text) {
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QLatin1Char('\n') + QString(continuationIndent, QLatin1Char(' ')));
    const QString line = timeText(moment) + QStringLiteral("  ") +
                         toString(kind).leftJustified(labelWidth, QLatin1Char(' ')) + QStringLiteral("  ") +
                         body + QLatin1Char('\n');
    return line.toUtf8();
}

void AppLog::log(Kind kind, const QString& text) {
    const QDateTime moment = Clock::now();
    const QByteArray bytes = record(moment, kind, text);
    const QString path = dayFilePath(moment);
    writeQueue.async([path, bytes] { appendToFile(path, bytes); });

    Line line{QUuid::createUuid(), moment, kind, text};
    if (MainThread::isCurrent()) append(std::move(line));
    else MainThread::post([this, line] { append(line); });
}

void AppLog::appendToFile(const QString& path, const QByteArray& bytes) {
    // O_APPEND makes each record one atomic append, also when two processes log at
    // once; the file is only ever created, never replaced.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return; // the in-memory list still has the line
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += n;
    }
    ::close(fd);
}

void AppLog::append(Line line) {
    recentLines.append(std::move(line));
    if (recentLines.size() > maximumLines) recentLines.remove(0, recentLines.size() - maximumLines);
    emit linesChanged();
}

} // namespace vorn
