<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Stream (Icecast)</source><translation>Stream (Icecast)</translation></message>
    <message><source>LV2-plugin heeft een poort die Vorn niet kent: %1</source><translation>The LV2 plug-in has a port Vorn does not know: %1</translation></message>
    <message><source>LV2-plugin heeft geen één of twee audio-in- en uitgangen</source><translation>The LV2 plug-in does not have one or two audio inputs and outputs</translation></message>
    <message><source>LV2-plugin niet gevonden (verwijderd?)</source><translation>LV2 plug-in not found (removed?)</translation></message>
    <message><source>LV2-plugin start niet (instantiate)</source><translation>The LV2 plug-in does not start (instantiate)</translation></message>
    <message><source>LV2-plugin start niet op %1 Hz</source><translation>The LV2 plug-in does not start at %1 Hz</translation></message>
    <message><source>LV2-plugin vraagt iets wat Vorn niet biedt: %1</source><translation>The LV2 plug-in needs something Vorn does not offer: %1</translation></message>
    <message><source>Onbekende LV2-plugin</source><translation>Unknown LV2 plug-in</translation></message>
    <message><source>Plugin %1 (%2) geladen in %3 ms</source><translation>Plug-in %1 (%2) loaded in %3 ms</translation></message>
    <message><source>Plugin %1 (%2): %3</source><translation>Plug-in %1 (%2): %3</translation></message>
    <message><source>Plugin %1 overgeslagen: Vorn stopte de vorige keer bij het laden ervan</source><translation>Plug-in %1 skipped: Vorn stopped while loading it last time</translation></message>
    <message><source>Plugin %1 toegevoegd aan %2</source><translation>Plug-in %1 added to %2</translation></message>
    <message><source>Plugin niet te laden</source><translation>Plug-in cannot be loaded</translation></message>
    <message><source>Plugin-ketens onleesbaar; de oude waarde is bewaard als plugins.chains.unreadable</source><translation>Plug-in chains unreadable; the old value was kept as plugins.chains.unreadable</translation></message>
    <message><source>Plugin-ketens onleesbaar; er was al een kopie in plugins.chains.unreadable, de oude waarde is vervangen</source><translation>Plug-in chains unreadable; plugins.chains.unreadable already held a copy, the old value was replaced</translation></message>
    <message><source>Plugins gevonden: %1 LV2, %2 VST3</source><translation>Plug-ins found: %1 LV2, %2 VST3</translation></message>
    <message><source>VST3 %1: niet klaar te zetten op %2 Hz – geluid gaat er onbewerkt doorheen</source><translation>VST3 %1: cannot be prepared at %2 Hz – audio passes through unprocessed</translation></message>
    <message><source>VST3 %1: niet voor deze computer (processor) – overgeslagen</source><translation>VST3 %1: not for this computer (processor) – skipped</translation></message>
    <message><source>VST3 niet te laden</source><translation>VST3 cannot be loaded</translation></message>
    <message><source>VST3-bestand niet gevonden: %1</source><translation>VST3 file not found: %1</translation></message>
    <message><source>VST3-host niet te starten</source><translation>VST3 host cannot be started</translation></message>
    <message><source>Veilige start: plugin niet geladen. Klik op Opnieuw proberen.</source><translation>Safe start: plug-in not loaded. Click Try Again.</translation></message>
    <message><source>Veilige start: plugins niet geladen</source><translation>Safe start: plug-ins not loaded</translation></message>
    <message><source>Vorn stopte bij het laden van deze plugin en heeft hem overgeslagen. Klik op Opnieuw proberen om het nog eens te proberen.</source><translation>Vorn stopped while loading this plug-in and skipped it. Click Try Again to try once more.</translation></message>
</context>
</TS>
