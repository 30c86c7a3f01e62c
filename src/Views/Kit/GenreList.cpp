/*
 * Builds the genre names for menus by merging a fixed list with the genres found in the library's
 * tracks. A set removes duplicates, and a sort at the end gives the order, since the set has none.
 */
#include "Views/Kit/GenreList.h"

#include "Core/TextTools.h"
#include "Library/Library.h"

#include <QSet>
#include <algorithm>
#include <string_view>
#include <unordered_set>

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
    // Starting from the standard names means that a track with "Rock" adds nothing, while "rock"
    // becomes an entry of its own, as the comparison is exact.
    QSet<QString> names(standard().begin(), standard().end());
    // Tracks share few genre texts: each distinct one becomes a name once, so that the
    // clock editor can read the list on every draw of a large library.
    std::unordered_set<std::string_view> seen;
    for (const LibraryTrack& track : tracks) {
        if (track.isEmpty(LibraryTrack::Text::genre)) continue;
        // insert() reports true just the first time a text is seen, so 500 tracks with the same
        // genre make one call to genre().
        if (seen.insert(track.bytes(LibraryTrack::Text::genre)).second) names.insert(track.genre());
    }
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), TextTools::standardLess);
    return sorted;
}

} // namespace vorn
