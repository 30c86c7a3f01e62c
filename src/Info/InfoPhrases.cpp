/*
 * Supplies the fixed wording of the information texts as three complete sets, one for each
 * language, and picks one by language code. The sets are filled by position, so their texts must
 * follow the order of the fields in InfoPhrases; all are strings, and two swapped texts would
 * still compile.
 */
#include "Info/InfoPhrases.h"

namespace vorn {

// All three sets are built on the first call and live until the program ends, so callers may keep
// the reference or pointers into it.
const InfoPhrases& InfoPhrases::of(const QString& lang) {
    // Prefixes bring their own trailing space. The two album texts enclose the title: "X" and
    // "1999" give: album “X” (1999).
    static const InfoPhrases dutch{
        QStringLiteral("Uitgebracht in "), QStringLiteral("album “"), QStringLiteral("” ("),
        QStringLiteral("groep uit "), QStringLiteral("uit "), QStringLiteral("genre: "),
        QStringLiteral("Echte naam: "), QStringLiteral("Geboren "), QStringLiteral("Overleden "),
        QStringLiteral("Opgericht "), QStringLiteral("Opgeheven "), QStringLiteral("Leden: "),
        QStringLiteral("Lid van: "), QStringLiteral("Genre: "), QStringLiteral("Platenlabel: "),
        QStringLiteral("Prijzen: "), QStringLiteral("Over "), QStringLiteral("Bron: "), QStringLiteral("nummer")};
    static const InfoPhrases english{
        QStringLiteral("Released in "), QStringLiteral("album “"), QStringLiteral("” ("),
        QStringLiteral("group from "), QStringLiteral("from "), QStringLiteral("genre: "),
        QStringLiteral("Real name: "), QStringLiteral("Born "), QStringLiteral("Died "),
        QStringLiteral("Formed "), QStringLiteral("Disbanded "), QStringLiteral("Members: "),
        QStringLiteral("Member of: "), QStringLiteral("Genre: "), QStringLiteral("Record label: "),
        QStringLiteral("Awards: "), QStringLiteral("About "), QStringLiteral("Source: "), QStringLiteral("song")};
    static const InfoPhrases german{
        QStringLiteral("Erschienen "), QStringLiteral("Album „"), QStringLiteral("“ ("),
        QStringLiteral("Band aus "), QStringLiteral("aus "), QStringLiteral("Genre: "),
        QStringLiteral("Bürgerlicher Name: "), QStringLiteral("Geboren "), QStringLiteral("Gestorben "),
        QStringLiteral("Gegründet "), QStringLiteral("Aufgelöst "), QStringLiteral("Mitglieder: "),
        QStringLiteral("Mitglied von: "), QStringLiteral("Genre: "), QStringLiteral("Plattenlabel: "),
        QStringLiteral("Auszeichnungen: "), QStringLiteral("Über "), QStringLiteral("Quelle: "), QStringLiteral("Lied")};
    // The comparison is exact, so "de-DE" or "EN" ends up with Dutch.
    if (lang == QLatin1String("de")) return german;
    if (lang == QLatin1String("en")) return english;
    return dutch;
}

} // namespace vorn
