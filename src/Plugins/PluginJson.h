#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <optional>

namespace vorn {

// The JSON text of the plug-in settings: compact UTF-8 with every "/" written as
// "\/", the form the stored values have always had; read with or without the backslash.
class PluginJson {
public:
    static QByteArray encode(const QJsonDocument& document);
    static std::optional<QJsonDocument> decode(const QByteArray& text);
};

} // namespace vorn
