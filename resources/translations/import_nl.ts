<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message numerus="yes"><source>%n nummers verwerkt</source><translation><numerusform>%n nummer verwerkt</numerusform><numerusform>%n nummers verwerkt</numerusform></translation></message>
    <message numerus="yes"><source>Luidheid aangepast voor %n nummers</source><translation><numerusform>Luidheid aangepast voor %n nummer</numerusform><numerusform>Luidheid aangepast voor %n nummers</numerusform></translation></message>
    <message numerus="yes"><source>Tempo gemeten: %1 van %n nummers</source><translation><numerusform>Tempo gemeten: %1 van %n nummer</numerusform><numerusform>Tempo gemeten: %1 van %n nummers</numerusform></translation></message>
    <message numerus="yes"><source>Intro gevonden bij %1 van %n nummers (voorstel; luister het na)</source><translation><numerusform>Intro gevonden bij %1 van %n nummer (voorstel; luister het na)</numerusform><numerusform>Intro gevonden bij %1 van %n nummers (voorstel; luister het na)</numerusform></translation></message>
    <message numerus="yes"><source>Klaar: tempo %1, intro %2, luidheid %3 (van %n nummers)</source><translation><numerusform>Klaar: tempo %1, intro %2, luidheid %3 (van %n nummer)</numerusform><numerusform>Klaar: tempo %1, intro %2, luidheid %3 (van %n nummers)</numerusform></translation></message>
</context>
</TS>
