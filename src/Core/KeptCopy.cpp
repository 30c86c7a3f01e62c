/*
 * Sets an unreadable file aside under a free name beside the original, so its content survives.
 * moveFile() renames the file itself, copyFile() writes bytes the caller already holds; both log a
 * warning only after they succeeded.
 */
#include "Core/KeptCopy.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"

#include <QFile>
#include <QFileInfo>

namespace vorn::KeptCopy {

namespace {

// A dangling link is something in the way as well.
bool somethingAt(const QString& path) {
    const QFileInfo there(path);
    return there.exists() || there.isSymLink();
}

void tell(const QString& path, const QString& copy) {
    AppLog::shared().log(AppLog::Kind::warning,
                         L("%1 onleesbaar; het oude bestand is bewaard als %2").arg(QFileInfo(path).fileName(), copy));
}

} // namespace

QString name(const QString& original, int number) {
    return number <= 1 ? original + QStringLiteral(".unreadable")
                       : original + QStringLiteral(".unreadable-%1").arg(number);
}

// With the first two names taken, the result ends in ".unreadable-3". The loop ends only when
// taken() returns false.
QString freeName(const QString& original, const std::function<bool(const QString&)>& taken) {
    QString candidate = name(original);
    for (int n = 2; taken(candidate); ++n) candidate = name(original, n);
    return candidate;
}

bool moveFile(const QString& path, QString* reason) {
    // Nothing in the way counts as success, without a log line.
    if (!somethingAt(path)) return true;
    const QString copy = freeName(path, somethingAt);
    QFile file(path);
    // QFile::rename() does not overwrite an existing file, so a name taken since the check makes
    // this fail.
    if (!file.rename(copy)) {
        if (reason) *reason = file.errorString();
        return false;
    }
    tell(path, copy);
    return true;
}

bool copyFile(const QString& path, const QByteArray& bytes) {
    const QString name = freeName(path, somethingAt);
    QFile copy(name);
    // NewOnly: an earlier copy that appeared meanwhile is never written over.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    // The flush brings out errors that buffering hides, such as a full disk; the partial copy is
    // then removed.
    if (copy.write(bytes) != bytes.size() || !copy.flush()) {
        copy.close();
        copy.remove();
        return false;
    }
    tell(path, name);
    return true;
}

} // namespace vorn::KeptCopy
