<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message numerus="yes"><source>%n nummers · %1</source><translation><numerusform>%n nummer · %1</numerusform><numerusform>%n nummers · %1</numerusform></translation></message>
    <message numerus="yes"><source>%n dubbele nummers verwijderen?</source><translation><numerusform>%n dubbel nummer verwijderen?</numerusform><numerusform>%n dubbele nummers verwijderen?</numerusform></translation></message>
    <message numerus="yes"><source>%n ontbrekende nummers uit de bibliotheek verwijderen?</source><translation><numerusform>%n ontbrekend nummer uit de bibliotheek verwijderen?</numerusform><numerusform>%n ontbrekende nummers uit de bibliotheek verwijderen?</numerusform></translation></message>
    <message numerus="yes"><source>%n nummers</source><translation><numerusform>%n nummer</numerusform><numerusform>%n nummers</numerusform></translation></message>
</context>
</TS>
