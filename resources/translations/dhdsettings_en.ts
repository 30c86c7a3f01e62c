<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>kanaal</source><translation>channel</translation></message>
    <message><source>Kanaal kiezen uit de Toolbox-export</source><translation>Choose a channel from the Toolbox export</translation></message>
    <message><source>Kanaalnummer uit de Toolbox-export: PFL en kanaal aan/uit gaan naar dit kanaal, op welke fader het ook ligt</source><translation>Channel number from the Toolbox export: PFL and channel on/off go to this channel, whichever fader it is on</translation></message>
    <message><source>1 = fader 1; 0 = niet gekoppeld. Tweede virtuele mixer: +256</source><translation>1 = fader 1; 0 = not linked. Second virtual mixer: +256</translation></message>
    <message><source>Fadernummer (zelf invullen)</source><translation>Fader number (enter it yourself)</translation></message>
    <message><source>Kanaal %1: %2</source><translation>Channel %1: %2</translation></message>
    <message><source>→ logic</source><translation>→ logic</translation></message>
    <message><source>sleutelbos niet bereikbaar</source><translation>keyring not reachable</translation></message>
    <message><source>geen token</source><translation>no token</translation></message>
    <message><source>token bewaard</source><translation>token stored</translation></message>
    <message><source>DHD-koppeling aan</source><translation>DHD link on</translation></message>
    <message><source>Alles wissen…</source><translation>Clear all…</translation></message>
    <message><source>Wist alle koppelingen, signalen, fadernummers en de Toolbox-export. De verbinding (poort, IP-adres, token) blijft staan.</source><translation>Clears all mappings, signals, fader numbers and the Toolbox export. The connection (port, IP address, token) stays.</translation></message>
    <message><source>Verbinding</source><translation>Connection</translation></message>
    <message><source>Tafel</source><translation>Console</translation></message>
    <message><source>Zoek poorten</source><translation>Find ports</translation></message>
    <message><source>Seriële poort</source><translation>Serial port</translation></message>
    <message><source>38400 baud, 8N1, geen handshake (vast). Een USB-serieel-adapter verschijnt als /dev/ttyUSB… of /dev/ttyACM…; vaak is er een driver nodig (FTDI, Prolific of CH340). Kabel naar de RM3200D: 1-op-1 (niet gekruist), pin 2, 3 en 5.</source><translation>38400 baud, 8N1, no handshake (fixed). A USB serial adapter appears as /dev/ttyUSB… or /dev/ttyACM…; a driver is often needed (FTDI, Prolific or CH340). Cable to the RM3200D: straight through (not crossed), pins 2, 3 and 5.</translation></message>
    <message><source>IP-adres van de core</source><translation>IP address of the core</translation></message>
    <message><source>Versleuteld (wss)</source><translation>Encrypted (wss)</translation></message>
    <message><source>Virtuele mixer %1</source><translation>Virtual mixer %1</translation></message>
    <message><source>Verbinden</source><translation>Connect</translation></message>
    <message><source>DHD-token</source><translation>DHD token</translation></message>
    <message><source>Token bewaren</source><translation>Store token</translation></message>
    <message><source>Namen ophalen</source><translation>Fetch names</translation></message>
    <message><source>Haalt de namen van de logics en de labels van de faders opnieuw op uit de core</source><translation>Fetches the names of the logics and the labels of the faders from the core again</translation></message>
    <message><source>Control API (DHD firmware 10.3 of hoger, XC3/XD3/XS3): Vorn maakt een WebSocket-verbinding met de core en meldt zich aan met een DHD-token. Het token maak je in de DHD WebApp (browser, IP-adres van de core) → System App → User Management → API-Token: Generate en Copy. Zet in DHD Toolbox bij de core → tabblad Web Apps de WebApps en API's aan. Logics, faderstart, PFL en kanaal aan/uit gaan rechtstreeks; de namen van logics en faders komen uit de core. Het token staat in de sleutelbos.</source><translation>Control API (DHD firmware 10.3 or later, XC3/XD3/XS3): Vorn opens a WebSocket connection to the core and logs in with a DHD token. You make the token in the DHD WebApp (browser, IP address of the core) → System App → User Management → API-Token: Generate and Copy. In DHD Toolbox, switch on the WebApps and APIs at the core → tab Web Apps. Logics, fader start, PFL and channel on/off go directly; the names of logics and faders come from the core. The token is kept in the keyring.</translation></message>
    <message><source>ECP via het netwerk: Vorn verbindt met TCP-poort 2008 van de core (Series 52, XS/XC/XD). Bij firmware 10.2 en hoger is ECP verouderd maar werkt het nog; heeft de core firmware 10.3 of hoger, gebruik dan liever de Control API.</source><translation>ECP over the network: Vorn connects to TCP port 2008 of the core (Series 52, XS/XC/XD). From firmware 10.2 on ECP is deprecated but still works; if the core has firmware 10.3 or later, prefer the Control API.</translation></message>
    <message><source>%1 (niet gevonden)</source><translation>%1 (not found)</translation></message>
    <message><source>Alle DHD-instellingen wissen?</source><translation>Clear all DHD settings?</translation></message>
    <message><source>Alle koppelingen van de tafel, signalen naar de tafel, fadernummers en kanalen bij Players op de tafel en de Toolbox-export worden gewist. De verbinding (poort, IP-adres, token) blijft staan. Dit kan niet ongedaan worden gemaakt.</source><translation>All mappings from the console, signals to the console, fader numbers and channels under Players on the console and the Toolbox export are cleared. The connection (port, IP address, token) stays. This cannot be undone.</translation></message>
    <message><source>Alles wissen</source><translation>Clear all</translation></message>
    <message><source>Annuleer</source><translation>Cancel</translation></message>
    <message><source>Toolbox-export</source><translation>Toolbox export</translation></message>
    <message><source>Toolbox-export inlezen (.dpx)…</source><translation>Import Toolbox export (.dpx)…</translation></message>
    <message><source>Mixer</source><translation>Mixer</translation></message>
    <message><source>In DHD Toolbox: Project → Export → "Ext. DHD AudioID/LogicID Export (*.dpx)" (niet de gewone export, die laat de kanalen weg). Daarna kies je hieronder bij Players op de tafel het kanaal van elke player en bij de koppelingen en signalen een logic uit een lijst met namen (knop met de pijltjes naast het nummer). Het bestand is daarna niet meer nodig; Vorn bewaart de namen.</source><translation>In DHD Toolbox: Project → Export → "Ext. DHD AudioID/LogicID Export (*.dpx)" (not the ordinary export, which leaves out the channels). Then choose below, under Players on the console, the channel of each player, and for the mappings and signals a logic from a list of names (the list button next to the number). The file is not needed afterwards; Vorn keeps the names.</translation></message>
    <message><source>%1: %2 logics, %3 kanalen</source><translation>%1: %2 logics, %3 channels</translation></message>
    <message><source>Kies de Ext. DHD AudioID/LogicID Export (*.dpx) uit DHD Toolbox</source><translation>Choose the Ext. DHD AudioID/LogicID Export (*.dpx) from DHD Toolbox</translation></message>
    <message><source>DHD Toolbox-export (*.dpx)</source><translation>DHD Toolbox export (*.dpx)</translation></message>
    <message><source>Alle bestanden (*)</source><translation>All files (*)</translation></message>
    <message><source>Tekstbestanden (*.txt)</source><translation>Text files (*.txt)</translation></message>
    <message><source>Players op de tafel</source><translation>Players on the console</translation></message>
    <message><source>Vul in op welke fader een player binnenkomt. PFL: zet je in Vorn Playout PFL aan, dan gaat de PFL van die fader op de tafel ook aan (en uit). PFL / preview (editor): de PFL van die fader gaat aan zodra je de audio-editor opent en uit als je hem sluit. Kanaal: start de player vanuit Vorn, dan gaat het kanaal op de tafel aan; stopt hij, dan uit. Andersom (PFL-toets op de tafel → PFL in Vorn) stel je hieronder in met een koppeling: aan = PFL Player A aan, uit = PFL Player A uit.</source><translation>Enter the fader each player comes in on. PFL: when you switch PFL on in Vorn Playout, the PFL of that fader on the console goes on (and off) too. PFL / preview (editor): the PFL of that fader goes on as soon as you open the audio editor and off when you close it. Channel: when the player starts from Vorn, the channel on the console goes on; when it stops, off. The other way round (PFL key on the console → PFL in Vorn) you set up below with a mapping: on = PFL Player A on, off = PFL Player A off.</translation></message>
    <message><source>Fader</source><translation>Fader</translation></message>
    <message><source>PFL meeschakelen</source><translation>PFL follows</translation></message>
    <message><source>Kanaal aan/uit</source><translation>Channel on/off</translation></message>
    <message><source>Control API: PFL en kanaal aan/uit gaan direct naar de fader in virtuele mixer %1.</source><translation>Control API: PFL and channel on/off go directly to the fader in virtual mixer %1.</translation></message>
    <message><source>Commando's: PFL %1 · kanaal aan/uit %2 (afgeleid van wat de tafel stuurt)</source><translation>Commands: PFL %1 · channel on/off %2 (derived from what the console sends)</translation></message>
    <message><source>Van de tafel naar Vorn Playout</source><translation>From the console to Vorn Playout</translation></message>
    <message><source>Per logic-adres: wat er gebeurt als de logic aan en uit gaat. Bijvoorbeeld faderstart van kanaal 1: aan = Player A start, uit = Player A stop. Het adres vind je met Leer (beweeg de fader) of in de monitor hieronder; in mAirList staan dezelfde nummers bij Remote Control → DHD → Players/Logic.</source><translation>Per logic address: what happens when the logic goes on and off. For example fader start of channel 1: on = Player A start, off = Player A stop. You find the address with Learn (move the fader) or in the monitor below; in mAirList the same numbers are under Remote Control → DHD → Players/Logic.</translation></message>
    <message><source>Koppeling toevoegen</source><translation>Add mapping</translation></message>
    <message><source>Faderstart Player A en B toevoegen</source><translation>Add fader start Player A and B</translation></message>
    <message><source>PFL-toetsen A en B toevoegen</source><translation>Add PFL keys A and B</translation></message>
    <message><source>Van Vorn Playout naar de tafel (lampjes)</source><translation>From Vorn Playout to the console (lamps)</translation></message>
    <message><source>Vorn Playout zet een logic aan of uit, bijvoorbeeld om een knop op de tafel te laten branden als Player A speelt. Werkt pas zodra de tafel ten minste één bericht heeft gestuurd (dan weet Vorn de juiste opbouw).</source><translation>Vorn Playout switches a logic on or off, for example to light a button on the console while Player A plays. Works only once the console has sent at least one message (then Vorn knows the right layout).</translation></message>
    <message><source>PFL: druk je in Vorn Playout op PFL van een player, dan gaat de PFL op de tafel mee aan, en weer uit. Dat kan op twee manieren: bij Players op de tafel (hierboven) het fadernummer invullen met PFL meeschakelen aan; Vorn stuurt dan het PFL-commando direct naar die fader. Of hier per player een PFL-signaal naar een logic, en in DHD Toolbox die logic aan de PFL van de fader koppelen.</source><translation>PFL: when you press PFL of a player in Vorn Playout, the PFL on the console goes on with it, and off again. There are two ways: under Players on the console (above), enter the fader number with PFL follows on; Vorn then sends the PFL command straight to that fader. Or here, a PFL signal per player to a logic, and in DHD Toolbox tie that logic to the PFL of the fader.</translation></message>
    <message><source>Signaal toevoegen</source><translation>Add signal</translation></message>
    <message><source>PFL per player toevoegen</source><translation>Add PFL per player</translation></message>
    <message><source>Voegt een PFL-signaal toe voor Player A, Player B, de carts en de audio-editor (logic nog invullen)</source><translation>Adds a PFL signal for Player A, Player B, the carts and the audio editor (logic still to fill in)</translation></message>
    <message><source>logic</source><translation>logic</translation></message>
    <message><source>Test aan</source><translation>Test on</translation></message>
    <message><source>Test uit</source><translation>Test off</translation></message>
    <message><source>Monitor</source><translation>Monitor</translation></message>
    <message><source>ID voor logics naar de tafel:</source><translation>ID for logics to the console:</translation></message>
    <message><source>(wordt overgenomen van de tafel)</source><translation>(taken over from the console)</translation></message>
    <message><source>fader</source><translation>fader</translation></message>
    <message><source>beweeg fader / druk knop…</source><translation>move fader / press key…</translation></message>
    <message><source>aan:</source><translation>on:</translation></message>
    <message><source>uit:</source><translation>off:</translation></message>
    <message><source>Leer</source><translation>Learn</translation></message>
    <message><source>Logic kiezen uit de Toolbox-export</source><translation>Choose a logic from the Toolbox export</translation></message>
</context>
</TS>
