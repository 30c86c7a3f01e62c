// The programme meter panel: its marks, numbers and colours as tables, and the panel
// offscreen over a programme input capturing a tone card on the JACK dummy server.
#include "Views/Meter/ProgramMeterView.h"
#include "Audio/Analysis/Loudness.h"
#include "Audio/Engine/HostClock.h"
#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Audio/ProgrammeTestSupport.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Kit/LayerMeters.h"
#include "Views/Kit/Theme.h"
#include "Views/Meter/ClipLamp.h"
#include "Views/Meter/LoudnessBlock.h"
#include "Views/Meter/PeakNumbers.h"
#include "Views/Meter/RTWScale.h"
#include "support/JackServer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using Anchor = RTWScale::Anchor;

namespace {

// The expected text colours come from the dark palette, the scheme the panel fixture applies to
// its view, so the tests follow the theme instead of repeating colour values.
QColor primary() { return Theme::darkPalette().color(QPalette::WindowText); }
QColor secondary() { return Theme::darkPalette().color(QPalette::PlaceholderText); }
QColor ink(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// Flattens the ticks into one string of label@dBFS pairs. A whole row of the table can then be
// compared at once, and a failure prints the full list.
QString marks(double ref) {
    QStringList parts;
    for (const RTWScale::Tick& tick : RTWScale::ticks(ref))
        parts << tick.label + "@" + QString::number(tick.dbfs);
    return parts.join(' ');
}

} // namespace

// Every mark keeps its label at the width the window gives the scale and at the panel's
// smallest width, in whatever fixed font the machine has: labels get smaller, never dropped.
TEST(RTWScaleTicks, EveryLabelIsDrawnAtEachReference) {
    for (const double ref : {0.0, -9.0, -18.0, -20.0}) {
        for (const int width : {365, 480}) {
            RTWScale scale(ref);
            scale.resize(width, 16);
            // grab() makes the widget paint itself without being shown, so shownLabels() is read
            // after a real painting at this width.
            scale.grab();
            QStringList wanted;
            for (const RTWScale::Tick& tick : RTWScale::ticks(ref)) wanted << tick.label;
            EXPECT_EQ(scale.shownLabels(), wanted) << ref << " at " << width;
            const RTWScale::LabelLayout layout = RTWScale::fit(RTWScale::ticks(ref), width);
            for (const QRectF& place : layout.places) {
                EXPECT_GE(place.left(), 0);
                // The small allowance covers rounding in floating point, so a label that ends
                // exactly on the edge still counts as inside.
                EXPECT_LE(place.right(), width + 1e-9);
            }
        }
    }
    // Far too narrow: the top label and the reference's stay, nothing overlaps.
    const RTWScale::LabelLayout tight = RTWScale::fit(RTWScale::ticks(-18), 60);
    // At 60 wide the text is already at its smallest size and still does not fit, so some labels
    // have to go. This is the case the promise above does not cover.
    EXPECT_EQ(tight.pixelSize, RTWScale::smallestLabel);
    EXPECT_TRUE(tight.shown.back());
    EXPECT_TRUE(tight.shown[5]); // "0" at -18
    EXPECT_LT(std::count(tight.shown.begin(), tight.shown.end(), true), int(tight.shown.size()));
}

TEST(RTWScaleTicks, TheMarksOfEachReference) {
    // Below a reference of 0 a label counts from the reference: +3 at -18 stands at -18 + 3 = -15
    // dBFS. Marks under -60 dBFS are left out, so -40 at -20 just makes it, at exactly -60. The
    // top of the scale is always labelled with its distance from the reference, as +9 at -9.
    const struct {
        double ref;
        const char* marks;
    } table[] = {
        {0, "-60@-60 -40@-40 -30@-30 -20@-20 -15@-15 -10@-10 -6@-6 -3@-3 0@0"},
        {-9, "-40@-49 -30@-39 -20@-29 -10@-19 -5@-14 0@-9 +3@-6 +6@-3 +9@0"},
        {-18, "-40@-58 -30@-48 -20@-38 -10@-28 -5@-23 0@-18 +3@-15 +6@-12 +9@-9 +12@-6 +15@-3 +18@0"},
        {-20, "-40@-60 -30@-50 -20@-40 -10@-30 -5@-25 0@-20 +3@-17 +6@-14 +9@-11 +12@-8 +15@-5 +18@-2 +20@0"},
        {5, "-60@-60 -40@-40 -30@-30 -20@-20 -15@-15 -10@-10 -6@-6 -3@-3 0@0"}, // at or above 0: full scale
        {-100, ""},                                                             // nothing fits
    };
    for (const auto& c : table) EXPECT_EQ(marks(c.ref), c.marks) << c.ref;

    // Red from -3.01 dBFS at a reference of 0 or above, from -9.01 below it.
    EXPECT_TRUE(RTWScale::isRed(-3, 0));
    EXPECT_FALSE(RTWScale::isRed(-6, 0));
    EXPECT_TRUE(RTWScale::isRed(-9, -18));
    EXPECT_FALSE(RTWScale::isRed(-12, -18));
    EXPECT_EQ(RTWScale::color(-3, 0), RTW::red());
    EXPECT_EQ(RTWScale::color(-6, 0), QColor::fromRgbF(0.75f, 0.75f, 0.75f));
    EXPECT_EQ(RTW::red(), QColor::fromRgbF(1.0f, 0.18f, 0.12f));
    EXPECT_EQ(RTW::amber(), QColor::fromRgbF(1.0f, 0.62f, 0.1f));

    // The "+20" of -20 stands at 0 dBFS, right-aligned to its tick; -60 hangs to the right.
    EXPECT_EQ(RTWScale::anchor(0), Anchor::trailing);
    EXPECT_EQ(RTWScale::anchor(-60), Anchor::leading);
    EXPECT_EQ(RTWScale::anchor(-20), Anchor::centre);
    EXPECT_EQ(MeterScale::rtwFraction(RTWScale::ticks(-20).back().dbfs), 1.0);
}

TEST(PeakNumbersText, RelativeToTheReferenceColouredByTheHeldPeak) {
    const QString minus = QString::fromUtf8("–∞");
    // The number is the hold less the reference, to one decimal. -17.96 at -18 is +0.04 and reads
    // "0,0" without a sign, -17.94 is +0.06 and reads "+0,1", and -18.04 keeps its minus as
    // "-0,0". From -89 down there is no number. The colour limits move with the reference too: -14
    // warns at -18, while -12 is plain at 0.
    const struct {
        double hold, ref;
        QString text;
        QColor color;
    } table[] = {
        {-18, -18, "0,0", primary()},    {-9, -18, "+9,0", Theme::onAir()}, {-14, -18, "+4,0", Theme::warn()},
        {-17.96, -18, "0,0", primary()}, {-17.94, -18, "+0,1", primary()},  {-18.04, -18, "-0,0", primary()},
        {-12, 0, "-12,0", primary()},    {-3, 0, "-3,0", Theme::onAir()},   {-8.9, 0, "-8,9", Theme::warn()},
        {6, 0, "+6,0", Theme::onAir()},  {-89, 0, minus, primary()},        {-90, -18, minus, primary()},
    };
    for (const auto& c : table) {
        EXPECT_EQ(PeakNumbers::text(c.hold, c.ref), c.text) << c.hold << " " << c.ref;
        EXPECT_EQ(PeakNumbers::color(c.hold, c.ref), c.color) << c.hold << " " << c.ref;
    }
    AppLanguage::shared().set("nl");
    EXPECT_EQ(PeakNumbers::unitLine(0), "dBFS");
    // A reference above 0 is treated as 0, just as the tick table does for 5.
    EXPECT_EQ(PeakNumbers::unitLine(5), "dBFS");
    EXPECT_EQ(PeakNumbers::unitLine(-18), "dB (0 = -18 dBFS)");
    EXPECT_EQ(PeakNumbers::unitLine(-9), "dB (0 = -9 dBFS)");
}

TEST(LoudnessBlockText, ColouredAgainstTheTarget) {
    AppLanguage::shared().set("nl");
    // Measured against a target of -23: up to 1 away on either side is ready, as with -22 and -24.
    // Louder than that warns up to 3 over, at -20, and turns to the on-air colour at -19.9. Being
    // too quiet only warns, even at -40. From -89 down there is no reading, so a dash in the
    // secondary colour is shown.
    const struct {
        double lufs;
        const char* text;
        QColor color;
    } table[] = {
        {-22.0, "-22,0", Theme::ready()}, {-24.0, "-24,0", Theme::ready()}, {-20.0, "-20,0", Theme::warn()},
        {-19.9, "-19,9", Theme::onAir()}, {-24.1, "-24,1", Theme::warn()},  {-40, "-40,0", Theme::warn()},
        {-89, "–", secondary()},          {-90, "–", secondary()},
    };
    for (const auto& c : table) {
        EXPECT_EQ(LoudnessBlock::text(c.lufs), QString::fromUtf8(c.text)) << c.lufs;
        EXPECT_EQ(LoudnessBlock::color(c.lufs, -23), c.color) << c.lufs;
    }
    EXPECT_EQ(LoudnessBlock::targetLine(-23), "doel -23,0");
    EXPECT_EQ(LoudnessBlock::targetLine(-90), QString::fromUtf8("doel –"));
    // "nan" can be read as a number, so it needs handling beyond a failed conversion. The target
    // then falls back to -10. The key is removed afterwards because settings are shared with the
    // tests that follow.
    Settings::setText(Loudness::targetKey, "nan");
    EXPECT_EQ(LoudnessBlock::targetLine(Loudness::target()), "doel -10,0");
    Settings::remove(Loudness::targetKey);
}

TEST(ProgramMeterHeader, SourceTagsTooltipsAndBars) {
    AppLanguage::shared().set("nl");
    using Source = ProgramInput::MeterSource;
    EXPECT_EQ(ProgramMeterView::sourceTag(Source::input), "");
    EXPECT_EQ(ProgramMeterView::sourceTag(Source::output), "TX");
    EXPECT_EQ(ProgramMeterView::sourceTag(Source::stream), "STR");
    EXPECT_EQ(ProgramMeterView::headerTooltip(Source::stream, "Uit"),
              "Stream (na Stereo Tool en stream-plugins)");
    EXPECT_EQ(ProgramMeterView::headerTooltip(Source::output, "Uit"), "Zendketen (na Stereo Tool)");
    // The second argument is used for the input source only. The other two sources have fixed
    // texts of their own.
    EXPECT_EQ(ProgramMeterView::headerTooltip(Source::input, "kaart · kanaal 1/2"), "kaart · kanaal 1/2");
    EXPECT_EQ(ProgramMeterView::peakTooltip(-18),
              "Piek links en rechts; 0 dB = -18 dBFS (Instellingen → Audio)");

    // Beyond full scale the bars are full; below the scale, empty. A hold fallen to the
    // floor is none at all, so the bar can rest.
    const auto full = ProgramMeterView::peakBars({6, 6, 6, 6});
    EXPECT_EQ(full, (std::vector<LayerBarView::Pair>{{1, 1}, {1, 1}}));
    // The four values are two levels followed by their two holds. The first bar gets -90 and -90,
    // hence level 0 and the hold -1 that stands for none. The second gets -20 and -40, which the
    // scale places at 0.4 and 0.12.
    const auto empty = ProgramMeterView::peakBars({-90, -20, -90, -40});
    EXPECT_EQ(empty, (std::vector<LayerBarView::Pair>{{0, -1}, {0.4, 0.12}}));
    EXPECT_EQ(ProgramMeterView::loudnessBar(-90), (std::vector<LayerBarView::Pair>{{0, -1}}));

    // One text that is no number at all and one that can pass for one: both have to end at the
    // default reference of 0.
    for (const char* stored : {"abc", "nan"}) {
        Settings::setText("pgm.refDBFS", stored);
        EXPECT_EQ(MeterReference::dBFS(), 0) << stored;
    }
    Settings::remove("pgm.refDBFS");
}

namespace {

// A programme input as the application has it, its numbers published when the test says.
class MeterPanel : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so without the server no
        // test goes on to use a view that was never made.
        ASSERT_TRUE(JackServer::shared().running());
        AppLanguage::shared().set("nl");
        for (const char* key : {"pgm.enabled", "pgm.device", "pgm.meterSource", "pgm.refDBFS", "lufsTarget"})
            Settings::remove(QString::fromLatin1(key));
        // Each object is built on the one before it: the output on the tool, the input on the
        // output, and the view on the input.
        output = std::make_unique<ProcessedOutput>(tool,
                                                   ProcessedOutput::Options{stats.factory(), "Vorn bewerkt"});
        input = std::make_unique<ProgramInput>(*output, ProgramInput::Options{numbers.factory(), false});
        view = std::make_unique<ProgramMeterView>(*input);
        Theme::applyDarkScheme(view.get());
        view->resize(720, 56);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Takes the chain down in the reverse order, so nothing outlives the object it refers to.
    void TearDown() override {
        view.reset();
        input.reset();
        output.reset();
    }
    // The numbers timer is a manual one, so the readouts change when a test calls this and not on
    // a clock. Handling the events afterwards lets the new numbers reach the labels.
    void publish() {
        input->meter().updateNumbers();
        QCoreApplication::processEvents();
    }
    QLabel* value(int cell) const { return view->loudnessBlock()->value(cell); }

