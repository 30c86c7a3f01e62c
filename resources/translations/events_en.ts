<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source> (kopie)</source><translation> (copy)</translation></message>
    <message><source> min</source><translation> min</translation></message>
    <message><source> s lang</source><translation> s long</translation></message>
    <message><source>%1 · %2</source><translation>%1 · %2</translation></message>
    <message><source>Actie</source><translation>Action</translation></message>
    <message><source>Alle</source><translation>All</translation></message>
    <message><source>Bestanden ophalen</source><translation>File Fetching</translation></message>
    <message><source>Bezig met ophalen</source><translation>Fetching</translation></message>
    <message><source>Bijvoorbeeld het nieuws dat elk uur om :55 klaarstaat op een website, of een aangeleverd programma op zaterdagochtend.</source><translation>For example the news that is ready on a website every hour at :55, or a programme delivered on Saturday morning.</translation></message>
    <message><source>Bijvoorbeeld het nieuws elk uur om :00 met een harde start, een programma op zaterdag 14:00 als stream, of om 23:00 naar automatisch.</source><translation>For example the news every hour at :00 with a hard start, a programme on Saturday at 14:00 as a stream, or automatic mode at 23:00.</translation></message>
    <message><source>Datum</source><translation>Date</translation></message>
    <message><source>Dit vaste bestand kun je in een tijdgestuurde actie of op een cart zetten; het wordt elke keer opnieuw gelezen.</source><translation>You can put this fixed file in a timed action or on a cart; it is read again every time.</translation></message>
    <message><source>Dupliceer</source><translation>Duplicate</translation></message>
    <message><source>Een harde start wordt 40 seconden vooraf geladen en start precies op tijd; wat er speelt fadet weg. Een zachte start komt als volgende en begint na het lopende item.</source><translation>A hard start is loaded 40 seconds ahead and starts exactly on time; whatever plays fades out. A soft start comes next and begins after the current item.</translation></message>
    <message><source>Eenmalig</source><translation>Once</translation></message>
    <message><source>Elk uur</source><translation>Every hour</translation></message>
    <message><source>Elke week</source><translation>Every week</translation></message>
    <message><source>Gebruiker</source><translation>User</translation></message>
    <message><source>Geen bestand gekozen</source><translation>No file chosen</translation></message>
    <message><source>Herhaling</source><translation>Repeat</translation></message>
    <message><source>Kies een favoriet</source><translation>Choose a favourite</translation></message>
    <message><source>Kies…</source><translation>Choose…</translation></message>
    <message><source>Knop</source><translation>Button</translation></message>
    <message><source>Laatste keer</source><translation>Last time</translation></message>
    <message><source>Maakt op het moment zelf een bericht met de stem uit Instellingen → Algemeen → Verkeersinformatie (met de provincie en filelengte van het verkeersvenster). Geen files: kort melden of overslaan, ook daar in te stellen.</source><translation>Makes a report at that moment with the voice from Settings → General → Traffic information (with the province and jam length of the traffic window). No jams: announce briefly or skip, also set there.</translation></message>
    <message><source>Minstens </source><translation>At least </translation></message>
    <message><source>Nieuw event</source><translation>New event</translation></message>
    <message><source>Nieuwe taak</source><translation>New job</translation></message>
    <message><source>Nu ophalen</source><translation>Fetch now</translation></message>
    <message><source>Om :</source><translation>At :</translation></message>
    <message><source>Ook starten als Vorn op live staat</source><translation>Also start when Vorn is in live mode</translation></message>
    <message><source>Op vaste tijden</source><translation>At fixed times</translation></message>
    <message><source>Opslaan als</source><translation>Save as</translation></message>
    <message><source>Seconden: </source><translation>Seconds: </translation></message>
    <message><source>Speelduur: </source><translation>Play time: </translation></message>
    <message><source>Status</source><translation>Status</translation></message>
    <message><source>Tip: een vast bestand dat telkens wordt overschreven (bijv. het nieuws) wordt elke keer opnieuw gelezen.</source><translation>Tip: a fixed file that is overwritten each time (such as the news) is read again every time.</translation></message>
    <message><source>Uit: op live wordt het alleen als volgende klaargezet, zodat jij bepaalt wanneer het start.</source><translation>Off: in live mode it is only set up as next, so that you decide when it starts.</translation></message>
    <message><source>Verwijder %1</source><translation>Remove %1</translation></message>
    <message><source>Verwijder event</source><translation>Remove event</translation></message>
    <message><source>Verwijder taak</source><translation>Remove job</translation></message>
    <message><source>Volgende keer: %1</source><translation>Next time: %1</translation></message>
    <message><source>Volgende: %1 %2</source><translation>Next: %1 %2</translation></message>
    <message><source>Vorn haalt het op, controleert dat het een afspeelbaar audiobestand van de goede lengte is en vervangt pas dan het vaste bestand. Mislukt het ophalen, dan blijft het vorige bestand staan. Laat een tijdgestuurde actie dat vaste bestand spelen.</source><translation>Vorn fetches it, checks that it is a playable audio file of the right length and only then replaces the fixed file. If fetching fails, the previous file stays in place. Let a timed action play that fixed file.</translation></message>
    <message><source>Wachtwoord</source><translation>Password</translation></message>
    <message><source>Wanneer</source><translation>When</translation></message>
    <message><source>Wat</source><translation>What</translation></message>
    <message><source>Werkdagen</source><translation>Weekdays</translation></message>
    <message><source>https://…</source><translation>https://…</translation></message>
    <message><source>https://…/nieuws.mp3</source><translation>https://…/news.mp3</translation></message>
    <message><source>leeg = geen inlog</source><translation>empty = no login</translation></message>
    <message><source>Wachtwoord van “%1” niet bewaard: de sleutelbos is niet bereikbaar</source><translation>Password of “%1” not saved: the keyring cannot be reached</translation></message>
</context>
</TS>
