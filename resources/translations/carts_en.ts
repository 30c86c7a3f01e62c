<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Audiobestanden</source><translation>Audio files</translation></message>
    <message><source>Kies een audiobestand voor %1</source><translation>Choose an audio file for %1</translation></message>
    <message><source>Pagina %1</source><translation>Page %1</translation></message>
    <message><source>Herstart</source><translation>Restart</translation></message>
    <message><source>Loop</source><translation>Loop</translation></message>
    <message><source>Grijs</source><translation>Grey</translation></message>
    <message><source>Rood</source><translation>Red</translation></message>
    <message><source>Oranje</source><translation>Orange</translation></message>
    <message><source>Geel</source><translation>Yellow</translation></message>
    <message><source>Groen</source><translation>Green</translation></message>
    <message><source>Cyaan</source><translation>Cyan</translation></message>
    <message><source>Blauw</source><translation>Blue</translation></message>
    <message><source>Paars</source><translation>Purple</translation></message>
</context>
</TS>
