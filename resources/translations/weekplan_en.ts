<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Penseel:</source><translation>Brush:</translation></message>
    <message><source>Kopieer dag</source><translation>Copy day</translation></message>
    <message><source>naar %1</source><translation>to %1</translation></message>
    <message><source>naar alle werkdagen</source><translation>to all weekdays</translation></message>
    <message><source>naar alle dagen</source><translation>to all days</translation></message>
    <message><source>Klik een vakje om de klok van het penseel te zetten. Klik op een dag of uur om de hele kolom of rij te vullen.</source><translation>Click a cell to set the brush's clock. Click a day or an hour to fill the whole column or row.</translation></message>
    <message><source>Hele %1 vullen</source><translation>Fill all of %1</translation></message>
    <message><source>Dit uur op alle dagen vullen</source><translation>Fill this hour on every day</translation></message>
    <message><source>geen eigen klok</source><translation>no clock of its own</translation></message>
    <message><source>Planning</source><translation>Planning</translation></message>
    <message><source>Standaardklok</source><translation>Default clock</translation></message>
    <message><source>Geen (uur overslaan)</source><translation>None (skip the hour)</translation></message>
    <message><source>Geldt voor uren zonder eigen klok.</source><translation>Applies to hours without a clock of their own.</translation></message>
    <message><source>In automatisch bedrijf zelf aanvullen</source><translation>Top up by itself in automatic mode</translation></message>
    <message><source>Minstens %1 minuten vooruit</source><translation>At least %1 minutes ahead</translation></message>
    <message><source>Staat er minder in de playlist, dan maakt Vorn Playout het volgende stuk volgens de weekplanning en zet het onderaan. Dit komt in het logboek.</source><translation>When the playlist holds less, Vorn Playout makes the next part from the week plan and adds it at the bottom. This is logged.</translation></message>
    <message><source>Playlist maken</source><translation>Make a playlist</translation></message>
    <message><source>Dag</source><translation>Day</translation></message>
    <message><source>vanaf</source><translation>from</translation></message>
    <message><source>Gebruiken</source><translation>Use</translation></message>
    <message><source>Onderaan in de playlist zetten</source><translation>Add at the bottom of the playlist</translation></message>
    <message><source>Bewaren als M3U…</source><translation>Save as M3U…</translation></message>
    <message><source>Maak alvast een playlist voor een andere dag en bewaar die als M3U, of zet hem meteen in de playlist. Artiest- en titelscheiding uit de klokken gelden ook hier.</source><translation>Make a playlist for another day ahead of time and save it as M3U, or put it in the playlist right away. The artist and title separation of the clocks applies here too.</translation></message>
    <message><source>Playlist %1.m3u8</source><translation>Playlist %1.m3u8</translation></message>
    <message><source>Bewaard: %1</source><translation>Saved: %1</translation></message>
</context>
</TS>
