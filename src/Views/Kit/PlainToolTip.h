#pragma once

#include <QString>

namespace vorn {

// Hover help for outside text (notes, titles, fetched texts): shown exactly as typed, so
// "<b>" stays "<b>" instead of turning the tip bold. Empty for an empty text.
QString plainToolTip(const QString& text);

} // namespace vorn
