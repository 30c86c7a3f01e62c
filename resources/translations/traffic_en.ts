<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Verkeersinformatie: %1</source><translation>Traffic information: %1</translation></message>
    <message><source>Kort melden: geen files</source><translation>Announce briefly: no traffic jams</translation></message>
    <message><source>Overslaan</source><translation>Skip</translation></message>
    <message><source>Verkeersinformatie</source><translation>Traffic information</translation></message>
    <message><source>Verkeer voorlezen: verkeersinformatie staat uit (Instellingen → Algemeen)</source><translation>Traffic report: traffic information is off (Settings → General)</translation></message>
    <message><source>Verkeer voorlezen: nog geen gegevens van NDW</source><translation>Traffic report: no data from NDW yet</translation></message>
    <message><source>Verkeer voorlezen: gegevens van NDW zijn ouder dan 10 minuten</source><translation>Traffic report: the data from NDW is older than 10 minutes</translation></message>
    <message><source>Verkeer voorlezen: geen files, overgeslagen</source><translation>Traffic report: no traffic jams, skipped</translation></message>
    <message><source>Verkeer voorlezen: geen Nederlandse stem gevonden (installeer het pakket espeak-ng-data)</source><translation>Traffic report: no Dutch voice found (install the package espeak-ng-data)</translation></message>
    <message><source>Verkeer voorlezen: er wordt al een bericht gemaakt</source><translation>Traffic report: a report is already being made</translation></message>
    <message><source>Verkeer voorlezen: bericht gemaakt (%1)</source><translation>Traffic report: report made (%1)</translation></message>
    <message><source>Verkeer voorlezen: %1</source><translation>Traffic report: %1</translation></message>
    <message><source>bestand niet aan te maken (%1)</source><translation>cannot create the file (%1)</translation></message>
    <message><source>schrijven mislukt (%1)</source><translation>writing failed (%1)</translation></message>
    <message><source>audio maken mislukt (ook niet via de oudere methode)</source><translation>making the audio failed (the older method failed too)</translation></message>
    <message><source>audio maken mislukt (oudere methode)</source><translation>making the audio failed (older method)</translation></message>
    <message><source>audio maken duurde te lang</source><translation>making the audio took too long</translation></message>
    <message><source>standaard</source><translation>standard</translation></message>
    <message><source>Files (%1)</source><translation>Jams (%1)</translation></message>
    <message><source>Ongevallen (%1)</source><translation>Accidents (%1)</translation></message>
    <message><source>Afsluitingen (%1)</source><translation>Closures (%1)</translation></message>
    <message><source>Provincie</source><translation>Province</translation></message>
    <message><source>Heel Nederland</source><translation>All of the Netherlands</translation></message>
    <message><source>Alle files</source><translation>All jams</translation></message>
    <message><source>Files vanaf 2 km</source><translation>Jams from 2 km</translation></message>
    <message><source>Files vanaf 5 km</source><translation>Jams from 5 km</translation></message>
    <message><source>Files vanaf 10 km</source><translation>Jams from 10 km</translation></message>
    <message><source>Elke vertraging</source><translation>Any delay</translation></message>
    <message><source>Meer dan 5 min</source><translation>More than 5 min</translation></message>
    <message><source>Meer dan 10 min</source><translation>More than 10 min</translation></message>
    <message><source>Meer dan 15 min</source><translation>More than 15 min</translation></message>
    <message><source>Meer dan 20 min</source><translation>More than 20 min</translation></message>
    <message><source>Meer dan 30 min</source><translation>More than 30 min</translation></message>
    <message><source>Alleen files vanaf deze lengte (ongevallen en afsluitingen blijven altijd staan)</source><translation>Only jams from this length (accidents and closures always stay)</translation></message>
    <message><source>Alleen files met meer dan zoveel minuten vertraging. Een file waarvan NDW geen vertraging meldt, valt dan ook af. Geldt ook voor het voorlezen.</source><translation>Only jams with more than this many minutes of delay. A jam for which NDW reports no delay is left out too. Also applies to the spoken report.</translation></message>
    <message><source>Nu ophalen bij NDW</source><translation>Fetch from NDW now</translation></message>
    <message><source>Voorlezen</source><translation>Read Aloud</translation></message>
    <message><source>Maakt nu een voorgelezen verkeersbericht (met de huidige provincie en filelengte) en zet het als volgende in de playlist. Stem en jingles: Instellingen → Algemeen → Verkeersinformatie.</source><translation>Makes a spoken traffic report now (with the current province and jam length) and puts it next in the playlist. Voice and jingles: Settings → General → Traffic information.</translation></message>
    <message><source>Geen files %1</source><translation>No jams %1</translation></message>
    <message><source>Geen files op dit moment</source><translation>No jams at the moment</translation></message>
    <message><source>Geen files</source><translation>No jams</translation></message>
    <message><source>Geen ongevallen gemeld</source><translation>No accidents reported</translation></message>
    <message><source>Geen afsluitingen</source><translation>No closures</translation></message>
    <message><source>Bron: NDW open data</source><translation>Source: NDW open data</translation></message>
    <message><source>vanaf %1 km</source><translation>from %1 km</translation></message>
    <message><source>meer dan %1 min vertraging</source><translation>more than %1 min delay</translation></message>
    <message><source>1 file · %1 km</source><translation>1 jam · %1 km</translation></message>
    <message><source>%1 files · %2 km</source><translation>%1 jams · %2 km</translation></message>
    <message><source>Verkeersinformatie staat uit</source><translation>Traffic information is off</translation></message>
    <message><source>Ophalen bij NDW …</source><translation>Fetching from NDW …</translation></message>
    <message><source>Bijgewerkt %1</source><translation>Updated %1</translation></message>
    <message><source>%1 km</source><translation>%1 km</translation></message>
    <message><source>tot %1</source><translation>until %1</translation></message>
    <message><source>DICHT</source><translation>CLOSED</translation></message>
    <message><source>ONGEVAL</source><translation>ACCIDENT</translation></message>
    <message><source>GROEIT</source><translation>GROWING</translation></message>
    <message><source>LOST OP</source><translation>EASING</translation></message>
</context>
</TS>
