<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>CLIP</source><translation>CLIP</translation></message>
    <message><source>PGM</source><translation>PGM</translation></message>
    <message><source>dB (0 = %1 dBFS)</source><translation>dB (0 = %1 dBFS)</translation></message>
    <message><source>Piek (vastgehouden 2 s)</source><translation>Peak (held 2 s)</translation></message>
    <message><source>doel </source><translation>target </translation></message>
    <message><source>LUFS</source><translation>LUFS</translation></message>
    <message><source>Integrated (I) opnieuw beginnen en vastgehouden pieken en CLIP wissen</source><translation>Start integrated (I) again and clear held peaks and CLIP</translation></message>
    <message><source>Piek links en rechts; 0 dB = %1 dBFS (Instellingen → Audio)</source><translation>Peak left and right; 0 dB = %1 dBFS (Settings → Audio)</translation></message>
    <message><source>Luidheid momentary (LUFS, 400 ms) op dezelfde schaal. Bij muziek ligt die normaal 8–15 dB onder de pieken.</source><translation>Momentary loudness (LUFS, 400 ms) on the same scale. With music it is normally 8–15 dB below the peaks.</translation></message>
</context>
</TS>
