#pragma once

#include "Audio/Buses/BusID.h"

#include <QString>
#include <compare>
#include <optional>
#include <vector>

namespace vorn {

// Where an effect chain works: the chain of one output bus, or the stream's chain
// just before the encoder. Stored wherever it is stored as its id.
class PluginTarget {
public:
    static PluginTarget bus(BusID id) { return PluginTarget(id); }
    static PluginTarget stream() { return PluginTarget(std::nullopt); }
    // "stream" gives the stream, a bus's raw name that bus, anything else nothing (case-sensitive).
    static std::optional<PluginTarget> fromID(const QString& id);
    // The eight buses in their order, then the stream.
    static const std::vector<PluginTarget>& all();

    bool isStream() const { return !busID; }
    std::optional<BusID> busIdentifier() const { return busID; }
    QString id() const;
    QString displayName() const; // in the interface language in force

    bool operator==(const PluginTarget&) const = default;
    // The order of `all`: the buses first, then the stream.
    std::strong_ordering operator<=>(const PluginTarget& other) const;

private:
    explicit PluginTarget(std::optional<BusID> id) : busID(id) {}
    std::optional<BusID> busID;
};

size_t qHash(const PluginTarget& target, size_t seed = 0);

} // namespace vorn
