#include "Views/Traffic/TrafficView.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Traffic/HandTimers.h"
#include "Traffic/TrafficFixtures.h"
#include "Views/Kit/Badge.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/RoadSign.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Traffic/TrafficRow.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

using namespace vorn;
using namespace vorn::test;
using Item = TrafficInfo::Item;
using Kind = TrafficInfo::Item::Kind;

namespace {

// Offers the sink zero samples every 5 ms until the sink returns false, and only then reports
// success. The call therefore blocks for as long as the receiver wants sound, so it must not run
// on the thread that has to stop it.
bool silent(const QString&, const QString&, int, const EspeakEngine::Sink& sink) {
    // The sink gets a valid pointer even though the count is 0.
    static const short none = 0;
    while (sink(&none, 0)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

// Builds one jam record from a primary and a second location and a queue length in metres. Further
// elements, such as a delay or a trend, go in through the last argument and land after the length.
QByteArray jam(const QByteArray& id, qint64 primary, qint64 second, int metres, const QByteArray& more = {}) {
    return record("AbnormalTraffic", id,
                  at(primary, second) + element("queueLength", QByteArray::number(metres)) + more);
}

class TrafficViewTest : public ::testing::Test {
protected:
    // The order matters: language and settings come first because the view is built from them, and
    // speech and view come last because both are tied to the traffic service. The filter keys are
    // removed so that a choice stored by an earlier test doesn't hide records here.
    void SetUp() override {
        AppLanguage::shared().set("nl");
        for (const QString& key : {TrafficInfo::Keys::kind, TrafficInfo::Keys::province,
                                   TrafficInfo::Keys::minKm, TrafficInfo::Keys::minDelay})
            Settings::remove(key);
        Settings::setFlag(TrafficInfo::Keys::enabled, true);
        TrafficSpeech::Options options;
        options.traffic = &traffic;
        options.synthesize = &silent;
        options.timers = watchdog.factory(); // never fired: a report stays in the making
        speech = std::make_unique<TrafficSpeech>(options);
        view = std::make_unique<TrafficView>(traffic, *speech);
        view->resize(1080, 640);
    }
    // The view was built on the speech object, so it goes first. The environment variable belongs
    // to the whole process and would otherwise point the next test at this test's feed.
    void TearDown() override {
        view.reset();
        speech.reset();
        qunsetenv("VORN_TRAFFIC_FEED");
    }

    // Replaces the whole feed and waits until the service has taken it in. Items of an earlier
    // call don't add up with the new ones, because the file is truncated and rewritten. It returns
    // void because the ASSERT macros of gtest need that.
    void publish(const QList<QByteArray>& records) {
        const QString path = TestEnvironment::home() + "/feed.xml";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(publication({situation(records)}));
        file.close();
        qputenv("VORN_TRAFFIC_FEED", QUrl::fromLocalFile(path).toEncoded());
        // The spy listens before the fetch starts, so a quick answer isn't missed. The service
        // emits errorChanged after a good fetch too, which makes it usable as the sign that the
        // fetch is done; the last line then checks that there was no error.
        QSignalSpy published(&traffic, &TrafficInfo::errorChanged);
        traffic.fetch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() > 0; }, 10000));
        ASSERT_FALSE(traffic.error());
    }

    // A missing label yields a text such as "(geen status)", so a comparison fails with a readable
    // message instead of crashing on a null pointer.
    QString text(const QString& name) const {
        auto* label = view->findChild<QLabel*>(name);
        return label ? label->text() : QString("(geen %1)").arg(name);
    }
    // The whole summary: the label may cut it short in a narrow window.
    QString summaryShown() const { return view->findChild<ElidedLabel*>("summary")->fullText(); }
    QAbstractButton* segment(const QString& kind) const {
        return view->findChild<QAbstractButton*>("segment." + kind);
    }
    QList<TrafficRow*> rows() const { return view->findChildren<TrafficRow*>(); }
    QPushButton* readButton() const { return view->findChild<QPushButton*>("read"); }
    // Page 0 of the stack holds the rows; another index means that the panel with the "empty"
    // label is in front.
    bool listShown() const { return view->findChild<QStackedWidget*>()->currentIndex() == 0; }
    // Unlike text(), this gives an empty string for a missing label, so a check against "" can't
    // tell a missing label from a blank one.
    static QString rowText(TrafficRow* row, const QString& name) {
        auto* label = row->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }

