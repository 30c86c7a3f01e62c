#pragma once

// Small DATEX II documents, gzip files and road tables for the traffic tests.
#include "Traffic/VILDTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <zlib.h>

namespace vorn::test {

// One situation record: its type (without prefix), id and inner elements as written.
inline QByteArray record(const QByteArray& type, const QByteArray& id, const QByteArray& body) {
    return "<situationRecord xsi:type=\"" + type + "\" id=\"" + id + "\" version=\"1\">" + body +
           "</situationRecord>";
}

inline QByteArray situation(const QList<QByteArray>& records) {
    QByteArray out = "<situation id=\"s\">";
    for (const QByteArray& each : records) out += each;
    return out + "</situation>";
}

inline QByteArray publication(const QList<QByteArray>& situations) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<d2LogicalModel xmlns=\"http://datex2.eu/schema/2/2_0\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><payloadPublication "
                     "xsi:type=\"SituationPublication\">";
    for (const QByteArray& each : situations) out += each;
    return out + "</payloadPublication></d2LogicalModel>";
}

// The location part: primary and (optionally) secondary code of the road location table.
inline QByteArray at(qint64 primary, std::optional<qint64> second = std::nullopt) {
    QByteArray out = "<groupOfLocations><alertCPoint><alertCMethod4PrimaryPointLocation><alertCLocation>"
                     "<specificLocation>" +
                     QByteArray::number(primary) +
                     "</specificLocation>"
                     "</alertCLocation></alertCMethod4PrimaryPointLocation>";
    if (second)
        out += "<alertCMethod4SecondaryPointLocation><alertCLocation><specificLocation>" +
               QByteArray::number(*second) +
               "</specificLocation></alertCLocation></alertCMethod4SecondaryPointLocation>";
    return out + "</alertCPoint></groupOfLocations>";
}

inline QByteArray element(const QByteArray& name, const QByteArray& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

// A gzip member as gzip(1) writes it (no name), through zlib.
inline QByteArray gzipped(const QByteArray& data, int level = 6) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The raw DEFLATE body of a gzip member written by zlib (10-byte header, 8-byte trailer).
inline QByteArray deflateBody(const QByteArray& data) {
    const QByteArray member = gzipped(data);
    return member.mid(10, member.size() - 18);
}

// A table for the parser cases: the A2 between Utrecht and Amsterdam, a border crossing,
// a link road, two points of one name, and roads the parser must pass over.
inline VILDTable parserTable() {
    return *VILDTable::fromJson(R"({
        "version": "test",
        "provinces": ["Utrecht", "Noord-Holland", "Noord-Brabant"],
        "points": {
            "1": ["A2", "Vianen", "Afrit", 10, 0, 52.0, 5.1],
            "2": ["A2", "Everdingen", "Knooppunt", 10, 0, 51.98, 5.10],
            "3": ["A2", "Vianen", "Afrit", 10, 1, 52.01, 5.09],
            "4": ["A16", "Hazeldonk", "Grensovergang", 11, 2, 51.49, 4.75],
            "5": ["A16", "Breda", "Afrit", 11, 2, 51.57, 4.79],
            "6": ["A10", "Coenplein", "Verbindingsweg", 12, 1, 52.41, 4.90],
            "7": ["A10", "Zaandam", "Afrit", 12, 1, 52.43, 4.83],
            "8": ["s100", "Weesperplein", "Kruispunt", 0, 1, 52.36, 4.91],
            "9": ["a7", "Heerenveen", "Afrit", 0, 0, 52.95, 5.93],
            "10": ["B1", "Brussel", "Afrit", 0, 0, 50.85, 4.35],
            "11": ["N201", "Aalsmeer", "Kruispunt", 99, 1, 52.26, 4.76]
        },
        "lines": {
            "10": ["A2", "Utrecht", "Amsterdam"],
            "11": ["A16", "Rotterdam", "Antwerpen"],
            "12": ["A10", "Amsterdam-Noord", "Zaandam"]
        }
    })");
}

} // namespace vorn::test
