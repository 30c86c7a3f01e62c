<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>Vorn</name>
    <message><source>0 dBFS · digitale schaal (standaard)</source><translation>0 dBFS · digital scale (default)</translation></message>
    <message><source>−9 dBFS · DIN-PPM, volle uitsturing (+6 dBu bij EBU R68)</source><translation>−9 dBFS · DIN PPM, full scale (+6 dBu at EBU R68)</translation></message>
    <message><source>−18 dBFS · EBU R68, 0 dBu</source><translation>−18 dBFS · EBU R68, 0 dBu</translation></message>
    <message><source>−20 dBFS · SMPTE, +4 dBu</source><translation>−20 dBFS · SMPTE, +4 dBu</translation></message>
</context>
</TS>
