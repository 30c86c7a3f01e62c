<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Maandag</source><translation>Monday</translation></message>
    <message><source>Dinsdag</source><translation>Tuesday</translation></message>
    <message><source>Woensdag</source><translation>Wednesday</translation></message>
    <message><source>Donderdag</source><translation>Thursday</translation></message>
    <message><source>Vrijdag</source><translation>Friday</translation></message>
    <message><source>Zaterdag</source><translation>Saturday</translation></message>
    <message><source>Zondag</source><translation>Sunday</translation></message>
    <message><source>ma</source><translation>Mon</translation></message>
    <message><source>di</source><translation>Tue</translation></message>
    <message><source>wo</source><translation>Wed</translation></message>
    <message><source>do</source><translation>Thu</translation></message>
    <message><source>vr</source><translation>Fri</translation></message>
    <message><source>za</source><translation>Sat</translation></message>
    <message><source>zo</source><translation>Sun</translation></message>
    <message><source>elke dag</source><translation>every day</translation></message>
    <message><source>werkdagen</source><translation>weekdays</translation></message>
    <message><source>weekend</source><translation>weekend</translation></message>
    <message><source>op %1</source><translation>on %1</translation></message>
    <message><source>Bestand spelen</source><translation>Play file</translation></message>
    <message><source>Stream spelen</source><translation>Play stream</translation></message>
    <message><source>Playlist invoegen</source><translation>Insert playlist</translation></message>
    <message><source>Verkeer voorlezen</source><translation>Read traffic report</translation></message>
    <message><source>Actie (knopcode)</source><translation>Action (button code)</translation></message>
    <message><source>Harde start (precies op tijd, het lopende item fadet weg)</source><translation>Hard start (exactly on time, the running item fades out)</translation></message>
    <message><source>Zachte start (na het lopende item)</source><translation>Soft start (after the running item)</translation></message>
    <message><source>%1 (%2 min) · %3</source><translation>%1 (%2 min) · %3</translation></message>
    <message><source>%1: %2</source><translation>%1: %2</translation></message>
    <message><source>Muziek</source><translation>Music</translation></message>
    <message><source>Rubriek</source><translation>Category</translation></message>
    <message><source>Elk tempo</source><translation>Any tempo</translation></message>
    <message><source>Rustig</source><translation>Slow</translation></message>
    <message><source>Middel</source><translation>Medium</translation></message>
    <message><source>Uptempo</source><translation>Up-tempo</translation></message>
    <message><source>BPM van–tot</source><translation>BPM from–to</translation></message>
    <message><source>%1–%2 BPM</source><translation>%1–%2 BPM</translation></message>
    <message><source>alle genres</source><translation>all genres</translation></message>
    <message><source>vanaf %1</source><translation>from %1</translation></message>
    <message><source>&gt; %1 d niet gespeeld</source><translation>&gt; %1 d not played</translation></message>
    <message><source>Voorbeeld</source><translation>Example</translation></message>
    <message><source>Nieuw</source><translation>New</translation></message>
    <message><source>elk uur om :%1, %2</source><translation>every hour at :%1, %2</translation></message>
    <message><source>geen tijden</source><translation>no times</translation></message>
    <message><source>artiestscheiding losgelaten</source><translation>artist separation relaxed</translation></message>
    <message><source>titelscheiding losgelaten</source><translation>title separation relaxed</translation></message>
    <message><source>laatst gespeeld losgelaten</source><translation>last played relaxed</translation></message>
    <message><source>tempo losgelaten</source><translation>tempo relaxed</translation></message>
    <message><source>tempo en jaar losgelaten</source><translation>tempo and year relaxed</translation></message>
    <message><source>De klok heeft nog geen regels.</source><translation>The clock has no rules yet.</translation></message>
    <message><source>Klok “%1” heeft geen muziekregel: één ronde per uur.</source><translation>Clock “%1” has no music rule: one round per hour.</translation></message>
    <message><source>Geen nummer gevonden voor: %1</source><translation>No song found for: %1</translation></message>
    <message><source>Geen nummers in rubriek “%1”. Ken die rubriek in de bibliotheek toe.</source><translation>No tracks in category “%1”. Assign that category in the library.</translation></message>
    <message><source>%1 %2:00 heeft geen klok – overgeslagen.</source><translation>%1 %2:00 has no clock – skipped.</translation></message>
    <message><source>Weekplanning: niets om aan te vullen</source><translation>Week plan: nothing to top up</translation></message>
    <message><source>Weekplanning: %1 items aangevuld vanaf %2</source><translation>Week plan: %1 items added from %2</translation></message>
    <message><source>Geen geldig http(s)-adres</source><translation>No valid http(s) address</translation></message>
    <message><source>HTTP %1</source><translation>HTTP %1</translation></message>
    <message><source>Niets ontvangen</source><translation>Nothing received</translation></message>
    <message><source>Geen afspeelbaar audiobestand ontvangen</source><translation>No playable audio file received</translation></message>
    <message><source>Te kort (%1 s)</source><translation>Too short (%1 s)</translation></message>
    <message><source>Te groot (meer dan %1 MB)</source><translation>Too large (more than %1 MB)</translation></message>
    <message><source>Doorverwijzing van https naar http geweigerd</source><translation>Redirect from https to http refused</translation></message>
    <message><source>Opgehaald: %1 (%2)</source><translation>Fetched: %1 (%2)</translation></message>
    <message><source>Ophalen mislukt: %1 – %2. Het vorige bestand blijft staan.</source><translation>Fetch failed: %1 – %2. The previous file stays in place.</translation></message>
    <message><source>Event “%1” overgeslagen: OFF AIR</source><translation>Event “%1” skipped: OFF AIR</translation></message>
    <message><source>Event “%1”: het klaargezette item staat niet meer klaar – niet gestart</source><translation>Event “%1”: the prepared item is no longer waiting – not started</translation></message>
    <message><source>Event “%1” overgeslagen: OFF AIR – het klaargezette item is uit de playlist gehaald</source><translation>Event “%1” skipped: OFF AIR – the prepared item was taken out of the playlist</translation></message>
    <message><source>Event “%1” overgeslagen: OFF AIR – de %2 klaargezette items zijn uit de playlist gehaald</source><translation>Event “%1” skipped: OFF AIR – the %2 prepared items were taken out of the playlist</translation></message>
    <message><source>Event “%1”: %2</source><translation>Event “%1”: %2</translation></message>
    <message><source>Event “%1”: naar automatisch</source><translation>Event “%1”: to automatic</translation></message>
    <message><source>Event “%1”: naar live</source><translation>Event “%1”: to live</translation></message>
    <message><source>Event “%1”: niets om te spelen (%2)</source><translation>Event “%1”: nothing to play (%2)</translation></message>
    <message><source>Event “%1”: staat klaar als volgende (zachte start)</source><translation>Event “%1”: ready as next (soft start)</translation></message>
    <message><source>Event “%1”: kon niet vooraf geladen worden (beide players bezig); staat als volgende</source><translation>Event “%1”: could not be preloaded (both players busy); queued as next</translation></message>
    <message><source>Event “%1”: Vorn staat op live – klaargezet in %2, niet gestart</source><translation>Event “%1”: Vorn is in live mode – loaded in %2, not started</translation></message>
    <message><source>Event “%1”: harde start in %2</source><translation>Event “%1”: hard start in %2</translation></message>
    <message><source>Event “%1” klaargezet voor %2</source><translation>Event “%1” prepared for %2</translation></message>
</context>
</TS>
