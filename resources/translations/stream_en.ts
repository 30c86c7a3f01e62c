<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Geen stream-adres gevonden in de playlist</source><translation>No stream address found in the playlist</translation></message>
    <message><source>Stream gaf HTTP %1</source><translation>Stream returned HTTP %1</translation></message>
    <message><source>HLS-streams (.m3u8) worden niet ondersteund. Gebruik het MP3- of AAC-adres van de stream.</source><translation>HLS streams (.m3u8) are not supported. Use the stream's MP3 or AAC address.</translation></message>
    <message><source>Ogg-streams worden niet ondersteund. Gebruik het MP3- of AAC-adres van de stream.</source><translation>Ogg streams are not supported. Use the stream's MP3 or AAC address.</translation></message>
    <message><source>Stream-formaat niet te openen (%1)</source><translation>Could not open the stream format (%1)</translation></message>
    <message><source>Stream-formaat wordt niet ondersteund</source><translation>Stream format is not supported</translation></message>
    <message><source>De stream is gestopt</source><translation>The stream has stopped</translation></message>
    <message><source>De netwerkverbinding is verbroken.</source><translation>The network connection was lost.</translation></message>
    <message><source>Ongeldig antwoord van de server.</source><translation>The server sent an invalid response.</translation></message>
    <message><source>Niet-ondersteunde URL</source><translation>Unsupported URL</translation></message>
    <message><source>Er is geen TLS beschikbaar voor een beveiligde verbinding.</source><translation>No TLS is available for a secure connection.</translation></message>
    <message><source>Te veel doorverwijzingen</source><translation>Too many redirects</translation></message>
    <message><source>Kan geen verbinding maken met de server.</source><translation>Could not connect to the server.</translation></message>
    <message><source>Er is geen server met de opgegeven hostnaam gevonden.</source><translation>A server with the specified hostname could not be found.</translation></message>
    <message><source>Er is een time-out opgetreden voor het verzoek.</source><translation>The request timed out.</translation></message>
    <message><source>Er is een SSL-fout opgetreden; een beveiligde verbinding met de server is niet mogelijk.</source><translation>An SSL error has occurred and a secure connection to the server cannot be made.</translation></message>
</context>
</TS>
