/*
 * Checks the widgets of the top bar in two ways: static helpers are fed chosen values and compared
 * with exact Dutch texts and colours, then live widgets are built and driven through a hand-moved
 * clock, replaced service hooks, settings and simulated clicks. The fixture sets the language and
 * puts neutral hooks in place around each case, because the services live in one shared object
 * that the widgets read. The on-air state, the settings, the silence monitor and the performance
 * monitor are shared too, so cases bring them to a known state or compare against a value read
 * beforehand. Where time matters, a case advances the clock and then calls the widget's tick
 * itself instead of waiting for a timer.
 */
#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/Backtime.h"
#include "Playout/SilenceMonitor.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/Theme.h"
#include "Views/TopBar/BacktimeView.h"
#include "Views/TopBar/EncoderBadge.h"
#include "Views/TopBar/EventCountdown.h"
#include "Views/TopBar/OnAirButton.h"
#include "Views/TopBar/PerformanceMeters.h"
#include "Views/TopBar/SilenceBanner.h"
#include "Views/TopBar/TopBar.h"
#include "Views/Windows/ServiceHooks.h"
#include "Views/TopBar/TrafficToolButton.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Negative offsets are written with the typographic minus U+2212, not the ASCII hyphen, so an
// expected text typed with "-" would not match.
const QString minus = QString(QChar(0x2212));

// The text carries no zone, so Qt reads it as local time, which is also how the widgets show
// hours. A text that doesn't parse gives an invalid QDateTime rather than an error.
QDateTime local(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs); }

// The hooks are one object for the whole program: a case that fills them (with a phase or an
// event held on its own stack) hands the next case nothing of that; each starts as a program
// without those services.
void neutralHooks() {
    ServiceHooks::shared().setServices({
        .encoderPhase = [] { return ServiceHooks::EncoderPhase{}; },
        .upcoming = [] { return std::optional<ServiceHooks::UpcomingEvent>(); },
        .trafficSummary = [](const QString&, int, int) { return ServiceHooks::TrafficSummary{}; },
        .trafficItems = [] { return std::vector<ServiceHooks::TrafficItem>(); },
        .trafficError = [] { return std::optional<QString>(); },
        .plugins = [] { return ServiceHooks::Plugins{}; },
        .openStereoTool = [] {},
    });
}

class TopBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected texts below are the Dutch ones, so the language has to be set before a
        // widget or helper produces any text.
        AppLanguage::shared().set("nl");
        neutralHooks();
    }
    // The hooks outlive each test, and what a test put there points into it.
    void TearDown() override {
        OnAir::shared().setHooks({});
        neutralHooks();
    }
};

} // namespace

TEST_F(TopBarTest, BacktimeOffsetTextAndColour) {
    struct Case {
        std::optional<double> offset;
        QString text;
        QColor colour;
    };
    // The text rounds to whole seconds with halves away from zero: 83.5 becomes 84, shown as
    // +1:24. The colour goes by the unrounded value, which the pairs around each limit prove:
    // -14.9 and -15.0 both read 0:15 but differ in colour, and 59.6 and 60.0 both read +1:00 while
    // only the second is on-air red. No offset and NaN are treated alike, as too short.
    const std::vector<Case> cases{
        {-42.4, minus + "0:42", Theme::warn()},  {83.5, "+1:24", Theme::onAir()},  {3725, "+1:02:05", Theme::onAir()},
        {0, "+0:00", Theme::ready()},            {-14.9, minus + "0:15", Theme::ready()},
        {-15.0, minus + "0:15", Theme::warn()},  {59.6, "+1:00", Theme::warn()},   {60.0, "+1:00", Theme::onAir()},
        {-59, minus + "0:59", Theme::warn()},    {std::nullopt, "te kort", Theme::onAir()},
        {std::nan(""), "te kort", Theme::onAir()},
    };
    for (const Case& c : cases) {
        // A missing offset is printed as -1 in a failure message, so it can be told from the NaN
        // case.
        EXPECT_EQ(BacktimeView::offsetText(c.offset), c.text) << c.offset.value_or(-1);
        EXPECT_EQ(BacktimeView::offsetColor(c.offset), c.colour) << c.offset.value_or(-1);
    }
    // The hour lines around a full hour.
    const QDateTime before = local("2026-06-01T10:59:59.500");
    // Time to the hour is cut off, not rounded: half a second before 11:00 reads 0:00, and half a
    // second after it the target is 12:00 with 3599.5 s left, read as 59:59.
    EXPECT_EQ(BacktimeView::hourLine(Backtime::nextHour(before)), "Uur 11:00");
    EXPECT_EQ(BacktimeView::toHourLine(Backtime::nextHour(before), before), "Tot het uur 0:00");
    const QDateTime after = local("2026-06-01T11:00:00.500");
    EXPECT_EQ(BacktimeView::hourLine(Backtime::nextHour(after)), "Uur 12:00");
    EXPECT_EQ(BacktimeView::toHourLine(Backtime::nextHour(after), after), "Tot het uur 59:59");
}

