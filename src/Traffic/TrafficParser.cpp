/*
 * Turns the XML of a feed into traffic items in one forward pass. parse() pulls the events:
 * startElement() opens a record, keepText() stores the texts endElement() hands it, and the end of
 * a situation sends its gathered records through process() and item(). Records wait for that
 * moment because the cause of a jam can stand in a sibling record. The members current, text,
 * records and items carry the state between events and are not reset by parse(), so they rely on a
 * fresh parser for each document.
 */
#include "Traffic/TrafficParser.h"

#include "Traffic/FeedNumbers.h"

#include <QBuffer>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Names are compared without their namespace prefix: the part after the last ":".
QStringView localName(QStringView name) {
    // For example "ns2:situation" gives "situation", and a name without a colon comes back whole.
    // The result is a view into the caller's characters and lives no longer than they do.
    const qsizetype colon = name.lastIndexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

struct WantedName {
    QLatin1StringView name;
    TrafficParser::Field field;
};

// Each entry carries its own Field, so the order here need not follow the enum. A new name needs
// an enum value, an entry and a higher fieldCount, which also sizes the fields array of a record.
constexpr std::array<WantedName, TrafficParser::fieldCount> wanted{{
    {QLatin1StringView("alertCDirectionCoded"), TrafficParser::Field::alertCDirectionCoded},
    {QLatin1StringView("queueLength"), TrafficParser::Field::queueLength},
    {QLatin1StringView("abnormalTrafficType"), TrafficParser::Field::abnormalTrafficType},
    {QLatin1StringView("trafficTrendType"), TrafficParser::Field::trafficTrendType},
    {QLatin1StringView("delayTimeValue"), TrafficParser::Field::delayTimeValue},
    {QLatin1StringView("overallStartTime"), TrafficParser::Field::overallStartTime},
    {QLatin1StringView("overallEndTime"), TrafficParser::Field::overallEndTime},
    {QLatin1StringView("roadOrCarriagewayOrLaneManagementType"),
     TrafficParser::Field::roadOrCarriagewayOrLaneManagementType},
    {QLatin1StringView("vehicleObstructionType"), TrafficParser::Field::vehicleObstructionType},
    {QLatin1StringView("carriageway"), TrafficParser::Field::carriageway},
}};

std::optional<TrafficParser::Field> wantedField(QStringView name) {
    for (const WantedName& each : wanted)
        if (name == each.name) return each.field;
    return std::nullopt;
}

// The reader runs without namespace processing, so attribute names arrive with the prefix the
// document chose; any prefix before ":type" is accepted.
bool isTypeAttribute(QStringView name) {
    return name == QLatin1StringView("xsi:type") || name.endsWith(QLatin1StringView(":type")) ||
           name == QLatin1StringView("type");
}

// Whole digits of a fixed count at `at`, or -1.
int digits(QStringView text, qsizetype at, int count) {
    // The length is checked before any character is read, so callers may ask for positions beyond
    // the end and get -1. Real values are never negative, which keeps -1 unambiguous.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

// RFC 3339 "yyyy-MM-ddTHH:mm:ss[.f]" followed by "Z" or a "±HH:mm" offset. At most three
// fraction digits: longer fractions are cut before this is called.
std::optional<QDateTime> readInternetTime(QStringView text, bool withFraction) {
    // The fields sit at fixed positions: in "2024-05-01T08:30:00+02:00" the hour is at 11, the
    // second at 17 and the zone starts at 19.
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    // Passing this proves that the text has at least 19 characters, since the seconds fill
    // positions 17 and 18. The separators below can then be indexed without another length check.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || (text[10] != u'T' && text[10] != u't') || text[13] != u':' ||
        text[16] != u':')
        return std::nullopt;
    qsizetype at = 19;
    int milliseconds = 0;
    if (withFraction) {
        if (at >= text.size() || text[at] != u'.') return std::nullopt;
        ++at;
        int count = 0;
        // Stops after three digits. A fourth would be left standing where the zone must start and
        // make the whole text fail, which is why date() shortens the fraction first.
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && count < 3) {
            milliseconds = milliseconds * 10 + int(text[at].unicode() - u'0');
            ++at;
            ++count;
        }
        if (count == 0) return std::nullopt;
        // Scales short fractions to milliseconds: ".5" is read as 5 with count 1, then becomes 50
        // and 500.
        for (; count < 3; ++count) milliseconds *= 10;
    }
    if (at >= text.size()) return std::nullopt; // a zone is required
    int offsetSeconds = 0;
    if (text[at] == u'Z' || text[at] == u'z') {
        ++at;
    } else if (text[at] == u'+' || text[at] == u'-') {
        const int sign = text[at] == u'-' ? -1 : 1;
        const int offsetHours = digits(text, at + 1, 2);
        const int offsetMinutes = digits(text, at + 4, 2);
        // The minutes are read from at + 4, so once both numbers are valid the character at at + 3
        // exists. The order of these conditions matters for that reason.
        if (offsetHours < 0 || offsetMinutes < 0 || text[at + 3] != u':' || offsetHours > 23 ||
            offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        at += 6;
    } else {
        return std::nullopt;
    }
    // Anything after the zone makes the text invalid.
    if (at != text.size()) return std::nullopt;
    // The digits can still form an impossible moment, such as 30 February or hour 25; QDate and
    // QTime catch those.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, milliseconds);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // The text gives local time, so the offset is subtracted to reach UTC: 08:30 at +02:00 becomes
    // 06:30.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace

TrafficParser::TrafficParser(VILDTable table, QDateTime now) : table(std::move(table)), now(std::move(now)) {}

std::optional<QDateTime> TrafficParser::date(const QString& given) {
    if (given.isEmpty()) return std::nullopt;
    QString text = given;
    // Fractions of four or more digits are cut to three, before the zone.
    const qsizetype dot = text.indexOf(u'.');
    // The search for the zone starts behind the dot, so the hyphens of the date are not mistaken
    // for an offset. With "2024-05-01T08:30:00.1234567Z" the dot is at 19 and the marker at 27, so
    // seven digits are found and ".123Z" remains. The rest is cut, not rounded.
    if (dot >= 0) {
        qsizetype marker = -1;
        for (qsizetype i = dot + 1; i < text.size(); ++i) {
            if (text[i] == u'Z' || text[i] == u'+' || text[i] == u'-') {
                marker = i;
                break;
            }
        }
        if (marker >= 0 && marker - dot - 1 >= 4) text = text.left(dot + 4) + text.mid(marker);
    }
    // A time without a fraction fails the first attempt at the missing dot and is read by the
    // second.
    if (auto withFraction = readInternetTime(text, true)) return withFraction;
    return readInternetTime(text, false);
}

std::optional<QList<TrafficInfo::Item>> TrafficParser::parse(const QByteArray& document) {
    // Through a device the reader decodes the document a few kilobytes at a time; given
    // the bytes themselves it would hold all of it as UTF-16 at once (twice its size).
    QBuffer source;
    source.setData(document);
    source.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&source);
    // Names therefore keep their prefixes, which localName() strips and isTypeAttribute() expects.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(localName(reader.qualifiedName()), reader);
            break;
        case QXmlStreamReader::EndElement:
            endElement(localName(reader.qualifiedName()));
            break;
        case QXmlStreamReader::Characters:
            // One element's text can arrive in several events, so it is appended. Text outside a
            // record is not collected.
            if (current) text.append(reader.text());
            break;
        default:
            break;
        }
    }
    // Malformed XML discards everything, including items already made from situations that were
    // complete.
    if (reader.hasError()) return std::nullopt;

    QSet<QString> seen;
    QList<TrafficInfo::Item> kept;
    kept.reserve(items.size());
    for (TrafficInfo::Item& item : items) {
        // Two items with this key count as one even if their length, delay or id differs, and the
        // first in document order stays. The key is built before the item is moved away.
        const QString key = TrafficInfo::Item::toString(item.kind) + u'|' + item.road + u'|' + item.between +
                            u'|' + item.from + u'|' + item.to;
        if (seen.contains(key)) continue;
        seen.insert(key);
        kept.append(std::move(item));
    }
    return kept;
}

