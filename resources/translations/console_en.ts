<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Alle koppelingen, signalen, fadernummers en de Toolbox-export gewist</source><translation>All mappings, signals, fader numbers and the Toolbox export cleared</translation></message>
    <message><source>CRC 0x4599 (LSB eerst)</source><translation>CRC 0x4599 (LSB first)</translation></message>
    <message><source>CRC 0x4599 (LSB eerst, xor vóór schuiven)</source><translation>CRC 0x4599 (LSB first, xor before shift)</translation></message>
    <message><source>CRC 0x4599 (MSB eerst)</source><translation>CRC 0x4599 (MSB first)</translation></message>
    <message><source>CRC 0x4599 (MSB eerst, xor vóór schuiven)</source><translation>CRC 0x4599 (MSB first, xor before shift)</translation></message>
    <message><source>RM4200D-checksum (som, xor 0xAA)</source><translation>RM4200D checksum (sum, xor 0xAA)</translation></message>
    <message><source>Checksum herkend: %1 (%2 berichten)</source><translation>Checksum recognised: %1 (%2 messages)</translation></message>
    <message><source>Nog geen berichten ontvangen</source><translation>No messages received yet</translation></message>
    <message><source>Cart 1 speelt</source><translation>Cart 1 playing</translation></message>
    <message><source>Cart 2 speelt</source><translation>Cart 2 playing</translation></message>
    <message><source>Cart 3 speelt</source><translation>Cart 3 playing</translation></message>
    <message><source>Cart 4 speelt</source><translation>Cart 4 playing</translation></message>
    <message><source>Jingle speelt</source><translation>Jingle playing</translation></message>
    <message><source>Player A speelt</source><translation>Player A playing</translation></message>
    <message><source>Player B speelt</source><translation>Player B playing</translation></message>
    <message><source>Player A geladen (klaar)</source><translation>Player A loaded (ready)</translation></message>
    <message><source>Player B geladen (klaar)</source><translation>Player B loaded (ready)</translation></message>
    <message><source>PFL Player A</source><translation>PFL Player A</translation></message>
    <message><source>PFL Player B</source><translation>PFL Player B</translation></message>
    <message><source>PFL Cart 1</source><translation>PFL Cart 1</translation></message>
    <message><source>PFL Cart 2</source><translation>PFL Cart 2</translation></message>
    <message><source>PFL Cart 3</source><translation>PFL Cart 3</translation></message>
    <message><source>PFL Cart 4</source><translation>PFL Cart 4</translation></message>
    <message><source>PFL aan (willekeurige player)</source><translation>PFL on (any player)</translation></message>
    <message><source>PFL audio-editor (open)</source><translation>PFL audio editor (open)</translation></message>
    <message><source>PFL jingle</source><translation>PFL jingle</translation></message>
    <message><source>Logic</source><translation>Logic</translation></message>
    <message><source>Faderstart</source><translation>Fader start</translation></message>
    <message><source>PFL-toets</source><translation>PFL key</translation></message>
    <message><source>Kanaal aan</source><translation>Channel on</translation></message>
    <message><source>Kan %1 niet openen (%2)</source><translation>Cannot open %1 (%2)</translation></message>
    <message><source>Kies een seriële poort</source><translation>Choose a serial port</translation></message>
    <message><source>Let op: dit blok heeft de opbouw van een %1</source><translation>Note: this block has the layout of an %1</translation></message>
    <message><source>Netwerk – Control API (firmware 10.3+)</source><translation>Network – Control API (firmware 10.3+)</translation></message>
    <message><source>Netwerk – ECP (TCP-poort 2008)</source><translation>Network – ECP (TCP port 2008)</translation></message>
    <message><source>Serieel (USB-serieel-adapter)</source><translation>Serial (USB serial adapter)</translation></message>
    <message><source>RM4200D / Series 52 (serieel)</source><translation>RM4200D / Series 52 (serial)</translation></message>
    <message><source>Poort geopend: %1</source><translation>Port opened: %1</translation></message>
    <message><source>Uit</source><translation>Off</translation></message>
    <message><source>Verbonden met %1 · 38400 8N1</source><translation>Connected to %1 · 38400 8N1</translation></message>
    <message><source>Vul het IP-adres van de core in</source><translation>Enter the IP address of the core</translation></message>
    <message><source>← ACK</source><translation>← ACK</translation></message>
    <message><source>← NAK (tafel weigerde ons blok)</source><translation>← NAK (console refused our block)</translation></message>
    <message><source>← logic %1%2 %3 · ID %4 · %5</source><translation>← logic %1%2 %3 · ID %4 · %5</translation></message>
    <message><source>← onbekend blok: %1</source><translation>← unknown block: %1</translation></message>
    <message><source>→ PFL fader %1%2 %3</source><translation>→ PFL fader %1%2 %3</translation></message>
    <message><source>→ PFL kanaal %1%2 %3</source><translation>→ PFL channel %1%2 %3</translation></message>
    <message><source>→ kanaal %1%2 %3</source><translation>→ channel %1%2 %3</translation></message>
    <message><source>→ kanaal fader %1%2 %3</source><translation>→ channel fader %1%2 %3</translation></message>
    <message><source>→ logic %1%2 %3</source><translation>→ logic %1%2 %3</translation></message>
    <message><source>Het bestand kan niet worden gelezen.</source><translation>The file cannot be read.</translation></message>
    <message><source>Geen logics of kanalen gevonden. Is dit een "Ext. DHD AudioID/LogicID Export (*.dpx)" uit DHD Toolbox?</source><translation>No logics or channels found. Is this an "Ext. DHD AudioID/LogicID Export (*.dpx)" from DHD Toolbox?</translation></message>
    <message><source>Global logics (GL)</source><translation>Global logics (GL)</translation></message>
    <message><source>Kanalen en faders (FS, PFL, FF)</source><translation>Channels and faders (FS, PFL, FF)</translation></message>
    <message><source>Logic functions (LF)</source><translation>Logic functions (LF)</translation></message>
    <message><source>Toetsen</source><translation>Keys</translation></message>
    <message><source>GPI</source><translation>GPI</translation></message>
    <message><source>Overige</source><translation>Other</translation></message>
    <message><source>Toolbox-export ingelezen: %1 logics, %2 kanalen (%3)</source><translation>Toolbox export read: %1 logics, %2 channels (%3)</translation></message>
    <message><source>Aanmelden bij de core geweigerd: controleer het token (DHD WebApp → System App → User Management)</source><translation>Log-in at the core refused: check the token (DHD WebApp → System App → User Management)</translation></message>
    <message><source>Fout van de core (%1 %2): %3 [%4]</source><translation>Error from the core (%1 %2): %3 [%4]</translation></message>
    <message><source>Geabonneerd op %1</source><translation>Subscribed to %1</translation></message>
    <message><source>Het DHD-token is niet te lezen uit de sleutelbos</source><translation>The DHD token cannot be read from the keyring</translation></message>
    <message><source>Kanaal %1 ligt nu op geen enkele fader van mixer %2</source><translation>Channel %1 is not on any fader of mixer %2 now</translation></message>
    <message><source>Ongeldig adres: %1</source><translation>Invalid address: %1</translation></message>
    <message><source>Verbinden met %1:%2…</source><translation>Connecting to %1:%2…</translation></message>
    <message><source>Verbinden met %1…</source><translation>Connecting to %1…</translation></message>
    <message><source>Verbinding met %1 mislukt: %2 – nieuwe poging over 5 s</source><translation>Connection to %1 failed: %2 – retrying in 5 s</translation></message>
    <message><source>Verbinding met %1 verbroken – nieuwe poging over 5 s</source><translation>Connection to %1 lost – retrying in 5 s</translation></message>
    <message><source>Verbinding met %1 verbroken: %2 – nieuwe poging over 5 s</source><translation>Connection to %1 lost: %2 – retrying in 5 s</translation></message>
    <message><source>Verbonden met %1 (Control API, mixer %2)</source><translation>Connected to %1 (Control API, mixer %2)</translation></message>
    <message><source>Verbonden met %1:%2 (ECP via TCP)</source><translation>Connected to %1:%2 (ECP over TCP)</translation></message>
    <message><source>Versturen mislukt: %1</source><translation>Sending failed: %1</translation></message>
    <message><source>Vul het DHD-token in (DHD WebApp → System App → User Management)</source><translation>Enter the DHD token (DHD WebApp → System App → User Management)</translation></message>
    <message><source>Wacht op %1: %2</source><translation>Waiting for %1: %2</translation></message>
    <message><source>geen antwoord op de WebSocket-upgrade binnen %1 s</source><translation>no answer to the WebSocket upgrade within %1 s</translation></message>
    <message><source>geen antwoord op het aanmelden binnen %1 s</source><translation>no answer to the log-in within %1 s</translation></message>
    <message><source>geen antwoord op de ping binnen %1 s</source><translation>no answer to the ping within %1 s</translation></message>
    <message><source>← fader %1%2 PFL %3</source><translation>← fader %1%2 PFL %3</translation></message>
    <message><source>← fader %1%2 faderstart %3</source><translation>← fader %1%2 fader start %3</translation></message>
    <message><source>← fader %1%2 kanaal %3</source><translation>← fader %1%2 channel %3</translation></message>
    <message><source>← logic %1%2 %3</source><translation>← logic %1%2 %3</translation></message>
    <message><source>DHD-koppelingen</source><translation>DHD mappings</translation></message>
    <message><source>DHD-signalen</source><translation>DHD signals</translation></message>
    <message><source>DHD-players op de tafel</source><translation>DHD players on the console</translation></message>
</context>
</TS>
