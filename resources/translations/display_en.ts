<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Presentatiescherm (playlist en verkeer)</source><translation>Presentation Screen (Playlist and Traffic)</translation></message>
    <message><source>Presentatiescherm</source><translation>Presentation Screen</translation></message>
    <message><source>Presentatiescherm: pagina niet gevonden in de app</source><translation>Presentation screen: page not found in the app</translation></message>
</context>
</TS>
