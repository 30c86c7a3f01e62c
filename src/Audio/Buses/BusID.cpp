/*
 * Translates buses to fixed identifiers, back again, and to names for the interface.
 * busIDFromString has no table of its own: it tries toString on each entry of allBusIDs, so a new
 * bus needs a case in both switches and a place in that list. The identifiers serve as JSON keys
 * in BusRoute, so changing one makes stored settings for that bus unreadable.
 */
#include "Audio/Buses/BusID.h"

#include "Core/AppLanguage.h"

namespace vorn {

QString toString(BusID bus) {
    switch (bus) {
    case BusID::playerA:
        return QStringLiteral("playerA");
    case BusID::playerB:
        return QStringLiteral("playerB");
    case BusID::cart1:
        return QStringLiteral("cart1");
    case BusID::cart2:
        return QStringLiteral("cart2");
    case BusID::cart3:
        return QStringLiteral("cart3");
    case BusID::cart4:
        return QStringLiteral("cart4");
    case BusID::jingles:
        return QStringLiteral("jingles");
    case BusID::preview:
        return QStringLiteral("preview");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<BusID> busIDFromString(const QString& text) {
    // The match is exact, including case: "playerA" is found, "PlayerA" is not.
    for (BusID bus : allBusIDs())
        if (toString(bus) == text) return bus;
    return std::nullopt;
}

const QList<BusID>& allBusIDs() {
    // A bus left out here would still be written by toString but not recognised when read back.
    static const QList<BusID> all{BusID::playerA, BusID::playerB, BusID::cart1,   BusID::cart2,
                                  BusID::cart3,   BusID::cart4,   BusID::jingles, BusID::preview};
    return all;
}

QString displayName(BusID bus) {
    switch (bus) {
    case BusID::playerA:
        return L("Player A");
    case BusID::playerB:
        return L("Player B");
    case BusID::cart1:
        return L("Cart 1");
    case BusID::cart2:
        return L("Cart 2");
    case BusID::cart3:
        return L("Cart 3");
    case BusID::cart4:
        return L("Cart 4");
    case BusID::jingles:
        return L("Jingles");
    case BusID::preview:
        return L("PFL / preview (editor)");
    }
    return {};
}

} // namespace vorn
