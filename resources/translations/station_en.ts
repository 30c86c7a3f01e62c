<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Naar automatisch</source><translation>To automatic</translation></message>
    <message><source>Naar live</source><translation>To live</translation></message>
    <message><source>Kan bestand niet openen: %1</source><translation>Cannot open file: %1</translation></message>
    <message><source>Kan niet afspelen: %1</source><translation>Cannot play: %1</translation></message>
    <message><source>%1 start niet: de uitgang speelt niet (%2)</source><translation>%1 does not start: the output is not playing (%2)</translation></message>
    <message><source>OFF AIR – %1: %2</source><translation>OFF AIR – %1: %2</translation></message>
    <message><source>Fade-out %1 (%2)</source><translation>Fade-out %1 (%2)</translation></message>
    <message><source>%1 gestopt na %2 s: %3</source><translation>%1 stopped after %2 s: %3</translation></message>
    <message><source>%1 overgeslagen: %2</source><translation>%1 skipped: %2</translation></message>
    <message><source> is er weer; uitgang hersteld</source><translation> is back; output restored</translation></message>
    <message><source> is weg; andere uitgang gebruikt tot hij er weer is</source><translation> is gone; another output is used until it is back</translation></message>
    <message><source>: samplerate van de interface gewijzigd, uitgang opnieuw ingesteld</source><translation>: the interface's sample rate changed, output set up again</translation></message>
    <message><source>Veilige start</source><translation>Safe start</translation></message>
    <message><source>Veilige start (Alt): alle uitgangen op de systeemuitgang. Kies de interfaces opnieuw bij Instellingen → Audio.</source><translation>Safe start (Alt): all outputs on the system output. Choose the interfaces again in Settings → Audio.</translation></message>
    <message><source>Alle uitgangen spelen nu via de systeemuitgang van Linux. Je gekozen interfaces zijn bewaard: kies ze opnieuw bij Instellingen → Audio als de interface weer werkt.</source><translation>All outputs now play through the Linux system output. Your chosen interfaces are kept: choose them again in Settings → Audio once the interface works again.</translation></message>
    <message><source>Vorn playout</source><translation>Vorn playout</translation></message>
    <message><source>Automatisch: er speelde niets – %1 start</source><translation>Automatic: nothing was playing – %1 starts</translation></message>
</context>
</TS>
