// The voice-track recorder's rules as tables, and the level bar's fill and zones.
#include "Core/AppLanguage.h"
#include "Views/Editor/LevelBar.h"
#include "Views/Editor/VoiceTrackSteps.h"
#include "Views/Kit/Theme.h"

#include <gtest/gtest.h>
#include <limits>

using namespace vorn;
using namespace vorn::VoiceTrackSteps;
using Status = PlaylistItem::Status;

namespace {

PlaylistItem item(const QString& title, Status status = Status::pending, double duration = 200) {
    PlaylistItem made(QUrl::fromLocalFile("/muziek/" + title + ".wav"), title, "Artiest", duration);
    made.status = status;
    return made;
}

class VoiceTrackStepsTest : public ::testing::Test {
protected:
    // The expected texts are Dutch and the language is shared by the whole process, so each test
    // sets it again instead of relying on what ran before.
    void SetUp() override { AppLanguage::shared().set("nl"); }
};

} // namespace

// The search begins behind the previous item and takes the first one that is loaded or pending. In
// {p, e, l, y} the failed E is passed over and L is chosen; in {p, x} X is already playing, so
// there is no next item.
TEST_F(VoiceTrackStepsTest, TheNextItemIsTheFirstStillToPlay) {
    const PlaylistItem p = item("P", Status::played), x = item("X", Status::playing), y = item("Y"),
                       e = item("E", Status::error), l = item("L", Status::loaded);
    EXPECT_EQ(next({p, x, y}, p.id)->id, y.id);
    EXPECT_EQ(next({p, e, l, y}, p.id)->id, l.id);
    EXPECT_FALSE(next({p, x}, p.id));
    // An id that is not in the list gives no result at all, not the first pending item, although Y
    // is waiting.
    EXPECT_FALSE(next({x, y}, QUuid::createUuid())); // the previous item is gone
    EXPECT_FALSE(previous({x, y}, QUuid::createUuid()));
    EXPECT_EQ(previous({x, y}, x.id)->title, "X");
}

// The preroll is in listening seconds, so it is multiplied by the speed before it is taken off the
// end: 190 - 10 × 1.5 = 175. With the cue-in at 185 that falls too early and 185 is used. In the
// third row 20 - 30 would be negative, so the start is 0.
TEST_F(VoiceTrackStepsTest, TheOutroStartsPrerollListeningSecondsBeforeTheEndNeverBeforeTheCueIn) {
    struct Case {
        double duration;
        std::optional<double> cueOut;
        double cueIn;
        std::optional<double> speed;
        double preroll;
        double start;
    };
    const Case cases[] = {
        {200, 190, 5, 1.5, 10, 175},
        {200, 190, 185, 1.5, 10, 185},
        {20, std::nullopt, 0, std::nullopt, 30, 0},
        {200, 250, 0, std::nullopt, 10, 190}, // the end is the duration when cue-out lies past it
        {200, std::nullopt, 0, 4.0, 10, 180},  // speed held to 2
        {200, std::nullopt, 0, 0.1, 10, 195},  // speed held to 0.5
    };
    for (const Case& c : cases) {
        PlaylistItem before = item("P", Status::played, c.duration);
        before.cueOut = c.cueOut;
        before.cueIn = c.cueIn;
        before.speed = c.speed;
        EXPECT_DOUBLE_EQ(outroStart(before, c.preroll), c.start) << c.duration << " " << c.cueIn;
    }
}

// A missing item leaves its place in the take's name empty, hence the two spaces in "VT  - ". The
// slash of "A/B" is kept as it is. The item title uses a word in the current language instead of
// an empty place.
TEST_F(VoiceTrackStepsTest, NamesAndTitles) {
    const PlaylistItem ab = item("A/B"), c = item("C");
    EXPECT_EQ(takeName(ab, c), "VT A/B - C");
    EXPECT_EQ(takeName(ab, std::nullopt), "VT A/B - ");
    EXPECT_EQ(takeName(std::nullopt, std::nullopt), "VT  - ");
    EXPECT_EQ(itemTitle(c), "VT → C");
    EXPECT_EQ(itemTitle(std::nullopt), "VT → volgende");
}

