#include "Views/Kit/GenreList.h"

#include "Core/TextTools.h"
#include "Library/Library.h"

#include <QSet>
#include <algorithm>

namespace vorn {

const QStringList& GenreList::standard() {
    static const QStringList names{
        "Pop",       "Rock",          "Dance",          "Electronic",      "House",     "Hip-Hop",
        "R&B",       "Soul",          "Funk",           "Disco",           "Jazz",      "Blues",
        "Country",   "Folk",          "Singer-Songwriter", "Alternative",  "Indie",     "Metal",
        "Hard Rock", "Punk",          "Reggae",         "Latin",           "Klassiek",  "Soundtrack",
        "Easy Listening", "Nederlandstalig", "Levenslied", "Schlager",     "Oldies",    "Top 40",
        "Kerst",     "Kinder",        "Jingle",         "Tune",            "Commercial", "Promo",
        "Bed",       "Spoken Word",   "Nieuws"};
    return names;
}

QStringList GenreList::all() { return all(Library::shared().tracks()); }

QStringList GenreList::all(const QList<LibraryTrack>& tracks) {
    QSet<QString> names(standard().begin(), standard().end());
    for (const LibraryTrack& track : tracks)
        if (!track.genre.isEmpty()) names.insert(track.genre);
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), TextTools::standardLess);
    return sorted;
}

} // namespace vorn
