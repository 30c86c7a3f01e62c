// The national traffic feed at its real size (about 40 MB of DATEX II, 20,000 situations):
// unpacking and reading it on the traffic queue beside zcat | xmllint --stream on the same
// file, the main thread's share of a whole fetch, and the status document of its items.
#include "Core/Settings.h"
#include "QtBenchMain.h"
#include "Traffic/TrafficInfo.h"
#include "Traffic/TrafficFixtures.h"
#include "Traffic/TrafficParser.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

using namespace vorn;

namespace {

// Together with about 2 KB per situation this gives the 40 MB of XML. The generated feed is shared
// by the benchmarks below, as compressed bytes in memory and as the same bytes in a file.
constexpr int situations = 20000;
// Serves both as the number of points in the table and as the upper bound for the location codes
// in the feed, so every code drawn there exists in the table.
constexpr int pointCount = 12000;

// A national-size road table: points on A and N roads, lines, the twelve provinces.
VILDTable nationalTable() {
    VILDTable table;
    table.provinces = {"Groningen",    "Friesland",  "Drenthe",       "Overijssel",
                       "Flevoland",    "Gelderland", "Utrecht",       "Noord-Holland",
                       "Zuid-Holland", "Zeeland",    "Noord-Brabant", "Limburg"};
    // A fixed seed gives the same table on each run, which keeps timings comparable.
    QRandomGenerator random(7);
    for (int code = 1; code <= pointCount; ++code) {
        VILDTable::Point point;
        // The upper bound is exclusive, so roads run from 1 to 99. Every third code becomes an N
        // road from N201 to N299, the others A1 to A99.
        const int road = int(random.bounded(1, 100));
        point.road =
            (code % 3 == 0 ? QStringLiteral("N%1").arg(road + 200) : QStringLiteral("A%1").arg(road));
        point.name = QStringLiteral("Plaats %1").arg(code);
        point.kind = code % 17 == 0 ? QStringLiteral("Verbindingsweg") : QStringLiteral("Afrit");
        point.line = 1 + code / 4;
        // Stays within 0 to 11, the indexes of the province list above.
        point.province = code % 12;
        point.lat = 50.8 + random.generateDouble() * 2.6;
        point.lon = 3.4 + random.generateDouble() * 3.6;
        table.points.insert(code, point);
        table.lines.insert(point.line, {QStringLiteral("Begin %1").arg(point.line),
                                        QStringLiteral("Eind %1").arg(point.line)});
    }
    return table;
}

// One situation as the national service writes it: verbose records with their sources,
// validity, impact and locations, about 2 KB.
QByteArray situation(int number, QRandomGenerator& random) {
    // AbnormalTraffic is listed twice so that a draw from these six picks it a third of the time.
    static const char* const types[] = {"AbnormalTraffic",
                                        "AbnormalTraffic",
                                        "Accident",
                                        "VehicleObstruction",
                                        "RoadOrCarriagewayOrLaneManagement",
                                        "MaintenanceWorks"};
    QByteArray out =
        "<situation id=\"NDW_" + QByteArray::number(number) +
        "\" version=\"3\"><overallSeverity>"
        "medium</overallSeverity><situationVersionTime>2026-03-05T09:58:12.5660000+01:00"
        "</situationVersionTime><headerInformation><confidentiality>noRestriction</confidentiality>"
        "<informationStatus>real</informationStatus></headerInformation>";
    // About one situation in ten carries two records, so the feed holds some 22,000 records for
    // its 20,000 situations.
    const int records = random.bounded(10) == 0 ? 2 : 1;
    for (int r = 0; r < records; ++r) {
        const char* type = types[random.bounded(6)];
        // Both ends are drawn independently from 1 to pointCount, so they can lie on different
        // roads or be the same point.
        const int primary = 1 + int(random.bounded(pointCount));
        const int second = 1 + int(random.bounded(pointCount));
        // The coordinates are made by appending digits to a fixed start: a draw of 12345 gives
        // latitude 52.012345 and a draw of 7 gives 52.07. All of them stay between 52.0 and 52.1,
        // and the longitudes between 5.0 and 5.1.
        out +=
            "<situationRecord xsi:type=\"" + QByteArray(type) + "\" id=\"RWS03_" +
            QByteArray::number(number) + "_" + QByteArray::number(r) +
            "\" version=\"2\">"
            "<situationRecordCreationReference>RWS03_" +
            QByteArray::number(number) +
            "</"
            "situationRecordCreationReference><situationRecordCreationTime>2026-03-05T09:41:07.1230000+01:00"
            "</situationRecordCreationTime><situationRecordVersionTime>2026-03-05T09:58:12.5660000+01:00"
            "</situationRecordVersionTime><probabilityOfOccurrence>certain</probabilityOfOccurrence>"
            "<source><sourceCountry>nl</sourceCountry><sourceIdentification>RWS03</sourceIdentification>"
            "<sourceType>roadAuthorities</sourceType><reliable>true</reliable></source>"
            "<validity><validityStatus>active</validityStatus><validityTimeSpecification>"
            "<overallStartTime>2026-03-05T09:41:00.0000000+01:00</overallStartTime></"
            "validityTimeSpecification>"
            "</validity><impact><delays><delayTimeValue>" +
            QByteArray::number(random.bounded(1800)) +
            "</delayTimeValue></delays><impactOnTraffic>impossible</impactOnTraffic></impact>"
            "<groupOfLocations xsi:type=\"Point\"><locationForDisplay><latitude>52.0" +
            QByteArray::number(random.bounded(99999)) + "</latitude><longitude>5.0" +
            QByteArray::number(random.bounded(99999)) +
            "</longitude></locationForDisplay>"
            "<alertCPoint "
            "xsi:type=\"AlertCMethod4Point\"><alertCLocationCountryCode>8</alertCLocationCountryCode>"
            "<alertCLocationTableNumber>6.11</alertCLocationTableNumber><alertCLocationTableVersion>A"
            "</alertCLocationTableVersion><alertCDirection><alertCDirectionCoded>" +
            QByteArray(random.bounded(2) ? "positive" : "negative") +
            "</alertCDirectionCoded></alertCDirection><alertCMethod4PrimaryPointLocation><alertCLocation>"
            "<specificLocation>" +
            QByteArray::number(primary) +
            "</specificLocation></alertCLocation>"
            "</alertCMethod4PrimaryPointLocation><alertCMethod4SecondaryPointLocation><alertCLocation>"
            "<specificLocation>" +
            QByteArray::number(second) +
            "</specificLocation></alertCLocation>"
            "</alertCMethod4SecondaryPointLocation></alertCPoint></groupOfLocations>";
        // Three types add elements of their own after the shared part; Accident and
        // MaintenanceWorks records end without any. Only a traffic jam gets a queue length, from 0
        // to 14,999.
        if (qstrcmp(type, "AbnormalTraffic") == 0)
            out += "<abnormalTrafficType>stationaryTraffic</abnormalTrafficType><queueLength>" +
                   QByteArray::number(random.bounded(15000)) +
                   "</queueLength><trafficTrendType>trafficBuildingUp"
                   "</trafficTrendType>";
        else if (qstrcmp(type, "RoadOrCarriagewayOrLaneManagement") == 0)
            out +=
                "<roadOrCarriagewayOrLaneManagementType>roadClosed</roadOrCarriagewayOrLaneManagementType>";
        else if (qstrcmp(type, "VehicleObstruction") == 0)
            out += "<vehicleObstructionType>brokenDownVehicle</vehicleObstructionType>";
        out += "</situationRecord>";
    }
    return out + "</situation>";
}

// Holds everything the benchmarks take as input. The folder is a member because the file at path
// exists only as long as it does; the uncompressed XML is not kept, only its size.
struct Feed {
    QTemporaryDir folder;
    QString path;
    QByteArray compressed;
    qsizetype xmlSize = 0;
    VILDTable table = nationalTable();
};

// Made on first use and never freed, so references to it, such as those captured by the loadTable
// lambdas, stay valid until the process ends.
const Feed& feed() {
    static const Feed* const made = [] {
        auto* feed = new Feed;
        // One generator runs through all situations, so they differ from each other while the
        // whole feed repeats on the next run. An extra draw in situation() would change everything
        // after it.
        QRandomGenerator random(42);
        QByteArray xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP:Envelope xmlns:SOAP="
            "\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP:Body><d2LogicalModel "
            "xmlns=\"http://datex2.eu/schema/2/2_0\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "modelBaseVersion=\"2\"><payloadPublication xsi:type=\"SituationPublication\" lang=\"nl\">";
        for (int n = 0; n < situations; ++n) xml += situation(n, random);
        xml += "</payloadPublication></d2LogicalModel></SOAP:Body></SOAP:Envelope>";
        feed->xmlSize = xml.size();
        feed->compressed = test::gzipped(xml);
        feed->path = feed->folder.path() + QStringLiteral("/actueel_beeld.xml.gz");
        QFile file(feed->path);
        if (file.open(QIODevice::WriteOnly)) file.write(feed->compressed);
        return feed;
    }();
    return *made;
}

// 09:00 UTC is 10:00 at the feed's +01:00 offset, 19 minutes after the records start and just
// under two minutes after their last version time. A fixed moment keeps the parser's input
// independent of the day the benchmark runs.
const QDateTime now(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);

void GunzipAndParse(benchmark::State& state) {
    const Feed& input = feed();
    qsizetype items = 0;
    for (auto _ : state) {
        const auto document = TrafficInfo::gunzip(input.compressed);
        // A new parser for each round, so nothing is carried over from the previous one.
        TrafficParser parser(input.table, now);
        const auto parsed = parser.parse(*document);
        // A failed parse shows up as -1 in the items counter, distinct from a feed that yields no
        // items.
        items = parsed ? parsed->size() : -1;
        benchmark::DoNotOptimize(items);
    }
    state.counters["xml_MB"] = double(input.xmlSize) / 1e6;
    state.counters["gzip_MB"] = double(input.compressed.size()) / 1e6;
    state.counters["items"] = double(items);
}

// Subtracting this from GunzipAndParse leaves the time spent on parsing.
void GunzipAlone(benchmark::State& state) {
    const Feed& input = feed();
    for (auto _ : state) benchmark::DoNotOptimize(TrafficInfo::gunzip(input.compressed));
}

void ZcatXmllintStream(benchmark::State& state) {
    const Feed& input = feed();
    for (auto _ : state) {
        QProcess reader;
        // The second "sh" fills $0 and the path becomes $1, so the shell takes the path as one
        // quoted argument and does not interpret it as script text.
        reader.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("zcat -- \"$1\" | xmllint --stream --noout -"),
                      QStringLiteral("sh"), input.path});
        // The pipe's exit status is that of xmllint, its last command. The wait ends after two
        // minutes.
        if (!reader.waitForFinished(120000) || reader.exitCode() != 0) {
            state.SkipWithError("zcat | xmllint failed");
            return;
        }
    }
}

