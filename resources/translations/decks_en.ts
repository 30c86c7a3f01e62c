<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Naar OFF AIR?</source><translation>Go OFF AIR?</translation></message>
    <message><source>Er speelt iets. In OFF AIR telt niets als uitgezonden: geen speellijst, geen now playing en geen stiltealarm.</source><translation>Something is playing. In OFF AIR nothing counts as broadcast: no playlist, no now playing and no silence alarm.</translation></message>
    <message><source>Stream “</source><translation>Stream “</translation></message>
    <message><source>%1: bestand eindigt eerder dan verwacht, na %2 s: %3</source><translation>%1: file ends earlier than expected, after %2 s: %3</translation></message>
</context>
</TS>
