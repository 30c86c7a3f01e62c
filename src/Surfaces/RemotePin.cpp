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

void RemotePin::expire(double now) {
    for (auto it = windows.begin(); it != windows.end();) {
        if (now - it->start >= lockSeconds) it = windows.erase(it);
        else ++it;
    }
}

bool RemotePin::isLocked(const QString& host, double now) {
    expire(now);
    const auto found = windows.constFind(host);
    return found != windows.constEnd() && found->tried.size() >= attemptsPerMinute;
}

void RemotePin::noteWrong(const QString& host, const QString& given, double now) {
    if (given.isEmpty()) return;
    expire(now);
    auto found = windows.find(host);
    if (found == windows.end()) found = windows.insert(host, Window{now, {}});
    if (found->tried.size() >= attemptsPerMinute) return;
    found->tried.insert(QCryptographicHash::hash(given.toUtf8(), QCryptographicHash::Sha256));
}

} // namespace vorn
