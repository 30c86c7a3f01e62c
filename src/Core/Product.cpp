/*
 * Turns the compile-time string literal VORN_VERSION into the program's version text.
 */
#include "Core/Product.h"

namespace vorn::Product {

QString version() { return QStringLiteral(VORN_VERSION); }

} // namespace vorn::Product
