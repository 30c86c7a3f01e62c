#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

// Shows local files selected in the desktop's file manager ("Toon in Bestanden"):
// the file manager's ShowItems call on the session bus, or else the first one's folder
// opened. Anything but an existing local path is left alone: a file manager cannot show
// a web address. Never waits for the file manager.
class FileReveal {
public:
    FileReveal() = delete;
    static void show(const QString& path);
    // Several files at once, in one call to the file manager; the others are left out.
    static void show(const QStringList& paths);
};

} // namespace vorn
