<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Algemeen</source><translation>General</translation></message>
    <message><source>Taal</source><translation>Language</translation></message>
    <message><source>De taal wisselt direct, ook in de menu's en de open- en bewaarvensters.</source><translation>The language changes at once, in the menus and the open and save dialogs too.</translation></message>
    <message><source>Verkeersinformatie (alleen voor Nederland)</source><translation>Traffic information (the Netherlands only)</translation></message>
    <message><source>Files, ongevallen en afsluitingen van NDW (open data). Aan: knop Verkeer in de werkbalk, menu Venster → Verkeer (Ctrl+Shift+V) en de tab Verkeer in VtPanel.</source><translation>Jams, accidents and closures from NDW (open data). On: the Traffic button in the toolbar, the menu Window → Traffic (Ctrl+Shift+V) and the Traffic tab in VtPanel.</translation></message>
    <message><source>Prestaties</source><translation>Performance</translation></message>
    <message><source>Prestatiemeters tonen in de bovenbalk</source><translation>Show performance meters in the top bar</translation></message>
    <message><source>CPU: processorgebruik van Vorn (van de hele computer). Audio: hoe zwaar de zwaarste audio-uitgang het heeft (render-tijd als deel van de buffertijd; boven 80% dreigen haperingen). RAM: geheugengebruik. UI: hoe vlot de bediening reageert. Dropouts: haperingen gemeld door de interface of mislukte renders; klik erop om terug te zetten. Meten gebeurt alleen als de meters zichtbaar zijn.</source><translation>CPU: processor use of Vorn (of the whole computer). Audio: how hard the busiest audio output works (render time as a share of the buffer time; above 80% dropouts threaten). RAM: memory use. UI: how quickly the controls respond. Dropouts: glitches reported by the interface or failed renders; click to reset. Measuring happens only while the meters are visible.</translation></message>
    <message><source>Automatisch (beste Nederlandse stem)</source><translation>Automatic (best Dutch voice)</translation></message>
    <message><source>Stem voor voorlezen</source><translation>Voice for reading</translation></message>
    <message><source>Tip: de stem komt van espeak-ng; de Nederlandse stem zit in het pakket espeak-ng-data.</source><translation>Tip: the voice comes from espeak-ng; the Dutch voice is in the package espeak-ng-data.</translation></message>
    <message><source>Geen Nederlandse stem gevonden. Installeer het pakket espeak-ng-data.</source><translation>No Dutch voice found. Install the package espeak-ng-data.</translation></message>
    <message><source>Maximaal %1 files/ongevallen noemen</source><translation>Name at most %1 jams/accidents</translation></message>
    <message><source>Ook ongevallen noemen</source><translation>Name accidents too</translation></message>
    <message><source>Niveau</source><translation>Level</translation></message>
    <message><source>Jingle ervoor</source><translation>Jingle before</translation></message>
    <message><source>Jingle erna</source><translation>Jingle after</translation></message>
    <message><source>Tekst nu bekijken</source><translation>Show text now</translation></message>
    <message><source>Nu voorlezen in de playlist</source><translation>Read out now in the playlist</translation></message>
    <message><source>Het bericht komt als volgende in de playlist (met de jingles, onderling gekoppeld) en gaat via de players op de lucht. Automatisch elk uur: Tijdgestuurde acties → Verkeer voorlezen. Provincie en filelengte zijn die van het verkeersvenster.</source><translation>The report goes next in the playlist (with the jingles, linked to each other) and goes on air through the players. Automatically every hour: Timed actions → Read traffic. Province and jam length are those of the traffic window.</translation></message>
    <message><source>(geen files: wordt overgeslagen)</source><translation>(no jams: skipped)</translation></message>
    <message><source>geen</source><translation>none</translation></message>
    <message><source>Kies</source><translation>Choose</translation></message>
    <message><source>Geen</source><translation>None</translation></message>
    <message><source>Logger (uitzending opnemen)</source><translation>Logger (record the broadcast)</translation></message>
    <message><source>Program-ingang continu opnemen</source><translation>Record the programme input continuously</translation></message>
    <message><source>Open</source><translation>Open</translation></message>
    <message><source>Map</source><translation>Folder</translation></message>
    <message><source>64 kbit/s (± 29 MB per uur)</source><translation>64 kbit/s (± 29 MB per hour)</translation></message>
    <message><source>96 kbit/s (± 43 MB per uur)</source><translation>96 kbit/s (± 43 MB per hour)</translation></message>
    <message><source>128 kbit/s (± 58 MB per uur)</source><translation>128 kbit/s (± 58 MB per hour)</translation></message>
    <message><source>Kwaliteit</source><translation>Quality</translation></message>
    <message><source>Bewaren: %1 dagen</source><translation>Keep: %1 days</translation></message>
    <message><source>Per uur een AAC-bestand in een map per dag. Ook na een stroomstoring of crash blijft alles tot dat moment afspeelbaar. Oudere dagen gaan naar de prullenmand. Bron is de program-ingang (tabblad Audio).</source><translation>One AAC file per hour in a folder per day. Even after a power cut or crash everything up to that moment stays playable. Older days go to the trash. The source is the programme input (Audio tab).</translation></message>
    <message><source>Stiltedetectie</source><translation>Silence detection</translation></message>
    <message><source>Stiltedetectie aan</source><translation>Silence detection on</translation></message>
    <message><source>Drempel</source><translation>Threshold</translation></message>
    <message><source>%1 seconden</source><translation>%1 seconds</translation></message>
    <message><source>Na</source><translation>After</translation></message>
    <message><source>Dan</source><translation>Then</translation></message>
    <message><source>Meet op de program-ingang (Instellingen → Audio); staat die uit, dan op de uitgangen van Vorn Playout. Bij stilte: rode melding bovenin, een regel in het logboek en WARN op OnAirScreen.</source><translation>Measures on the programme input (Settings → Audio); when that is off, on the outputs of Vorn Playout. On silence: a red notice at the top, a line in the log and WARN on OnAirScreen.</translation></message>
    <message><source>Informatie per nummer</source><translation>Information per track</translation></message>
    <message><source>Informatie automatisch ophalen als een nummer in Player A/B wordt geladen</source><translation>Fetch information automatically when a track is loaded into Player A/B</translation></message>
    <message><source>Taal van Vorn</source><translation>Language of Vorn</translation></message>
    <message><source>Taal van de informatie</source><translation>Language of the information</translation></message>
    <message><source>Taal van de opgehaalde informatie in Player A en B (MusicBrainz, Wikidata, Wikipedia), los van de taal van Vorn</source><translation>Language of the information fetched for Player A and B (MusicBrainz, Wikidata, Wikipedia), apart from the language of Vorn</translation></message>
    <message><source>Van MusicBrainz (jaar van eerste uitgave, album, artiest) en Wikipedia (korte samenvatting). Eén keer per nummer; daarna staat het in de database. Eigen notities via de knop Info in de player.</source><translation>From MusicBrainz (year of first release, album, artist) and Wikipedia (short summary). Once per track; after that it is in the database. Your own notes through the Info button in the player.</translation></message>
    <message><source>Tempo (BPM)</source><translation>Tempo (BPM)</translation></message>
    <message><source>Tempo meten na importeren (als er geen BPM-tag is)</source><translation>Measure the tempo after importing (when there is no BPM tag)</translation></message>
    <message><source>Een BPM uit de tag gaat voor. Gemeten waarden kun je in de bibliotheek aanpassen (dubbelklik → BPM); een handmatige waarde wordt nooit overschreven. De grenzen voor rustig en uptempo stel je in de playlist-generator in.</source><translation>A BPM from the tag comes first. Measured values can be changed in the library (double-click → BPM); a value set by hand is never overwritten. The limits for calm and uptempo are set in the playlist generator.</translation></message>
    <message><source>Luidheid (LUFS)</source><translation>Loudness (LUFS)</translation></message>
    <message><source>−23 LUFS (EBU R128, omroep)</source><translation>−23 LUFS (EBU R128, broadcast)</translation></message>
    <message><source>−18 LUFS</source><translation>−18 LUFS</translation></message>
    <message><source>−16 LUFS (streaming, podcast)</source><translation>−16 LUFS (streaming, podcast)</translation></message>
    <message><source>−14 LUFS (Spotify, YouTube)</source><translation>−14 LUFS (Spotify, YouTube)</translation></message>
    <message><source>−12 LUFS</source><translation>−12 LUFS</translation></message>
    <message><source>−10 LUFS (radio, gemasterde muziek)</source><translation>−10 LUFS (radio, mastered music)</translation></message>
    <message><source>−9 LUFS (radio, luid gemasterd)</source><translation>−9 LUFS (radio, loudly mastered)</translation></message>
    <message><source>Doelluidheid</source><translation>Target loudness</translation></message>
    <message><source>Voorkom clipping (piek maximaal −1 dBFS)</source><translation>Prevent clipping (peak at most −1 dBFS)</translation></message>
    <message><source>Gebruikt door de LUFS-knop in de editor en door 'Luidheid normaliseren' in de bibliotheek.</source><translation>Used by the LUFS button in the editor and by 'Normalise loudness' in the library.</translation></message>
    <message><source>Fade-tijd (modus Start/fade en Fade-out)</source><translation>Fade time (modes Start/fade and Fade out)</translation></message>
    <message><source>Carts en jingles</source><translation>Carts and jingles</translation></message>
    <message><source>Aantal cart-players</source><translation>Number of cart players</translation></message>
    <message><source>Jingle-player tonen</source><translation>Show the jingle player</translation></message>
    <message><source>Vrije ruimte gebruiken voor een infopaneel</source><translation>Use free space for an information panel</translation></message>
    <message><source>Gebruik je geen carts of jingles, zet ze dan uit: ze verdwijnen uit het hoofdvenster, de webinterface en VtPanel. Player A en B houden hun eigen hoogte. In de ruimte die vrijkomt (ook als de jingles in een eigen venster staan) komt een paneel met tabs: Zoeken in de bibliotheek, Info bij wat speelt, het Uur (klok, tijd tot het hele uur, komende items) en Verkeer. Het paneel past zich aan de ruimte aan; is die te klein, dan blijft hij leeg. De inhoud (geladen carts, jingles en pagina's) blijft bewaard. Bediening via X-Keys, Stream Deck, MIDI of DHD van verborgen carts of jingles doet niets.</source><translation>If you use no carts or jingles, switch them off: they disappear from the main window, the web interface and VtPanel. Player A and B keep their own height. The space that frees up (also when the jingles are in a window of their own) gets a panel with tabs: Search the library, Info on what plays, the Hour (clock, time to the top of the hour, coming items) and Traffic. The panel adapts to the space; when that is too small, it stays empty. The contents (loaded carts, jingles and pages) are kept. Controls from X-Keys, Stream Deck, MIDI or DHD for hidden carts or jingles do nothing.</translation></message>
    <message><source>Weergave</source><translation>Display</translation></message>
    <message><source>Waarschuwing laatste</source><translation>Warning in the last</translation></message>
    <message><source>In de laatste seconden worden de resterende tijd en de voortgangsbalk rood (Player A/B en carts).</source><translation>In the last seconds the remaining time and the progress bar turn red (Player A/B and carts).</translation></message>
    <message><source>Heel nummer (markers op hun plek)</source><translation>Whole track (markers in place)</translation></message>
    <message><source>Intro en einde apart, elk als volle balk</source><translation>Intro and ending apart, each as a full bar</translation></message>
    <message><source>Voortgangsbalk Player A/B</source><translation>Progress bar Player A/B</translation></message>
    <message><source>Intro en einde apart: tijdens de intro loopt de balk van leeg tot vol precies tot het einde van de intro, daarna toont hij weer het hele nummer. Vanaf 'Start volgende' loopt hij opnieuw van leeg tot vol tot het einde. Zo zie je beter hoeveel ruimte je nog hebt om op de intro in te praten.</source><translation>Intro and ending apart: during the intro the bar runs from empty to full exactly up to the end of the intro, then it shows the whole track again. From 'Start next' it runs from empty to full again up to the end. That shows better how much room you have left to talk over the intro.</translation></message>
    <message><source>Rand knippert bij een niet-gekoppelde player</source><translation>Border flashes on an unlinked player</translation></message>
    <message><source>Laatste</source><translation>Last</translation></message>
    <message><source>In Live start het volgende item alleen vanzelf als het huidige gekoppeld is. Is dat niet zo, dan knippert de rand van de player in de laatste seconden. De knop Link / Geen link in de player laat altijd zien of het item gekoppeld is; klik erop om het om te zetten.</source><translation>In Live the next item starts by itself only when the current one is linked. When it is not, the player's border flashes in the last seconds. The Link / No link button in the player always shows whether the item is linked; click it to switch.</translation></message>
    <message><source>Handmatig starten</source><translation>Manual start</translation></message>
    <message><source>Fade-out andere player</source><translation>Fade out the other player</translation></message>
    <message><source>Start je Player A terwijl B nog speelt (of andersom), dan fadet de spelende player in deze tijd uit en wordt hij als gespeeld gemarkeerd. Bij 0 s stopt hij direct.</source><translation>When you start Player A while B still plays (or the other way round), the playing player fades out in this time and is marked as played. At 0 s it stops at once.</translation></message>
    <message><source>Fade-out op knop/sneltoets</source><translation>Fade out on button/shortcut</translation></message>
    <message><source>Knop Fade bij Player A/B, rechtermuisklik op een cart, menu Playout (Ctrl+Alt+1 Player A, Ctrl+Alt+2 Player B, Ctrl+Alt+3–6 cart 1–4, Ctrl+Alt+0 alle carts), en als actie voor Stream Deck, X-Keys, MIDI (bijv. RØDECaster) en op afstand (FADEA, FADEB, FADEC1–4, FADECARTS). In Automatisch start bij een fade van Player A/B meteen de volgende.</source><translation>The Fade button of Player A/B, a right click on a cart, the Playout menu (Ctrl+Alt+1 Player A, Ctrl+Alt+2 Player B, Ctrl+Alt+3–6 cart 1–4, Ctrl+Alt+0 all carts), and as an action for Stream Deck, X-Keys, MIDI (e.g. RØDECaster) and remotely (FADEA, FADEB, FADEC1–4, FADECARTS). In Automatic a fade of Player A/B starts the next one at once.</translation></message>
    <message><source>Automatisch doorstarten</source><translation>Automatic continuation</translation></message>
    <message><source>Crossfade</source><translation>Crossfade</translation></message>
    <message><source>In de modus Automatisch start het volgende item zoveel seconden voor het einde, en het huidige fadet uit. Bij 0 s start het volgende direct na het einde. Heeft een nummer in de audio-editor een punt 'Start volgende', dan gaat dat voor.</source><translation>In Automatic mode the next item starts this many seconds before the end, and the current one fades out. At 0 s the next one starts right after the end. When a track has a 'Start next' point in the audio editor, that comes first.</translation></message>
    <message><source>Voice tracks</source><translation>Voice tracks</translation></message>
    <message><source>Muziek onder de stem %1 dB</source><translation>Music under the voice %1 dB</translation></message>
    <message><source>Zolang een voice track speelt, gaan het vorige en het volgende nummer zoveel zachter (in 0,4 s omlaag en weer omhoog), over de hele lengte van de stem. Een nieuwe voice track krijgt automatisch dezelfde luidheid als de muziek (doelluidheid hierboven).</source><translation>While a voice track plays, the previous and the next track go this much softer (down and back up in 0.4 s), over the whole length of the voice. A new voice track automatically gets the same loudness as the music (target loudness above).</translation></message>
    <message><source>Uitvoer</source><translation>Output</translation></message>
    <message><source>MIDI</source><translation>MIDI</translation></message>
    <message><source>DHD</source><translation>DHD</translation></message>
    <message><source>Netwerk</source><translation>Network</translation></message>
    <message><source>Stereo Tool</source><translation>Stereo Tool</translation></message>
    <message><source>De sleutelbos is niet te lezen: het bewaarde wachtwoord blijft staan tot je een nieuw typt.</source><translation>The keyring cannot be read: the stored password stays until you type a new one.</translation></message>
    <message><source>Niet bewaard: de sleutelbos is niet te schrijven.</source><translation>Not saved: the keyring cannot be written.</translation></message>
    <message><source>Logic</source><translation>Logic</translation></message>
    <message><source>Tekst</source><translation>Text</translation></message>
    <message><source>Knipperen</source><translation>Flash</translation></message>
    <message><source>OnAirScreen: tekstregels</source><translation>OnAirScreen: text lines</translation></message>
    <message><source>NOW: wat er nu speelt (eerste regel)</source><translation>NOW: what plays now (first line)</translation></message>
    <message><source>NEXT: het volgende nummer (tweede regel)</source><translation>NEXT: the next track (second line)</translation></message>
    <message><source>OnAirScreen: LEDs</source><translation>OnAirScreen: LEDs</translation></message>
    <message><source>Einde nummer gaat aan in de laatste seconden van Player A of B (Waarschuwing laatste, bij Playout). DHD-logic: het logic-adres zoals de DHD-monitor het laat zien.</source><translation>End of track lights in the last seconds of Player A or B (Warning in the last, under Playout). DHD logic: the logic address as the DHD monitor shows it.</translation></message>
    <message><source>OnAirScreen: timers</source><translation>OnAirScreen: timers</translation></message>
    <message><source>AIR1 (microfoon)</source><translation>AIR1 (microphone)</translation></message>
    <message><source>AIR2 (telefoon)</source><translation>AIR2 (phone)</translation></message>
    <message><source>AIR3 (radiotimer)</source><translation>AIR3 (radio timer)</translation></message>
    <message><source>AIR4 (streamtimer)</source><translation>AIR4 (stream timer)</translation></message>
    <message><source>AIR1 en AIR2 starten bij nul als de logic aan gaat en stoppen als hij uit gaat.</source><translation>AIR1 and AIR2 start at zero when the logic goes on and stop when it goes off.</translation></message>
    <message><source>OnAirScreen: waarschuwingen (WARN)</source><translation>OnAirScreen: warnings (WARN)</translation></message>
    <message><source>Met prioriteit (nieuwere OnAirScreen; stilte = hoog)</source><translation>With priority (newer OnAirScreen; silence = high)</translation></message>
    <message><source>OnAirScreen: instellingen vanuit Vorn (CONF)</source><translation>OnAirScreen: settings from Vorn (CONF)</translation></message>
    <message><source>LED-teksten, knipperen en stationsnaam vanuit Vorn instellen</source><translation>Set LED texts, flashing and station name from Vorn</translation></message>
    <message><source>Stationsnaam</source><translation>Station name</translation></message>
    <message><source>Slogan</source><translation>Slogan</translation></message>
    <message><source>leeg = niet wijzigen</source><translation>empty = leave unchanged</translation></message>
    <message><source>Uit: Vorn laat de instellingen van OnAirScreen zelf met rust en stuurt alleen aan en uit.</source><translation>Off: Vorn leaves OnAirScreen's own settings alone and only switches on and off.</translation></message>
    <message><source>Opmaak</source><translation>Format</translation></message>
    <message><source>Gebruik %artist% en %title%.</source><translation>Use %artist% and %title%.</translation></message>
    <message><source>Jingles en korte items (&lt; 30 s) niet doorgeven</source><translation>Do not pass on jingles and short items (&lt; 30 s)</translation></message>
    <message><source>Tekst als er niets speelt</source><translation>Text when nothing plays</translation></message>
    <message><source>leeg = laatste titel laten staan</source><translation>empty = leave the last title standing</translation></message>
    <message><source>Astra Studio OnAirScreen</source><translation>Astra Studio OnAirScreen</translation></message>
    <message><source>OnAirScreen aansturen</source><translation>Drive OnAirScreen</translation></message>
    <message><source>IP-adres</source><translation>IP address</translation></message>
    <message><source>UDP-poort</source><translation>UDP port</translation></message>
    <message><source>Standaardpoort van OnAirScreen: 3310. Elk commando hieronder staat los aan of uit, zodat bijvoorbeeld de DHD-tafel een LED of timer zelf kan aansturen.</source><translation>OnAirScreen's default port: 3310. Each command below is switched on or off on its own, so that for example the DHD desk can drive an LED or timer itself.</translation></message>
    <message><source>Opnieuw versturen</source><translation>Send again</translation></message>
    <message><source>Stream (titel in de player van de luisteraar)</source><translation>Stream (title in the listener's player)</translation></message>
    <message><source>Titel naar de streamserver sturen</source><translation>Send the title to the stream server</translation></message>
    <message><source>Server</source><translation>Server</translation></message>
    <message><source>Server (host)</source><translation>Server (host)</translation></message>
    <message><source>Poort</source><translation>Port</translation></message>
    <message><source>Mountpoint</source><translation>Mount point</translation></message>
    <message><source>Stream-ID (sid)</source><translation>Stream ID (sid)</translation></message>
    <message><source>Het wachtwoord staat in de sleutelbos. Icecast: admin-gebruiker, of 'source' met het source-wachtwoord.</source><translation>The password is kept in the keyring. Icecast: the admin user, or 'source' with the source password.</translation></message>
    <message><source>admin of source</source><translation>admin or source</translation></message>
    <message><source>Wachtwoord (admin)</source><translation>Password (admin)</translation></message>
    <message><source>Nu opnieuw versturen</source><translation>Send again now</translation></message>
    <message><source>Actief · %1 apparaat/apparaten</source><translation>Active · %1 device(s)</translation></message>
    <message><source>Start…</source><translation>Starting…</translation></message>
    <message><source>Live · %1 verstuurd</source><translation>Live · %1 sent</translation></message>
    <message><source>Bediening op afstand (telefoon, tablet, andere computer)</source><translation>Remote control (phone, tablet, other computer)</translation></message>
    <message><source>Webpagina aanzetten</source><translation>Switch on the web page</translation></message>
    <message><source>De sleutelbos is niet te lezen: de bewaarde pincode blijft staan tot je een nieuwe typt.</source><translation>The keyring cannot be read: the stored PIN stays until you type a new one.</translation></message>
    <message><source>leeg = geen pincode</source><translation>empty = no PIN</translation></message>
    <message><source>Pincode</source><translation>PIN</translation></message>
    <message><source>Bedienen toestaan (uit = alleen kijken)</source><translation>Allow control (off = view only)</translation></message>
    <message><source>Open een van deze adressen in de browser van een apparaat in hetzelfde netwerk: hetzelfde scherm als VtPanel (co-host, jingles, playlist, verkeer). Voor een telefoon is /eenvoudig achter het adres prettiger. Op een iPhone: deel → Zet op beginscherm. Een firewall op deze computer moet de poort misschien doorlaten.</source><translation>Open one of these addresses in the browser of a device on the same network: the same screen as VtPanel (co-host, jingles, playlist, traffic). For a phone, /eenvoudig after the address is handier. On an iPhone: share → Add to Home Screen. A firewall on this computer may need to let the port through.</translation></message>
    <message><source>Streaming-encoder (Icecast, AAC)</source><translation>Streaming encoder (Icecast, AAC)</translation></message>
    <message><source>Uitzenden naar de streamserver</source><translation>Broadcast to the stream server</translation></message>
    <message><source>Wachtwoord (source)</source><translation>Password (source)</translation></message>
    <message><source>Bitrate</source><translation>Bit rate</translation></message>
    <message><source>Naam van de stream</source><translation>Name of the stream</translation></message>
    <message><source>Opnieuw verbinden</source><translation>Reconnect</translation></message>
    <message><source>Bron is de program-ingang (tabblad Audio → Program-ingang): wat er echt uit de tafel komt, met microfoons. Zet die eerst aan. De titel in de player van de luisteraar stel je in bij Uitvoer → Stream (zelfde server, admin-gegevens).</source><translation>The source is the programme input (Audio tab → Programme input): what really comes out of the desk, microphones included. Switch it on first. The title in the listener's player is set under Output → Stream (same server, admin details).</translation></message>
    <message><source>Favoriete streams (externe streams in de playlist)</source><translation>Favourite streams (outside streams in the playlist)</translation></message>
    <message><source>Nog geen. Voeg een stream toe met Bestand → Stream toevoegen… (Ctrl+U).</source><translation>None yet. Add a stream with File → Add Stream… (Ctrl+U).</translation></message>
    <message><source>Kopieer</source><translation>Copy</translation></message>
    <message><source>Min</source><translation>Min</translation></message>
    <message><source>Eerste beschikbare</source><translation>First available</translation></message>
    <message><source>%1 (%2 in)</source><translation>%1 (%2 in)</translation></message>
    <message><source>Program-ingang (meters bovenin)</source><translation>Programme input (meters at the top)</translation></message>
    <message><source>Program meten</source><translation>Measure the programme</translation></message>
    <message><source>Ververs</source><translation>Refresh</translation></message>
    <message><source>Ingang</source><translation>Input</translation></message>
    <message><source>Kanalen</source><translation>Channels</translation></message>
    <message><source>Meter meet</source><translation>Meter measures</translation></message>
    <message><source>Na bewerking: de meter en LUFS tonen het signaal na Stereo Tool (zendketen) of na Stereo Tool en de stream-plugins (stream). Staat die bron stil, dan meet de program-ingang.</source><translation>After processing: the meter and LUFS show the signal after Stereo Tool (transmission chain) or after Stereo Tool and the stream plug-ins (stream). When that source stands still, the programme input is measured.</translation></message>
    <message><source>0 dB op de meter</source><translation>0 dB on the meter</translation></message>
    <message><source>Zoals een RTW-meter met analoge schaal: de balk blijft een piekmeter, maar 0 dB staat op het gekozen niveau. Rood vanaf −9 dBFS (maximaal toegestaan niveau volgens EBU R68); bij de digitale schaal vanaf −3 dBFS.</source><translation>Like an RTW meter with an analogue scale: the bar stays a peak meter, but 0 dB stands at the chosen level. Red from −9 dBFS (the highest level allowed by EBU R68); on the digital scale from −3 dBFS.</translation></message>
    <message><source>Valtijd meter</source><translation>Meter fall time</translation></message>
    <message><source>(RTW/DIN-PPM ≈ 13, digitaal ≈ 20–30)</source><translation>(RTW/DIN-PPM ≈ 13, digital ≈ 20–30)</translation></message>
    <message><source>Sluit hier het program-signaal aan (bijv. de PGM-uitgang van de DHD). De meter toont piek (dBFS) en luidheid (LUFS, EBU R128) ten opzichte van de doelwaarde bij Playout.</source><translation>Connect the programme signal here (e.g. the PGM output of the DHD). The meter shows peak (dBFS) and loudness (LUFS, EBU R128) against the target under Playout.</translation></message>
    <message><source>Kies per player de audio-interface en het stereo-kanaalpaar (L/R).</source><translation>Choose the audio interface and the stereo channel pair (L/R) for each player.</translation></message>
    <message><source>Bewerkte program-uitgang (Stereo Tool → interface): zie het tabblad Stereo Tool.</source><translation>Processed programme output (Stereo Tool → interface): see the Stereo Tool tab.</translation></message>
    <message><source>Interfaces opnieuw zoeken</source><translation>Look for interfaces again</translation></message>
    <message><source>Let op: wijzigen tijdens uitzending onderbreekt die player even.</source><translation>Note: a change on air briefly interrupts that player.</translation></message>
    <message><source>Player</source><translation>Player</translation></message>
    <message><source>Interface</source><translation>Interface</translation></message>
    <message><source>PFL naar</source><translation>PFL to</translation></message>
    <message><source>niet gekozen</source><translation>not chosen</translation></message>
    <message><source>uit</source><translation>off</translation></message>
    <message><source>actief</source><translation>active</translation></message>
    <message><source>let op</source><translation>attention</translation></message>
    <message><source>buffer %1 ms (Stereo Tool geeft geen vertraging op)</source><translation>buffer %1 ms (Stereo Tool reports no delay)</translation></message>
    <message><source>Stereo Tool %1 ms + buffer %2 ms</source><translation>Stereo Tool %1 ms + buffer %2 ms</translation></message>
    <message><source>Kies libStereoTool (.so) of de map waar hij in staat</source><translation>Choose libStereoTool (.so) or the folder it is in</translation></message>
    <message><source>Kies een preset (.sts) of de map met presets</source><translation>Choose a preset (.sts) or the folder with presets</translation></message>
    <message><source>Zendketen</source><translation>Transmission chain</translation></message>
    <message><source>Open de Stereo Tool-app om presets te maken of aan te passen</source><translation>Open the Stereo Tool app to make or change presets</translation></message>
    <message><source>1. Bibliotheek</source><translation>1. Library</translation></message>
    <message><source>De bibliotheek (libStereoTool_64.so) komt uit de Plugin SDK op %1. Je mag ook de map kiezen waar hij in staat.</source><translation>The library (libStereoTool_64.so) comes from the Plugin SDK at %1. You may also choose the folder it is in.</translation></message>
    <message><source>Zoekt in de gekozen map…</source><translation>Looking in the chosen folder…</translation></message>
    <message><source>versie %1</source><translation>version %1</translation></message>
    <message><source>2. Zendketen: program-ingang → Stereo Tool → interface</source><translation>2. Transmission chain: programme input → Stereo Tool → interface</translation></message>
    <message><source>Program-ingang bewerken naar de interface</source><translation>Process the programme input to the interface</translation></message>
    <message><source>Preset (.sts)</source><translation>Preset (.sts)</translation></message>
    <message><source>Vertraging</source><translation>Delay</translation></message>
    <message><source>Bron is de program-ingang (tabblad Audio). Zet ingang en bewerkte uitgang bij voorkeur op dezelfde interface: dan lopen ze op dezelfde klok.</source><translation>The source is the programme input (Audio tab). Preferably put the input and the processed output on the same interface: then they run on the same clock.</translation></message>
    <message><source>Kies een interface</source><translation>Choose an interface</translation></message>
    <message><source>Haperingen in de buffer: %1</source><translation>Buffer dropouts: %1</translation></message>
    <message><source>3. Stream (internet)</source><translation>3. Stream (internet)</translation></message>
    <message><source>Stream bewerken</source><translation>Process the stream</translation></message>
    <message><source>Bron</source><translation>Source</translation></message>
    <message><source>Zet de bewerkte uitgang aan; anders gaat de stream onbewerkt.</source><translation>Switch on the processed output; otherwise the stream goes out unprocessed.</translation></message>
    <message><source>De streaming-encoder zelf stel je in bij Netwerk.</source><translation>The streaming encoder itself is set under Network.</translation></message>
    <message><source>4. Presets</source><translation>4. Presets</translation></message>
    <message><source>Zoek presets (.sts) op deze computer</source><translation>Find presets (.sts) on this computer</translation></message>
    <message><source>Vorn doet de bewerking zelf met de libStereoTool-bibliotheek (.so uit de Plugin SDK van %1). De Stereo Tool-app is alleen nodig om presets te maken en hoeft niet open te staan. Bewaar je een preset opnieuw, dan neemt Vorn hem binnen 2 seconden over. De logger neemt altijd het onbewerkte signaal op.</source><translation>Vorn does the processing itself with the libStereoTool library (.so from the Plugin SDK of %1). The Stereo Tool app is only needed to make presets and need not be open. When you save a preset again, Vorn takes it over within 2 seconds. The logger always records the unprocessed signal.</translation></message>
    <message><source>Opnieuw laden</source><translation>Reload</translation></message>
    <message><source>Voor uitgang</source><translation>For output</translation></message>
    <message><source>Voor stream</source><translation>For stream</translation></message>
    <message><source>Aangesloten panelen</source><translation>Connected panels</translation></message>
    <message><source>Geen X-Keys of Stream Deck gevonden. Sluit er een aan via USB.</source><translation>No X-Keys or Stream Deck found. Connect one over USB.</translation></message>
    <message><source>X-Keys → jingles</source><translation>X-Keys → jingles</translation></message>
    <message><source>Eerste toets (linksboven) = jingle %1</source><translation>First key (top left) = jingle %1</translation></message>
    <message><source>XK-80: dubbele caps (twee toetsen naast elkaar = één jingle, 5 per rij × 8 rijen)</source><translation>XK-80: double caps (two keys side by side = one jingle, 5 per row × 8 rows)</translation></message>
    <message><source>Drukken = starten (wat een tweede druk doet, bepaalt de modus van de jingle-knop). De toetsen volgen de jingle-knoppen op volgorde. Lampjes: blauw = geladen, rood = speelt, knipperend rood = PFL. De jog en shuttle van de XK-12 worden nog niet gebruikt.</source><translation>Press = start (what a second press does depends on the jingle button's mode). The keys follow the jingle buttons in order. Lamps: blue = loaded, red = playing, flashing red = PFL. The jog and shuttle of the XK-12 are not used yet.</translation></message>
    <message><source>Stream Deck: sluit er een aan (MK.2, XL of +) om de toetsen in te delen. Sluit de Stream Deck-app van Elgato af; Vorn stuurt de toetsen zelf aan.</source><translation>Stream Deck: connect one (MK.2, XL or +) to lay out its keys. Quit Elgato's Stream Deck app; Vorn drives the keys itself.</translation></message>
    <message><source>%1 toetsen</source><translation>%1 keys</translation></message>
    <message><source>Laatste: %1</source><translation>Last: %1</translation></message>
    <message><source>%1: toetsen indelen</source><translation>%1: lay out keys</translation></message>
    <message><source>Jingle player</source><translation>Jingle player</translation></message>
    <message><source>Alle toetsen worden jingles: 1, 2, 3 …</source><translation>All keys become jingles: 1, 2, 3 …</translation></message>
    <message><source>Standaard</source><translation>Default</translation></message>
    <message><source>Players, carts, PFL en een paar jingles</source><translation>Players, carts, PFL and a few jingles</translation></message>
    <message><source>Elke toets toont live wat hij doet: titel, resterende tijd, rood = speelt, groene rand = volgende.</source><translation>Each key shows live what it does: title, remaining time, red = playing, green border = next.</translation></message>
    <message><source>Elk kanaal</source><translation>Any channel</translation></message>
    <message><source>Kanaal %1</source><translation>Channel %1</translation></message>
    <message><source>Druk nu op een toets van je MIDI-controller…</source><translation>Now press a key on your MIDI controller…</translation></message>
    <message><source>Leer</source><translation>Learn</translation></message>
    <message><source>MIDI-bediening aan</source><translation>MIDI control on</translation></message>
    <message><source>Apparaten opnieuw zoeken</source><translation>Look for devices again</translation></message>
    <message><source>Laatst ontvangen:</source><translation>Last received:</translation></message>
    <message><source>Koppeling toevoegen</source><translation>Add mapping</translation></message>
    <message><source>Toevoegen → druk op de knop van je MIDI-controller → kies de actie. Noot = drukken; controller = als de waarde over de helft (64) gaat; program change = altijd.</source><translation>Add → press the button on your MIDI controller → choose the action. Note = press; controller = when the value goes past half (64); program change = always.</translation></message>
    <message><source>Geen MIDI-apparaten gevonden.</source><translation>No MIDI devices found.</translation></message>
    <message><source>Apparaten: %1</source><translation>Devices: %1</translation></message>
</context>
</TS>
