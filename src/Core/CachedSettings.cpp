/*
 * Serves settings from one process-wide map that stays valid until the write count moves. The
 * typed readers fetch raw text through current() and parse it with the parsers of Settings; the
 * fallback covers both a missing key and text that does not parse.
 */
#include "Core/CachedSettings.h"

#include "Core/Settings.h"

#include <QHash>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vorn {

namespace {

struct Cache {
    std::mutex lock;
    uint64_t readAt = 0; // the write count the values were read at, plus one; 0: none yet
    QHash<QString, std::optional<QString>> values;
};

std::optional<QString> current(const QString& key) {
    static Cache* cache = new Cache; // readers may run while the process ends
    std::lock_guard guard(cache->lock);
    // Taken before the file is read: a write counted after this point makes the next call clear
    // the map.
    const uint64_t writes = Settings::writeCount() + 1;
    if (cache->readAt != writes) {
        cache->values.clear();
        cache->readAt = writes;
    }
    auto found = cache->values.find(key);
    // A key without a value is stored as well, as nullopt, so asking again for a missing setting
    // is also just a lookup.
    if (found == cache->values.end()) found = cache->values.insert(key, Settings::text(key));
    return *found;
}

} // namespace

bool CachedSettings::flag(const QString& key, bool fallback) {
    const auto raw = current(key);
    return (raw ? Settings::parseFlag(*raw) : std::nullopt).value_or(fallback);
}

double CachedSettings::number(const QString& key, double fallback) {
    const auto raw = current(key);
    return (raw ? Settings::parseNumber(*raw) : std::nullopt).value_or(fallback);
}

qint64 CachedSettings::integer(const QString& key, qint64 fallback) {
    const auto raw = current(key);
    return (raw ? Settings::parseInteger(*raw) : std::nullopt).value_or(fallback);
}

QString CachedSettings::text(const QString& key, const QString& fallback) { return current(key).value_or(fallback); }

} // namespace vorn
