<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Dubbelklik: playhead naar deze positie</source><translation>Double-click: move the playhead here</translation></message>
    <message><source>Genre</source><translation>Genre</translation></message>
    <message><source>Kies een genre uit de lijst</source><translation>Choose a genre from the list</translation></message>
    <message><source>Leeg</source><translation>Empty</translation></message>
    <message><source>Bibliotheek</source><translation>Library</translation></message>
    <message><source>Playlist-generator</source><translation>Playlist Generator</translation></message>
    <message><source>Tijdgestuurde acties</source><translation>Timed Actions</translation></message>
    <message><source>Logboek</source><translation>Log</translation></message>
    <message><source>Vorn Playout Handleiding</source><translation>Vorn Playout Manual</translation></message>
    <message><source>Verkeer</source><translation>Traffic</translation></message>
    <message><source>Audio-editor – %1</source><translation>Audio Editor – %1</translation></message>
    <message><source>Audio-editor</source><translation>Audio Editor</translation></message>
    <message><source>Voice track opnemen</source><translation>Record Voice Track</translation></message>
    <message><source>Kies uit bibliotheek – %1</source><translation>Choose from Library – %1</translation></message>
    <message><source>De handleiding is niet gevonden in de app.</source><translation>The manual was not found in the app.</translation></message>
    <message><source>Zoek in de handleiding</source><translation>Search the manual</translation></message>
    <message><source>Kies een hoofdstuk</source><translation>Choose a chapter</translation></message>
</context>
</TS>
