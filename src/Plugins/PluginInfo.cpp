/*
 * Turns plug-in descriptions into ids, display text, JSON and hashes, and reads the JSON back
 * strictly. The list functions go through toJson and fromJson for each entry and leave the text
 * itself to PluginJson.
 */
#include "Plugins/PluginInfo.h"

#include "Plugins/PluginJson.h"

#include <QHash>
#include <QJsonDocument>

namespace vorn {

// These words are part of ids and stored JSON, so pluginKindFromString must know the same ones.
QString toString(PluginKind kind) {
    return kind == PluginKind::lv2 ? QStringLiteral("lv2") : QStringLiteral("vst3");
}

std::optional<PluginKind> pluginKindFromString(const QString& raw) {
    if (raw == QLatin1String("lv2")) return PluginKind::lv2;
    if (raw == QLatin1String("vst3")) return PluginKind::vst3;
    return std::nullopt;
}

// classID keeps its separator when empty: an LV2 plug-in with key urn:x gives lv2|urn:x|.
QString PluginInfo::id() const { return toString(kind) + u'|' + key + u'|' + classID; }

QString PluginInfo::displayName() const {
    return vendor.isEmpty() ? name : name + QStringLiteral(" – ") + vendor;
}

QJsonObject PluginInfo::toJson() const {
    return {{QStringLiteral("kind"), toString(kind)},
            {QStringLiteral("key"), key},
            {QStringLiteral("classID"), classID},
            {QStringLiteral("name"), name},
            {QStringLiteral("vendor"), vendor}};
}

std::optional<PluginInfo> PluginInfo::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    // Checked first because toString turns a value of another type into an empty string without
    // complaint. An empty string itself passes.
    for (const char* member : {"kind", "key", "classID", "name", "vendor"})
        if (!object.value(QLatin1String(member)).isString()) return std::nullopt;
    const auto kind = pluginKindFromString(object.value(QLatin1String("kind")).toString());
    if (!kind) return std::nullopt;
    return PluginInfo{*kind, object.value(QLatin1String("key")).toString(),
                      object.value(QLatin1String("classID")).toString(),
                      object.value(QLatin1String("name")).toString(),
                      object.value(QLatin1String("vendor")).toString()};
}

QByteArray PluginInfo::encodeList(const QList<PluginInfo>& list) {
    QJsonArray array;
    for (const PluginInfo& info : list) array.append(info.toJson());
    return PluginJson::encode(QJsonDocument(array));
}

std::optional<QList<PluginInfo>> PluginInfo::decodeList(const QByteArray& text) {
    const auto document = PluginJson::decode(text);
    if (!document || !document->isArray()) return std::nullopt;
    QList<PluginInfo> list;
    for (const QJsonValue& value : document->array()) {
        auto info = fromJson(value);
        // One bad entry drops the whole list: three entries with a faulty second give nothing,
        // while an empty array gives an empty list.
        if (!info) return std::nullopt;
        list.append(std::move(*info));
    }
    return list;
}

size_t qHash(const PluginInfo& info, size_t seed) {
    // Equal infos must hash alike, so nothing may go in here that operator== does not compare.
    return qHashMulti(seed, toString(info.kind), info.key, info.classID, info.name, info.vendor);
}

} // namespace vorn
