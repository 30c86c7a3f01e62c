#pragma once

#include <QString>

namespace vorn::Product {

// Fixed identity of the program: queue labels, keychain service and settings file derive from it.
inline const QString bundleIdentifier = QStringLiteral("nl.vorn.playout");
inline const QString name = QStringLiteral("Vorn Playout");
inline const QString organisation = QStringLiteral("Vorn");
// Where the makers can be reached; public web services that ask clients to name themselves get it.
inline const QString contactAddress = QStringLiteral("https://vorn.nl/playout");
QString version();

} // namespace vorn::Product
