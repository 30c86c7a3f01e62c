#include "Plugins/PluginJson.h"

#include <QJsonParseError>

namespace vorn {

QByteArray PluginJson::encode(const QJsonDocument& document) {
    // A "/" can only stand inside a string in JSON text, so escaping every one is exact.
    return document.toJson(QJsonDocument::Compact).replace('/', "\\/");
}

std::optional<QJsonDocument> PluginJson::decode(const QByteArray& text) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return document;
}

} // namespace vorn
