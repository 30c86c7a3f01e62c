// The item record, its document, the filter, the summary and the radio order.
#include "Traffic/TrafficInfo.h"

#include <QJsonArray>
#include <cmath>

namespace vorn {

namespace {

// Derives what the pages and the radio need from finished items: JSON documents, filtered lists, a
// summary and a sort order. The summary counts what filtered() lets through, and that is filter()
// on the current list, so both obey the same limits. The order compares keys that roadKey() takes
// from the road's name. None of it changes an item or the stored list.
qint64 milliseconds(const QDateTime& moment) { return moment.toMSecsSinceEpoch(); }

// The road's group and number: (0, n) for A roads, (1, n) for N roads, (2, n) for the rest;
// n is the leading numeral run after the first character, 0 unless it is plain ASCII
// digits that fit 64 bits.
std::pair<int, qint64> roadKey(const QString& road) {
    if (road.isEmpty()) return {2, 0};
    const int group = road.front() == u'A' ? 0 : road.front() == u'N' ? 1 : 2;
    // Whole code points, so that a numeral outside the basic plane counts as one character and not
    // as two surrogates.
    const QList<uint> characters = road.toUcs4();
    bool plain = true;
    qint64 number = 0;
    bool fits = true;
    qsizetype count = 0;
    for (qsizetype i = 1; i < characters.size(); ++i) {
        const uint c = characters[i];
        if (!QChar::isNumber(char32_t(c))) break;
        ++count;
        // Another script's numeral continues the run but spoils it: "A12" gives 12, "A12²" gives
        // 0.
        if (c < '0' || c > '9') {
            plain = false;
            continue;
        }
        // Checks for room before multiplying. Once a digit did not fit, the number is thrown away
        // below, whatever later digits add.
        if (number > (std::numeric_limits<qint64>::max() - qint64(c - '0')) / 10) fits = false;
        else number = number * 10 + qint64(c - '0');
    }
    if (count == 0 || !plain || !fits) number = 0;
    return {group, number};
}

} // namespace

QString TrafficInfo::Item::toString(Kind kind) {
    switch (kind) {
    case Kind::jam:
        return QStringLiteral("jam");
    case Kind::accident:
        return QStringLiteral("accident");
    case Kind::closure:
        return QStringLiteral("closure");
    }
    return {};
}

std::optional<TrafficInfo::Item::Kind> TrafficInfo::Item::kindFromString(const QString& text) {
    // Compares with toString(), so the spelling is kept in one place; the match is exact,
    // including case.
    for (const Kind kind : {Kind::jam, Kind::accident, Kind::closure})
        if (text == toString(kind)) return kind;
    return std::nullopt;
}

QJsonObject TrafficInfo::Item::json() const {
    QJsonObject document{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), toString(kind)},
        {QStringLiteral("road"), road},
        {QStringLiteral("from"), from},
        {QStringLiteral("to"), to},
        {QStringLiteral("between"), between},
        {QStringLiteral("provinces"), QJsonArray::fromStringList(provinces)},
    };
    // Length and level are written for jams only, even at 0 or empty. The fields after them are
    // left out when they hold nothing, so a reader must expect missing keys.
    if (kind == Kind::jam) {
        document.insert(QStringLiteral("km"), km);
        document.insert(QStringLiteral("level"), level);
    }
    if (!trend.isEmpty()) document.insert(QStringLiteral("trend"), trend);
    if (!cause.isEmpty()) document.insert(QStringLiteral("cause"), cause);
    if (delay > 0) document.insert(QStringLiteral("delay"), delay);
    if (since) document.insert(QStringLiteral("since"), milliseconds(*since));
    if (until) document.insert(QStringLiteral("until"), milliseconds(*until));
    return document;
}

bool TrafficInfo::Item::operator==(const Item& other) const {
    // Lengths are compared exactly, and an item whose length is not a number is unequal even to
    // itself.
    return id == other.id && kind == other.kind && road == other.road && from == other.from &&
           to == other.to && between == other.between && km == other.km && level == other.level &&
           trend == other.trend && cause == other.cause && delay == other.delay &&
           provinces == other.provinces && since == other.since && until == other.until;
}

QList<TrafficInfo::Item> TrafficInfo::filter(const QList<Item>& items, const QString& province, qint64 minKm,
                                             qint64 minDelay) {
    QList<Item> passing;
    for (const Item& item : items) {
        // An empty province lets all items pass; otherwise one match among the item's provinces is
        // enough.
        if (!province.isEmpty() && !item.provinces.contains(province)) continue;
        if (item.kind == Item::Kind::jam) {
            // Zero switches a limit off. The length limit is inclusive and the delay limit is not:
            // with 5 and 10, a jam of 5.0 km passes, but a delay of 10 minutes is dropped and 11
            // kept. Accidents and closures skip both tests. The negated comparison also drops a
            // length that is not a number.
            if (minKm != 0 && !(item.km >= double(minKm))) continue;
            if (minDelay != 0 && !(item.delay > minDelay)) continue;
        }
        passing.append(item);
    }
    return passing;
}

QList<TrafficInfo::Item> TrafficInfo::filtered(const QString& province, qint64 minKm, qint64 minDelay) const {
    return filter(current, province, minKm, minDelay);
}

TrafficInfo::Summary TrafficInfo::summary(const QString& province, qint64 minKm, qint64 minDelay) const {
    // No data differs from clear: it means switched off or no good download yet, while clear means
    // that no jam passed the filter.
    if (!enabled() || !updatedAt) return {Level::noData, 0, 0};
    Summary result{Level::clear, 0, 0};
    for (const Item& item : filtered(province, minKm, minDelay)) {
        if (item.kind != Item::Kind::jam) continue;
        ++result.files;
        result.km += item.km;
    }
    if (result.files == 0) return {Level::clear, 0, 0};
    // The total decides, not the longest jam: 10 km and 15 km together make 25.0 and count as
    // heavy, 24.9 is moderate.
    result.level = result.km >= 25.0 ? Level::heavy : Level::moderate;
    return result;
}

bool TrafficInfo::radioOrder(const Item& a, const Item& b) {
    const auto [groupA, numberA] = roadKey(a.road);
    const auto [groupB, numberB] = roadKey(b.road);
    // Numbers compare by value, so A2 comes before A12, and the group goes first, so A12 comes
    // before N2.
    if (groupA != groupB) return groupA < groupB;
    if (numberA != numberB) return numberA < numberB;
    return a.km > b.km; // false for equal lengths and for lengths that are no number
}

} // namespace vorn
