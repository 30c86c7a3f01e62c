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
</context>
</TS>
