<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Cart %1</source><translation>Cart %1</translation></message>
    <message><source>Jingle %1</source><translation>Jingle %1</translation></message>
    <message><source>Jingle-pagina %1</source><translation>Jingle page %1</translation></message>
    <message><source>Player A start/pauze</source><translation>Player A play/pause</translation></message>
    <message><source>Player A stop</source><translation>Player A stop</translation></message>
    <message><source>Player B start/pauze</source><translation>Player B play/pause</translation></message>
    <message><source>Player B stop</source><translation>Player B stop</translation></message>
    <message><source>Player A start (faderstart)</source><translation>Player A start (fader start)</translation></message>
    <message><source>Player B start (faderstart)</source><translation>Player B start (fader start)</translation></message>
    <message><source>Stop alle jingles</source><translation>Stop All Jingles</translation></message>
    <message><source>PFL Player A</source><translation>PFL Player A</translation></message>
    <message><source>PFL Player B</source><translation>PFL Player B</translation></message>
    <message><source>PFL Player A aan</source><translation>PFL Player A on</translation></message>
    <message><source>PFL Player A uit</source><translation>PFL Player A off</translation></message>
    <message><source>PFL Player B aan</source><translation>PFL Player B on</translation></message>
    <message><source>PFL Player B uit</source><translation>PFL Player B off</translation></message>
    <message><source>Volgende jingle-pagina</source><translation>Next jingle page</translation></message>
    <message><source>Vorige jingle-pagina</source><translation>Previous jingle page</translation></message>
    <message><source>ON AIR / OFF AIR wisselen</source><translation>Toggle ON AIR / OFF AIR</translation></message>
    <message><source>Fade-out alle carts</source><translation>Fade Out All Carts</translation></message>
    <message><source>Fade-out alle jingles</source><translation>Fade Out All Jingles</translation></message>
    <message><source>Bediening op afstand actief op poort %1</source><translation>Remote control active on port %1</translation></message>
    <message><source>Bediening op afstand: %1</source><translation>Remote control: %1</translation></message>
    <message><source>Op afstand: %1</source><translation>Remote: %1</translation></message>
    <message><source>Bediening op afstand: de PIN staat in de instellingen, want geen sleutelbos antwoordt</source><translation>Remote control: the PIN is kept in the settings because no keyring answers</translation></message>
    <message><source>Bediening op afstand: het instellingenbestand is niet af te schermen voor andere gebruikers</source><translation>Remote control: the settings file cannot be shut off from other users</translation></message>
    <message><source>Bediening op afstand: de PIN is niet te lezen uit de sleutelbos; alles wat de PIN vraagt wordt geweigerd</source><translation>Remote control: the PIN cannot be read from the keyring; everything that needs the PIN is refused</translation></message>
    <message><source>Bediening op afstand: de PIN staat niet meer in de sleutelbos; stel in de instellingen een nieuwe PIN in of wis hem</source><translation>Remote control: the PIN is no longer in the keyring; set a new PIN in the settings or clear it</translation></message>
    <message><source>Bediening op afstand: %1 gaf tien verschillende verkeerde PIN&apos;s en wordt een minuut geweigerd</source><translation>Remote control: %1 gave ten different wrong PINs and is refused for a minute</translation></message>
</context>
</TS>
