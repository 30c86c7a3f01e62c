<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>— leeg —</source><translation>— empty —</translation></message>
    <message><source>Verbinden…</source><translation>Connecting…</translation></message>
    <message><source>RESTEREND</source><translation>REMAINING</translation></message>
    <message><source>TOT OVERGANG</source><translation>TO TRANSITION</translation></message>
    <message><source>Pauze</source><translation>Pause</translation></message>
    <message><source>Start</source><translation>Start</translation></message>
    <message><source>Stop</source><translation>Stop</translation></message>
    <message><source>Overslaan</source><translation>Skip</translation></message>
    <message><source>Fade</source><translation>Fade</translation></message>
    <message><source>Fade-out in %1 (Ctrl+Alt+%2)</source><translation>Fade out in %1 (Ctrl+Alt+%2)</translation></message>
    <message><source>Auto</source><translation>Auto</translation></message>
    <message><source>Link</source><translation>Link</translation></message>
    <message><source>Geen link</source><translation>No link</translation></message>
    <message><source>Gekoppeld: het volgende item start vanzelf. Klik om los te koppelen.</source><translation>Linked: the next item starts by itself. Click to unlink.</translation></message>
    <message><source>Automatisch: het volgende item start vanzelf. Klik om dit item ook in Live te koppelen.</source><translation>Automatic: the next item starts by itself. Click to link this item in Live as well.</translation></message>
    <message><source>Niet gekoppeld: het volgende item start niet vanzelf. Klik om te koppelen.</source><translation>Not linked: the next item does not start by itself. Click to link.</translation></message>
    <message><source>PFL uit</source><translation>PFL off</translation></message>
    <message><source>PFL: voorbeluisteren (uitgang instelbaar bij Instellingen → Audio)</source><translation>PFL: pre-listen (output set in Settings → Audio)</translation></message>
    <message><source>Sleep een bestand hierheen</source><translation>Drop a file here</translation></message>
    <message><source>Bestand laden</source><translation>Load file</translation></message>
    <message><source>Audio-editor…</source><translation>Audio editor…</translation></message>
    <message><source>Bestand kiezen…</source><translation>Choose file…</translation></message>
    <message><source>Kies uit bibliotheek…</source><translation>Choose from library…</translation></message>
    <message><source>Fade-out</source><translation>Fade out</translation></message>
    <message><source>Leegmaken</source><translation>Clear</translation></message>
</context>
</TS>
