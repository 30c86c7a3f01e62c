#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace vorn {

// The remote's PIN rules: a compare that takes the same time wherever the texts differ,
// and the lock-out of an address that tries many different PINs. Used on the server's thread.
class RemotePin {
public:
    static bool matches(const QString& given, const QString& pin);

    static constexpr int attemptsPerMinute = 10;
    static constexpr double lockSeconds = 60.0;

    // True while the address has given 10 different wrong PINs within the minute that
    // began with the first of them; until that minute is over it gets 401 unchecked.
    bool isLocked(const QString& host, double now);
    // A wrong, non-empty PIN. Giving the same wrong value again does not count: a page
    // that polls with a stale PIN must not lock its own phone out.
    void noteWrong(const QString& host, const QString& given, double now);

private:
    struct Window {
        double start = 0;
        QSet<QByteArray> tried; // digests, so wrong PINs are not kept as text
    };
    void expire(double now);

    QHash<QString, Window> windows;
};

} // namespace vorn
