<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>leeg</source><translation>empty</translation></message>
    <message><source>Geen toegang tot het USB-bedieningspaneel (/dev/hidraw). Installeer de udev-regel van Vorn (zie README) en sluit het apparaat opnieuw aan.</source><translation>No access to the USB control panel (/dev/hidraw). Install Vorn's udev rule (see README) and plug the device in again.</translation></message>
    <message><source>%1 is in gebruik door een ander programma (bijv. de Stream Deck-app van Elgato, Bitfocus Companion of MacroWorks). Sluit dat af en klik op Opnieuw verbinden.</source><translation>%1 is in use by another program (such as Elgato's Stream Deck app, Bitfocus Companion or MacroWorks). Quit it and click Reconnect.</translation></message>
    <message><source>%1 kon niet worden geopend (fout %2).</source><translation>%1 could not be opened (error %2).</translation></message>
    <message><source>verbonden</source><translation>connected</translation></message>
    <message><source>X-Keys %1 (PID %2) wordt nog niet ondersteund</source><translation>X-Keys %1 (PID %2) is not supported yet</translation></message>
    <message><source>%1 wordt nog niet ondersteund (wel: MK.2, XL en +)</source><translation>%1 is not supported yet (supported: MK.2, XL and +)</translation></message>
    <message><source>%1 verbonden</source><translation>%1 connected</translation></message>
    <message><source>%1 losgekoppeld</source><translation>%1 disconnected</translation></message>
    <message><source>%1: toets %2 → %3</source><translation>%1: key %2 → %3</translation></message>
    <message><source>%1: jog %2</source><translation>%1: jog %2</translation></message>
    <message><source>%1: shuttle %2</source><translation>%1: shuttle %2</translation></message>
    <message><source>Noot %1 (%2) aan, velocity %3 · kanaal %4</source><translation>Note %1 (%2) on, velocity %3 · channel %4</translation></message>
    <message><source>Noot %1 uit · kanaal %2</source><translation>Note %1 off · channel %2</translation></message>
    <message><source>CC %1 = %2 · kanaal %3</source><translation>CC %1 = %2 · channel %3</translation></message>
    <message><source>Program %1 · kanaal %2</source><translation>Program %1 · channel %2</translation></message>
    <message><source>elk kanaal</source><translation>any channel</translation></message>
    <message><source>kanaal %1</source><translation>channel %1</translation></message>
    <message><source>Noot %1 (%2) · %3</source><translation>Note %1 (%2) · %3</translation></message>
    <message><source>CC %1 · %2</source><translation>CC %1 · %2</translation></message>
    <message><source>Program %1 · %2</source><translation>Program %1 · %2</translation></message>
    <message><source>MIDI kon niet starten (fout %1)</source><translation>MIDI could not start (error %1)</translation></message>
    <message><source>Niet door Vorn</source><translation>Not by Vorn</translation></message>
    <message><source>ON AIR</source><translation>ON AIR</translation></message>
    <message><source>Player A of B speelt</source><translation>Player A or B playing</translation></message>
    <message><source>Einde nummer (laatste seconden)</source><translation>End of track (last seconds)</translation></message>
    <message><source>Automatisch bedrijf</source><translation>Automatic mode</translation></message>
    <message><source>Streaming-encoder live</source><translation>Streaming encoder live</translation></message>
    <message><source>Stilte in de uitzending</source><translation>Silence on air</translation></message>
    <message><source>DHD-logic</source><translation>DHD logic</translation></message>
    <message><source>Streaming-encoder niet verbonden</source><translation>Streaming encoder not connected</translation></message>
    <message><source>Playlist leeg in automatisch bedrijf</source><translation>Playlist empty in automatic mode</translation></message>
    <message><source>Resterende tijd van het nummer</source><translation>Remaining time of the track</translation></message>
    <message><source>Aftellen tot het volgende event</source><translation>Count down to the next event</translation></message>
    <message><source>Aftellen tot het hele uur</source><translation>Count down to the top of the hour</translation></message>
    <message><source>Zolang de streaming-encoder live is</source><translation>While the streaming encoder is live</translation></message>
    <message><source>Zolang Vorn ON AIR is</source><translation>While Vorn is ON AIR</translation></message>
    <message><source>STILTE IN DE UITZENDING</source><translation>SILENCE ON AIR</translation></message>
    <message><source>STREAM NIET VERBONDEN</source><translation>STREAM NOT CONNECTED</translation></message>
    <message><source>PLAYLIST IS LEEG</source><translation>PLAYLIST IS EMPTY</translation></message>
    <message><source>STILTE</source><translation>SILENCE</translation></message>
    <message><source>MIDI-toewijzingen</source><translation>MIDI mappings</translation></message>
</context>
</TS>