// A whole fetch of the file through the service as the program runs it, with the longest
// time the main thread was held up between two 1 ms ticks while it ran.
void FetchAndPublish(benchmark::State& state) {
    const Feed& input = feed();
    // The address and the enabled flag are put in place before the service is constructed, so they
    // are there whenever it looks them up.
    qputenv("VORN_TRAFFIC_FEED", QUrl::fromLocalFile(input.path).toEncoded());
    Settings::setFlag(TrafficInfo::Keys::enabled, true);
    TrafficInfo::Options options;
    // Hands out a copy of the table already in memory, which keeps reading a table from disk out
    // of the measurement.
    options.loadTable = [&input] { return input.table; };
    TrafficInfo traffic(options);
    double longestPause = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        QTimer ticks;
        double pause = 0;
        // Each tick records the time since the one before. If the main thread is held for 12 ms,
        // the next tick comes late and sees about 12; an undisturbed thread gives about 1, not 0.
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            pause = std::max(pause, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        // This signal is the only thing that ends the loop, so the benchmark relies on it arriving
        // after a successful fetch as well as a failed one. With the loop as context, the
        // connection disappears at the end of the iteration.
        QObject::connect(&traffic, &TrafficInfo::errorChanged, &loop, &QEventLoop::quit);
        // The clock starts before fetch() is called, so work that fetch() does directly on this
        // thread counts towards the first gap.
        sinceTick.start();
        ticks.start(1);
        traffic.fetch();
        loop.exec();
        ticks.stop();
        // Keeps the worst pause over all iterations; an average would hide a single long stall.
        longestPause = std::max(longestPause, pause);
        if (traffic.error()) state.SkipWithError(traffic.error()->toUtf8().constData());
    }
    state.counters["longest_main_pause_ms"] = longestPause;
    state.counters["items"] = double(traffic.items().size());
}

