#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// Names an output bus; every group of players plays on its own bus.
enum class BusID { playerA, playerB, cart1, cart2, cart3, cart4, jingles, preview };

QString toString(BusID bus);
std::optional<BusID> busIDFromString(const QString& text);
const QList<BusID>& allBusIDs();
QString displayName(BusID bus); // looked up in the interface language on every read

} // namespace vorn
