#pragma once

#include "Core/PlaylistItem.h"
#include "Playout/Jingles/JingleSlotConfig.h"
#include "Playout/Station/Station.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace vorn {

// What a cart deck holds in the saved state, and whether it loops.
struct Station::CartConfig {
    std::optional<QUrl> url; // none: an empty cart
    bool loop = false;

    QJsonObject toJson() const;
    // Nothing when "loop" is missing or a value has the wrong type.
    static std::optional<CartConfig> fromJson(const QJsonObject& object);
    bool operator==(const CartConfig&) const = default;
};

// The contents of "state.json": the running playlist, the four carts and the jingle
// pads. Read as a whole: a required key missing, a value of the wrong type or one
// unreadable item, and nothing of the file is used.
struct Station::SavedState {
    QList<PlaylistItem> playlist;
    QList<CartConfig> carts;
    QList<JingleSlotConfig> jingles; // the pads of the page on view, in pad order
    std::optional<QList<QList<JingleSlotConfig>>> jinglePages;
    std::optional<QStringList> jinglePageNames;
    std::optional<int> jinglePage;
    QList<OwedHistoryRow> historyToWrite; // written only when it holds rows

    QJsonObject toJson() const;
    static std::optional<SavedState> fromJson(const QJsonObject& object);
    // The file's bytes: pretty-printed, the keys of every object sorted.
    QByteArray encode() const;
    // A leading byte order mark is skipped; nothing when the text is no readable state.
    static std::optional<SavedState> decode(const QByteArray& bytes);

    bool operator==(const SavedState&) const = default;
};

} // namespace vorn
