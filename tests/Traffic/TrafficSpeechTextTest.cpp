/*
 * Checks the Dutch text of the traffic report, built from hand-made items and settings without
 * feed or sound. Small helpers make jams and accidents, and one more turns the optional report
 * into plain text, so most cases compare whole sentences or their endings. They cover which items
 * are named and in what order, how numbers and directions are spoken, and when there is no report
 * at all. The last test reads the stored settings that steer these choices.
 */
#include "Traffic/TrafficSpeech.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"

#include <gtest/gtest.h>

using namespace vorn;
using Item = TrafficInfo::Item;
using Kind = TrafficInfo::Item::Kind;
using TextSettings = TrafficSpeech::TextSettings;

namespace {

// The id joins road and place, so two jams on one road differ as long as their places do. The
// fixed province lets the item pass a filter on Utrecht.
Item jam(const QString& road, double km, const QString& between = {}, qint64 delay = 0) {
    Item item;
    item.id = road + between;
    item.kind = Kind::jam;
    item.road = road;
    item.km = km;
    item.between = between;
    item.delay = delay;
    item.provinces = {"Utrecht"};
    return item;
}

// Built on a jam of length 0, so it has the same province and differs in kind.
Item accident(const QString& road, const QString& between) {
    Item item = jam(road, 0, between);
    item.kind = Kind::accident;
    return item;
}

// Limits the report to one province, which is then also named in the sentence that counts the
// jams.
TextSettings utrecht() {
    TextSettings settings;
    settings.province = "Utrecht";
    return settings;
}

// Turns a missing report into a visible word, so a comparison fails with readable text. Tests for
// the absence itself call reportText directly.
QString text(const QList<Item>& items, const TextSettings& settings = {}) {
    return TrafficSpeech::reportText(items, settings).value_or("(niets)");
}

class TrafficSpeechText : public ::testing::Test {
protected:
    // The expected sentences are Dutch, and the language is shared by the whole process.
    void SetUp() override { AppLanguage::shared().set("nl"); }
};

} // namespace

TEST_F(TrafficSpeechText, ReadsTheTwoExamplesCharacterForCharacter) {
    // Fills every part of the sentence at once. The length of 3.6 is spoken as 4 kilometer, and a
    // single jam gets no total.
    Item a2 = jam("A2", 3.6, "tussen Vianen en Everdingen", 12);
    a2.from = "Utrecht";
    a2.to = "Amsterdam";
    a2.cause = "ongeval";
    EXPECT_EQ(text({a2}, utrecht()),
              "Fileinformatie. Er staat op dit moment één file in Utrecht. Op de A 2 van Utrecht richting "
              "Amsterdam, "
              "tussen Vianen en Everdingen, 4 kilometer, door een ongeval. De vertraging is 12 minuten.");

    TextSettings twoKm = utrecht();
    twoKm.minKm = 2;
    EXPECT_EQ(text({}, twoKm), "Fileinformatie. We noemen alleen de files van 2 kilometer en langer. Er "
                               "staan op dit moment geen files in "
                               "Utrecht die daaraan voldoen.");
}

TEST_F(TrafficSpeechText, NamesAtMostTheLimitJamsFirst) {
    // With a limit of 3 the jams on A1 to A3 use all places. The other two are only counted, and
    // no place is left for an accident, though the total still covers all 5.
    const QList<Item> five{jam("A1", 1), jam("A2", 1), jam("A3", 1), jam("A4", 1), jam("A5", 1)};
    TextSettings three;
    three.maxItems = 3;
    const QString limited =
        text(five + QList<Item>{accident("A6", "bij Eemnes"), accident("A7", "bij Joure")}, three);
    EXPECT_TRUE(limited.contains("Op de A 3")) << limited.toStdString();
    EXPECT_FALSE(limited.contains("Op de A 4"));
    EXPECT_TRUE(limited.endsWith("Verder staan er nog 2 kleinere files.")) << limited.toStdString();
    EXPECT_FALSE(limited.contains("ongeval"));
    EXPECT_TRUE(limited.contains("Er staan op dit moment 5 files, met in totaal 5 kilometer."));

    // Two jams leave one of the three places, so the first accident is read. The second is dropped
    // without a closing sentence, as that one counts jams.
    const QString twoAndTwo =
        text({jam("A1", 1), jam("A2", 1), accident("A6", "bij Eemnes"), accident("A7", "bij Joure")}, three);
    EXPECT_EQ(twoAndTwo,
              "Fileinformatie. Er staan op dit moment 2 files, met in totaal 2 kilometer. Op de A 1, één "
              "kilometer. Op de A 2, één kilometer. Op de A 6, bij Eemnes, is een ongeval.");

    // A negative limit works like zero: no jam is named, yet both count in the total of 1 + 3 = 4
    // kilometer.
    TextSettings none;
    none.maxItems = -1;
    EXPECT_EQ(text({jam("A1", 1), jam("A2", 3)}, none),
              "Fileinformatie. Er staan op dit moment 2 files, met in totaal 4 kilometer. Verder staan er "
              "nog 2 kleinere "
              "files.");
    TextSettings one;
    one.maxItems = 1;
    EXPECT_TRUE(text({jam("A1", 1), jam("A2", 3)}, one).endsWith("Verder staat er nog één kleinere file."));
}