    // Members are destroyed in reverse order, so the service and the timers outlive the speech and
    // the view that use them.
    TrafficInfo traffic;
    HandTimers watchdog;
    std::unique_ptr<TrafficSpeech> speech;
    std::unique_ptr<TrafficView> view;
};

// Settings tell their change on the main thread's next turn.
void settle() { QCoreApplication::processEvents(); }

// QIcon has no comparison of its own, so the two are drawn at 16 pixels and compared as images.
bool sameIcon(const QIcon& a, const QIcon& b) { return a.pixmap(16).toImage() == b.pixmap(16).toImage(); }

} // namespace

// The summary rounds to whole kilometres, so 2500 m gives 3 km and 400 m gives 0 km. The row words
// that last case differently, as "< 1 km", since a jam of 0 km would read oddly.
TEST_F(TrafficViewTest, CountsJamsAndLengthsRounded) {
    const struct {
        int metres;
        QString summary;
        QString length;
    } cases[] = {
        {2500, "1 file · 3 km", "3 km"}, {400, "1 file · 0 km", "< 1 km"}, {1000, "1 file · 1 km", "1 km"}};
    for (const auto& each : cases) {
        publish({jam("j", 900001, 900002, each.metres)});
        EXPECT_EQ(summaryShown(), each.summary);
        ASSERT_EQ(rows().size(), 1);
        EXPECT_EQ(rowText(rows()[0], "length"), each.length);
    }
    // 4000 m and 2600 m make 6600 m, shown as 7 km. The number on the segment counts jams, not
    // kilometres.
    publish({jam("a", 900001, 900002, 4000), jam("b", 900010, 900011, 2600)});
    EXPECT_EQ(summaryShown(), "2 files · 7 km");
    EXPECT_EQ(segment("jam")->text(), "Files (2)");
}

// The filters are tried one at a time, and each is put back to 0 before the next, so that a row
// which disappears can be put down to a single setting.
TEST_F(TrafficViewTest, FiltersFollowTheSettingsAndCountPerKind) {
    publish({jam("short", 900001, 900002, 3000), jam("long", 900010, 900011, 8000),
             record("Accident", "acc", at(900053))});
    Settings::setInteger(TrafficInfo::Keys::minKm, 5);
    settle();
    EXPECT_EQ(segment("jam")->text(), "Files (1)") << "the 3 km jam drops out";
    EXPECT_EQ(segment("accident")->text(), "Ongevallen (1)") << "accidents pass the length test";
    EXPECT_EQ(segment("closure")->text(), "Afsluitingen (0)");
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0]->item().id, "long");
    EXPECT_EQ(view->findChild<QComboBox*>("minKm")->currentText(), "Files vanaf 5 km");

    Settings::setInteger(TrafficInfo::Keys::minKm, 0);
    settle();
    // Neither jam in the feed carries a delay, so a minimum of 10 minutes drops both. The list
    // then gives way to the empty panel, and the summary repeats its sentence, which names the
    // filter as the reason.
    Settings::setInteger(TrafficInfo::Keys::minDelay, 10);
    settle();
    EXPECT_FALSE(listShown());
    EXPECT_EQ(text("empty"), "Geen files meer dan 10 min vertraging");
    EXPECT_EQ(summaryShown(), "Geen files meer dan 10 min vertraging");

    Settings::setInteger(TrafficInfo::Keys::minDelay, 0);
    settle();
    Settings::setText(TrafficInfo::Keys::province, "Zuid-Holland");
    settle();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0]->item().id, "long") << "Woerden to Gouda reaches into Zuid-Holland";
    EXPECT_EQ(view->findChild<QComboBox*>("province")->currentText(), "Zuid-Holland");
}

