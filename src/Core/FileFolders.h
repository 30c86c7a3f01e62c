#pragma once

#include <QString>

namespace vorn {

// Where a file panel starts: the folder last chosen in a panel for the same kind of file
// during this run, else the user's music folder (else the home folder), never "/". Main
// thread only.
class FileFolders {
public:
    static inline const QString audio = QStringLiteral("audio");
    static inline const QString playlist = QStringLiteral("playlist");
    static inline const QString exported = QStringLiteral("export");

    static QString start(const QString& kind);
    // A chosen file or folder: a file counts by the folder it is in.
    static void remember(const QString& kind, const QString& chosen);
};

} // namespace vorn
