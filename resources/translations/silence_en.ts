<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Alleen waarschuwen</source><translation>Warn only</translation></message>
    <message><source>Waarschuwen en volgende player starten</source><translation>Warn and start the next player</translation></message>
    <message><source>Waarschuwen en naar automatisch (start volgende)</source><translation>Warn and switch to automatic (start next)</translation></message>
    <message><source>uitgangen van Vorn Playout</source><translation>outputs of Vorn Playout</translation></message>
    <message><source>Weer geluid (%1 s stilte)</source><translation>Sound is back (%1 s of silence)</translation></message>
    <message><source>STILTE: %1 s onder %2 dBFS (%3)</source><translation>SILENCE: %1 s below %2 dBFS (%3)</translation></message>
    <message><source>Stiltedetectie: naar automatisch</source><translation>Silence detection: to automatic</translation></message>
    <message><source>Stiltedetectie: volgende player gestart</source><translation>Silence detection: next player started</translation></message>
    <message><source>Voice track niet te openen: %1</source><translation>Cannot open voice track: %1</translation></message>
    <message><source>Voice track toegevoegd na “%1”</source><translation>Voice track added after “%1”</translation></message>
</context>
</TS>
