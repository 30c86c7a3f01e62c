#pragma once

#include <QString>

namespace vorn::SaveReport {

// Tells the log that a file the program keeps could not be written: "<path> kan niet
// worden bewaard: <reason>", once per file and reason, and again when a write of that
// file fails after one that succeeded. Any thread.
void failed(const QString& path, const QString& reason);
void succeeded(const QString& path);

} // namespace vorn::SaveReport
