<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Stream toevoegen</source><translation>Add stream</translation></message>
    <message><source>Een internetstream (Icecast/Shoutcast, MP3 of AAC; ook .pls/.m3u) als item in de playlist. De stream speelt de opgegeven tijd en daarna gaat de playlist verder.</source><translation>An internet stream (Icecast/Shoutcast, MP3 or AAC; also .pls/.m3u) as an item in the playlist. The stream plays for the given time and then the playlist carries on.</translation></message>
    <message><source>Favoriet</source><translation>Favourite</translation></message>
    <message><source>Kies een favoriet…</source><translation>Choose a favourite…</translation></message>
    <message><source>Geen favorieten</source><translation>No favourites</translation></message>
    <message><source>Adres</source><translation>Address</translation></message>
    <message><source>Naam</source><translation>Name</translation></message>
    <message><source>Naam in de playlist</source><translation>Name in the playlist</translation></message>
    <message><source>Minuten</source><translation>Minutes</translation></message>
    <message><source>Bewaren als favoriet</source><translation>Save as favourite</translation></message>
    <message><source>Toevoegen</source><translation>Add</translation></message>
</context>
</TS>
