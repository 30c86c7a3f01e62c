<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Vorige (outro)</source><translation>Previous (outro)</translation></message>
    <message><source>Volgende (intro)</source><translation>Next (intro)</translation></message>
    <message><source>Intro %1 s</source><translation>Intro %1 s</translation></message>
    <message><source>Microfoon</source><translation>Microphone</translation></message>
    <message><source>Kanaal %1</source><translation>Channel %1</translation></message>
    <message><source>Outro: laatste %1 s</source><translation>Outro: last %1 s</translation></message>
    <message><source>Muziek onder de stem %1 dB</source><translation>Music under the voice %1 dB</translation></message>
    <message><source>Zo veel zachter speelt het vorige en het volgende nummer zolang de voice track loopt (bij het uitzenden).</source><translation>This much quieter the previous and the next track play while the voice track runs (on air).</translation></message>
    <message><source>Opname: %1</source><translation>Take: %1</translation></message>
    <message><source>Opnieuw</source><translation>Again</translation></message>
    <message><source>In de playlist zetten</source><translation>Put in playlist</translation></message>
    <message><source>Toetsen: spatie = volgende stap · Esc = afbreken. Je hoort het vorige en volgende nummer via de PFL-uitgang (Instellingen → Audio).</source><translation>Keys: space = next step · Esc = abort. You hear the previous and next track through the PFL output (Settings → Audio).</translation></message>
    <message><source>Vorig nummer niet te laden</source><translation>Previous track cannot be loaded</translation></message>
    <message><source>Volgend nummer niet te laden</source><translation>Next track cannot be loaded</translation></message>
    <message><source>Opnemen lukt niet: %1</source><translation>Recording failed: %1</translation></message>
    <message><source>VT → %1</source><translation>VT → %1</translation></message>
    <message><source>Begint %1 s voor het einde van het vorige nummer</source><translation>Starts %1 s before the end of the previous track</translation></message>
    <message><source>Begint na het vorige nummer</source><translation>Starts after the previous track</translation></message>
    <message><source>volgende nummer start na %1 s</source><translation>next track starts after %1 s</translation></message>
    <message><source>volgende nummer start na de voice track</source><translation>next track starts after the voice track</translation></message>
</context>
</TS>
