<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Vorn Playout</source><translation>Vorn Playout</translation></message>
    <message><source>Vorn Playout %1 gestart</source><translation>Vorn Playout %1 started</translation></message>
    <message><source>Vorn Playout afgesloten</source><translation>Vorn Playout quit</translation></message>
    <message><source>Er speelt nog audio</source><translation>Audio is still playing</translation></message>
    <message><source>Weet je zeker dat je Vorn wilt afsluiten? De uitzending stopt dan.</source><translation>Are you sure you want to quit Vorn? The broadcast will stop.</translation></message>
    <message><source>Niet afsluiten</source><translation>Don’t Quit</translation></message>
    <message><source>Afsluiten</source><translation>Quit</translation></message>
    <message><source>Afgesloten met %1 niet bewaarde databasewijzigingen</source><translation>Quit with %1 database changes not saved</translation></message>
    <message><source>Afsluitsignalen niet op te vangen</source><translation>Termination signals cannot be caught</translation></message>
    <message><source>Instellingen</source><translation>Settings</translation></message>
    <message><source>Instellingen…</source><translation>Settings…</translation></message>
    <message><source>Over Vorn Playout</source><translation>About Vorn Playout</translation></message>
    <message><source>Versie %1</source><translation>Version %1</translation></message>
    <message><source>Radio playout – onderdeel van de Orvel
Gemaakt door het Vorn-ontwikkelteam</source><translation>Radio playout – part of the Orvel
Made by the Vorn development team</translation></message>
    <message><source>Bestand</source><translation>File</translation></message>
    <message><source>Venster</source><translation>Window</translation></message>
    <message><source>Playout</source><translation>Playout</translation></message>
    <message><source>Help</source><translation>Help</translation></message>
    <message><source>Jingles in eigen venster</source><translation>Jingles in Separate Window</translation></message>
    <message><source>Start volgende</source><translation>Start Next</translation></message>
    <message><source>Naar Live (assist)</source><translation>Switch to Live (Assist)</translation></message>
    <message><source>Naar Automatisch</source><translation>Switch to Automatic</translation></message>
    <message><source>Fade-out Player A</source><translation>Fade Out Player A</translation></message>
    <message><source>Fade-out Player B</source><translation>Fade Out Player B</translation></message>
    <message><source>Fade-out cart %1</source><translation>Fade Out Cart %1</translation></message>
    <message><source>Bestanden toevoegen…</source><translation>Add Files…</translation></message>
    <message><source>Stream toevoegen…</source><translation>Add Stream…</translation></message>
    <message><source>Open playlist…</source><translation>Open Playlist…</translation></message>
    <message><source>Playlist leegmaken</source><translation>Clear Playlist</translation></message>
    <message><source>Bewaar playlist als…</source><translation>Save Playlist As…</translation></message>
</context>
</TS>
