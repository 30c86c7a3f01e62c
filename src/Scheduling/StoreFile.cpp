/*
 * Reads and writes a store's file so that content which gave nothing is put aside before a write
 * can replace it. A failed read or keepAside() notes in `aside` what has to be done and tries it
 * at once. writeDocument() settles what is still open first and writes nothing when that fails.
 */
#include "Scheduling/StoreFile.h"

#include "Core/KeptCopy.h"
#include "Library/TrackDatabase.h"
#include "Playout/Stored/PlaylistFile.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace vorn {

namespace StoredDate {

namespace {
// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double referenceOffset = 978307200;
} // namespace

double seconds(const QDateTime& moment) {
    return double(moment.toMSecsSinceEpoch()) / 1000.0 - referenceOffset;
}

QDateTime moment(double seconds) {
    // Rounded, not cut: the sum in doubles can land just below a whole millisecond. 0.5 becomes
    // 978307200500.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((seconds + referenceOffset) * 1000.0)));
}

} // namespace StoredDate

StoreFileAccess::StoreFileAccess(const QString& name)
    : filePath(QFileInfo(TrackDatabase::fileURL().toLocalFile()).dir().filePath(name)) {}

std::optional<QByteArray> StoreFileAccess::readBytes() {
    auto bytes = PlaylistFile::readRegularFile(filePath);
    if (bytes) return bytes;
    const QFileInfo there(filePath);
    // exists() follows a link, so a dangling one needs the second test. A file that is simply
    // missing leaves nothing pending.
    if (there.exists() || there.isSymLink()) {
        // No copy can be read from it (no access, a FIFO, a folder): it is moved aside whole.
        unreadable = true;
        aside = Aside::move;
        putAside();
    }
    return std::nullopt;
}

void StoreFileAccess::keepAside(const QByteArray& bytes) {
    unreadable = true;
    aside = Aside::copy;
    // Held so that a later retry still has the bytes that were read.
    asideBytes = bytes;
    putAside();
}

bool StoreFileAccess::putAside() {
    switch (aside) {
    case Aside::nothing:
        return true;
    case Aside::move:
        if (!KeptCopy::moveFile(filePath)) return false;
        break;
    case Aside::copy:
        if (!KeptCopy::copyFile(filePath, asideBytes)) return false;
        break;
    }
    // Reached only on success; a failed move or copy has returned with both fields intact.
    aside = Aside::nothing;
    asideBytes.clear();
    return true;
}

bool StoreFileAccess::writeDocument(const QJsonDocument& document) {
    if (!putAside()) return false;
    return PlaylistFile::writeAtomically(filePath, document.toJson(QJsonDocument::Indented));
}

} // namespace vorn
