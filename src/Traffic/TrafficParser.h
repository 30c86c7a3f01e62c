#pragma once

#include "Traffic/TrafficInfo.h"
#include "Traffic/VILDTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

class QXmlStreamReader;

namespace vorn {

// Reads one DATEX II situation publication of the national feed into traffic items:
// queues become jams, accidents accidents, and closures of a road or its main carriageway
// closures; each placed on the road network with the road location table. One parser per
// document, on the thread that calls parse(). The document is read as a stream of events;
// a situation's records are kept only until the situation ends.
class TrafficParser {
public:
    TrafficParser(VILDTable table, QDateTime now);

    // The items, without repeats of one kind at one place; nothing when the document is
    // not well-formed XML.
    std::optional<QList<TrafficInfo::Item>> parse(const QByteArray& document);

    // A feed time (RFC 3339 with a zone; a fraction of any length is read to the
    // millisecond); nothing for any other text.
    static std::optional<QDateTime> date(const QString& text);

    // The element texts a record keeps: the first non-empty one of each name.
    enum class Field {
        alertCDirectionCoded,
        queueLength,
        abnormalTrafficType,
        trafficTrendType,
        delayTimeValue,
        overallStartTime,
        overallEndTime,
        roadOrCarriagewayOrLaneManagementType,
        vehicleObstructionType,
        carriageway,
    };
    static constexpr int fieldCount = 10;

    struct Record {
        QString type;
        QString id;
        QList<qint64> locs;
        std::array<QString, fieldCount> fields;
        std::optional<double> lat;
        std::optional<double> lon;
        std::optional<std::pair<double, double>> pos;
        const QString& field(Field name) const { return fields[size_t(name)]; }
    };

private:
    void startElement(QStringView name, const QXmlStreamReader& reader);
    void endElement(QStringView name);
    void keepText(QStringView name, QStringView text);
    void process(const QList<Record>& situation);
    std::optional<TrafficInfo::Item> item(const Record& record, const QSet<QString>& types,
                                          bool brokenDown) const;
    QString placeText(const VILDTable::Point& primary, const VILDTable::Point* second) const;
    std::pair<QString, QString> ends(const VILDTable::Point& point, bool forward) const;

    VILDTable table;
    QDateTime now;
    QList<Record> records;
    std::optional<Record> current;
    QString text;
    QList<TrafficInfo::Item> items;
};

} // namespace vorn
