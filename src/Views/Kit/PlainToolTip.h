#pragma once

#include <QString>

namespace vorn {

// Hover help that holds outside text (notes, titles, fetched texts, an encoder's reason, a
// device name) as typed: Qt shows a tooltip that looks like markup as rich text, so such a
// text goes in escaped with its lines kept; every other text goes in unchanged.
QString plainToolTip(const QString& text);

} // namespace vorn
