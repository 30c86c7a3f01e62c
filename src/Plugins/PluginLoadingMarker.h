#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// The file "plugin-loading.txt" in the application-support folder: it names the slot
// whose plug-in code is being loaded or first readied, so a start after a crash in
// that code knows which plug-in to skip.
class PluginLoadingMarker {
public:
    static QString path(); // its folder is made when missing
    static void write(const QUuid& slot); // the 36-character upper-case id, written atomically
    static std::optional<QString> read(); // the text, trimmed; nothing when it cannot be read
    static void remove();
};

} // namespace vorn
