/*
 * Converts effect chains to and from their stored JSON. Writing goes from PluginChainStore::encode
 * through each slot's toJson; reading runs decode, fromDocument and PluginSlot::fromJson in turn.
 * Reading is strict: a damaged slot yields nothing, and that result travels up until the whole
 * value is refused, so no partly read chain comes back.
 */
#include "Plugins/PluginSlot.h"

#include "Plugins/PluginJson.h"

#include <QJsonArray>

namespace vorn {

namespace {

// The length test is needed beside the decoder's own check: "QUI=" gives the two bytes AB, while
// "QUI", without its padding, is refused here.
std::optional<QByteArray> fromBase64(const QJsonValue& value) {
    // Standard Base64 only: padded to whole groups of four, nothing else in between.
    if (!value.isString() || value.toString().size() % 4 != 0) return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return *result;
}

} // namespace

// QUuid writes lower-case digits, so the stored form needs the conversion.
QString PluginSlot::idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QJsonObject PluginSlot::toJson() const {
    QJsonObject object{{QStringLiteral("id"), idText(id)},
                       {QStringLiteral("info"), info.toJson()},
                       {QStringLiteral("bypass"), bypass}};
    if (state) object.insert(QStringLiteral("state"), QString::fromLatin1(state->toBase64()));
    if (controllerState)
        object.insert(QStringLiteral("controllerState"), QString::fromLatin1(controllerState->toBase64()));
    if (!enabled) object.insert(QStringLiteral("enabled"), false);
    return object;
}

std::optional<PluginSlot> PluginSlot::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue idValue = object.value(QLatin1String("id"));
    const QJsonValue bypassValue = object.value(QLatin1String("bypass"));
    if (!idValue.isString() || !bypassValue.isBool()) return std::nullopt;
    const QString idString = idValue.toString();
    // Unreadable text comes back as a null id, not as an error, and the form in braces is accepted
    // too; its 38 characters fail the length test below.
    const QUuid id = QUuid::fromString(idString);
    // Only the plain 36-character form, in either case (the all-zero id is a UUID too).
    if (idString.size() != 36 || (id.isNull() && idString != QLatin1String("00000000-0000-0000-0000-000000000000")))
        return std::nullopt;
    auto info = PluginInfo::fromJson(object.value(QLatin1String("info")));
    if (!info) return std::nullopt;
    PluginSlot slot{id, std::move(*info), bypassValue.toBool(), std::nullopt, std::nullopt};
    // Both entries point into slot, so the loop fills its fields directly and treats the two
    // alike.
    const std::pair<const char*, std::optional<QByteArray>*> stateMembers[] = {
        {"state", &slot.state}, {"controllerState", &slot.controllerState}};
    for (const auto& [member, field] : stateMembers) {
        // Only a missing key means no state; a key holding JSON null fails in fromBase64 and
        // refuses the slot.
        if (!object.contains(QLatin1String(member))) continue;
        auto bytes = fromBase64(object.value(QLatin1String(member)));
        if (!bytes) return std::nullopt;
        *field = std::move(*bytes);
    }
    if (object.contains(QLatin1String("enabled"))) {
        const QJsonValue enabledValue = object.value(QLatin1String("enabled"));
        if (!enabledValue.isBool()) return std::nullopt;
        slot.enabled = enabledValue.toBool();
    }
    return slot;
}

QByteArray PluginChainStore::encode(const PluginChains& chains) {
    QJsonObject object;
    for (const auto& [target, chainSlots] : chains) {
        QJsonArray array;
        for (const PluginSlot& slot : chainSlots) array.append(slot.toJson());
        object.insert(target.id(), array);
    }
    return PluginJson::encode(QJsonDocument(object));
}

std::optional<PluginChains> PluginChainStore::decode(const QByteArray& text) {
    const auto document = PluginJson::decode(text);
    return document ? fromDocument(*document) : std::nullopt;
}

std::optional<PluginChains> PluginChainStore::fromDocument(const QJsonDocument& document) {
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    PluginChains chains;
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (!member.value().isArray()) return std::nullopt;
        std::vector<PluginSlot> chainSlots;
        for (const QJsonValue& value : member.value().toArray()) {
            auto slot = PluginSlot::fromJson(value);
            if (!slot) return std::nullopt;
            chainSlots.push_back(std::move(*slot));
        }
        // Looked up only after the slots were read, so a damaged slot under an unknown target id
        // still refuses the whole value.
        const auto target = PluginTarget::fromID(member.key());
        if (!target) continue;
        // A chain of ten loses its last two here; all ten had to decode first.
        if (chainSlots.size() > maximumSlots) chainSlots.resize(maximumSlots);
        chains[*target] = std::move(chainSlots);
    }
    return chains;
}

} // namespace vorn