// The document the remote and the presentation screen ask for, on the main thread.
void StatusDocument(benchmark::State& state) {
    const Feed& input = feed();
    TrafficParser parser(input.table, now);
    const auto items = parser.parse(*TrafficInfo::gunzip(input.compressed));
    qputenv("VORN_TRAFFIC_FEED", QUrl::fromLocalFile(input.path).toEncoded());
    Settings::setFlag(TrafficInfo::Keys::enabled, true);
    TrafficInfo::Options options;
    options.loadTable = [&input] { return input.table; };
    TrafficInfo traffic(options);
    QEventLoop loop;
    QObject::connect(&traffic, &TrafficInfo::errorChanged, &loop, &QEventLoop::quit);
    // One fetch outside the timed loop fills the service; after that the loop only asks for the
    // document.
    traffic.fetch();
    loop.exec();
    // Argument 0 times building the JSON object alone, argument 1 also turning it into compact
    // text, so the difference is the cost of serialising.
    const bool serialise = state.range(0) != 0;
    for (auto _ : state) {
        const QJsonObject status = traffic.statusJSON();
        if (serialise) benchmark::DoNotOptimize(QJsonDocument(status).toJson(QJsonDocument::Compact));
        else benchmark::DoNotOptimize(status);
    }
    state.counters["items"] = double(traffic.items().size());
    (void)items;
}

} // namespace

