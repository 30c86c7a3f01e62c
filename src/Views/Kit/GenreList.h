#pragma once

#include "Library/LibraryTrack.h"

#include <QList>
#include <QStringList>

namespace vorn {

// The genre names offered in every genre menu.
class GenreList {
public:
    GenreList() = delete;

    static const QStringList& standard(); // the 39 fixed names, in their own order
    // The standard names and every non-empty genre of the library, exactly as spelled,
    // sorted as a file browser sorts names. Computed anew on every read.
    static QStringList all();
    static QStringList all(const QList<LibraryTrack>& tracks);
};

} // namespace vorn
