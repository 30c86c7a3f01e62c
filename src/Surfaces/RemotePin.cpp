#include "Surfaces/RemotePin.h"

#include <QCryptographicHash>

namespace vorn {

bool RemotePin::matches(const QString& given, const QString& pin) {
    // Every byte of the longer text is visited and differences are gathered without a
    // branch, so the time does not tell how much of a guess was right.
    const QByteArray a = given.toUtf8();
    const QByteArray b = pin.toUtf8();
    const qsizetype length = std::max(a.size(), b.size());
    unsigned difference = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned x = i < a.size() ? quint8(a[i]) : 0u;
        const unsigned y = i < b.size() ? quint8(b[i]) : 0u;
        difference |= x ^ y;
    }
    return difference == 0;
}

bool RemotePin::isLocked(const QString& host, double now) {
    windows.dropOlderThan(lockSeconds, now);
    const auto* window = windows.find(host);
    return window && window->value.digests.size() >= attemptsPerMinute;
}

bool RemotePin::noteWrong(const QString& host, const QString& given, double now) {
    if (given.isEmpty()) return false;
    windows.dropOlderThan(lockSeconds, now);
    QSet<QByteArray>& tried = windows.entry(host, now).value.digests;
    if (tried.size() >= attemptsPerMinute) return false;
    tried.insert(QCryptographicHash::hash(given.toUtf8(), QCryptographicHash::Sha256));
    return tried.size() == attemptsPerMinute;
}

} // namespace vorn
