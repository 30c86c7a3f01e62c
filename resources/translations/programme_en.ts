<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Actief</source><translation>Active</translation></message>
    <message><source>Bewerkte uitgang overnemen</source><translation>Take the processed output</translation></message>
    <message><source>Bibliotheek niet te laden: </source><translation>Library could not be loaded: </translation></message>
    <message><source>Eigen bewerking (eigen preset)</source><translation>Own processing (own preset)</translation></message>
    <message><source>Geladen</source><translation>Loaded</translation></message>
    <message><source>Kies eerst de libStereoTool-bibliotheek</source><translation>Choose the libStereoTool library first</translation></message>
    <message><source>Preset niet gevonden: </source><translation>Preset not found: </translation></message>
    <message><source>Stereo Tool (%1) kon niet starten</source><translation>Stereo Tool (%1) could not start</translation></message>
    <message><source>Stereo Tool (%1): preset %2 geladen</source><translation>Stereo Tool (%1): preset %2 loaded</translation></message>
    <message><source>Stereo Tool (%1): preset %2 niet te laden</source><translation>Stereo Tool (%1): preset %2 could not be loaded</translation></message>
    <message><source>Stereo Tool actief: %1</source><translation>Stereo Tool active: %1</translation></message>
    <message><source>Stereo Tool kon niet starten</source><translation>Stereo Tool could not start</translation></message>
    <message><source>Uit</source><translation>Off</translation></message>
    <message><source>Uitgang interface</source><translation>Interface output</translation></message>
    <message><source>geen libStereoTool-functies gevonden</source><translation>no libStereoTool functions found</translation></message>
    <message><source>%1 · kanaal %2/%3</source><translation>%1 · channel %2/%3</translation></message>
    <message><source>%1 is weg – geen programmasignaal</source><translation>%1 is gone – no programme signal</translation></message>
    <message><source>De program-ingang staat uit (Instellingen → Audio)</source><translation>The programme input is off (Settings → Audio)</translation></message>
    <message><source>Geen audio-ingang gevonden</source><translation>No audio input found</translation></message>
    <message><source>Kies een interface voor de bewerkte uitgang</source><translation>Choose an interface for the processed output</translation></message>
    <message><source>Program-ingang (vóór bewerking)</source><translation>Programme input (before processing)</translation></message>
    <message><source>Stereo Tool draait niet</source><translation>Stereo Tool is not running</translation></message>
    <message><source>Stream (na Stereo Tool en stream-plugins)</source><translation>Stream (after Stereo Tool and stream plug-ins)</translation></message>
    <message><source>Wacht op de program-ingang</source><translation>Waiting for the programme input</translation></message>
    <message><source>Zendketen (na Stereo Tool)</source><translation>Transmission chain (after Stereo Tool)</translation></message>
</context>
</TS>
