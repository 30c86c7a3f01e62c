#include "Views/Kit/GenreList.h"

#include "Library/Library.h"

#include <QCollator>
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
        if (!track.isEmpty(LibraryTrack::Text::genre)) names.insert(track.genre());
    QStringList sorted(names.begin(), names.end());
    // Letters without regard to case, runs of digits by value; equal under that order
    // (pop and Pop) falls back to the exact text so the order never depends on hashing.
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(sorted.begin(), sorted.end(), [&collator](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return sorted;
}

} // namespace vorn
