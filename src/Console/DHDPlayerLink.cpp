/*
 * Stores the links between buses and console faders as a JSON array, reads them back, and fills a
 * list up to one link per bus. decode checks each row by itself and does not look for repeated or
 * absent buses; completed is the step that settles both.
 */
#include "Console/DHDPlayerLink.h"

#include "Core/JsonFields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace vorn {

QList<DHDPlayerLink> DHDPlayerLink::completed(const QList<DHDPlayerLink>& links) {
    QList<DHDPlayerLink> list;
    // The outer loop runs over the buses, not the links, which fixes the order of the result
    // whatever order the links came in.
    for (const BusID bus : allBusIDs()) {
        const auto first = std::find_if(links.begin(), links.end(), [bus](const DHDPlayerLink& link) { return link.bus == bus; });
        list << (first != links.end() ? *first : unlinked(bus));
    }
    return list;
}

QJsonDocument DHDPlayerLink::encode(const QList<DHDPlayerLink>& links) {
    QJsonArray array;
    for (const DHDPlayerLink& link : links) {
        QJsonObject object{{QStringLiteral("bus"), toString(link.bus)},
                           {QStringLiteral("fader"), link.fader},
                           {QStringLiteral("pfl"), link.pfl},
                           {QStringLiteral("channelOnOff"), link.channelOnOff}};
        // The key is left out while the value is unset, so that unset stays distinct from an
        // explicit false in the stored form.
        if (link.byChannel) object.insert(QStringLiteral("byChannel"), *link.byChannel);
        array.append(object);
    }
    return QJsonDocument(array);
}

std::optional<QList<DHDPlayerLink>> DHDPlayerLink::decode(const QJsonDocument& document) {
    if (!document.isArray()) return std::nullopt;
    QList<DHDPlayerLink> links;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject()) return std::nullopt;
        const QJsonObject object = value.toObject();
        JsonFields fields(object);
        const std::optional<BusID> bus = busIDFromString(fields.requiredText(QStringLiteral("bus")));
        DHDPlayerLink link;
        link.fader = fields.requiredWhole(QStringLiteral("fader"));
        link.pfl = fields.requiredFlag(QStringLiteral("pfl"));
        link.channelOnOff = fields.requiredFlag(QStringLiteral("channelOnOff"));
        link.byChannel = fields.optionalFlag(QStringLiteral("byChannel"));
        if (fields.failed || !bus) return std::nullopt;
        link.bus = *bus;
        links.append(link);
    }
    return links;
}

} // namespace vorn
