#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vorn::Dialogs {

// Both questions belong to the window of `over`, the widget they are asked from, and
// open above it, also when that window stays on top; none: a window of their own.

// Modal one-line question: the trimmed text, or nothing when cancelled. Main thread.
std::optional<QString> askText(QWidget* over, const QString& title, const std::optional<QString>& message,
                               const QString& value, const QString& button);
// Modal confirmation: true when the confirming button was chosen. Main thread.
bool confirm(QWidget* over, const QString& title, const std::optional<QString>& message,
             const QString& button);

} // namespace vorn::Dialogs
