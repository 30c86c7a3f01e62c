#pragma once

#include <QString>
#include <optional>

namespace vorn::Dialogs {

// Modal one-line question: the trimmed text, or nothing when cancelled. Main thread.
std::optional<QString> askText(const QString& title, const std::optional<QString>& message,
                               const QString& value, const QString& button);
// Modal confirmation: true when the confirming button was chosen. Main thread.
bool confirm(const QString& title, const std::optional<QString>& message, const QString& button);

} // namespace vorn::Dialogs
