#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace vorn {

// What a press on a jingle pad does.
enum class JingleMode { toggle, fade, restart, loop };

const std::initializer_list<JingleMode>& allJingleModes();
QString toString(JingleMode mode);
// A text that names no mode reads as toggle.
JingleMode jingleModeFromString(const QString& text);
// The pad menu's caption of a mode, in the interface language.
QString label(JingleMode mode);

// The stored configuration of one jingle pad.
struct JingleSlotConfig {
    std::optional<QUrl> url; // none: an empty pad
    QString title;           // empty: the pad shows its item's title
    int colorIndex = 0;      // into the pad palette, wrapping
    JingleMode mode = JingleMode::toggle;

    QJsonObject toJson() const;
    // Nothing when "title", "colorIndex" or "mode" is missing, or a value has the wrong type.
    static std::optional<JingleSlotConfig> fromJson(const QJsonObject& object);

    bool operator==(const JingleSlotConfig&) const = default;
};

} // namespace vorn
