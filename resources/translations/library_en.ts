<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>Database bezet door een ander programma; wijzigingen wachten</source><translation>Database in use by another program; changes are waiting</translation></message>
    <message><source>Schijf vol: database kan niet schrijven; wijzigingen wachten</source><translation>Disk full: the database cannot write; changes are waiting</translation></message>
    <message><source>Database alleen-lezen: wijzigingen wachten</source><translation>Database is read-only: changes are waiting</translation></message>
    <message><source>Database kan niet schrijven; wijzigingen wachten</source><translation>The database cannot write; changes are waiting</translation></message>
</context>
</TS>
