<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Bestanden toevoegen</source><translation>Add Files</translation></message>
    <message><source>Toevoegen</source><translation>Add</translation></message>
    <message><source>Open playlist</source><translation>Open Playlist</translation></message>
    <message><source>Playlists</source><translation>Playlists</translation></message>
    <message><source>Bewaar playlist als</source><translation>Save Playlist As</translation></message>
    <message><source>Vorn-playlist</source><translation>Vorn playlist</translation></message>
    <message><source>Pagina 1</source><translation>Page 1</translation></message>
</context>
</TS>