TEST_F(TopBarTest, BacktimeOfAnEmptyPlaylistIsTooShort) {
    // The clock is not passed to anything, yet the view follows it, so it must exist before the
    // station and the view are built. Declared first, it is also destroyed last.
    ManualClock clock(local("2026-06-01T10:20:00.000"));
    Station::Options options;
    options.offline = true;
    options.safeStartAsked = [] { return false; };
    Station station(options);
    BacktimeView view(station);
    EXPECT_EQ(view.findChild<QLabel*>("backtimeHour")->text(), "Uur 11:00");
    EXPECT_EQ(view.findChild<QLabel*>("backtimeOffset")->text(), "te kort");
    EXPECT_EQ(view.findChild<QLabel*>("backtimeOffset")->palette().color(QPalette::WindowText), Theme::onAir());
    // 10:20 to 11:00 is 2400 s, and the view already shows it on construction, without a tick.
    EXPECT_EQ(view.findChild<QLabel*>("backtimeToHour")->text(), "Tot het uur 40:00");
    // 2400 - 1.5 leaves 2398.5 s, cut to 2398, which is 39:58.
    clock.advance(1.5);
    view.tick();
    EXPECT_EQ(view.findChild<QLabel*>("backtimeToHour")->text(), "Tot het uur 39:58");
    EXPECT_EQ(view.toolTip(),
              "Backtiming: de overgang die het dichtst bij het hele uur valt. + = te lang, − = te kort.");
}

