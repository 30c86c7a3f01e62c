/*
 * Translates mappings between their stored JSON form and the DHDMapping struct, and the input
 * kinds between enum, stored text and interface label. The stored text of a kind comes from one
 * switch, and the way back searches that switch through the list of kinds. A new kind therefore
 * needs an entry in that list as well as in both switches.
 */
#include "Console/DHDMapping.h"

#include "Core/AppLanguage.h"
#include "Core/JsonFields.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vorn {

// An unknown text stays in `source` unchanged, so `encode` writes it back as it was read.
DHDMapping::Source DHDMapping::sourceKind() const {
    return source ? sourceFromString(*source).value_or(Source::logic) : Source::logic;
}

QString DHDMapping::toString(Source source) {
    switch (source) {
    case Source::logic: return QStringLiteral("logic");
    case Source::faderstart: return QStringLiteral("faderstart");
    case Source::pfl: return QStringLiteral("pfl");
    case Source::on: return QStringLiteral("on");
    }
    // Reached only by a value outside the enum; the result is a null string.
    return {};
}

std::optional<DHDMapping::Source> DHDMapping::sourceFromString(const QString& text) {
    for (const Source source : allSources())
        if (toString(source) == text) return source;
    return std::nullopt;
}

const QList<DHDMapping::Source>& DHDMapping::allSources() {
    static const QList<Source> sources{Source::logic, Source::faderstart, Source::pfl, Source::on};
    return sources;
}

QString DHDMapping::label(Source source) {
    switch (source) {
    case Source::logic: return L("Logic");
    case Source::faderstart: return L("Faderstart");
    case Source::pfl: return L("PFL-toets");
    case Source::on: return L("Kanaal aan");
    }
    return {};
}

QJsonDocument DHDMapping::encode(const QList<DHDMapping>& mappings) {
    QJsonArray array;
    for (const DHDMapping& mapping : mappings) {
        QJsonObject object{{QStringLiteral("id"), JsonFields::idText(mapping.id)},
                           {QStringLiteral("logic"), mapping.logic},
                           {QStringLiteral("onAction"), mapping.onAction},
                           {QStringLiteral("offAction"), mapping.offAction}};
        // With no source the key is left out of the object altogether.
        if (mapping.source) object.insert(QStringLiteral("source"), *mapping.source);
        array.append(object);
    }
    return QJsonDocument(array);
}

// An empty array gives an empty list, which differs from none: none means that the document could
// not be read as a whole.
std::optional<QList<DHDMapping>> DHDMapping::decode(const QJsonDocument& document) {
    if (!document.isArray()) return std::nullopt;
    QList<DHDMapping> mappings;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject()) return std::nullopt;
        const QJsonObject object = value.toObject();
        JsonFields fields(object);
        DHDMapping mapping;
        mapping.id = fields.requiredID(QStringLiteral("id"));
        mapping.logic = fields.requiredWhole(QStringLiteral("logic"));
        mapping.onAction = fields.requiredText(QStringLiteral("onAction"));
        mapping.offAction = fields.requiredText(QStringLiteral("offAction"));
        mapping.source = fields.optionalText(QStringLiteral("source"));
        // Checked once after all five reads; one bad row discards the rows already decoded too.
        if (fields.failed) return std::nullopt;
        mappings.append(mapping);
    }
    return mappings;
}

} // namespace vorn
