/*
 * Turns pad configurations and press modes into their stored form and back, and gives the modes
 * their menu captions. Reading is strict about types but lenient about the mode's word: a wrong
 * type rejects the whole pad, an unknown word becomes toggle.
 */
#include "Playout/Jingles/JingleSlotConfig.h"

#include "Core/AppLanguage.h"

#include <QJsonValue>
#include <cmath>
#include <limits>

namespace vorn {

namespace {

const QString kUrl = QStringLiteral("url"), kTitle = QStringLiteral("title"),
              kColorIndex = QStringLiteral("colorIndex"), kMode = QStringLiteral("mode");

// A JSON number that is a whole number an int can hold.
std::optional<int> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // Tested before the cast, because converting a double outside int's range is undefined. 3.0
    // passes as 3, while 2.5 and 3000000000 give nothing.
    if (!std::isfinite(number) || std::trunc(number) != number ||
        number < double(std::numeric_limits<int>::min()) || number > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(number);
}

} // namespace

const std::initializer_list<JingleMode>& allJingleModes() {
    static const std::initializer_list<JingleMode> modes{JingleMode::toggle, JingleMode::fade,
                                                         JingleMode::restart, JingleMode::loop};
    return modes;
}

// These words are stored and matched by jingleModeFromString, so they stay untranslated. Changing
// one makes pads stored with the old word read as toggle.
QString toString(JingleMode mode) {
    switch (mode) {
    case JingleMode::toggle:
        return QStringLiteral("toggle");
    case JingleMode::fade:
        return QStringLiteral("fade");
    case JingleMode::restart:
        return QStringLiteral("restart");
    case JingleMode::loop:
        return QStringLiteral("loop");
    }
    return QStringLiteral("toggle");
}

JingleMode jingleModeFromString(const QString& text) {
    // The comparison is exact and case-sensitive: "loop" gives loop, "Loop" falls through to
    // toggle.
    for (const JingleMode mode : allJingleModes())
        if (toString(mode) == text) return mode;
    return JingleMode::toggle;
}

QString label(JingleMode mode) {
    switch (mode) {
    case JingleMode::toggle:
        return QStringLiteral("Start/stop");
    case JingleMode::fade:
        return QStringLiteral("Start/fade");
    case JingleMode::restart:
        return L("Herstart");
    case JingleMode::loop:
        return L("Loop");
    }
    return {};
}

QJsonObject JingleSlotConfig::toJson() const {
    QJsonObject object;
    // A pad without a URL gets no key at all, which fromJson reads as empty. The encoded form is
    // what its strict parsing expects.
    if (url) object[kUrl] = QString::fromUtf8(url->toEncoded());
    object[kTitle] = title;
    object[kColorIndex] = colorIndex;
    object[kMode] = toString(mode);
    return object;
}

std::optional<JingleSlotConfig> JingleSlotConfig::fromJson(const QJsonObject& object) {
    JingleSlotConfig config;
    const QJsonValue url = object.value(kUrl);
    if (!url.isUndefined() && !url.isNull()) {
        if (!url.isString()) return std::nullopt;
        // Strict mode refuses a malformed URL instead of repairing it, and the pad is then
        // rejected as a whole.
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        if (!parsed.isValid()) return std::nullopt;
        config.url = parsed;
    }
    const QJsonValue title = object.value(kTitle);
    const QJsonValue mode = object.value(kMode);
    const auto colorIndex = wholeNumber(object.value(kColorIndex));
    if (!title.isString() || !mode.isString() || !colorIndex) return std::nullopt;
    config.title = title.toString();
    config.colorIndex = *colorIndex;
    config.mode = jingleModeFromString(mode.toString());
    return config;
}

} // namespace vorn