TEST_F(TopBarTest, CountdownShowsTheLastFifteenMinutes) {
    const QDateTime now = local("2026-06-01T10:00:00.000");
    // The first field, the name, is empty here, so the label falls back on the second. 899 s after
    // 10:00:00 is 10:14:59, and the label drops the seconds: 10:14.
    ServiceHooks::UpcomingEvent event{"", "Verkeer voorlezen", "Verkeer om 10:15 <b>", now.addSecs(899)};
    EXPECT_TRUE(EventCountdown::visible(event, now));
    EXPECT_EQ(EventCountdown::remainingSeconds(event.at, now), 899);
    // The window is open at its far end: 899 s ahead is shown, exactly 900 s is not. An event
    // already past stays visible, with its remaining time held at 0 instead of going negative.
    EXPECT_FALSE(EventCountdown::visible(ServiceHooks::UpcomingEvent{"", "", "", now.addSecs(900)}, now));
    EXPECT_FALSE(EventCountdown::visible(std::nullopt, now));
    EXPECT_TRUE(EventCountdown::visible(ServiceHooks::UpcomingEvent{"", "", "", now.addSecs(-5)}, now)); // past
    EXPECT_EQ(EventCountdown::remainingSeconds(now.addSecs(-5), now), 0);
    // Remaining time is cut down, so 59.5 s counts as 59 and is already urgent, while a full 60 is
    // not.
    EXPECT_EQ(EventCountdown::remainingSeconds(now.addMSecs(59500), now), 59);
    EXPECT_TRUE(EventCountdown::urgent(59));
    EXPECT_FALSE(EventCountdown::urgent(60));
    EXPECT_EQ(EventCountdown::label(event), "Verkeer voorlezen 10:14");
    event.name = "Nieuws";
    EXPECT_EQ(EventCountdown::label(event), "Nieuws 10:14");

    // An event 15 min 5 s ahead appears within 6 s with nothing else changing.
    ManualClock clock(now);
    // The services are given by position here, the second being the upcoming event. The lambda
    // copies the start time, so the event stays fixed at 10:15:05 while the clock moves towards
    // it.
    ServiceHooks::shared().setServices({{}, [now] {
                                          return std::optional<ServiceHooks::UpcomingEvent>(
                                              {"Nieuws", "Bestand spelen", "Het nieuws <i>", now.addSecs(905)});
                                      }, {}, {}});
    QWidget bar;
    auto* countdown = new EventCountdown(&bar);
    // A child widget is never visible while its parent is hidden, so the bar has to be shown first
    // for the visibility checks to say something about the countdown itself.
    bar.show();
    EXPECT_FALSE(countdown->isVisible());
    clock.advance(4.5); // 900.5 s ahead
    countdown->tick();
    EXPECT_FALSE(countdown->isVisible());
    clock.advance(1.0); // 899.5 s ahead: the next tick of its own timer shows it
    countdown->tick();
    ASSERT_TRUE(countdown->isVisible());
    EXPECT_EQ(countdown->findChild<QLabel*>("eventCount")->text(), "over 14:59");
    EXPECT_EQ(countdown->findChild<QLabel*>("eventTitle")->text(), "Nieuws 10:15");
    // Qt tooltips render text that looks like HTML, so the markup in the summary must arrive
    // escaped.
    EXPECT_TRUE(countdown->toolTip().contains("&lt;i&gt;")); // the summary as plain text
    // In all 4.5 + 1.0 + 840 = 845.5 s have passed, and 905 - 845.5 leaves 59.5 s: below the
    // urgent limit, so the text turns black on a warning fill.
    clock.advance(840); // 59.5 s left
    countdown->tick();
    EXPECT_EQ(countdown->findChild<QLabel*>("eventCount")->text(), "over 0:59");
    EXPECT_EQ(countdown->findChild<QLabel*>("eventCount")->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The fill is painted rather than kept in the palette, so the widget is rendered and a pixel
    // near its corner is read. Comparing rgb() leaves the alpha out.
    EXPECT_EQ(countdown->grab().toImage().pixelColor(2, 2).rgb(), Theme::warn().rgb());
    // No tick follows: replacing the services is enough to make the countdown look again and hide.
    ServiceHooks::shared().setServices({{}, [] { return std::optional<ServiceHooks::UpcomingEvent>(); }, {}, {}});
    EXPECT_FALSE(countdown->isVisible());
}

TEST_F(TopBarTest, EncoderBadgeByPhase) {
    using Kind = ServiceHooks::EncoderPhase::Kind;
    // Off yields no badge at all, so the result must hold a value before it is dereferenced, as in
    // the lines that follow.
    EXPECT_FALSE(EncoderBadge::shown({Kind::off, {}}));
    EXPECT_EQ(EncoderBadge::shown({Kind::connecting, {}})->text, "STREAM…");
    EXPECT_EQ(EncoderBadge::shown({Kind::connecting, {}})->color, Theme::warn());
    EXPECT_EQ(EncoderBadge::shown({Kind::connecting, {}})->help, "Streaming-encoder maakt verbinding");
    EXPECT_EQ(EncoderBadge::shown({Kind::live, {}})->text, "STREAM");
    EXPECT_EQ(EncoderBadge::shown({Kind::live, {}})->color, Theme::onAir());
    EXPECT_EQ(EncoderBadge::shown({Kind::live, {}})->help, "Streaming-encoder is live");
    // While waiting, the help is the message that came with the phase, not a fixed sentence as for
    // connecting and live.
    const auto waiting = EncoderBadge::shown({Kind::waiting, "Geen wachtwoord"});
    EXPECT_EQ(waiting->text, QString::fromUtf8("STREAM \u2715"));
    EXPECT_EQ(waiting->help, "Geen wachtwoord");

    // Off takes no room; a phase published later shows.
    QWidget bar;
    auto* badge = new EncoderBadge(&bar);
    bar.show();
    EXPECT_FALSE(badge->isVisible());
    ServiceHooks::EncoderPhase phase{Kind::waiting, "<b>Server weg</b>"};
    // The hook captures the phase by reference, so a later change to the variable reaches the
    // badge. Setting the services makes the badge read it at once.
    ServiceHooks::shared().setServices({[&phase] { return phase; }, {}, {}, {}});
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QString::fromUtf8("STREAM \u2715"));
    EXPECT_TRUE(badge->toolTip().contains("&lt;b&gt;Server weg"));
    phase = {Kind::off, {}};
    // Assigning to the variable notifies nobody; the signal is what makes the badge ask for the
    // phase again.
    emit ServiceHooks::shared().encoderChanged();
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(TopBarTest, TheOnAirLampAsksOnlyWhileAMainPlayerPlays) {
    OnAir& onAir = OnAir::shared();
    // Starts from a copy of the current hooks, so that replacing two of them leaves the others as
    // they were.
    OnAir::Hooks hooks = onAir.hooks();
    bool playing = true;
    int asked = 0;
    hooks.mainDecks = [&] { return std::vector<OnAir::MainDeck>{{playing, false, std::nullopt}}; };
    hooks.confirmOffAir = [&] {
        ++asked;
        return false; // "Annuleren"
    };
    onAir.setHooks(hooks);
    // The on-air state is shared and may be off at this point. Switching on asks nothing, so the
    // counter is still 0 afterwards even though a deck is playing.
    if (!onAir.isOn()) onAir.toggleFromUI();
    OnAirButton lamp;
    lamp.show();
    EXPECT_EQ(lamp.text(), "ON AIR");
    EXPECT_EQ(lamp.size(), QSize(96, 34));
    EXPECT_EQ(lamp.toolTip(), OnAirButton::help(true));
    // With a deck playing, the click asks once, and the refusal leaves both the state and the
    // lamp's text unchanged.
    QTest::mouseClick(&lamp, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(onAir.isOn());
    EXPECT_EQ(lamp.text(), "ON AIR");

    playing = false;
    // Nothing plays now, so the lamp goes off without a question. The later check that the count
    // is still 1 covers this click as well.
    QTest::mouseClick(&lamp, Qt::LeftButton);
    EXPECT_FALSE(onAir.isOn());
    EXPECT_EQ(lamp.text(), "OFF AIR");
    EXPECT_EQ(lamp.look().fill, QColor::fromRgbF(1, 1, 1, 0.08f));
    EXPECT_TRUE(lamp.toolTip().startsWith("OFF AIR: niets telt als uitgezonden"));
    playing = true;
    QTest::mouseClick(&lamp, Qt::LeftButton); // going ON AIR never asks
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(onAir.isOn());
}

TEST_F(TopBarTest, TrafficTipAndColour) {
    using Level = ServiceHooks::TrafficLevel;
    // A default filter stands for the whole country without minimum length or delay, so the tip
    // names no limits.
    const TrafficToolButton::Filter country;
    EXPECT_EQ(TrafficToolButton::tip({Level::jams, 1, 3.4}, country),
              "Verkeer (heel Nederland): 1 file, 3 km (Ctrl+Shift+V)");
    EXPECT_EQ(TrafficToolButton::levelColor(Level::jams), QColor(255, 149, 0));
    EXPECT_EQ(TrafficToolButton::tip({Level::heavy, 2, 25.0}, country),
              "Verkeer (heel Nederland): 2 files, 25 km (Ctrl+Shift+V)");
    EXPECT_EQ(TrafficToolButton::levelColor(Level::heavy), QColor(255, 59, 48));
    // Kilometres are rounded for the text alone: 24.9 reads 25 km while the level stays jams. The
    // colour follows from the level it is given, not from the length in the tip.
    EXPECT_EQ(TrafficToolButton::tip({Level::jams, 3, 24.9}, country),
              "Verkeer (heel Nederland): 3 files, 25 km (Ctrl+Shift+V)");
    EXPECT_EQ(TrafficToolButton::tip({Level::jams, 1, 2.5}, country),
              "Verkeer (heel Nederland): 1 file, 3 km (Ctrl+Shift+V)"); // halves away from zero
    EXPECT_EQ(TrafficToolButton::tip({Level::clear, 0, 0}, {"Utrecht", 5, 10}),
              "Verkeer (Utrecht, vanaf 5 km, meer dan 10 min vertraging): geen files (Ctrl+Shift+V)");
    EXPECT_EQ(TrafficToolButton::levelColor(Level::clear), QColor(52, 199, 89));
    // Without data the filter is left out of the tip, even when one is set.
    EXPECT_EQ(TrafficToolButton::tip({Level::noData, 0, 0}, {"Utrecht", 5, 10}),
              "Verkeersinformatie (NDW): nog geen gegevens (Ctrl+Shift+V)");
    EXPECT_EQ(TrafficToolButton::levelColor(Level::noData), grey(0.55));

    // The filter from the settings: whole numbers only.
    Settings::setText("traffic.province", "Utrecht");
    // A text that is not a whole number counts as 0, meaning no minimum; it is not cut to 5.
    Settings::setText("traffic.minKm", "5.5");
    Settings::setInteger("traffic.minDelay", 10);
    const auto filter = TrafficToolButton::Filter::fromSettings();
    EXPECT_EQ(filter.province, "Utrecht");
    EXPECT_EQ(filter.minKm, 0);
    EXPECT_EQ(filter.minDelay, 10);

    // Until a traffic service fills the hook: no data.
    TrafficToolButton button(true);
    EXPECT_EQ(button.text(), "Verkeer");
    EXPECT_EQ(button.toolTip(), "Verkeersinformatie (NDW): nog geen gegevens (Ctrl+Shift+V)");
}

TEST_F(TopBarTest, PerformanceColoursFiguresAndHelp) {
    // Load and lag limits belong to the higher band: 0.80 is already red and 100.0 already a
    // warning. Latency works the other way round: exactly 0.05 is still grey, and anything above
    // it warns.
    EXPECT_EQ(PerformanceMeters::loadColor(0.80), Theme::onAir());
    EXPECT_EQ(PerformanceMeters::loadColor(0.799), Theme::warn());
    EXPECT_EQ(PerformanceMeters::loadColor(0.499), Theme::ready());
    EXPECT_EQ(PerformanceMeters::lagColor(500.0), Theme::onAir());
    EXPECT_EQ(PerformanceMeters::lagColor(100.0), Theme::warn());
    EXPECT_EQ(PerformanceMeters::lagColor(99.9), Theme::ready());
    EXPECT_EQ(PerformanceMeters::latencyColor(0.05), grey(0.55));
    EXPECT_EQ(PerformanceMeters::latencyColor(0.0501), Theme::warn());
    EXPECT_EQ(PerformanceMeters::latencyColor(std::nullopt), grey(0.55));
    // The figure may pass 100 and is padded to three places, so 4.4 becomes two spaces and a 4.
    // The bar, in contrast, is clamped to 0..1 and draws NaN as empty.
    EXPECT_EQ(PerformanceMeters::percent(130), "130%");
    EXPECT_EQ(PerformanceMeters::percent(4.4), "  4%");
    EXPECT_EQ(MiniBar::shownFraction(1.3), 1.0);
    EXPECT_EQ(MiniBar::shownFraction(-0.2), 0.0);
    EXPECT_EQ(MiniBar::shownFraction(std::nan("")), 0.0);
    // Processor load is measured against one core, so it can exceed 100% on a machine with
    // several; 150.5 rounds up to 151.
    EXPECT_EQ(PerformanceMeters::cpuHelp(150.5, 8), "Vorn gebruikt 151% van één kern (8 kernen)");
    // Load is a fraction of the buffer time: 0.125 is 12.5%, shown as 13%. The device name stays
    // unescaped in this text.
    EXPECT_EQ(PerformanceMeters::busHelp({{BusID::playerA, 0.125, "system"}, {BusID::cart2, 0.5, "<USB>"}}),
              "Render-belasting per uitgang (deel van de buffertijd, hoogste in de laatste seconde)\n"
              "Player A: 13% — system\nCart 2: 50% — <USB>");
    // Latency comes in seconds and is shown in milliseconds with one decimal, so 0.0123 reads 12.3
    // ms. The word for plug-in follows the count.
    EXPECT_EQ(PerformanceMeters::latencyHelp({{"Player A", 1, 0.0123}, {"Stream (Icecast)", 2, 0}}),
              "Vertraging door plugins (hoogste uitgang). Bij overgangen tussen player A en B compenseert Vorn het "
              "verschil automatisch.\nPlayer A: 12.3 ms (1 plugin)\nStream (Icecast): 0.0 ms (2 plugins)");
    const QString drop = "Haperingen: overbelasting gemeld door de interface en mislukte renders. Klik om terug te zetten.";
    EXPECT_EQ(PerformanceMeters::dropHelp(std::nullopt), drop);
    EXPECT_TRUE(PerformanceMeters::dropHelp(local("2026-06-01T10:11:12.000")).startsWith(drop + "\nLaatste: 10:11:12"));
}

TEST_F(TopBarTest, PerformanceBlockFollowsItsSettingAndSamplesWhileShown) {
    Settings::setText("perf.show", "ja"); // not a flag: off
    QWidget bar;
    auto* block = new PerformanceMetersIfEnabled(&bar);
    bar.show();
    EXPECT_FALSE(block->isVisible());
    EXPECT_EQ(block->meters(), nullptr);
    // The monitor is shared, so the count is compared with this starting value rather than with a
    // fixed number.
    const int users = PerfMonitor::shared().users();
    Settings::setFlag("perf.show", true);
    // Lets the event loop run before looking, so that work the settings change leaves in the queue
    // is done.
    QApplication::processEvents();
    ASSERT_NE(block->meters(), nullptr);
    EXPECT_TRUE(block->isVisible());
    // A shown block registers as one user of the monitor, and hiding it must give that back, or
    // the count would grow with each switch.
    EXPECT_EQ(PerfMonitor::shared().users(), users + 1);
    auto* drops = block->meters()->findChild<QPushButton*>("drops");
    EXPECT_EQ(drops->text(), "Drop 0");
    // Resetting a count of zero keeps it at zero and must not add a line about a last drop.
    QTest::mouseClick(drops, Qt::LeftButton);
    EXPECT_EQ(drops->text(), "Drop 0");
    EXPECT_FALSE(drops->toolTip().contains("Laatste"));
    EXPECT_FALSE(block->meters()->findChild<QLabel*>("latency")->isVisible()); // no plug-ins
    Settings::setFlag("perf.show", false);
    QApplication::processEvents();
    EXPECT_FALSE(block->isVisible());
    EXPECT_EQ(PerfMonitor::shared().users(), users);
}

TEST_F(TopBarTest, SilenceBannerWhileTheAlarmStands) {
    EXPECT_EQ(SilenceBanner::label(12.9), "STILTE 12 s");
    EXPECT_EQ(SilenceBanner::help("program-ingang"),
              "Stilte in de uitzending (program-ingang). Klik om de melding weg te halen.");
    // Blink phases are counted from this fixed UTC instant, not from the start of the alarm: 1000
    // ms falls in a full half second, 1500 in a dim one, 2000 in a full one again.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(SilenceBanner::fullPhase(reference.addMSecs(1000)));
    EXPECT_FALSE(SilenceBanner::fullPhase(reference.addMSecs(1500)));
    EXPECT_TRUE(SilenceBanner::fullPhase(reference.addMSecs(2000)));

    SilenceMonitor& monitor = SilenceMonitor::shared();
    QWidget bar;
    auto* banner = new SilenceBanner(monitor, &bar);
    bar.show();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(banner->blinking());
    // The banner reacts to the monitor directly; no tick or event loop run is needed.
    monitor.setAlarm(true);
    ASSERT_TRUE(banner->isVisible());
    EXPECT_TRUE(banner->blinking());
    EXPECT_TRUE(banner->text().startsWith("STILTE "));
    EXPECT_TRUE(banner->toolTip().startsWith("Stilte in de uitzending ("));
    // One shot per change of phase, just after it; none while the window is hidden.
    EXPECT_EQ(SilenceBanner::millisecondsToNextPhase(reference.addMSecs(1000)), 505);
    EXPECT_EQ(SilenceBanner::millisecondsToNextPhase(reference.addMSecs(1499)), 6);
    EXPECT_EQ(SilenceBanner::millisecondsToNextPhase(reference.addMSecs(1700)), 305);
    bar.hide();
    EXPECT_FALSE(banner->blinking());
    // The alarm stood all along, so showing the window again is enough to resume blinking.
    bar.show();
    EXPECT_TRUE(banner->blinking());
    // The click clears the alarm in the monitor itself, which also leaves the shared object
    // without an alarm for later cases.
    QTest::mouseClick(banner, Qt::LeftButton);
    EXPECT_FALSE(monitor.alarm());
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(banner->blinking());
}

TEST_F(TopBarTest, TheBarsClockAndPlaces) {
    // The clock cuts fractions off, so .900 does not move it to the next second, and the hour
    // keeps its leading zero.
    EXPECT_EQ(TopBar::clockText(local("2026-06-01T21:05:09.900")), "21:05:09");
    EXPECT_EQ(TopBar::clockText(local("2026-06-01T07:05:09.000")), "07:05:09");
    ManualClock clock(local("2026-06-01T13:14:15.000"));
    Station::Options options;
    options.offline = true;
    options.safeStartAsked = [] { return false; };
    Station station(options);
    TopBar bar(station);
    bar.resize(1300, 72);
    bar.show();
    EXPECT_EQ(bar.findChild<QLabel*>("clock")->text(), "13:14:15");
    // 13:14:15.9 still reads 15; the next 0.1 s reaches 16.0 exactly and the text changes.
    clock.advance(0.9);
    bar.tickClock();
    EXPECT_EQ(bar.findChild<QLabel*>("clock")->text(), "13:14:15");
    clock.advance(0.1);
    bar.tickClock();
    EXPECT_EQ(bar.findChild<QLabel*>("clock")->text(), "13:14:16");
    EXPECT_FALSE(bar.findChild<QWidget*>("silenceBanner")->isVisible());
    EXPECT_FALSE(bar.findChild<QWidget*>("encoderBadge")->isVisible());
    EXPECT_FALSE(bar.findChild<QWidget*>("eventCountdown")->isVisible());
    // Pending layout work has to run before the meter's size is read.
    QApplication::processEvents();
    EXPECT_GE(bar.programMeter()->width(), 480);
    EXPECT_EQ(bar.programMeter()->height(), 56);
    auto* meter = new QWidget;
    bar.setProgramMeter(meter);
    // The bar hands back the very widget it was given, so a caller can replace the meter and still
    // reach its own.
    EXPECT_EQ(bar.programMeter(), meter);
}
