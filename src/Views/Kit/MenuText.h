#pragma once

#include <QString>

namespace vorn {

// A text shown as it stands on a menu entry or a button: an "&" in a name or a title is
// a character, never the mark of a shortcut letter.
QString menuText(const QString& text);

} // namespace vorn
