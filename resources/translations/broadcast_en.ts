<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Geen server ingesteld</source><translation>No server set</translation></message>
    <message><source>Ongeldige instelling: %1</source><translation>Invalid setting: %1</translation></message>
    <message><source>program-ingang staat uit</source><translation>programme input is off</translation></message>
    <message><source>Server weigert: wachtwoord of gebruiker klopt niet</source><translation>Server refuses: password or user is wrong</translation></message>
    <message><source>Streaming-encoder: wachtwoord geweigerd door %1</source><translation>Streaming encoder: password refused by %1</translation></message>
    <message><source>mountpoint %1 is bezet of niet toegestaan</source><translation>mount point %1 is taken or not allowed</translation></message>
    <message><source>geen antwoord van de server</source><translation>no answer from the server</translation></message>
    <message><source>server heeft de verbinding gesloten</source><translation>the server closed the connection</translation></message>
    <message><source>AAC-encoder niet beschikbaar</source><translation>AAC encoder not available</translation></message>
    <message><source>Streaming-encoder live: %1:%2%3 · AAC %4 kbit/s</source><translation>Streaming encoder live: %1:%2%3 · AAC %4 kbit/s</translation></message>
    <message><source>Streaming-encoder: %1 – opnieuw over 5 s</source><translation>Streaming encoder: %1 – retrying in 5 s</translation></message>
    <message><source>Gekozen interface is er niet</source><translation>The chosen interface is not there</translation></message>
    <message><source>%1 – wacht op de program-ingang</source><translation>%1 – waiting for the programme input</translation></message>
    <message><source>Stream-monitor: %1</source><translation>Stream monitor: %1</translation></message>
    <message><source>Stream-monitor</source><translation>Stream monitor</translation></message>
    <message><source>Beluister precies wat er naar de stream gaat: na Stereo Tool en de stream-plugins</source><translation>Hear exactly what goes to the stream: after Stereo Tool and the stream plug-ins</translation></message>
    <message><source>Beluister wat er naar de Icecast-server gaat (na Stereo Tool en de stream-plugins), ook als er niet gestreamd wordt. Vertraging ± 0,1 s.</source><translation>Hear what goes to the Icecast server (after Stereo Tool and the stream plug-ins), also when nothing is being streamed. Delay ± 0.1 s.</translation></message>
    <message><source>Systeemstandaard</source><translation>System default</translation></message>
    <message><source>%1 (%2 uit)</source><translation>%1 (%2 out)</translation></message>
    <message><source>Niet aangesloten</source><translation>Not connected</translation></message>
    <message><source>Logger aan: %1</source><translation>Logger on: %1</translation></message>
    <message><source>Logger: program-ingang staat uit, er wordt niets opgenomen</source><translation>Logger: programme input is off, nothing is being recorded</translation></message>
    <message><source>Schrijven mislukt: %1</source><translation>Writing failed: %1</translation></message>
    <message><source>Map niet te maken: %1</source><translation>Cannot create the folder: %1</translation></message>
    <message><source>Neemt op</source><translation>Recording</translation></message>
    <message><source>Logger: %1 dag(en) ouder dan %2 dagen naar de prullenmand</source><translation>Logger: %1 day(s) older than %2 days moved to the trash</translation></message>
    <message><source>De microfooningang staat niet aan</source><translation>The microphone input is not on</translation></message>
    <message><source>Er loopt al een opname</source><translation>A recording is already running</translation></message>
    <message><source>Bestand niet te maken</source><translation>Cannot create the file</translation></message>
    <message><source>Voicetrack %1: schrijven mislukt: %2</source><translation>Voice track %1: writing failed: %2</translation></message>
    <message><source>%1 · kanaal %2</source><translation>%1 · channel %2</translation></message>
    <message><source>Fout: %1</source><translation>Error: %1</translation></message>
    <message><source>Verstuurd: %1</source><translation>Sent: %1</translation></message>
    <message><source>Fout: gebruiker of wachtwoord onjuist (401)</source><translation>Error: wrong user or password (401)</translation></message>
    <message><source>Fout: HTTP %1</source><translation>Error: HTTP %1</translation></message>
    <message><source>Stereo Tool openen mislukt: %1</source><translation>Could not open Stereo Tool: %1</translation></message>
    <message><source>Kies Stereo Tool</source><translation>Choose Stereo Tool</translation></message>
</context>
</TS>
