<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Audio</source><translation>Audio</translation></message>
    <message><source>Importeren</source><translation>Import</translation></message>
    <message><source>Bestanden zoeken…</source><translation>Looking for files…</translation></message>
    <message><source>Importeren %1 / %2</source><translation>Importing %1 / %2</translation></message>
    <message numerus="yes"><source>%n nummers verwerkt</source><translation><numerusform>%n track processed</numerusform><numerusform>%n tracks processed</numerusform></translation></message>
    <message><source>Mappen bewaken: %1 map(pen)</source><translation>Watching folders: %1 folder(s)</translation></message>
    <message><source>Wijziging in muziekmap: opnieuw scannen</source><translation>Change in music folder: rescanning</translation></message>
    <message><source>Muziekmap niet bereikbaar: %1</source><translation>Music folder not reachable: %1</translation></message>
    <message><source>Muziekmap weer bereikbaar: %1</source><translation>Music folder reachable again: %1</translation></message>
    <message><source>Luidheid meten…</source><translation>Measuring loudness…</translation></message>
    <message><source>Luidheid %1 / %2</source><translation>Loudness %1 / %2</translation></message>
    <message numerus="yes"><source>Luidheid aangepast voor %n nummers</source><translation><numerusform>Loudness adjusted for %n track</numerusform><numerusform>Loudness adjusted for %n tracks</numerusform></translation></message>
    <message><source>Tempo meten…</source><translation>Measuring tempo…</translation></message>
    <message><source>Tempo %1 / %2</source><translation>Tempo %1 / %2</translation></message>
    <message numerus="yes"><source>Tempo gemeten: %1 van %n nummers</source><translation><numerusform>Tempo measured: %1 of %n track</numerusform><numerusform>Tempo measured: %1 of %n tracks</numerusform></translation></message>
    <message><source>Intro's zoeken…</source><translation>Looking for intros…</translation></message>
    <message><source>Intro %1 / %2</source><translation>Intro %1 / %2</translation></message>
    <message numerus="yes"><source>Intro gevonden bij %1 van %n nummers (voorstel; luister het na)</source><translation><numerusform>Intro found for %1 of %n track (suggestion; listen to check)</numerusform><numerusform>Intro found for %1 of %n tracks (suggestion; listen to check)</numerusform></translation></message>
    <message><source>Analyseren…</source><translation>Analysing…</translation></message>
    <message><source>Analyseren %1 / %2</source><translation>Analysing %1 / %2</translation></message>
    <message numerus="yes"><source>Klaar: tempo %1, intro %2, luidheid %3 (van %n nummers)</source><translation><numerusform>Done: tempo %1, intro %2, loudness %3 (of %n track)</numerusform><numerusform>Done: tempo %1, intro %2, loudness %3 (of %n tracks)</numerusform></translation></message>
</context>
</TS>