void TrafficParser::startElement(QStringView name, const QXmlStreamReader& reader) {
    // A child element starts with empty text, which also drops whatever its parent had gathered
    // before it.
    text.resize(0);
    if (name == QLatin1StringView("situation")) {
        records.clear();
    } else if (name == QLatin1StringView("situationRecord")) {
        Record record;
        // Attributes are only gathered here: building them for every element costs a third of the read.
        const QXmlStreamAttributes attributes = reader.attributes();
        // A value such as "ns2:Accident" is stored as "Accident", the form item() and process()
        // compare with.
        for (const QXmlStreamAttribute& attribute : attributes) {
            if (isTypeAttribute(attribute.qualifiedName())) {
                record.type = localName(attribute.value()).toString();
                break;
            }
        }
        for (const QXmlStreamAttribute& attribute : attributes) {
            if (attribute.qualifiedName() == QLatin1StringView("id")) {
                record.id = attribute.value().toString();
                break;
            }
        }
        current = std::move(record);
    }
}

void TrafficParser::endElement(QStringView name) {
    if (name == QLatin1StringView("situation")) {
        // All records of the situation are complete here, which process() needs to look across
        // them.
        process(records);
        records.clear();
        return;
    }
    if (!current) return;
    if (name == QLatin1StringView("situationRecord")) {
        records.append(std::move(*current));
        // Moving from the record leaves the optional filled; the reset is what makes the check
        // above ignore elements outside a record.
        current.reset();
        return;
    }
    // This is a view into text, so keepText() must copy what it keeps, and text may be emptied
    // only afterwards.
    const QStringView trimmed = QStringView(text).trimmed();
    if (!trimmed.isEmpty()) keepText(name, trimmed);
    text.resize(0); // keeps its room for the next element
}

