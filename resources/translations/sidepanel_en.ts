<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Zoeken</source><translation>Search</translation></message>
    <message><source>Uur</source><translation>Hour</translation></message>
    <message><source>Zoek in de bibliotheek: titel, artiest, genre, jaar…</source><translation>Search the library: title, artist, genre, year…</translation></message>
    <message><source>Dubbelklik = achteraan in de playlist. Slepen naar de playlist of een cart kan ook. Rechtermuisklik voor meer.</source><translation>Double-click = at the end of the playlist. You can also drag to the playlist or a cart. Right-click for more.</translation></message>
    <message><source>Niets gevonden</source><translation>Nothing found</translation></message>
    <message><source>Toevoegen aan playlist</source><translation>Add to playlist</translation></message>
    <message><source>Toevoegen als volgende</source><translation>Add as next</translation></message>
    <message><source>Laden in %1</source><translation>Load into %1</translation></message>
    <message><source>Nu on air</source><translation>On air now</translation></message>
    <message><source>Volgende</source><translation>Next</translation></message>
    <message><source>Notities bewerken…</source><translation>Edit notes…</translation></message>
    <message><source>Geen volgend item geladen.</source><translation>No next item loaded.</translation></message>
    <message><source>Er speelt niets.</source><translation>Nothing is playing.</translation></message>
    <message><source>Ophalen…</source><translation>Fetching…</translation></message>
    <message><source>Nog geen informatie.</source><translation>No information yet.</translation></message>
    <message><source>Tijd</source><translation>Time</translation></message>
    <message><source>Tot het hele uur</source><translation>To the full hour</translation></message>
    <message><source>Playlist op het uur</source><translation>Playlist at the hour</translation></message>
    <message><source>De playlist haalt het hele uur niet</source><translation>The playlist does not reach the full hour</translation></message>
    <message><source>Te lang: de overgang valt zoveel na het hele uur</source><translation>Too long: the transition falls this much after the full hour</translation></message>
    <message><source>Te kort: de overgang valt zoveel voor het hele uur</source><translation>Too short: the transition falls this much before the full hour</translation></message>
    <message><source>Geen items meer in de playlist.</source><translation>No more items in the playlist.</translation></message>
    <message><source>1 file · %1 km</source><translation>1 jam · %1 km</translation></message>
    <message><source>%1 files · %2 km</source><translation>%1 jams · %2 km</translation></message>
    <message><source>Groot venster</source><translation>Large window</translation></message>
</context>
</TS>