// The chosen kind makes a round trip: the click stores it in Settings, and the segments and the
// list follow from there.
TEST_F(TrafficViewTest, TheKindChoiceListsOneKind) {
    publish({jam("j", 900001, 900002, 3000)});
    segment("accident")->click();
    settle();
    EXPECT_EQ(Settings::text(TrafficInfo::Keys::kind), "accident");
    EXPECT_TRUE(segment("accident")->isChecked());
    EXPECT_EQ(text("empty"), "Geen ongevallen gemeld");
    EXPECT_EQ(summaryShown(), "1 file · 3 km") << "the summary speaks of jams whatever the kind";

    // A kind that no segment stands for leaves all three unchecked, and the empty panel falls back
    // to the wording for closures.
    Settings::setText(TrafficInfo::Keys::kind, "wegwerk");
    settle();
    for (const char* kind : {"jam", "accident", "closure"}) EXPECT_FALSE(segment(kind)->isChecked()) << kind;
    EXPECT_FALSE(listShown());
    EXPECT_EQ(text("empty"), "Geen afsluitingen");
}

TEST_F(TrafficViewTest, TheProvinceChoiceOffersTheTable) {
    auto* provinces = view->findChild<QComboBox*>("province");
    ASSERT_EQ(provinces->count(), 14) << "Heel Nederland, a separator and twelve provinces";
    EXPECT_EQ(provinces->itemText(0), "Heel Nederland");
    EXPECT_EQ(provinces->itemText(2), "Groningen");
    EXPECT_EQ(provinces->itemText(13), "Limburg");
    // Index 0 is the whole country and 1 the separator, so the provinces run from 2 to 13 and
    // index 8 is the seventh of them. Qt emits activated() for a user's choice but not for
    // setCurrentIndex(), hence the signal sent by hand.
    provinces->setCurrentIndex(8);
    emit provinces->activated(8);
    settle();
    EXPECT_EQ(Settings::text(TrafficInfo::Keys::province), "Utrecht");

    // A service whose location table can't be loaded has no provinces to offer. It is declared
    // before its view, so it also outlives it.
    TrafficInfo::Options withoutTable;
    withoutTable.loadTable = [] { return std::nullopt; };
    TrafficInfo bare(withoutTable);
    TrafficView alone(bare, *speech);
    EXPECT_EQ(alone.findChild<QComboBox*>("province")->count(), 1) << "only Heel Nederland";
}

TEST_F(TrafficViewTest, StatusAndReadButtonFollowTheFeedAndTheSpeech) {
    EXPECT_EQ(text("status"), "Ophalen bij NDW …");
    EXPECT_FALSE(readButton()->isEnabled()) << "no data yet";
    publish({jam("j", 900001, 900002, 3000)});
    EXPECT_TRUE(readButton()->isEnabled());
    EXPECT_TRUE(sameIcon(readButton()->icon(), SymbolIcon::icon("speaker.wave.2.fill")));
    EXPECT_TRUE(text("status").startsWith("Bijgewerkt ")) << text("status").toStdString();
    EXPECT_EQ(text("source"), "Bron: NDW open data");

    // The voice keeps going and the timers aren't fired, so the report is still being made when
    // the button is checked: disabled, with an hourglass.
    readButton()->click();
    settle();
    EXPECT_TRUE(speech->busy());
    EXPECT_FALSE(readButton()->isEnabled());
    EXPECT_TRUE(sameIcon(readButton()->icon(), SymbolIcon::icon("hourglass")));

    // publish() can't be used here, as it demands a fetch without an error. The failure appears in
    // the status line behind a warning sign, while the row of the previous fetch remains.
    qputenv("VORN_TRAFFIC_FEED", QByteArray("file:///nonexistent/feed.xml.gz"));
    QSignalSpy published(&traffic, &TrafficInfo::errorChanged);
    view->findChild<QAbstractButton*>("fetch")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() > 0; }, 10000));
    EXPECT_TRUE(text("status").startsWith(QString::fromUtf8("\u26A0\uFE0E ") + *traffic.error()));
    EXPECT_EQ(rows().size(), 1) << "the last good items stay";

    // Being switched off takes precedence over the error that is still standing from the failed
    // fetch.
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    settle();
    EXPECT_EQ(text("status"), "Verkeersinformatie staat uit");
}

