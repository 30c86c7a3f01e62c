#pragma once

#include "Core/Settings.h"

#include <QJsonDocument>
#include <QString>
#include <optional>

namespace vorn {

// A JSON-valued setting whose value, when it cannot be read, is kept aside rather than
// lost. The owner reads it once at start; before its first store it calls keepAside(),
// which puts a value that did not read under the first free "<key>.unreadable",
// "<key>.unreadable-2", … with a log line that names that key.
class KeptSetting {
public:
    // `what` names the value in the log line: a Dutch source text ("Plugin-ketens"),
    // translated when the line is written.
    KeptSetting(QString key, const char* what) : key(std::move(key)), what(what) {}

    // The owner's decoding of the stored document; nothing when the key is absent, and
    // nothing when its value is no JSON, too long to be one (Settings::json) or does
    // not decode: its text is then held for keepAside().
    template <typename Decode> auto read(Decode decode) -> decltype(decode(QJsonDocument())) {
        if (!Settings::contains(key)) return std::nullopt;
        if (const std::optional<QJsonDocument> document = Settings::json(key))
            if (auto value = decode(*document)) return value;
        held = Settings::text(key).value_or(QString());
        return std::nullopt;
    }
    void keepAside();

private:
    QString key;
    const char* what;
    std::optional<QString> held;
};

} // namespace vorn