// outroAt is a position in the previous file, so the distance to its end is divided by the speed:
// (190 - 180.04) / 2 = 4.98, shown as 5.0. A point past the end, such as 195, gives 0.0 and not a
// negative number. Without a previous item outroAt is ignored.
TEST_F(VoiceTrackStepsTest, SummaryOfTheTakesTiming) {
    PlaylistItem before = item("P", Status::played, 200);
    before.cueOut = 190;
    before.speed = 2;
    struct Case {
        std::optional<PlaylistItem> previous;
        std::optional<double> outroAt, nextAt;
        QString text;
    };
    const Case cases[] = {
        {before, 180.04, std::nullopt,
         "Begint 5.0 s voor het einde van het vorige nummer; volgende nummer start na de voice track."},
        {before, 180.04, 12.34, "Begint 5.0 s voor het einde van het vorige nummer; volgende nummer start na 12.3 s."},
        {before, 195, std::nullopt,
         "Begint 0.0 s voor het einde van het vorige nummer; volgende nummer start na de voice track."},
        {before, std::nullopt, 3.0, "Begint na het vorige nummer; volgende nummer start na 3.0 s."},
        {std::nullopt, 180.0, std::nullopt, "Begint na het vorige nummer; volgende nummer start na de voice track."},
    };
    for (const Case& c : cases) EXPECT_EQ(summary(c.previous, c.outroAt, c.nextAt), c.text);
    // The text is made in the language of the moment of the call. Dutch is set back because the
    // setting outlives this test.
    AppLanguage::shared().set("en");
    EXPECT_EQ(summary(before, 180.04, 12.34), "Starts 5.0 s before the end of the previous track; next track starts after 12.3 s.");
    AppLanguage::shared().set("nl");
}

TEST_F(VoiceTrackStepsTest, IntroSecondsAtTheItemsSpeed) {
    // This local name hides the function next() for the rest of the test.
    PlaylistItem next = item("Y");
    EXPECT_FALSE(introSeconds(next));
    next.introEnd = 12.9;
    next.cueIn = 1.2;
    // Whole seconds, cut off and not rounded: 12.9 - 1.2 = 11.7 gives 11. At half speed the same
    // intro lasts 23.4 seconds and gives 23. No intro end, or NaN, gives no value.
    EXPECT_EQ(introSeconds(next), 11);
    next.speed = 0.25; // held to 0.5
    EXPECT_EQ(introSeconds(next), 23);
    next.introEnd = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(introSeconds(next));
}

// The second part of the result tells whether the key is consumed. After the take is done, space
// is left to the window, also when held. While recording, nextNoted decides whether space starts
// the next item or stops the take. Escape asks for an abort even when done; keeping the finished
// take is up to the view.
TEST_F(VoiceTrackStepsTest, TheSpaceBarRunsTheStepsInOrderAndEscapeBreaksOff) {
    struct Case {
        int key;
        bool autoRepeat;
        Phase phase;
        bool nextNoted;
        KeyResult result;
    };
    const Case cases[] = {
        {Qt::Key_Space, false, Phase::idle, false, {Action::startOutro, true}},
        {Qt::Key_Space, false, Phase::outro, false, {Action::startRecording, true}},
        {Qt::Key_Space, false, Phase::recording, false, {Action::startNext, true}},
        {Qt::Key_Space, false, Phase::recording, true, {Action::stop, true}},
        {Qt::Key_Space, false, Phase::done, false, {Action::none, false}},
        {Qt::Key_Space, true, Phase::outro, false, {Action::none, true}}, // held: consumed, nothing
        {Qt::Key_Space, true, Phase::recording, true, {Action::none, true}},
        {Qt::Key_Space, true, Phase::done, false, {Action::none, false}},
        {Qt::Key_Escape, false, Phase::recording, false, {Action::abort, true}},
        {Qt::Key_Escape, false, Phase::done, false, {Action::abort, true}},
        {Qt::Key_Return, false, Phase::idle, false, {Action::none, false}},
        {Qt::Key_A, false, Phase::recording, false, {Action::none, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forKey(c.key, c.autoRepeat, c.phase, c.nextNoted), c.result)
            << c.key << " " << c.autoRepeat << " " << int(c.phase) << " " << c.nextNoted;
}

// The fill is (db + 60) / 60, held to 0 to 1, so -18 gives 42 / 60 = 0.7. The zone limits belong
// to the lower zone: -18 is still ready and -6 still warn, while -17.9 and -5.9 are in the next
// one.
TEST(LevelBar, FillAndZoneByLevel) {
    struct Case {
        double db;
        double fill;
        const QColor* zone;
    };
    const Case cases[] = {
        {-90, 0, &Theme::ready()},
        {-60, 0, &Theme::ready()},
        {-30, 0.5, &Theme::ready()},
        {-18, 0.7, &Theme::ready()},
        {-17.9, (60 - 17.9) / 60, &Theme::warn()},
        {-6, 0.9, &Theme::warn()},
        {-5.9, (60 - 5.9) / 60, &Theme::onAir()},
        {4, 1, &Theme::onAir()},
        {-std::numeric_limits<double>::infinity(), 0, &Theme::ready()},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(LevelBar::fill(c.db), c.fill) << c.db;
        EXPECT_EQ(LevelBar::zone(c.db), *c.zone) << c.db;
    }
    // NaN has to be caught separately, since clamping alone would let it through to the bar's
    // width.
    EXPECT_EQ(LevelBar::fill(std::numeric_limits<double>::quiet_NaN()), 0);
}
