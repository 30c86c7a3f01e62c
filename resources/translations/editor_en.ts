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
</context>
</TS>
