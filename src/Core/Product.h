#pragma once

#include <QString>

namespace vorn::Product {

// Fixed identity of the program: queue labels, keychain service and settings file derive from it.
inline const QString bundleIdentifier = QStringLiteral("nl.vorn.playout");
inline const QString name = QStringLiteral("Vorn Playout");
inline const QString organisation = QStringLiteral("Vorn");
QString version();

} // namespace vorn::Product
