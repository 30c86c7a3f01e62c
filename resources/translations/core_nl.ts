<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message numerus="yes"><source>Laatst gespeeld gewist voor %n nummers</source><translation><numerusform>Laatst gespeeld gewist voor %n nummer</numerusform><numerusform>Laatst gespeeld gewist voor %n nummers</numerusform></translation></message>
</context>
</TS>
