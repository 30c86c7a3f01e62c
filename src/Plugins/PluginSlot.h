#pragma once

#include "Plugins/PluginInfo.h"
#include "Plugins/PluginTarget.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <map>
#include <optional>
#include <vector>

namespace vorn {

// One position in an effect chain: the plug-in it holds, whether it is bypassed,
// and the plug-in's saved state bytes (opaque: only the plug-in reads them).
struct PluginSlot {
    QUuid id;
    PluginInfo info;
    bool bypass = false;
    std::optional<QByteArray> state;
    std::optional<QByteArray> controllerState; // VST3 only: the edit controller's own state
    // Off after its plug-in ended a run while loading: not loaded until switched on again.
    bool enabled = true;

    bool operator==(const PluginSlot&) const = default;

    // The stored slot object: "id" (upper-case UUID), "info", "bypass", then "state" and
    // "controllerState" in Base64 only when present, and "enabled" only when false (a
    // slot stored without it is on).
    QJsonObject toJson() const;
    static std::optional<PluginSlot> fromJson(const QJsonValue& value);

    static QString idText(const QUuid& id); // 36 upper-case characters
};

// The chains of the targets that have one, in processing order.
using PluginChains = std::map<PluginTarget, std::vector<PluginSlot>>;

// The stored form of the chains, "plugins.chains": one object member per target id.
class PluginChainStore {
public:
    static constexpr size_t maximumSlots = 8;
    static QByteArray encode(const PluginChains& chains);
    // Members that name no target are dropped and chains are cut to 8 slots; anything
    // else that does not decode makes the whole value unreadable (nothing).
    static std::optional<PluginChains> decode(const QByteArray& text);
    static std::optional<PluginChains> fromDocument(const QJsonDocument& document);
};

} // namespace vorn