    // The timers and the tool are declared before the objects that use them, so they are destroyed
    // after those.
    ManualTimer stats, numbers;
    StereoTool tool;
    std::unique_ptr<ProcessedOutput> output;
    std::unique_ptr<ProgramInput> input;
    std::unique_ptr<ProgramMeterView> view;
};

} // namespace

TEST_F(MeterPanel, ShowsWhatTheRunningInputMeasures) {
    // Stopped and off: half transparent, nothing measured.
    EXPECT_EQ(view->shownOpacity(), 0.5);
    EXPECT_EQ(view->pgm()->text(), "PGM");
    EXPECT_EQ(ink(view->pgm()), secondary());
    EXPECT_EQ(view->numbers()->left()->text(), QString::fromUtf8("–∞"));
    EXPECT_EQ(view->numbers()->unit()->text(), "dBFS");
    EXPECT_EQ(value(2)->text(), QString::fromUtf8("–"));
    EXPECT_EQ(ink(value(2)), secondary());
    EXPECT_FALSE(view->lamp()->isOn());
    EXPECT_FALSE(view->tag()->isVisible());
    EXPECT_EQ(view->header()->toolTip(), "Uit");

    // A -20 dBFS tone on the studio's card.
    ToneCard card("vorn-meter-card", 2, 0.1);
    input->setDeviceUID(QString("vorn-meter-card"));
    input->setEnabled(true);
    // The input does not have its unit as soon as it is enabled, so the test waits for it and
    // prints the status if it never comes.
    ASSERT_TRUE(settle([&] { return input->hasUnit(); })) << input->status().toStdString();
    EXPECT_EQ(view->shownOpacity(), 1.0);
    EXPECT_EQ(view->header()->toolTip(), "vorn-meter-card · kanaal 1/2");
    // Real time has to pass here: the card must deliver enough sound for the loudness to have a
    // value.
    pause(1200);
    // The bars' provider runs on the meter thread; here it is asked once by hand.
    const auto bars = ProgramMeterView::peakBars(input->bars(HostClock::mediaTime()));
    EXPECT_NEAR(bars[0].level, MeterScale::rtwFraction(-20), 0.01);
    publish();
    // Read after publish(), so the labels are compared with the same numbers they were filled from
    // and not with a later measurement.
    const ProgramLevels levels = input->display().numbers();
    ASSERT_TRUE(levels.active);
    EXPECT_EQ(ink(view->pgm()), RTW::amber());
    EXPECT_EQ(view->numbers()->left()->text(), PeakNumbers::text(levels.holdL, 0));
    // The exact last decimal depends on the measured peak, so anything from -20,0 to -20,9 is
    // accepted, and -19,9 for a peak that lands just above.
    EXPECT_TRUE(view->numbers()->left()->text().startsWith("-20,") ||
                view->numbers()->left()->text() == "-19,9")
        << view->numbers()->left()->text().toStdString();
    EXPECT_EQ(value(0)->text(), LoudnessBlock::text(levels.momentary));
    EXPECT_NE(value(0)->text(), QString::fromUtf8("–"));
    EXPECT_EQ(ink(value(0)), LoudnessBlock::color(levels.momentary, Loudness::target()));
    EXPECT_EQ(view->loudnessBlock()->target()->text(), "doel -10,0");

    // Full scale lights the lamp, which stays lit 2 s after the last clip.
    card.level.store(1.0);
    pause(200);
    card.level.store(0.1);
    // The clock starts once the tone is back at its low level, slightly after the last clip. The
    // lower bound is therefore 1900 ms and not the full 2000.
    QElapsedTimer sinceClip;
    sinceClip.start();
    publish();
    EXPECT_TRUE(view->lamp()->isOn());
    EXPECT_TRUE(settle(
        [&] {
            // The lamp is refreshed by publishing, so the numbers have to be published on each
            // pass. Without it the lamp would stay lit until the 6000 limit ran out.
            publish();
            return !view->lamp()->isOn();
        },
        6000));
    EXPECT_GE(sinceClip.elapsed(), 1900);

    // Reset: the next refresh shows no integrated loudness until new blocks arrive.
    QTest::mouseClick(view->loudnessBlock()->resetButton(), Qt::LeftButton);
    // Published straight after the reset, before new blocks can have come in. The pause that
    // follows gives them time to arrive, and the value returns.
    publish();
    EXPECT_EQ(value(2)->text(), QString::fromUtf8("–"));
    pause(1000);
    publish();
    EXPECT_NE(value(2)->text(), QString::fromUtf8("–"));

    // Another reference: the numbers, the unit line and the scale follow it.
    Settings::setNumber("pgm.refDBFS", -18);
    // There is no publish() here: the changed setting alone must redraw the numbers, the unit and
    // the scale from what was already measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->scale()->reference(), -18);
    EXPECT_EQ(view->numbers()->unit()->text(), "dB (0 = -18 dBFS)");
    // The same tone now reads relative to -18: -20 becomes -2,0, and a peak of -19.9 becomes -1,9.
    EXPECT_TRUE(view->numbers()->left()->text().startsWith("-2,") ||
                view->numbers()->left()->text().startsWith("-1,"))
        << view->numbers()->left()->text().toStdString();
    EXPECT_EQ(view->peaks()->toolTip(), "Piek links en rechts; 0 dB = -18 dBFS (Instellingen → Audio)");

    input->setMeterSource(ProgramInput::MeterSource::stream);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->tag()->isVisible());
    EXPECT_EQ(view->tag()->text(), "STR");
    EXPECT_EQ(view->header()->toolTip(), "Stream (na Stereo Tool en stream-plugins)");
    input->setMeterSource(ProgramInput::MeterSource::input);
    input->setEnabled(false);
    // Again nothing is published. Switching the input off must by itself dim the panel and clear
    // the last peak, or old numbers would stay on screen.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->shownOpacity(), 0.5);
    EXPECT_EQ(view->numbers()->left()->text(), QString::fromUtf8("–∞"));
}
