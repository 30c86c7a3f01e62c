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
</context>
</TS>
