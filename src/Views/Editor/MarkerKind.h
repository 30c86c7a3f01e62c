#pragma once

#include "Core/PlaylistItem.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// The six markers the audio editor places in an item, in the order of the marker table
// and of the Ctrl+1 … Ctrl+6 keys.
enum class MarkerKind { cueIn, fadeIn, intro, startNext, fadeOut, cueOut };

QString toString(MarkerKind kind);
// Exactly the six stored names, letter case included; nothing for anything else.
std::optional<MarkerKind> markerKindFromString(const QString& text);
QList<MarkerKind> allMarkerKinds();
QString label(MarkerKind kind);
QString key(MarkerKind kind); // the digit of its position: "1" … "6"
QColor color(MarkerKind kind);

// Where the marker lies in the item (file time), nothing while it is not set: the end of
// the fade-in counts from cue-in, cue-in is always set.
std::optional<double> position(MarkerKind kind, const PlaylistItem& item);

// Writes the marker at `value` (file time; nothing clears it) into the item. The one rule
// by which the table, the keys and the lanes' marker lines move a marker.
void set(MarkerKind kind, std::optional<double> value, PlaylistItem& item);

} // namespace vorn
