<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Informatie 0 / %1</source><translation>Information 0 / %1</translation></message>
    <message><source>Informatie %1 / %2</source><translation>Information %1 / %2</translation></message>
    <message><source>Info</source><translation>Info</translation></message>
    <message><source>Informatie en notities bij dit nummer</source><translation>Information and notes for this track</translation></message>
    <message><source>Notities (eigen tekst, bijv. een aankondiging)</source><translation>Notes (your own text, e.g. an announcement)</translation></message>
    <message><source>Van internet</source><translation>From the internet</translation></message>
    <message><source>Ophalen</source><translation>Fetch</translation></message>
    <message><source>Opnieuw ophalen</source><translation>Fetch again</translation></message>
    <message><source>Nog niet opgehaald.</source><translation>Not fetched yet.</translation></message>
    <message><source>Niets gevonden op MusicBrainz en Wikipedia.</source><translation>Nothing found on MusicBrainz and Wikipedia.</translation></message>
    <message><source>Info naar notities</source><translation>Info to notes</translation></message>
</context>
</TS>
