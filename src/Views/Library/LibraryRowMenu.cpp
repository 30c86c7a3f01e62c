/*
 * Turns a set of chosen track paths into the tracks a row menu acts on, and those into the menu's
 * entries. target() comes first: it matches the ids against the given rows and keeps the number of
 * ids apart from the matches. entries() then works from that result, the carts and the batch flag
 * alone and builds plain data, no widgets.
 */
#include "Views/Library/LibraryRowMenu.h"

#include "Core/AppLanguage.h"
#include "Library/Library.h"

namespace vorn {

QStringList LibraryRowMenu::Target::paths() const {
    QStringList result;
    result.reserve(tracks.size());
    for (const LibraryTrack& track : tracks) result.append(track.path());
    return result;
}

// The ids are track paths. The rows index library.tracks() without a check, so they must be
// positions in its present list. Going through the rows, not the ids, gives the tracks in row
// order.
LibraryRowMenu::Target LibraryRowMenu::target(const Library& library, const QList<qsizetype>& rows,
                                              const QSet<QString>& ids) {
    Target target;
    // Counts the ids, not the matches: with 3 ids of which 1 is among the rows, chosen is 3 while
    // tracks and urls hold 1 each.
    target.chosen = ids.size();
    if (ids.isEmpty()) return target;
    // Compared as the library keeps the paths, so the rows that are not chosen cost no text.
    QSet<QByteArray> chosen;
    for (const QString& id : ids) chosen.insert(id.toUtf8());
    const QList<LibraryTrack>& tracks = library.tracks();
    for (const qsizetype row : rows) {
        const LibraryTrack& track = tracks[row];
        const std::string_view path = track.bytes(LibraryTrack::Text::path);
        // fromRawData wraps the track's own bytes without a copy. The wrapper serves this one
        // lookup and is not kept, so it cannot outlive them.
        if (!chosen.contains(QByteArray::fromRawData(path.data(), qsizetype(path.size())))) continue;
        target.tracks.append(track);
        target.urls.append(QUrl::fromLocalFile(track.path()));
    }
    return target;
}

QList<LibraryRowMenu::Entry> LibraryRowMenu::entries(const Target& target, const QList<Cart>& carts,
                                                     bool batchRunning) {
    const qsizetype n = target.chosen;
    // Entries gated by `any` need one chosen row, even if no row shows it; those gated by `shown`
    // need a match among the rows.
    const bool any = n > 0;
    const bool shown = !target.urls.isEmpty();
    // The plain label for one row, the counted one from two rows up.
    const auto counted = [n](const char* one, const char* many) { return n < 2 ? L(one) : L(many).arg(n); };
    // A default entry is a divider: no label, not enabled.
    const Entry divider;
    QList<Entry> list;
    list.append({Action::addToPlaylist, L("Toevoegen aan playlist"), {}, shown});
    list.append({Action::addAsNext, L("Toevoegen als volgende"), {}, shown});
    list.append(divider);
    // The entry carries the cart's index, so the list must keep its order until the choice is
    // handled. An active cart stays listed but cannot be chosen.
    for (int i = 0; i < carts.size(); ++i)
        list.append({Action::loadCart, L("Laden in %1").arg(carts[i].name), {}, shown && !carts[i].active, i});
    list.append(divider);
    list.append({Action::editTags, counted("Tags bewerken…", "Tags bewerken (%1 nummers)…"), {}, any});
    list.append({Action::analyzeAll,
                 counted("Alles analyseren: tempo, intro, luidheid", "Alles analyseren: tempo, intro, luidheid (%1 nummers)"),
                 L("Meet in één keer het tempo (BPM), zoekt de intro (alleen muziek) en normaliseert de luidheid. Een BPM "
                   "uit de tag of handmatig blijft staan."),
                 any});
    list.append(divider);
    list.append({Action::normalizeLoudness, counted("Luidheid normaliseren (LUFS)", "Luidheid normaliseren (%1 nummers)"),
                 L("Meet de luidheid en zet het niveau op de doelwaarde uit Instellingen → Playout"), any});
    list.append({Action::category, L("Rubriek"), {}, any});
    list.append({Action::measureBPM, counted("Tempo meten (BPM)", "Tempo meten (%1 nummers)"),
                 L("Een BPM uit de tag of handmatig ingevuld blijft staan"), any});
    list.append({Action::suggestIntros, counted("Intro voorstellen", "Intro voorstellen (%1 nummers)"),
                 L("Zoekt waar de zang inzet. Schatting: luister het na in de audio-editor."), any});
    list.append({Action::fetchInfo, counted("Informatie ophalen", "Informatie ophalen (%1 nummers)"),
                 L("MusicBrainz en Wikipedia: jaar, album, artiest en een korte samenvatting"), any && !batchRunning});
    // Tests the matches, not the count: 3 chosen rows of which 1 is shown still enable it.
    list.append({Action::audioEditor, L("Audio-editor…"), {}, target.urls.size() == 1});
    list.append({Action::resetLastPlayed, counted("Laatst gespeeld wissen", "Laatst gespeeld wissen (%1 nummers)"),
                 L("Het nummer telt daarna voor de generator als 'lang niet gespeeld'"), any});
    list.append({Action::reveal, L("Toon in Bestanden"), {}, shown});
    list.append(divider);
    list.append({Action::remove, L("Uit bibliotheek verwijderen"), {}, any});
    return list;
}

} // namespace vorn
