#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// The plug-in format: an LV2 plug-in ("lv2") or a VST3 effect ("vst3"), both run in
// our own process.
enum class PluginKind { lv2, vst3 };
QString toString(PluginKind kind);
std::optional<PluginKind> pluginKindFromString(const QString& raw); // exactly "lv2" or "vst3"

// One plug-in that can be added to a chain, as scanning found it. For LV2 `key`
// is the plug-in's URI and `classID` is empty; for VST3 `key` is the bundle's path
// and `classID` the effect class inside it (empty: its first effect class).
struct PluginInfo {
    PluginKind kind = PluginKind::lv2;
    QString key;
    QString classID;
    QString name;
    QString vendor;

    QString id() const;          // "kind|key|classID"
    QString displayName() const; // "name – vendor", or the name alone

    bool operator==(const PluginInfo&) const = default;

    // The stored description object: "kind", "key", "classID", "name", "vendor", all
    // required; anything missing or of another type gives nothing.
    QJsonObject toJson() const;
    static std::optional<PluginInfo> fromJson(const QJsonValue& value);

    // The scan cache "plugins.scanCache": an array of description objects, read whole or not at all.
    static QByteArray encodeList(const QList<PluginInfo>& list);
    static std::optional<QList<PluginInfo>> decodeList(const QByteArray& text);
};

size_t qHash(const PluginInfo& info, size_t seed = 0);

} // namespace vorn
