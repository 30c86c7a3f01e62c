<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Systeem</source><translation>System</translation></message>
    <message><source>Lineair</source><translation>Linear</translation></message>
    <message><source>BEDIENING</source><translation>CONTROL</translation></message>
    <message><source>LET OP</source><translation>WARNING</translation></message>
    <message><source>FOUT</source><translation>ERROR</translation></message>
    <message><source>Annuleren</source><translation>Cancel</translation></message>
    <message><source>Stream</source><translation>Stream</translation></message>
    <message><source>PFL-uitgang</source><translation>PFL output</translation></message>
    <message><source>Eigen uitgang</source><translation>Own output</translation></message>
    <message><source> (vervanger)</source><translation> (substitute)</translation></message>
    <message><source> – andere uitgang gebruikt</source><translation> – using another output</translation></message>
    <message><source>(geen genre)</source><translation>(no genre)</translation></message>
    <message><source>Audio starten mislukt: </source><translation>Could not start audio: </translation></message>
    <message><source>Audio-engine niet in te stellen: </source><translation>Could not set up the audio engine: </translation></message>
    <message><source>Cart 1</source><translation>Cart 1</translation></message>
    <message><source>Cart 2</source><translation>Cart 2</translation></message>
    <message><source>Cart 3</source><translation>Cart 3</translation></message>
    <message><source>Cart 4</source><translation>Cart 4</translation></message>
    <message><source>Database in orde</source><translation>Database OK</translation></message>
    <message><source>Database opschonen…</source><translation>Cleaning up database…</translation></message>
    <message><source>Exporteren mislukt</source><translation>Export failed</translation></message>
    <message><source>Geen werkende audio-uitgang gevonden</source><translation>No working audio output found</translation></message>
    <message><source>Gekozen interface is er niet – andere uitgang gebruikt</source><translation>Chosen interface is missing – using another output</translation></message>
    <message><source>Geëxporteerd naar %1</source><translation>Exported to %1</translation></message>
    <message><source>Jingles</source><translation>Jingles</translation></message>
    <message numerus="yes"><source>Laatst gespeeld gewist voor %n nummers</source><translation><numerusform>Last played cleared for %n track</numerusform><numerusform>Last played cleared for %n tracks</numerusform></translation></message>
    <message><source>Laatst gespeeld gewist voor alle nummers</source><translation>Last played cleared for all tracks</translation></message>
    <message><source>Let op: database-controle gaf fouten</source><translation>Warning: database check found errors</translation></message>
    <message><source>PFL / preview (editor)</source><translation>PFL / preview (editor)</translation></message>
    <message><source>Player A</source><translation>Player A</translation></message>
    <message><source>Player B</source><translation>Player B</translation></message>
    <message><source>Vorn Playout backup %1.sqlite</source><translation>Vorn Playout backup %1.sqlite</translation></message>
    <message><source>Vorn Playout bibliotheek %1.csv</source><translation>Vorn Playout library %1.csv</translation></message>
    <message><source>gemeten</source><translation>measured</translation></message>
    <message><source>handmatig</source><translation>manual</translation></message>
    <message><source>niets aangesloten</source><translation>nothing connected</translation></message>
    <message><source>reageert niet</source><translation>not responding</translation></message>
    <message><source>uit tag</source><translation>from tag</translation></message>
    <message><source>bestand is door andere gebruikers te wijzigen</source><translation>the file can be changed by other users</translation></message>
    <message><source>bestand niet te openen</source><translation>the file cannot be opened</translation></message>
    <message><source>geen absoluut pad</source><translation>not an absolute path</translation></message>
    <message><source>geen gewoon bestand</source><translation>not a regular file</translation></message>
    <message><source>map is door andere gebruikers te wijzigen</source><translation>the folder can be changed by other users</translation></message>
    <message><source>%1 onleesbaar; de oude waarde is bewaard als %2</source><translation>%1 unreadable; the old value was kept as %2</translation></message>
    <message><source>%1 onleesbaar; het oude bestand is bewaard als %2</source><translation>%1 unreadable; the old file was kept as %2</translation></message>
    <message><source>%1 kan niet worden bewaard: %2</source><translation>%1 cannot be saved: %2</translation></message>
    <message><source>een map</source><translation>a folder</translation></message>
    <message><source>schrijven mislukt</source><translation>writing failed</translation></message>
</context>
</TS>
