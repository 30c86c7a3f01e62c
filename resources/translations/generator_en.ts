<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Klokken</source><translation>Clocks</translation></message>
    <message><source>Weekplanning</source><translation>Week plan</translation></message>
    <message><source>Maak links een klok aan.</source><translation>Create a clock on the left.</translation></message>
    <message><source>Genereren</source><translation>Generate</translation></message>
    <message><source>Genereer</source><translation>Generate</translation></message>
    <message><source>Opnieuw</source><translation>Again</translation></message>
    <message><source>Zet in playlist</source><translation>Add to playlist</translation></message>
    <message><source>Vervang in playlist</source><translation>Replace in playlist</translation></message>
    <message><source>Kies een klok en druk op Genereer. Je ziet eerst een voorbeeld; pas met “Zet in playlist” komt het in de playlist.</source><translation>Choose a clock and press Generate. You see a preview first; only “Add to playlist” puts it in the playlist.</translation></message>
    <message><source>Tempo komt uit de BPM-tag of wordt gemeten (bibliotheek). Jingles en andere niet-muziek krijgen een rubriek in de bibliotheek: rechtermuisklik → Rubriek.</source><translation>Tempo comes from the BPM tag or is measured (library). Jingles and other non-music get a category in the library: right-click → Category.</translation></message>
    <message><source>%1 items in de playlist gezet</source><translation>%1 items added to the playlist</translation></message>
    <message><source>1 uur</source><translation>1 hour</translation></message>
    <message><source>%1 uur</source><translation>%1 hours</translation></message>
    <message><source>Lengte</source><translation>Length</translation></message>
    <message><source>Artiest</source><translation>Artist</translation></message>
    <message><source>Nummer</source><translation>Song</translation></message>
    <message><source>Tempo</source><translation>Tempo</translation></message>
    <message><source>niet binnen</source><translation>not within</translation></message>
    <message><source>min</source><translation>min</translation></message>
    <message><source>uur</source><translation>hours</translation></message>
    <message><source>rustig &lt;</source><translation>slow &lt;</translation></message>
    <message><source>BPM · uptempo ≥</source><translation>BPM · up-tempo ≥</translation></message>
    <message><source>Elk uur vullen tot 60 minuten</source><translation>Fill each hour to 60 minutes</translation></message>
    <message><source>Wat nog te spelen staat vervangen</source><translation>Replace what is still to play</translation></message>
    <message><source>Uit: achteraan toevoegen. Aan: alle nog niet geladen items worden vervangen.</source><translation>Off: append at the end. On: every item not yet loaded is replaced.</translation></message>
    <message><source>%1 items · %2</source><translation>%1 items · %2</translation></message>
    <message><source>Uur %1 · vanaf %2 · %3</source><translation>Hour %1 · from %2 · %3</translation></message>
    <message><source>%1 BPM</source><translation>%1 BPM</translation></message>
    <message><source>%1 muzieknummers · %2 zonder BPM</source><translation>%1 music tracks · %2 without BPM</translation></message>
    <message><source>Tempo meten</source><translation>Measure tempo</translation></message>
</context>
</TS>
