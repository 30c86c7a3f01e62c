#pragma once

#include "Surfaces/RecentAddresses.h"

#include <QByteArray>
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
    static constexpr qsizetype addressLimit = 4096; // addresses with wrong PINs kept at once

    // True while the address has given 10 different wrong PINs within the minute that
    // began with the first of them; until that minute is over it gets 401 unchecked.
    bool isLocked(const QString& host, double now);
    // A wrong, non-empty PIN. Giving the same wrong value again does not count: a page
    // that polls with a stale PIN must not lock its own phone out. True when this one
    // locked the address out.
    bool noteWrong(const QString& host, const QString& given, double now);

private:
    struct Tried {
        QSet<QByteArray> digests; // so wrong PINs are not kept as text
    };
    RecentAddresses<Tried> windows{addressLimit}; // by the start of their minute
};

} // namespace vorn
