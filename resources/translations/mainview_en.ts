<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Live</source><translation>Live</translation></message>
    <message><source>Automatisch</source><translation>Automatic</translation></message>
    <message><source>Start de volgende player (Ctrl+Return)</source><translation>Start the next player (Ctrl+Return)</translation></message>
    <message><source>Bibliotheek</source><translation>Library</translation></message>
    <message><source>Generator</source><translation>Generator</translation></message>
    <message><source>Acties</source><translation>Actions</translation></message>
    <message><source>Stereo Tool-presets bewerken</source><translation>Edit Stereo Tool Presets</translation></message>
    <message><source>Muziekbibliotheek (Ctrl+L)</source><translation>Music library (Ctrl+L)</translation></message>
    <message><source>Playlist-generator met klokken (Ctrl+G)</source><translation>Playlist generator with clocks (Ctrl+G)</translation></message>
    <message><source>Tijdgestuurde acties en bestanden ophalen (Ctrl+Shift+E)</source><translation>Timed actions and file fetching (Ctrl+Shift+E)</translation></message>
    <message><source>Stereo Tool-presets bewerken: opent de Stereo Tool-app. De bewerking zelf doet Vorn; de app hoeft niet open te staan.</source><translation>Edit Stereo Tool presets: opens the Stereo Tool app. Vorn does the editing itself; the app need not be open.</translation></message>
    <message><source>Instellingen</source><translation>Settings</translation></message>
    <message><source>Jingles</source><translation>Jingles</translation></message>
    <message><source>%1 knoppen</source><translation>%1 buttons</translation></message>
    <message><source>%1 knoppen (%2 × %3)</source><translation>%1 buttons (%2 × %3)</translation></message>
    <message><source>Aantal jingle-knoppen per pagina: minder knoppen = grotere knoppen. De webinterface en VtPanel volgen dit; X-Keys en Stream Deck houden 40 plekken per pagina.</source><translation>Jingle buttons per page: fewer buttons = bigger buttons. The web interface and VtPanel follow this; X-Keys and Stream Deck keep 40 places per page.</translation></message>
    <message><source>Fade alles</source><translation>Fade all</translation></message>
    <message><source>Stop alles</source><translation>Stop all</translation></message>
    <message><source>Loskoppelen</source><translation>Detach</translation></message>
    <message><source>Jingles in een eigen venster, bijv. op een tweede scherm</source><translation>Jingles in a window of their own, e.g. on a second screen</translation></message>
    <message><source>Terug in hoofdvenster</source><translation>Back to main window</translation></message>
    <message><source>Leeg – sleep een bestand hierheen</source><translation>Empty – drop a file here</translation></message>
    <message><source>PFL (voorbeluisteren)</source><translation>PFL (pre-listen)</translation></message>
    <message><source>Jingle %1</source><translation>Jingle %1</translation></message>
    <message><source>Naam wijzigen…</source><translation>Rename…</translation></message>
    <message><source>Kleur</source><translation>Colour</translation></message>
    <message><source>Modus</source><translation>Mode</translation></message>
    <message><source>Wissen</source><translation>Clear</translation></message>
    <message><source>Naam voor knop %1</source><translation>Name for button %1</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
    <message><source>Pagina </source><translation>Page </translation></message>
    <message><source>Pagina “%1” verwijderen?</source><translation>Remove page “%1”?</translation></message>
    <message><source>Jingle-pagina's (elk 40 knoppen). Spelende jingles spelen door als je van pagina wisselt.</source><translation>Jingle pages (40 buttons each). Playing jingles go on when you switch pages.</translation></message>
    <message><source>Pagina toevoegen</source><translation>Add page</translation></message>
    <message><source>Naam van deze pagina…</source><translation>Name of this page…</translation></message>
    <message><source>Naam van de pagina</source><translation>Name of the page</translation></message>
    <message><source>Deze pagina verwijderen…</source><translation>Remove this page…</translation></message>
    <message><source>De 40 knoppen van deze pagina worden leeggemaakt. Dit kan niet ongedaan worden.</source><translation>The 40 buttons of this page are cleared. This cannot be undone.</translation></message>
    <message><source>Verwijderen</source><translation>Remove</translation></message>
</context>
</TS>
