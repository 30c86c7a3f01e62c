#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace vorn::KeptCopy {

// The names a copy of an unreadable stored value or file is kept under, beside the
// original: "<original>.unreadable" for the first, "<original>.unreadable-2", "-3", …
QString name(const QString& original, int number = 1);
// The first of those names that `taken` says holds nothing: a copy kept aside never
// replaces an earlier one.
QString freeName(const QString& original, const std::function<bool(const QString&)>& taken);

// Moves what lies at `path` (a file, a FIFO, a link) to its first free name and tells
// the log which copy that is. True when nothing is at `path` any more; otherwise
// `reason` says why the move failed.
bool moveFile(const QString& path, QString* reason = nullptr);
// Writes `bytes` to the first free name beside `path` and tells the log.
bool copyFile(const QString& path, const QByteArray& bytes);

} // namespace vorn::KeptCopy
