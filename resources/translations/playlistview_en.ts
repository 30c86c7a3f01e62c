<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Playlist</source><translation>Playlist</translation></message>
    <message><source>Reset</source><translation>Reset</translation></message>
    <message><source>Alle gespeelde nummers weer op &apos;te spelen&apos; zetten</source><translation>Set all played tracks back to &apos;to play&apos;</translation></message>
    <message><source>Reset gespeelde nummers</source><translation>Reset played tracks</translation></message>
    <message><source>Gespeelde items verwijderen</source><translation>Remove played items</translation></message>
    <message><source>Legenda tonen</source><translation>Show legend</translation></message>
    <message><source>Lettergrootte</source><translation>Text size</translation></message>
    <message><source>Hele playlist</source><translation>Whole playlist</translation></message>
    <message><source>Luidheid normaliseren (LUFS)</source><translation>Normalise loudness (LUFS)</translation></message>
    <message><source>Tempo meten (nummers zonder BPM)</source><translation>Measure tempo (tracks without BPM)</translation></message>
    <message><source>Intro&apos;s voorstellen (nummers zonder intro)</source><translation>Suggest intros (tracks without intro)</translation></message>
    <message><source>Tags opnieuw inlezen (genre e.d.)</source><translation>Read tags again (genre etc.)</translation></message>
    <message><source>Database tonen in Bestanden</source><translation>Show database in Files</translation></message>
    <message><source>Zoek op titel, artiest, genre, album, jaar…</source><translation>Search by title, artist, genre, album, year…</translation></message>
    <message><source>%1 gevonden</source><translation>%1 found</translation></message>
    <message><source>Nr</source><translation>No.</translation></message>
    <message><source>Titel · artiest · jaar</source><translation>Title · artist · year</translation></message>
    <message><source>Gekoppeld aan het volgende item (klik in de rij of Ctrl+K)</source><translation>Linked to the next item (click in the row or Ctrl+K)</translation></message>
    <message><source>Intro</source><translation>Intro</translation></message>
    <message><source>Duur</source><translation>Length</translation></message>
    <message><source>speelt</source><translation>playing</translation></message>
    <message><source>geladen</source><translation>loaded</translation></message>
    <message><source>gespeeld (grijs)</source><translation>played (grey)</translation></message>
    <message><source>fout</source><translation>error</translation></message>
    <message><source>eigen cue/overgang</source><translation>own cue/transition</translation></message>
    <message><source>stream</source><translation>stream</translation></message>
    <message><source>voice track</source><translation>voice track</translation></message>
    <message><source>gekoppeld</source><translation>linked</translation></message>
    <message><source>intro (s)</source><translation>intro (s)</translation></message>
    <message><source>verwachte start</source><translation>expected start</translation></message>
    <message><source>Verwachte starttijd</source><translation>Expected start time</translation></message>
    <message><source>Voice track</source><translation>Voice track</translation></message>
    <message><source>Internetstream: </source><translation>Internet stream: </translation></message>
    <message><source>Heeft eigen cue- en overgangspunten</source><translation>Has its own cue and transition points</translation></message>
    <message><source>Gekoppeld aan het volgende item: ook in Live gaat deze overgang automatisch. Klik (of Ctrl+K) om te ontkoppelen.</source><translation>Linked to the next item: this transition runs automatically in Live as well. Click (or Ctrl+K) to unlink.</translation></message>
    <message><source>Klik (of Ctrl+K) om te koppelen aan het volgende item: dan gaat deze overgang ook in Live automatisch.</source><translation>Click (or Ctrl+K) to link to the next item: then this transition runs automatically in Live as well.</translation></message>
    <message><source>Intro in seconden</source><translation>Intro in seconds</translation></message>
    <message><source>Voice track opnemen na dit item…</source><translation>Record voice track after this item…</translation></message>
    <message><source>Laad in Player A</source><translation>Load into Player A</translation></message>
    <message><source>Laad in Player B</source><translation>Load into Player B</translation></message>
    <message><source>Koppelen aan volgende</source><translation>Link to next</translation></message>
    <message><source>Ontkoppelen van volgende</source><translation>Unlink from next</translation></message>
    <message><source>Gekoppeld: ook in Live gaat de overgang naar het volgende item automatisch, zoals in de editor gemaakt</source><translation>Linked: the transition to the next item runs automatically in Live as well, as made in the editor</translation></message>
    <message><source>Markeer als niet gespeeld</source><translation>Mark as not played</translation></message>
    <message><source>Markeer als gespeeld</source><translation>Mark as played</translation></message>
    <message><source>Tempo meten (BPM)</source><translation>Measure tempo (BPM)</translation></message>
    <message><source>Intro voorstellen</source><translation>Suggest intro</translation></message>
    <message><source>Tags opnieuw inlezen</source><translation>Read tags again</translation></message>
    <message><source>Toon in Bestanden</source><translation>Show in Files</translation></message>
    <message><source>%1 te spelen</source><translation>%1 to play</translation></message>
    <message><source>Resterend: </source><translation>Remaining: </translation></message>
    <message><source>  ·  einde </source><translation>  ·  end </translation></message>
    <message><source>Sleep audiobestanden of mappen hierheen</source><translation>Drop audio files or folders here</translation></message>
    <message><source>Bestanden kiezen…</source><translation>Choose files…</translation></message>
</context>
</TS>
