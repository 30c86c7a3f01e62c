<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Bestand bestaat niet</source><translation>The file does not exist</translation></message>
    <message><source>Bestand niet te openen</source><translation>The file cannot be opened</translation></message>
    <message><source>Geen gewoon bestand (map, apparaat of pipe)</source><translation>Not a regular file (folder, device or pipe)</translation></message>
    <message><source>Onvoldoende geheugen om het bestand te openen</source><translation>Not enough memory to open the file</translation></message>
    <message><source>Bestandsformaat niet herkend</source><translation>File format not recognised</translation></message>
    <message><source>Geen audiospoor in het bestand</source><translation>No audio track in the file</translation></message>
    <message><source>Audioformaat wordt niet ondersteund</source><translation>Audio format not supported</translation></message>
    <message><source>Bestand bevat geen audio</source><translation>The file contains no audio</translation></message>
    <message><source>Bestand niet te lezen</source><translation>The file cannot be read</translation></message>
</context>
</TS>
