#pragma once

#include "Library/LibraryTrack.h"

#include <QList>
#include <QUuid>

namespace vorn {

// The tracks the library window hands to the batch tag editor, under an id of its own.
struct TagEditRequest {
    QUuid id;
    QList<LibraryTrack> tracks;
    static TagEditRequest of(QList<LibraryTrack> tracks) { return {QUuid::createUuid(), std::move(tracks)}; }
};

} // namespace vorn
