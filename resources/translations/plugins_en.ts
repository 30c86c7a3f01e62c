<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Stream (Icecast)</source><translation>Stream (Icecast)</translation></message>
    <message><source>LV2-plugin heeft een poort die Vorn niet kent: %1</source><translation>The LV2 plug-in has a port Vorn does not know: %1</translation></message>
    <message><source>LV2-plugin heeft geen één of twee audio-in- en uitgangen</source><translation>The LV2 plug-in does not have one or two audio inputs and outputs</translation></message>
    <message><source>LV2-plugin niet gevonden (verwijderd?)</source><translation>LV2 plug-in not found (removed?)</translation></message>
    <message><source>LV2-plugin start niet (instantiate)</source><translation>The LV2 plug-in does not start (instantiate)</translation></message>
    <message><source>LV2-plugin start niet op %1 Hz</source><translation>The LV2 plug-in does not start at %1 Hz</translation></message>
    <message><source>LV2-plugin vraagt iets wat Vorn niet biedt: %1</source><translation>The LV2 plug-in needs something Vorn does not offer: %1</translation></message>
    <message><source>Onbekende LV2-plugin</source><translation>Unknown LV2 plug-in</translation></message>
    <message><source>Plugin %1 (%2) geladen in %3 ms</source><translation>Plug-in %1 (%2) loaded in %3 ms</translation></message>
    <message><source>Plugin %1 (%2): %3</source><translation>Plug-in %1 (%2): %3</translation></message>
    <message><source>Plugin %1 overgeslagen: Vorn stopte de vorige keer bij het laden ervan</source><translation>Plug-in %1 skipped: Vorn stopped while loading it last time</translation></message>
    <message><source>Plugin %1 toegevoegd aan %2</source><translation>Plug-in %1 added to %2</translation></message>
    <message><source>Plugin niet te laden</source><translation>Plug-in cannot be loaded</translation></message>
    <message><source>Plugins gevonden: %1 LV2, %2 VST3</source><translation>Plug-ins found: %1 LV2, %2 VST3</translation></message>
    <message><source>VST3 %1: niet klaar te zetten op %2 Hz – geluid gaat er onbewerkt doorheen</source><translation>VST3 %1: cannot be prepared at %2 Hz – audio passes through unprocessed</translation></message>
    <message><source>VST3 %1: niet voor deze computer (processor) – overgeslagen</source><translation>VST3 %1: not for this computer (processor) – skipped</translation></message>
    <message><source>VST3 niet te laden</source><translation>VST3 cannot be loaded</translation></message>
    <message><source>VST3-bestand niet gevonden: %1</source><translation>VST3 file not found: %1</translation></message>
    <message><source>VST3-host niet te starten</source><translation>VST3 host cannot be started</translation></message>
    <message><source>Veilige start: plugin niet geladen. Klik op Opnieuw proberen.</source><translation>Safe start: plug-in not loaded. Click Try Again.</translation></message>
    <message><source>Veilige start: plugins niet geladen</source><translation>Safe start: plug-ins not loaded</translation></message>
    <message><source>Vorn stopte bij het laden van deze plugin en heeft hem overgeslagen. Klik op Opnieuw proberen om het nog eens te proberen.</source><translation>Vorn stopped while loading this plug-in and skipped it. Click Try Again to try once more.</translation></message>
    <message><source>Uitgang</source><translation>Output</translation></message>
    <message><source>Plugin toevoegen</source><translation>Add Plug-in</translation></message>
    <message><source>Opnieuw zoeken</source><translation>Search Again</translation></message>
    <message><source>Plugins</source><translation>Plug-ins</translation></message>
    <message><source>Vertraging: %1 ms</source><translation>Latency: %1 ms</translation></message>
    <message><source>Geen plugins op deze uitgang.</source><translation>No plug-ins on this output.</translation></message>
    <message><source>%1 van %2</source><translation>%1 of %2</translation></message>
    <message><source>Aan</source><translation>On</translation></message>
    <message><source>Uit = overbruggen (het geluid gaat er onbewerkt doorheen)</source><translation>Off = bypass (the audio passes through unprocessed)</translation></message>
    <message><source>Editor</source><translation>Editor</translation></message>
    <message><source>Omhoog</source><translation>Up</translation></message>
    <message><source>Omlaag</source><translation>Down</translation></message>
    <message><source>Verwijderen</source><translation>Remove</translation></message>
    <message><source>Opnieuw proberen</source><translation>Try Again</translation></message>
    <message><source>Laden…</source><translation>Loading…</translation></message>
    <message><source>Zoeken…</source><translation>Searching…</translation></message>
    <message><source>Geen plugins gevonden</source><translation>No plug-ins found</translation></message>
    <message><source>Deze plugin heeft geen eigen venster</source><translation>This plug-in has no window of its own</translation></message>
    <message><source>De plugins zitten tussen de player en zijn uitgang, in de volgorde van boven naar beneden. De meters tonen het geluid na de plugins.</source><translation>The plug-ins sit between the player and its output, in order from top to bottom. The meters show the audio after the plug-ins.</translation></message>
    <message><source>Vertraging door plugins wordt getoond in de prestatiemeter. Bij overgangen tussen player A en B compenseert Vorn het verschil, zodat overgangen uit de editor kloppen.</source><translation>Plug-in latency is shown in the performance meter. In transitions between player A and B Vorn makes up for the difference, so transitions set in the editor stay right.</translation></message>
    <message><source>LV2- en VST3-plugins draaien in Vorn zelf: loopt een plugin vast, dan stopt Vorn ook. Test een plugin daarom eerst buiten de uitzending.</source><translation>LV2 and VST3 plug-ins run inside Vorn itself: if a plug-in hangs, Vorn stops too. So try a plug-in outside the broadcast first.</translation></message>
    <message><source>Plugins toevoegen, verwijderen, verplaatsen of aan/uit zetten gaat zonder het geluid te onderbreken. Het eerste laden van een plugin kan even duren.</source><translation>Adding, removing, moving or switching plug-ins on and off does not interrupt the audio. Loading a plug-in for the first time may take a moment.</translation></message>
    <message><source>Stream: de plugins bewerken alleen wat naar de Icecast-server gaat, vlak vóór de encoder (na Stereo Tool, als die de stream ook bewerkt). Handig als er geen Stereo Tool is. De uitzending via de tafel verandert niet.</source><translation>Stream: the plug-ins only process what goes to the Icecast server, just before the encoder (after Stereo Tool, when it processes the stream too). Handy when there is no Stereo Tool. The broadcast through the console does not change.</translation></message>
    <message><source>VST3-plugins worden gezocht in /usr/lib/vst3, /usr/local/lib/vst3 en ~/.vst3; LV2-plugins in de gewone LV2-mappen.</source><translation>VST3 plug-ins are searched for in /usr/lib/vst3, /usr/local/lib/vst3 and ~/.vst3; LV2 plug-ins in the usual LV2 folders.</translation></message>
    <message><source>LV2-bibliotheek %1 geweigerd: %2</source><translation>LV2 library %1 refused: %2</translation></message>
    <message><source>bestand is geen bibliotheek</source><translation>the file is not a library</translation></message>
    <message><source>LV2-plugin niet gevonden in zijn bibliotheek %1</source><translation>LV2 plug-in not found in its library %1</translation></message>
    <message><source>Plugin %1 blijft uit tot je hem weer aanzet in de plugin-instellingen</source><translation>Plug-in %1 stays off until you switch it on again in the plug-in settings</translation></message>
    <message><source>Uitgezet omdat Vorn eerder stopte bij het laden van deze plugin. Klik op Opnieuw proberen om hem weer aan te zetten.</source><translation>Switched off because Vorn stopped earlier while loading this plug-in. Click Try Again to switch it on again.</translation></message>
    <message><source>Plugin-ketens</source><translation>Plug-in chains</translation></message>
</context>
</TS>
