#pragma once

#include <QString>

namespace vorn {

// Settings as the code that reads them at display rate or on every tick sees them.
// Settings builds a QSettings per read, which asks the file system whether the file
// changed; these read a key from the file once and again only after the program wrote
// or removed a setting (Settings::writeCount()), so a read in between is a lock and a
// lookup. A hand edit of the file while the program runs is seen after the program's
// next write. The same parsing rules as Settings. Any thread but a real-time one.
class CachedSettings {
public:
    static bool flag(const QString& key, bool fallback);
    static double number(const QString& key, double fallback);
    static qint64 integer(const QString& key, qint64 fallback);
    static QString text(const QString& key, const QString& fallback);
};

} // namespace vorn
