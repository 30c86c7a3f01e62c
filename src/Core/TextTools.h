#pragma once

#include <QString>

namespace vorn::TextTools {

// Case- and accent-folded text without a locale ("Café" -> "cafe").
QString fold(const QString& text);
// The match key of a text: folded, non-alphanumerics as separators, one blank between words.
QString key(const QString& text);
// The text without blanks and tabs at either end (line breaks and other space stay).
QString trimBlanksAndTabs(const QString& text);

} // namespace vorn::TextTools
