<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Klokken</source><translation>Clocks</translation></message>
    <message><source>Dupliceren</source><translation>Duplicate</translation></message>
    <message><source>Nieuwe klok</source><translation>New clock</translation></message>
    <message><source>Klok dupliceren</source><translation>Duplicate clock</translation></message>
    <message><source>Klok verwijderen</source><translation>Delete clock</translation></message>
    <message><source>Naamloos</source><translation>Untitled</translation></message>
    <message><source>%1 items per ronde</source><translation>%1 items per round</translation></message>
    <message><source>Naam van de klok</source><translation>Name of the clock</translation></message>
    <message><source>De regels worden van boven naar beneden gevuld. Is de klok eerder klaar dan het uur, dan begint hij weer bovenaan.</source><translation>The rules are filled from top to bottom. When the clock ends before the hour does, it starts again at the top.</translation></message>
    <message><source>Jingle / rubriek</source><translation>Jingle / category</translation></message>
    <message><source> (kopie)</source><translation> (copy)</translation></message>
    <message><source>Klok “%1” verwijderen?</source><translation>Delete clock “%1”?</translation></message>
    <message><source>Alle genres</source><translation>All genres</translation></message>
    <message><source>min</source><translation>min</translation></message>
    <message><source>max</source><translation>max</translation></message>
    <message><source>Jaar</source><translation>Year</translation></message>
    <message><source>van</source><translation>from</translation></message>
    <message><source>Laatst gespeeld: elk</source><translation>Last played: any</translation></message>
    <message><source>&gt; 1 dag niet gespeeld</source><translation>&gt; 1 day not played</translation></message>
    <message><source>&gt; %1 dagen niet gespeeld</source><translation>&gt; %1 days not played</translation></message>
    <message><source>Alleen nummers die minstens zo lang niet gespeeld zijn (nooit gespeeld telt altijd mee). Lukt het niet, dan laat de generator deze eis los.</source><translation>Only tracks that have not been played for at least this long (never played always counts). If that fails, the generator drops this rule.</translation></message>
    <message><source>Aantal nummers dat aan deze regel voldoet</source><translation>Number of tracks that meet this rule</translation></message>
</context>
</TS>