void TrafficParser::keepText(QStringView name, QStringView value) {
    // The caller has checked that a record is open and that the value is not empty.
    Record& record = *current;
    if (name == QLatin1StringView("specificLocation")) {
        // Document order matters: item() takes the first code as the primary point and the second
        // as the other end. A text that is no whole number adds nothing.
        if (const auto code = FeedNumbers::decimalInteger(value)) record.locs.append(*code);
    } else if (name == QLatin1StringView("posList")) {
        if (record.pos) return;
        std::vector<double> numbers;
        // Only the first two readable numbers count: "52.1 4.3 52.2 4.4" gives 52.1 and 4.3, later
        // used as latitude and longitude. With fewer than two, pos stays empty and a later list
        // may still fill it.
        for (const QStringView piece : value.split(u' ', Qt::SkipEmptyParts)) {
            if (const auto number = FeedNumbers::number(piece)) numbers.push_back(*number);
            if (numbers.size() == 2) break;
        }
        if (numbers.size() == 2) record.pos = std::make_pair(numbers[0], numbers[1]);
    } else if (name == QLatin1StringView("latitude")) {
        // An unreadable value leaves the field empty, so a later latitude in the same record can
        // still supply it.
        if (!record.lat) record.lat = FeedNumbers::number(value);
    } else if (name == QLatin1StringView("longitude")) {
        if (!record.lon) record.lon = FeedNumbers::number(value);
    } else if (const auto field = wantedField(name)) {
        QString& kept = record.fields[size_t(*field)];
        if (kept.isEmpty()) kept = value.toString();
    }
}

void TrafficParser::process(const QList<Record>& situation) {
    // The first loop covers the whole situation before any item is made, so an accident or
    // breakdown listed after a jam still counts as its cause. Records that yield no item
    // themselves contribute here too.
    QSet<QString> types;
    bool brokenDown = false;
    for (const Record& record : situation) {
        types.insert(record.type);
        if (record.field(Field::vehicleObstructionType) == QLatin1StringView("brokenDownVehicle"))
            brokenDown = true;
    }
    for (const Record& record : situation)
        if (auto made = item(record, types, brokenDown)) items.append(std::move(*made));
}

std::pair<QString, QString> TrafficParser::ends(const VILDTable::Point& point, bool forward) const {
    const auto line = table.lines.constFind(point.line);
    // A point whose line is not in the table gets two empty names rather than stopping the item.
    if (line == table.lines.cend()) return {};
    return forward ? std::make_pair(line->first, line->second) : std::make_pair(line->second, line->first);
}

QString TrafficParser::placeText(const VILDTable::Point& primary, const VILDTable::Point* second) const {
    const auto prefix = [](const VILDTable::Point& point) {
        return point.kind == QLatin1StringView("Verbindingsweg") ? QStringLiteral("verbindingsweg ")
                                                                 : QString();
    };
    const bool border = primary.kind == QLatin1StringView("Grensovergang");
    // Two codes can name the same place; "tussen" would then repeat one name, so they are treated
    // as a single point.
    const bool onePlace = !second || second->name == primary.name;
    if (border && !onePlace)
        return QStringLiteral("tussen ") + prefix(*second) + second->name + QStringLiteral(" en de grens");
    if (border) return QStringLiteral("bij de grens");
    if (onePlace && primary.kind == QLatin1StringView("Verbindingsweg"))
        return QStringLiteral("op verbindingsweg ") + primary.name;
    if (onePlace) return QStringLiteral("bij ") + primary.name;
    // The second point comes first in the sentence, matching item(), which takes the starting end
    // from the second point and the destination from the primary one.
    return QStringLiteral("tussen ") + prefix(*second) + second->name + QStringLiteral(" en ") +
           prefix(primary) + primary.name;
}

