<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>te kort</source><translation>too short</translation></message>
    <message><source>Uur </source><translation>Hour </translation></message>
    <message><source>Tot het uur </source><translation>To the hour </translation></message>
    <message><source>Backtiming: de overgang die het dichtst bij het hele uur valt. + = te lang, − = te kort.</source><translation>Backtiming: the transition nearest to the full hour. + = too long, − = too short.</translation></message>
    <message><source>over </source><translation>in </translation></message>
    <message><source>Streaming-encoder maakt verbinding</source><translation>Streaming encoder is connecting</translation></message>
    <message><source>Streaming-encoder is live</source><translation>Streaming encoder is live</translation></message>
    <message><source>STREAM ✕</source><translation>STREAM ✕</translation></message>
    <message><source>ON AIR: wat speelt telt als uitgezonden (speellijst, now playing, stiltealarm, tijdgestuurde acties). Klik voor OFF AIR.</source><translation>ON AIR: what plays counts as broadcast (played list, now playing, silence alarm, timed actions). Click for OFF AIR.</translation></message>
    <message><source>OFF AIR: niets telt als uitgezonden (bijv. productie of testen). Klik voor ON AIR.</source><translation>OFF AIR: nothing counts as broadcast (e.g. production or testing). Click for ON AIR.</translation></message>
    <message><source>STILTE %1 s</source><translation>SILENCE %1 s</translation></message>
    <message><source>Stilte in de uitzending (%1). Klik om de melding weg te halen.</source><translation>Silence on air (%1). Click to dismiss the alarm.</translation></message>
    <message><source>Verkeersinformatie (NDW): nog geen gegevens (Ctrl+Shift+V)</source><translation>Traffic information (NDW): no data yet (Ctrl+Shift+V)</translation></message>
    <message><source>heel Nederland</source><translation>all of the Netherlands</translation></message>
    <message><source>vanaf %1 km</source><translation>from %1 km</translation></message>
    <message><source>meer dan %1 min vertraging</source><translation>more than %1 min delay</translation></message>
    <message><source>Verkeer (%1): geen files (Ctrl+Shift+V)</source><translation>Traffic (%1): no jams (Ctrl+Shift+V)</translation></message>
    <message><source>Verkeer (%1): 1 file, %2 km (Ctrl+Shift+V)</source><translation>Traffic (%1): 1 jam, %2 km (Ctrl+Shift+V)</translation></message>
    <message><source>Verkeer (%1): %2 files, %3 km (Ctrl+Shift+V)</source><translation>Traffic (%1): %2 jams, %3 km (Ctrl+Shift+V)</translation></message>
    <message><source>Vorn gebruikt %1% van één kern (%2 kernen)</source><translation>Vorn uses %1% of one core (%2 cores)</translation></message>
    <message><source>Render-belasting per uitgang (deel van de buffertijd, hoogste in de laatste seconde)</source><translation>Render load per output (share of the buffer time, highest in the last second)</translation></message>
    <message><source>Vertraging door plugins (hoogste uitgang). Bij overgangen tussen player A en B compenseert Vorn het verschil automatisch.</source><translation>Latency from plug-ins (highest output). Vorn makes up the difference in transitions between player A and B.</translation></message>
    <message><source>Haperingen: overbelasting gemeld door de interface en mislukte renders. Klik om terug te zetten.</source><translation>Dropouts: overloads reported by the interface and failed renders. Click to reset.</translation></message>
    <message><source>Laatste: </source><translation>Last: </translation></message>
    <message><source>Audio</source><translation>Audio</translation></message>
    <message><source>Drop %1</source><translation>Drop %1</translation></message>
    <message><source>V</source><translation>V</translation></message>
    <message><source>orn</source><translation>orn</translation></message>
    <message><source> Playout</source><translation> Playout</translation></message>
</context>
</TS>
