#pragma once

#include <QString>

class QCollator;

namespace vorn::TextTools {

// Case- and accent-folded text without a locale ("Café" -> "cafe").
QString fold(const QString& text);
// The match key of a text: folded, non-alphanumerics as separators, one blank between words.
QString key(const QString& text);
// The text without blanks and tabs at either end (line breaks and other space stay).
QString trimBlanksAndTabs(const QString& text);

// The file manager's order of names: case-insensitive, digit runs by their value, the
// current locale. One per thread: a collator sets itself up on its first compare.
const QCollator& standardOrder();
// That order as a strict weak ordering: names it counts as equal (rock, Rock) fall back
// to the exact text, so a sort never depends on the input's order.
bool standardLess(const QString& a, const QString& b);

} // namespace vorn::TextTools
