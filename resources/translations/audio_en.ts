<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>%1: niets aangesloten – andere uitgang gebruikt</source><translation>%1: nothing connected – using another output</translation></message>
    <message><source>%1: reageert niet – andere uitgang gebruikt</source><translation>%1: not responding – using another output</translation></message>
    <message><source>%1 (vervanger)</source><translation>%1 (substitute)</translation></message>
    <message><source>Audio-engine niet in te stellen: %1</source><translation>Could not set up the audio engine: %1</translation></message>
    <message><source>Audio starten mislukt: %1</source><translation>Could not start audio: %1</translation></message>
    <message><source>Geen audio-uitgang beschikbaar</source><translation>No audio output available</translation></message>
    <message><source>Kan interface niet kiezen (fout %1)</source><translation>Cannot select the interface (error %1)</translation></message>
    <message><source>Audio-uitgang niet aan te maken</source><translation>Could not create the audio output</translation></message>
    <message><source>Render-callback niet in te stellen (fout %1)</source><translation>Could not set up the render callback (error %1)</translation></message>
    <message><source>Audio-uitgang niet te starten (fout %1)</source><translation>Could not start the audio output (error %1)</translation></message>
    <message><source>Kanaalroutering mislukt (fout %1)</source><translation>Channel routing failed (error %1)</translation></message>
    <message><source>JACK niet beschikbaar</source><translation>JACK not available</translation></message>
    <message><source>Kan %2 niet kiezen</source><translation>Cannot select %2</translation></message>
    <message><source>Ingang starten mislukt</source><translation>Could not start the input</translation></message>
    <message><source>Ingang %2 starten mislukt</source><translation>Could not start input %2</translation></message>
    <message><source>de engine draait nog</source><translation>the engine is still running</translation></message>
    <message><source>ongeldig renderformaat</source><translation>invalid render format</translation></message>
    <message><source>geen renderformaat ingesteld</source><translation>no render format set</translation></message>
</context>
</TS>
