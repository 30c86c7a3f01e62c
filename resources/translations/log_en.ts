<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Alles</source><translation>All</translation></message>
    <message><source>On air</source><translation>On air</translation></message>
    <message><source>Bediening</source><translation>Control</translation></message>
    <message><source>Let op</source><translation>Warnings</translation></message>
    <message><source>Fouten</source><translation>Errors</translation></message>
    <message><source>Speellijst exporteren…</source><translation>Export played list…</translation></message>
    <message><source>Logbestanden in Bestanden</source><translation>Log files in Files</translation></message>
    <message><source>Speellijst exporteren</source><translation>Export played list</translation></message>
    <message><source>CSV-bestanden (*.csv)</source><translation>CSV files (*.csv)</translation></message>
    <message><source>Van</source><translation>From</translation></message>
    <message><source>t/m</source><translation>through</translation></message>
    <message><source>Vorige maand</source><translation>Last month</translation></message>
    <message><source>Deze maand</source><translation>This month</translation></message>
    <message><source>Vorig kwartaal</source><translation>Last quarter</translation></message>
    <message><source>Alleen muziek (geen jingles, rubrieken of streams)</source><translation>Music only (no jingles, categories or streams)</translation></message>
    <message><source>Korter dan %1 s gespeeld weglaten</source><translation>Leave out plays shorter than %1 s</translation></message>
    <message><source>%1 regels · %2 speeltijd</source><translation>%1 rows · %2 played</translation></message>
    <message><source>De speellijst wordt bijgehouden vanaf versie 0.51. Bestand: CSV met puntkomma's (opent goed in Excel en Numbers).</source><translation>The played list is kept from version 0.51 on. File: CSV with semicolons (opens well in Excel and Numbers).</translation></message>
    <message><source>Sluiten</source><translation>Close</translation></message>
    <message><source>Exporteren…</source><translation>Export…</translation></message>
    <message><source>Speellijst %1 tot %2.csv</source><translation>Played list %1 to %2.csv</translation></message>
    <message><source>Datum;Tijd;Artiest;Titel;Album;Jaar;Speelduur (s);Speelduur;Lengte (s);Rubriek;Bestand</source><translation>Datum;Tijd;Artiest;Titel;Album;Jaar;Speelduur (s);Speelduur;Lengte (s);Rubriek;Bestand</translation></message>
    <message><source>Stream</source><translation>Stream</translation></message>
    <message><source>Bewaren mislukt: %1</source><translation>Saving failed: %1</translation></message>
    <message><source>Bewaard: %1 (%2 regels)</source><translation>Saved: %1 (%2 rows)</translation></message>
    <message><source>Speellijst geëxporteerd: %1</source><translation>Played list exported: %1</translation></message>
</context>
</TS>