std::optional<TrafficInfo::Item> TrafficParser::item(const Record& record, const QSet<QString>& types,
                                                     bool brokenDown) const {
    using Kind = TrafficInfo::Item::Kind;
    const auto since = date(record.field(Field::overallStartTime));
    const auto until = date(record.field(Field::overallEndTime));
    // A minute of leeway: at 12:00:00 a start of 12:01:00 passes and 12:01:01 does not. A missing
    // or unreadable time does not exclude a record.
    if (since && *since > now.addSecs(60)) return std::nullopt; // not started yet
    if (until && *until < now) return std::nullopt;             // over

    Kind kind;
    if (record.type == QLatin1StringView("AbnormalTraffic")) {
        kind = Kind::jam;
    } else if (record.type == QLatin1StringView("Accident")) {
        kind = Kind::accident;
    } else if (record.type == QLatin1StringView("RoadOrCarriagewayOrLaneManagement")) {
        const QString& management = record.field(Field::roadOrCarriagewayOrLaneManagementType);
        const QString& carriageway = record.field(Field::carriageway);
        const bool closed = management == QLatin1StringView("roadClosed") ||
                            management == QLatin1StringView("carriagewayClosures");
        // A closure that names no carriageway is taken to concern the main one.
        const bool main = carriageway.isEmpty() || carriageway == QLatin1StringView("mainCarriageway");
        if (!closed || !main) return std::nullopt;
        kind = Kind::closure;
    } else {
        return std::nullopt;
    }

    const std::optional<qint64> secondCode =
        record.locs.size() >= 2 ? std::optional(record.locs[1]) : std::nullopt;
    std::optional<qint64> primaryCode;
    // The first location code wins if the table knows it. Otherwise the coordinates decide, with
    // the latitude and longitude pair before the position list, and without either there is no
    // item.
    if (!record.locs.isEmpty() && table.points.contains(record.locs[0])) {
        primaryCode = record.locs[0];
    } else {
        std::optional<std::pair<double, double>> position;
        if (record.lat && record.lon) position = std::make_pair(*record.lat, *record.lon);
        else if (record.pos) position = record.pos;
        if (!position) return std::nullopt;
        primaryCode = table.nearest(position->first, position->second);
        if (!primaryCode) return std::nullopt;
    }
    // The result is dereferenced unchecked, so primaryCode must be a key of table.points, also
    // when it comes from nearest().
    const VILDTable::Point& primary = *table.points.constFind(*primaryCode);
    if (!primary.road.startsWith(u'A') && !primary.road.startsWith(u'N')) return std::nullopt;
    // Stays null when there is no second code or the table does not know it; the item is then
    // placed by the primary point alone.
    const VILDTable::Point* second = nullptr;
    if (secondCode) {
        const auto found = table.points.constFind(*secondCode);
        if (found != table.points.cend()) second = &*found;
    }

    // Anything but "negative", a missing direction included, counts as forward.
    const bool forward = record.field(Field::alertCDirectionCoded) != QLatin1StringView("negative");
    TrafficInfo::Item made;
    made.id = record.id;
    made.kind = kind;
    made.road = primary.road;
    made.from = ends(second ? *second : primary, forward).first;
    made.to = ends(primary, forward).second;
    made.between = placeText(primary, second);
    for (const VILDTable::Point* point : {&primary, second}) {
        // A missing second point and a province number outside the list are skipped; two points in
        // one province add its name once.
        if (!point || point->province < 0 || point->province >= table.provinces.size()) continue;
        const QString& name = table.provinces[qsizetype(point->province)];
        if (!made.provinces.contains(name)) made.provinces.append(name);
    }
    std::sort(made.provinces.begin(), made.provinces.end());
    made.since = since;
    if (kind == Kind::jam) {
        // Lengths and delays that are no finite number count as missing.
        const double metres = FeedNumbers::number(record.field(Field::queueLength)).value_or(0);
        // Rounds to tenths of a kilometre: 3460 metres gives 34.6, then 35, then 3.5.
        made.km = std::isfinite(metres) ? std::round(metres / 100) / 10 : 0;
        const QString& type = record.field(Field::abnormalTrafficType);
        // A missing or other traffic type falls back to "slow".
        made.level = type == QLatin1StringView("stationaryTraffic") ? QStringLiteral("stationary")
                     : type == QLatin1StringView("queuingTraffic")  ? QStringLiteral("queuing")
                                                                    : QStringLiteral("slow");
        const QString& trend = record.field(Field::trafficTrendType);
        if (trend == QLatin1StringView("trafficBuildingUp")) made.trend = QStringLiteral("building");
        else if (trend == QLatin1StringView("trafficEasing")) made.trend = QStringLiteral("easing");
        // An accident takes precedence when the situation also holds a broken-down vehicle.
        if (types.contains(QStringLiteral("Accident"))) made.cause = QStringLiteral("ongeval");
        else if (brokenDown) made.cause = QStringLiteral("pechgeval");
        // The feed value is divided by 60, so 600 becomes 10; a result that does not give an
        // integer becomes 0.
        if (const auto seconds = FeedNumbers::number(record.field(Field::delayTimeValue)))
            made.delay = FeedNumbers::roundedInteger(*seconds / 60).value_or(0);
    } else if (kind == Kind::closure) {
        made.until = until;
    }
    return made;
}

} // namespace vorn