// Builds a second view while the setting is off, so the wording at construction is tested, not
// only the wording after a change.
TEST_F(TrafficViewTest, WithTrafficOffTheEmptyPanelSaysSo) {
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    settle();
    TrafficView off(traffic, *speech);
    EXPECT_EQ(off.statusLine(), "Verkeersinformatie staat uit");
    EXPECT_EQ(off.summary(), "Geen files");
    EXPECT_EQ(off.findChild<QLabel*>("empty")->text(), "Geen files op dit moment");
    off.show();
    EXPECT_FALSE(traffic.running()) << "showing starts only an enabled service";
    Settings::setFlag(TrafficInfo::Keys::enabled, true);
    settle();
    // The service is started from showing the view, so the view is hidden and shown again once the
    // setting is on.
    off.hide();
    off.show();
    EXPECT_TRUE(traffic.running());
}

TEST_F(TrafficViewTest, RowsWordDirectionDetailAndBadge) {
    // The end lies a day ahead so that the closure still runs. The feed carries it in UTC and the
    // row is expected to show it in local time.
    const QDateTime until = QDateTime::currentDateTime().addDays(1);
    // The delay is given in seconds: 720 becomes "+12 min". The broken-down vehicle at the next
    // location gets no row among the jams but turns up as the cause on the jam's badge.
    publish({jam("j", 900001, 900002, 3000,
                 element("trafficTrendType", "trafficEasing") + element("delayTimeValue", "720") +
                     element("abnormalTrafficType", "stationaryTraffic")),
             record("VehicleObstruction", "v",
                    at(900003) + element("vehicleObstructionType", "brokenDownVehicle")),
             record("RoadOrCarriagewayOrLaneManagement", "c",
                    at(900010) + element("roadOrCarriagewayOrLaneManagementType", "roadClosed") +
                        element("overallEndTime", until.toUTC().toString(Qt::ISODate).toUtf8()))});
    ASSERT_EQ(rows().size(), 1);
    TrafficRow* row = rows()[0];
    EXPECT_EQ(rowText(row, "direction"), "Utrecht → Amsterdam");
    EXPECT_EQ(rowText(row, "detail"), "tussen Vianen en Everdingen · +12 min");
    auto* badge = row->findChild<Badge*>("badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "PECHGEVAL") << "the cause goes before the trend";
    EXPECT_EQ(badge->color(), Theme::standardRed());
    EXPECT_EQ(badge->style(), Badge::Style::tinted);
    EXPECT_EQ(row->findChild<QLabel*>("length")->palette().color(QPalette::WindowText),
              TrafficRow::levelColor("stationary"));
    EXPECT_EQ(row->findChild<RoadSign*>()->road(), "A2");

    segment("closure")->click();
    settle();
    ASSERT_EQ(rows().size(), 1);
    const QString detail = rowText(rows()[0], "detail");
    EXPECT_EQ(detail, "bij Woerden · tot " + QLocale("nl").toString(until, "d MMM HH:mm"));
    EXPECT_EQ(rows()[0]->findChild<Badge*>("badge")->text(), "DICHT");
    EXPECT_FALSE(rows()[0]->findChild<QLabel*>("length")) << "only jams show a length";
}

// Checks the wording functions directly on a hand-made item, without a view or a feed. With only
// one end known, the direction is that name alone, without an arrow.
TEST(TrafficRowWords, DirectionBadgeColoursAndSigns) {
    AppLanguage::shared().set("nl");
    Item item;
    item.from = "Utrecht";
    EXPECT_EQ(TrafficRow::direction(item), "Utrecht");
    item.to = "Amsterdam";
    item.from.clear();
    EXPECT_EQ(TrafficRow::direction(item), "Amsterdam");
    item.to.clear();
    EXPECT_EQ(TrafficRow::direction(item), "");
    item.between = "bij Vianen";
    EXPECT_EQ(TrafficRow::detail(item), "bij Vianen");

    // The cause outranks the trend: a jam with cause "ongeval" that is easing reads ONGEVAL, not
    // LOST OP. A jam with neither has no badge at all, which the empty optional stands for.
    const struct {
        Kind kind;
        QString cause, trend;
        std::optional<QString> text;
        QColor colour;
    } badges[] = {
        {Kind::closure, "", "", "DICHT", Theme::standardGray()},
        {Kind::accident, "", "", "ONGEVAL", Theme::standardRed()},
        {Kind::jam, "ongeval", "easing", "ONGEVAL", Theme::standardRed()},
        {Kind::jam, "", "building", "GROEIT", Theme::standardRed()},
        {Kind::jam, "", "easing", "LOST OP", Theme::standardGreen()},
        {Kind::jam, "", "", std::nullopt, {}},
    };
    for (const auto& each : badges) {
        item.kind = each.kind;
        item.cause = each.cause;
        item.trend = each.trend;
        const auto badge = TrafficRow::badge(item);
        EXPECT_EQ(badge ? std::optional(badge->first) : std::nullopt, each.text);
        if (badge) {
            EXPECT_EQ(badge->second, each.colour);
        }
    }
    EXPECT_EQ(TrafficRow::levelColor("stationary"), QColor::fromRgbF(1.0f, 0.42f, 0.38f));
    EXPECT_EQ(TrafficRow::levelColor("queuing"), QColor::fromRgbF(0.95f, 0.69f, 0.25f));
    // An unknown or empty level takes the colour of slow traffic.
    EXPECT_EQ(TrafficRow::levelColor("slow"), TrafficRow::levelColor(""));
    EXPECT_EQ(TrafficRow::levelColor("slow"), QColor::fromRgbF(0.85f, 0.83f, 0.63f));

    EXPECT_EQ(RoadSign::background("A2"), QColor::fromRgbF(0.78f, 0.06f, 0.18f));
    EXPECT_EQ(RoadSign::foreground("A2"), QColor(Qt::white));
    // The red sign needs a capital A: "a7" gets yellow with black, just like an N road and an
    // empty name.
    for (const char* road : {"N201", "a7", ""}) {
        EXPECT_EQ(RoadSign::background(road), QColor::fromRgbF(0.96f, 0.77f, 0.09f)) << road;
        EXPECT_EQ(RoadSign::foreground(road), QColor(Qt::black));
    }
    const RoadSign sign("A2");
    EXPECT_GE(sign.sizeHint().width(), 52);
    EXPECT_GE(sign.sizeHint().height(), 24);
}

TEST_F(TrafficViewTest, SpeaksEnglishWhenAsked) {
    publish({jam("j", 900001, 900002, 3000)});
    // The language is set before the view is built, since its texts are read from that new view.
    // It is shared by the whole process, so the test puts Dutch back at the end.
    AppLanguage::shared().set("en");
    TrafficView english(traffic, *speech);
    EXPECT_EQ(english.findChild<QAbstractButton*>("segment.jam")->text(), "Jams (1)");
    EXPECT_EQ(english.summary(), "1 jam · 3 km");
    EXPECT_EQ(english.findChild<QPushButton*>("read")->text(), "Read Aloud");
    EXPECT_EQ(english.findChild<QComboBox*>("province")->itemText(0), "All of the Netherlands");
    AppLanguage::shared().set("nl");
}
