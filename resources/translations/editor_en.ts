<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Cue in</source><translation>Cue in</translation></message>
    <message><source>Einde fade-in</source><translation>End of fade-in</translation></message>
    <message><source>Einde intro</source><translation>End of intro</translation></message>
    <message><source>Start volgende (overgang)</source><translation>Start next (transition)</translation></message>
    <message><source>Begin fade-out</source><translation>Start of fade-out</translation></message>
    <message><source>Cue out</source><translation>Cue out</translation></message>
    <message><source>Overgang</source><translation>Transition</translation></message>
    <message><source>Nummer</source><translation>Track</translation></message>
    <message><source>klik = cursor · dubbelklik = afspelen · ◆ = fades · S/E = inkorten · scrollen = verschuiven · pinch/Alt = zoomen</source><translation>click = cursor · double-click = play · ◆ = fades · S/E = trim · scroll = pan · pinch/Alt = zoom</translation></message>
    <message><source>Er is geen volgend nummer voor een overgang.</source><translation>There is no next track for a transition.</translation></message>
    <message><source>Dit item staat niet (meer) in de playlist.</source><translation>This item is not (or no longer) in the playlist.</translation></message>
    <message><source>Beide tracks terugzetten</source><translation>Reset Both Tracks</translation></message>
    <message><source>Alles terugzetten</source><translation>Reset All</translation></message>
    <message><source>Cue in/out, fades, fadevorm, intro, overgang, niveau en snelheid terugzetten</source><translation>Reset cue in/out, fades, fade shape, intro, transition, level and speed</translation></message>
    <message><source>Bewaren gaat naar de Vorn-database (geldt overal waar het nummer gebruikt wordt)</source><translation>Saving goes to the Vorn database (applies wherever the track is used)</translation></message>
    <message><source>Speelduur: %1 min</source><translation>Duration: %1 min</translation></message>
    <message><source>Uitfaden aan het eind: %1 s</source><translation>Fade out at the end: %1 s</translation></message>
    <message><source>duur %1</source><translation>duration %1</translation></message>
    <message><source>Luidheid: niet gemeten</source><translation>Loudness: not measured</translation></message>
    <message><source>Gemeten %1</source><translation>Measured %1</translation></message>
    <message><source>VOLGEND</source><translation>NEXT</translation></message>
    <message><source>NU</source><translation>NOW</translation></message>
    <message><source>Niveau</source><translation>Level</translation></message>
    <message><source>Dubbelklik = 0 dB</source><translation>Double-click = 0 dB</translation></message>
    <message><source>Snelheid</source><translation>Speed</translation></message>
    <message><source>Dubbelklik = 1,00× (toonhoogte blijft gelijk)</source><translation>Double-click = 1.00× (pitch stays the same)</translation></message>
    <message><source>Vorm van de fades</source><translation>Shape of the fades</translation></message>
    <message><source>Normaliseer</source><translation>Normalise</translation></message>
    <message><source>Niveau zo zetten dat de hoogste piek tussen S en E op −1 dBFS komt</source><translation>Set the level so that the highest peak between S and E reaches −1 dBFS</translation></message>
    <message><source>Meet de luidheid tussen S en E en zet het niveau op de doelwaarde (Instellingen → Playout, standaard %1 LUFS)</source><translation>Measure the loudness between S and E and set the level to the target (Settings → Playout, default %1 LUFS)</translation></message>
    <message><source>Meten…</source><translation>Measuring…</translation></message>
    <message><source>Waveform laden…</source><translation>Loading waveform…</translation></message>
    <message><source>Fade-in (sleep naar rechts)</source><translation>Fade-in (drag to the right)</translation></message>
    <message><source>Fade-out (sleep naar links)</source><translation>Fade-out (drag to the left)</translation></message>
    <message><source>Begin inkorten / verlengen</source><translation>Trim / extend the start</translation></message>
    <message><source>Einde inkorten / verlengen</source><translation>Trim / extend the end</translation></message>
    <message><source>Vanaf cursor</source><translation>From Cursor</translation></message>
    <message><source>Laatste 5 s</source><translation>Last 5 s</translation></message>
    <message><source>Begin</source><translation>Start</translation></message>
    <message><source>Einde</source><translation>End</translation></message>
    <message><source>afspeelpositie</source><translation>play position</translation></message>
    <message><source>afspeelpositie volgende</source><translation>play position of the next</translation></message>
    <message><source>player</source><translation>player</translation></message>
    <message><source>cursor</source><translation>cursor</translation></message>
    <message><source>%1 gezet op %2 (%3)</source><translation>%1 set at %2 (%3)</translation></message>
    <message><source>einde</source><translation>end</translation></message>
    <message><source>Op cursor  Ctrl+</source><translation>At Cursor  Ctrl+</translation></message>
    <message><source>Zet op de cursor, of tijdens afspelen op de afspeelpositie (tikken)</source><translation>Set at the cursor, or during playback at the play position (tapping)</translation></message>
    <message><source>Wis</source><translation>Clear</translation></message>
    <message><source>Zoekt waar de zang inzet (schatting; luister het na)</source><translation>Finds where the vocals start (an estimate; listen to check)</translation></message>
    <message><source>Tikken: speel af en druk Ctrl+1–Ctrl+6 op het juiste moment (Ctrl+3 = einde intro). Stil: op de cursor.</source><translation>Tapping: play and press Ctrl+1–Ctrl+6 at the right moment (Ctrl+3 = end of intro). Stopped: at the cursor.</translation></message>
    <message><source>Bezig…</source><translation>Working…</translation></message>
    <message><source>Voorstel</source><translation>Suggest</translation></message>
    <message><source>Open de editor vanuit de playlist bij een nummer met een nummer erna (of in de andere player).</source><translation>Open the editor from the playlist on a track that has a track after it (or in the other player).</translation></message>
    <message><source>gat</source><translation>gap</translation></message>
    <message><source>aansluitend</source><translation>butted</translation></message>
    <message><source>overlap zonder fades</source><translation>overlap without fades</translation></message>
    <message><source>gedeeltelijke crossfade</source><translation>partial crossfade</translation></message>
    <message><source>Geen eigen overgang: in Automatisch de algemene crossfade (%1 s)</source><translation>No own transition: in Automatic the general crossfade (%1 s)</translation></message>
    <message><source>B start op %1</source><translation>B starts at %1</translation></message>
    <message><source>  ·  gat %1 s</source><translation>  ·  gap %1 s</translation></message>
    <message><source>  ·  aansluitend</source><translation>  ·  butted</translation></message>
    <message><source>Overlap</source><translation>Overlap</translation></message>
    <message><source>Hoe lang A en B samen klinken. 0 = B begint precies als A eindigt.</source><translation>How long A and B sound together. 0 = B starts exactly as A ends.</translation></message>
    <message><source>Start B na start A</source><translation>Start of B after start of A</translation></message>
    <message><source>Minuten:seconden, bijv. 3:21,500 (of alleen seconden)</source><translation>Minutes:seconds, e.g. 3:21.500 (or seconds only)</translation></message>
    <message><source>Vorm van de crossfade. Equal power houdt het volume in het midden gelijk.</source><translation>Shape of the crossfade. Equal power keeps the level even in the middle.</translation></message>
    <message><source>Maak crossfade</source><translation>Make Crossfade</translation></message>
    <message><source>Precies aansluiten</source><translation>Butt Exactly</translation></message>
    <message><source>B start direct als A klaar is</source><translation>B starts right when A has finished</translation></message>
    <message><source>5 s ervoor</source><translation>5 s Before</translation></message>
    <message><source>sleep B om te verschuiven (klikt vast op het einde van A) · randen = inkorten · ◆ = fades</source><translation>drag B to move it (snaps to the end of A) · edges = trim · ◆ = fades</translation></message>
    <message><source>Fade-out van A en fade-in van B gelijk aan de overlap (%1 s)</source><translation>Fade-out of A and fade-in of B equal to the overlap (%1 s)</translation></message>
    <message><source>Speel vanaf cursor</source><translation>Play from Cursor</translation></message>
    <message><source>Speel overgang</source><translation>Play Transition</translation></message>
</context>
</TS>