TEST_F(TrafficSpeechText, SpeaksLengthsDelaysRoadsAndDirections) {
    // Rounded to whole kilometers with halves going up, so 2.5 becomes 3 and not 2. A length that
    // rounds to 0 is left out instead of being spoken as zero.
    EXPECT_EQ(text({jam("A2", 0.4)}), "Fileinformatie. Er staat op dit moment één file. Op de A 2.");
    EXPECT_TRUE(text({jam("A2", 0.5)}).endsWith("Op de A 2, één kilometer."));
    EXPECT_TRUE(text({jam("A2", 1.49)}).endsWith("Op de A 2, één kilometer."));
    EXPECT_TRUE(text({jam("A2", 1.5)}).endsWith("Op de A 2, 2 kilometer."));
    EXPECT_TRUE(text({jam("A2", 2.5)}).endsWith("Op de A 2, 3 kilometer."));
    // A delay is spoken from 5 minutes on, and 4 is left out.
    EXPECT_TRUE(text({jam("A2", 0, {}, 4)}).endsWith("Op de A 2."));
    EXPECT_TRUE(text({jam("A2", 0, {}, 5)}).endsWith("Op de A 2. De vertraging is 5 minuten."));
    // The space goes between letter and number, so a road with just one of the two stays as it is.
    EXPECT_TRUE(text({jam("A", 0)}).endsWith("Op de A."));
    EXPECT_TRUE(text({jam("12", 0)}).endsWith("Op de 12."));
    EXPECT_TRUE(text({jam("N201", 0)}).endsWith("Op de N 201."));

    // With one end of the route known the wording changes: "richting" for the destination alone,
    // "vanuit" for the origin alone.
    Item towards = jam("A2", 0);
    towards.to = "Amsterdam";
    EXPECT_TRUE(text({towards}).endsWith("Op de A 2 richting Amsterdam."));
    Item away = jam("A2", 0);
    away.from = "Utrecht";
    EXPECT_TRUE(text({away}).endsWith("Op de A 2 vanuit Utrecht."));
    // The cause stands in the middle of a sentence, so its capital is lowered.
    Item cause = jam("A2", 0);
    cause.cause = "Pechgeval";
    EXPECT_TRUE(text({cause}).endsWith("Op de A 2, door een pechgeval."));
    // Filling a sentence with chained QString::arg calls would replace such marks inside the
    // feed's own text.
    Item marked = jam("A2", 0, "bij %2 en %1");
    marked.to = "%1";
    EXPECT_TRUE(text({marked}).endsWith("Op de A 2 richting %1, bij %2 en %1."))
        << "texts from the feed stay as they are";
}

TEST_F(TrafficSpeechText, StatesTheCriteria) {
    TextSettings km;
    km.minKm = 1;
    EXPECT_TRUE(text({}, km).contains("We noemen alleen de files van één kilometer en langer."));
    TextSettings delay;
    delay.minDelay = 10;
    EXPECT_EQ(text({}, delay),
              "Fileinformatie. We noemen alleen de files met een vertraging van meer dan 10 minuten. Er "
              "staan op dit moment geen files die daaraan voldoen.");
    // Two criteria share one sentence, joined by a comma.
    TextSettings both;
    both.minKm = 5;
    both.minDelay = 10;
    EXPECT_TRUE(text({}, both).contains(
        "We noemen alleen de files van 5 kilometer en langer, met een vertraging van meer dan 10 minuten."));
    EXPECT_EQ(text({}), "Fileinformatie. Er staan op dit moment geen files.");
}

