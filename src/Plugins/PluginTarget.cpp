/*
 * Turns the place a chain works on into its stored id, its shown name and its sort position, with
 * an empty busID standing for the stream throughout.
 */
#include "Plugins/PluginTarget.h"

#include "Core/AppLanguage.h"

#include <QHash>

namespace vorn {

std::optional<PluginTarget> PluginTarget::fromID(const QString& id) {
    if (id == QLatin1String("stream")) return stream();
    if (const auto busID = busIDFromString(id)) return bus(*busID);
    return std::nullopt;
}

const std::vector<PluginTarget>& PluginTarget::all() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<PluginTarget> targets = [] {
        std::vector<PluginTarget> list;
        for (const BusID id : allBusIDs()) list.push_back(bus(id));
        list.push_back(stream());
        return list;
    }();
    return targets;
}

QString PluginTarget::id() const { return busID ? toString(*busID) : QStringLiteral("stream"); }

QString PluginTarget::displayName() const { return busID ? vorn::displayName(*busID) : L("Stream (Icecast)"); }

std::strong_ordering PluginTarget::operator<=>(const PluginTarget& other) const {
    // false sorts before true, which puts buses ahead of the stream. Past this line both busIDs
    // are set and can be dereferenced.
    if (isStream() || other.isStream()) return isStream() <=> other.isStream();
    return int(*busID) <=> int(*other.busID);
}

size_t qHash(const PluginTarget& target, size_t seed) {
    // Equal targets feed equal values: 1 for the stream, 0 and the id for a bus.
    return target.isStream() ? ::qHash(1, seed) : ::qHash(target.id(), ::qHash(0, seed));
}

} // namespace vorn