// The same 1 ms ticks for as long as a fetch takes, with nothing else to do: what the
// machine's scheduling alone adds to the pause above.
void IdleMainThread(benchmark::State& state) {
    double longestPause = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longestPause = std::max(longestPause, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        // Ends the loop after 850 ms, standing in for the length of a fetch.
        QTimer::singleShot(850, &loop, &QEventLoop::quit);
        sinceTick.start();
        ticks.start(1);
        loop.exec();
    }
    // Bears the same name as the counter in FetchAndPublish so that the two can be read side by
    // side; only the part above this idle value can be put down to the fetch.
    state.counters["longest_main_pause_ms"] = longestPause;
}

BENCHMARK(GunzipAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(GunzipAlone)->Unit(benchmark::kMillisecond);
// The work happens in child processes, which this process's own CPU time does not include, so wall
// time is what counts. The fetch and idle benchmarks below spend much of their time waiting in an
// event loop and need it for the same reason.
BENCHMARK(ZcatXmllintStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FetchAndPublish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(IdleMainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(StatusDocument)->Unit(benchmark::kMillisecond)->ArgName("serialised")->Arg(0)->Arg(1);

// Event loops and timers need a Qt application object, which the standard BENCHMARK_MAIN does not
// create, so the run goes through the Qt runner instead.
int main(int argc, char** argv) { return vorn::bench::runInPrivateHome(argc, argv); }