TEST_F(TrafficSpeechText, DecidesWhatAnEmptyReportIs) {
    TextSettings skip;
    skip.whenEmpty = TrafficSpeech::WhenEmpty::skip;
    EXPECT_FALSE(TrafficSpeech::reportText({}, skip));
    // The only item is a closure, so the report counts as empty and is skipped.
    Item closure = jam("A2", 5);
    closure.kind = Kind::closure;
    EXPECT_FALSE(TrafficSpeech::reportText({closure}, skip)) << "closures are never read out";
    EXPECT_EQ(text({accident("A6", "bij Eemnes")}, skip),
              "Fileinformatie. Er staan op dit moment geen files. Op de A 6, bij Eemnes, is een ongeval.")
        << "accidents without jams are read whatever the empty choice";
    TextSettings noAccidents = skip;
    noAccidents.accidents = false;
    EXPECT_FALSE(TrafficSpeech::reportText({accident("A6", "bij Eemnes")}, noAccidents));
    // The filter looks at the exact length: 4.9 fails a minimum of 5, though it would be spoken as
    // 5 kilometer.
    TextSettings filtered = skip;
    filtered.minKm = 5;
    EXPECT_FALSE(TrafficSpeech::reportText({jam("A2", 4.9)}, filtered))
        << "a jam the filter drops does not count";
}

TEST_F(TrafficSpeechText, KeepsTheFeedOrderForEqualRoads) {
    // Roads sort by letter and then by number, so A 2 comes before A 10 and N 3 after both,
    // whatever its length. The two jams on the A2 keep the order they came in.
    const QString ordered =
        text({jam("A10", 2, "bij Zuid"), jam("A2", 1, "eerst"), jam("A2", 1, "daarna"), jam("N3", 9)});
    EXPECT_LT(ordered.indexOf("eerst"), ordered.indexOf("daarna"));
    EXPECT_LT(ordered.indexOf("daarna"), ordered.indexOf("A 10"));
    EXPECT_LT(ordered.indexOf("A 10"), ordered.indexOf("N 3"));
}

TEST_F(TrafficSpeechText, ReadsItsSettings) {
    Settings::remove(TrafficSpeech::Keys::accidents);
    // Text that is no number falls back to the default limit of 8.
    Settings::setText(TrafficSpeech::Keys::maxItems, "veel");
    Settings::setText(TrafficSpeech::Keys::whenEmpty, "SKIP");
    Settings::setInteger(TrafficInfo::Keys::minKm, 3);
    TextSettings stored = TextSettings::stored();
    EXPECT_TRUE(stored.accidents);
    EXPECT_EQ(stored.maxItems, 8);
    EXPECT_EQ(stored.whenEmpty, TrafficSpeech::WhenEmpty::shortReport) << "only \"skip\" skips";
    EXPECT_EQ(stored.minKm, 3);
    // The exact lower-case word is accepted, where the capitals above gave the short report.
    Settings::setText(TrafficSpeech::Keys::whenEmpty, "skip");
    Settings::setText(TrafficSpeech::Keys::accidents, "ja");
    EXPECT_EQ(TrafficSpeech::whenEmpty(), TrafficSpeech::WhenEmpty::skip);
    EXPECT_TRUE(TrafficSpeech::includeAccidents()) << "a value that is no flag counts as on";
    EXPECT_EQ(TrafficSpeech::toString(TrafficSpeech::WhenEmpty::shortReport), "short");
    EXPECT_EQ(TrafficSpeech::toString(TrafficSpeech::WhenEmpty::skip), "skip");
    EXPECT_EQ(TrafficSpeech::label(TrafficSpeech::WhenEmpty::shortReport), "Kort melden: geen files");
    EXPECT_EQ(TrafficSpeech::label(TrafficSpeech::WhenEmpty::skip), "Overslaan");
}
