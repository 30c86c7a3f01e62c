#pragma once

#include "Audio/Buses/BusID.h"

#include <QJsonDocument>
#include <QList>
#include <optional>

namespace vorn {

// One output bus tied to the console fader (or export channel) that carries it.
struct DHDPlayerLink {
    BusID bus = BusID::playerA;
    int fader = 0; // counted from 1, or the channel number when byChannel; 0: not linked
    bool pfl = true;           // the fader's PFL follows the player's pre-fade listening
    bool channelOnOff = false; // the channel is on while the player plays or is paused
    std::optional<bool> byChannel;

    // The link a bus has until the user links it.
    static DHDPlayerLink unlinked(BusID bus) { return DHDPlayerLink{bus}; }
    // One link per bus in bus order: each bus keeps its first link, a bus without one
    // gets the unlinked one, further links of a bus are dropped.
    static QList<DHDPlayerLink> completed(const QList<DHDPlayerLink>& links);

    static QJsonDocument encode(const QList<DHDPlayerLink>& links);
    static std::optional<QList<DHDPlayerLink>> decode(const QJsonDocument& document);

    friend bool operator==(const DHDPlayerLink&, const DHDPlayerLink&) = default;
};

} // namespace vorn
