<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>BPM %1</source><translation>BPM %1</translation></message>
    <message><source>Nog geen BPM</source><translation>No BPM yet</translation></message>
    <message><source>Nog niet gespeeld</source><translation>Not played yet</translation></message>
    <message><source>%1 keer gespeeld</source><translation>Played %1 times</translation></message>
    <message><source>Dubbelklik = tags bewerken · rechtermuisklik = playlist, audio-editor · sleep naar playlist, cart of jingle</source><translation>Double-click = edit tags · right-click = playlist, audio editor · drag to playlist, cart or jingle</translation></message>
    <message numerus="yes"><source>%n nummers · %1</source><translation><numerusform>%n track · %1</numerusform><numerusform>%n tracks · %1</numerusform></translation></message>
    <message><source>· %1 geselecteerd</source><translation>· %1 selected</translation></message>
    <message><source>Zoek in bibliotheek: titel, artiest, genre, album, jaar…</source><translation>Search library: title, artist, genre, album, year…</translation></message>
    <message><source>Importeren…</source><translation>Import…</translation></message>
    <message><source>Mappen automatisch bewaken</source><translation>Watch folders automatically</translation></message>
    <message><source>Laatst gespeeld wissen voor alle nummers?</source><translation>Clear last played for all tracks?</translation></message>
    <message><source>Alle nummers tellen daarna voor de generator als 'lang niet gespeeld'. Het aantal keer gespeeld en de speellijst blijven staan.</source><translation>Every track then counts as 'not played for a long time' for the generator. Play counts and the played list stay.</translation></message>
    <message numerus="yes"><source>%n dubbele nummers verwijderen?</source><translation><numerusform>Remove %n duplicate track?</numerusform><numerusform>Remove %n duplicate tracks?</numerusform></translation></message>
    <message><source>Per nummer blijft één versie over: bij voorkeur een bestaand bestand met cue-punten, anders de oudste. Kies 'Ook bestanden' om de overige bestanden naar de Prullenmand te verplaatsen (terug te halen); anders worden ze alleen uit de bibliotheek gehaald.</source><translation>One version of each track stays: preferably an existing file with cue points, otherwise the oldest. Choose 'Also files' to move the other files to the Trash (they can be restored); otherwise they are only taken out of the library.</translation></message>
    <message><source>Alleen uit bibliotheek</source><translation>Library only</translation></message>
    <message><source>Ook bestanden naar Prullenmand</source><translation>Also move files to Trash</translation></message>
    <message numerus="yes"><source>%n ontbrekende nummers uit de bibliotheek verwijderen?</source><translation><numerusform>Remove %n missing track from the library?</numerusform><numerusform>Remove %n missing tracks from the library?</numerusform></translation></message>
    <message><source>De bestanden zijn nu niet te vinden (bijvoorbeeld op een schijf die niet is aangesloten). Cue-punten, opmerkingen en het aantal keer gespeeld gaan verloren.</source><translation>The files cannot be found right now (for example on a drive that is not connected). Cue points, notes and play counts will be lost.</translation></message>
    <message><source>Database exporteren als CSV</source><translation>Export database as CSV</translation></message>
    <message><source>Database-backup bewaren</source><translation>Save database backup</translation></message>
    <message><source>SQLite-databases (*.sqlite)</source><translation>SQLite databases (*.sqlite)</translation></message>
    <message><source>Alle nummers (%1)</source><translation>All tracks (%1)</translation></message>
    <message><source>Laatste 7 dagen</source><translation>Last 7 days</translation></message>
    <message><source>Met cue-punten</source><translation>With cue points</translation></message>
    <message><source>Dubbelen (%1)</source><translation>Duplicates (%1)</translation></message>
    <message><source>Ontbrekend (%1)</source><translation>Missing (%1)</translation></message>
    <message><source>Rubrieken</source><translation>Categories</translation></message>
    <message><source>Muziek zonder BPM (%1)</source><translation>Music without BPM (%1)</translation></message>
    <message><source>Genres</source><translation>Genres</translation></message>
    <message><source>Mappen</source><translation>Folders</translation></message>
    <message><source>Toon in Bestanden</source><translation>Show in Files</translation></message>
    <message><source>Map niet meer bewaken</source><translation>Stop watching folder</translation></message>
    <message><source>Tags bewerken</source><translation>Edit tags</translation></message>
    <message><source>Alleen velden die je wijzigt worden aangepast. Maak een veld leeg en typ niets om het ongewijzigd te laten.</source><translation>Only fields you change are updated. Leave a field empty to keep it unchanged.</translation></message>
    <message><source>Titel</source><translation>Title</translation></message>
    <message><source>Artiest</source><translation>Artist</translation></message>
    <message><source>Album</source><translation>Album</translation></message>
    <message><source>Jaar</source><translation>Year</translation></message>
    <message><source>BPM</source><translation>BPM</translation></message>
    <message><source>Geen = muziek</source><translation>None = music</translation></message>
    <message><source>Rubriek</source><translation>Category</translation></message>
    <message><source>Opmerkingen</source><translation>Notes</translation></message>
    <message><source>De wijzigingen gaan naar de Vorn-database en gaan vóór de tags in het bestand.</source><translation>Changes go to the Vorn database and take precedence over the tags in the file.</translation></message>
    <message><source>Bewaren</source><translation>Save</translation></message>
    <message><source>Tags van %1 nummers</source><translation>Tags of %1 tracks</translation></message>
    <message><source>Geen (muziek)</source><translation>None (music)</translation></message>
    <message><source>(verschillend)</source><translation>(different)</translation></message>
    <message><source>bijv. 120</source><translation>e.g. 120</translation></message>
    <message><source>Nieuwe rubriek…</source><translation>New category…</translation></message>
    <message><source>Nieuwe rubriek</source><translation>New category</translation></message>
    <message><source>Bijvoorbeeld: Jingle, Station-ID, Tune, Promo. Je kunt de rubriek daarna in een klok van de playlist-generator gebruiken.</source><translation>For example: Jingle, Station ID, Tune, Promo. You can then use the category in a clock of the playlist generator.</translation></message>
    <message><source>Toekennen</source><translation>Assign</translation></message>
    <message><source>Toevoegen aan playlist</source><translation>Add to playlist</translation></message>
    <message><source>Toevoegen als volgende</source><translation>Add as next</translation></message>
    <message><source>Laden in %1</source><translation>Load into %1</translation></message>
    <message><source>Meet in één keer het tempo (BPM), zoekt de intro (alleen muziek) en normaliseert de luidheid. Een BPM uit de tag of handmatig blijft staan.</source><translation>Measures the tempo (BPM), finds the intro (music only) and normalises the loudness in one go. A BPM from the tag or entered by hand stays.</translation></message>
    <message><source>Meet de luidheid en zet het niveau op de doelwaarde uit Instellingen → Playout</source><translation>Measures the loudness and sets the level to the target from Settings → Playout</translation></message>
    <message><source>Een BPM uit de tag of handmatig ingevuld blijft staan</source><translation>A BPM from the tag or entered by hand stays</translation></message>
    <message><source>Zoekt waar de zang inzet. Schatting: luister het na in de audio-editor.</source><translation>Finds where the vocals start. An estimate: check it in the audio editor.</translation></message>
    <message><source>MusicBrainz en Wikipedia: jaar, album, artiest en een korte samenvatting</source><translation>MusicBrainz and Wikipedia: year, album, artist and a short summary</translation></message>
    <message><source>Het nummer telt daarna voor de generator als 'lang niet gespeeld'</source><translation>The track then counts as 'not played for a long time' for the generator</translation></message>
    <message><source>Uit bibliotheek verwijderen</source><translation>Remove from library</translation></message>
    <message><source>Tags bewerken…</source><translation>Edit tags…</translation></message>
    <message><source>Tags bewerken (%1 nummers)…</source><translation>Edit tags (%1 tracks)…</translation></message>
    <message><source>Alles analyseren: tempo, intro, luidheid</source><translation>Analyse everything: tempo, intro, loudness</translation></message>
    <message><source>Alles analyseren: tempo, intro, luidheid (%1 nummers)</source><translation>Analyse everything: tempo, intro, loudness (%1 tracks)</translation></message>
    <message><source>Luidheid normaliseren (LUFS)</source><translation>Normalise loudness (LUFS)</translation></message>
    <message><source>Luidheid normaliseren (%1 nummers)</source><translation>Normalise loudness (%1 tracks)</translation></message>
    <message><source>Tempo meten (BPM)</source><translation>Measure tempo (BPM)</translation></message>
    <message><source>Tempo meten (%1 nummers)</source><translation>Measure tempo (%1 tracks)</translation></message>
    <message><source>Intro voorstellen</source><translation>Suggest intro</translation></message>
    <message><source>Intro voorstellen (%1 nummers)</source><translation>Suggest intro (%1 tracks)</translation></message>
    <message><source>Informatie ophalen</source><translation>Fetch information</translation></message>
    <message><source>Informatie ophalen (%1 nummers)</source><translation>Fetch information (%1 tracks)</translation></message>
    <message><source>Laatst gespeeld wissen</source><translation>Clear last played</translation></message>
    <message><source>Laatst gespeeld wissen (%1 nummers)</source><translation>Clear last played (%1 tracks)</translation></message>
    <message><source>Bewaakte mappen opnieuw scannen</source><translation>Rescan watched folders</translation></message>
    <message><source>Tags van alle nummers opnieuw lezen</source><translation>Re-read tags of all tracks</translation></message>
    <message><source>Informatie ophalen voor muziek zonder informatie</source><translation>Fetch information for music without information</translation></message>
    <message><source>Tempo meten van muziek zonder BPM</source><translation>Measure tempo of music without BPM</translation></message>
    <message><source>Alles analyseren (tempo, intro, luidheid) waar het nog ontbreekt</source><translation>Analyse everything (tempo, intro, loudness) where it is missing</translation></message>
    <message><source>Laatst gespeeld wissen voor alle nummers…</source><translation>Clear last played for all tracks…</translation></message>
    <message><source>Ontbrekende bestanden uit bibliotheek verwijderen</source><translation>Remove missing files from library</translation></message>
    <message><source>Dubbelen verwijderen…</source><translation>Remove duplicates…</translation></message>
    <message><source>Database opschonen (VACUUM)</source><translation>Clean up database (VACUUM)</translation></message>
    <message><source>Database exporteren als CSV…</source><translation>Export database as CSV…</translation></message>
    <message><source>Database-backup bewaren (SQLite)…</source><translation>Save database backup (SQLite)…</translation></message>
    <message><source>Database tonen in Bestanden</source><translation>Show database in Files</translation></message>
    <message><source>Duur</source><translation>Duration</translation></message>
    <message><source>LUFS</source><translation>LUFS</translation></message>
    <message><source>Intro</source><translation>Intro</translation></message>
    <message><source>Toegevoegd</source><translation>Added</translation></message>
    <message><source>Laatst gespeeld</source><translation>Last played</translation></message>
    <message><source>Zoek op titel, artiest, album, genre…</source><translation>Search by title, artist, album, genre…</translation></message>
    <message><source>Alles</source><translation>All</translation></message>
    <message><source>Muziek</source><translation>Music</translation></message>
    <message numerus="yes"><source>%n nummers</source><translation><numerusform>%n track</numerusform><numerusform>%n tracks</numerusform></translation></message>
    <message><source>Kies</source><translation>Choose</translation></message>
    <message><source>Bestand kan niet worden geopend.</source><translation>The file cannot be opened.</translation></message>
</context>
</TS>
