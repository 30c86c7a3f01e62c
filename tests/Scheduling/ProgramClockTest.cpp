/*
 * Checks what a clock slot derives from its fields, such as its summary and tempo band, and how
 * ClockStore loads and saves clocks.json. The slot tests work on values in memory, with tempo
 * limits that come from Settings. The file tests lean on the constructor of the store, which reads
 * the file: the bytes have to be in place before a store is made, and a second store shows what
 * the first one saved.
 */
#include "Scheduling/ProgramClock.h"
#include "Scheduling/ClockStore.h"
#include "Scheduling/SchedulingTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;
using namespace vorn::test;

namespace {

class ClockSlots : public SchedulingFolder {};
class ClocksFile : public SchedulingFolder {};

// Leaves kind alone and so relies on a new slot being a music slot.
ClockSlot music(TempoClass tempo = TempoClass::any) {
    ClockSlot slot;
    slot.tempo = tempo;
    return slot;
}

// A valid stored slot that tests spoil one key at a time. It has both forms of an unset value:
// bpmMax and yearFrom are null, while an upper year is left out altogether.
QJsonObject slotObject() {
    return QJsonObject{{"id", "9C5B94B1-35AD-49BB-B118-8E8FC24027E4"},
                       {"kind", "music"},
                       {"count", 2},
                       {"genres", QJsonArray{"Pop"}},
                       {"tempo", "custom"},
                       {"bpmMin", 100},
                       {"bpmMax", QJsonValue()},
                       {"yearFrom", QJsonValue()},
                       {"category", "Jingle"}};
}

QByteArray clockFile(const QJsonObject& slot) {
    const QJsonObject clock{
        {"id", "C10C4000-0000-4000-8000-000000000001"}, {"name", "Ochtend"}, {"slots", QJsonArray{slot}}};
    // Compact on purpose: the store writes indented text, so a rewritten file can be told from
    // this one.
    return QJsonDocument(QJsonArray{clock}).toJson(QJsonDocument::Compact);
}

} // namespace

TEST_F(ClockSlots, ExampleClock) {
    const ProgramClock example = ClockStore::example();
    EXPECT_EQ(example.name, "Voorbeeld");
    ASSERT_EQ(example.clockSlots.size(), 6);
    EXPECT_EQ(example.itemCount(), 12);
    const QStringList summaries{"Jingle", "rustig · Pop, Country · 1960–1979",
                                "Jingle", "uptempo · Pop · 1980–1989",
                                "Jingle", "middel · alle genres · vanaf 1990"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(example.clockSlots[i].summary(), summaries[i]);
        // Music slots carry the category too, though their summary does not show it.
        EXPECT_EQ(example.clockSlots[i].category, "Jingle");
    }
    EXPECT_NE(ClockStore::example().id, example.id) << "new ids on every call";
    EXPECT_NE(ClockStore::example().clockSlots[0].id, example.clockSlots[0].id);
}

TEST_F(ClockSlots, Summaries) {
    ClockSlot fromYear = music();
    fromYear.yearFrom = 1990;
    ClockSlot toYear = music();
    toYear.yearTo = 1979;
    ClockSlot custom = music(TempoClass::custom);
    // Shown as 100: the fraction is cut off, not rounded to 101.
    custom.bpmMin = 100.9;
    custom.bpmMax = 130;
    custom.notPlayedDays = 7;
    ClockSlot onlyUpper = music(TempoClass::custom);
    onlyUpper.bpmMax = 130;
    ClockSlot notANumber = music(TempoClass::custom);
    // Neither value can be shown as a whole number, so both are treated like a bound that is not
    // set and appear as an ellipsis.
    notANumber.bpmMin = std::numeric_limits<double>::quiet_NaN();
    notANumber.bpmMax = std::numeric_limits<double>::infinity();
    ClockSlot zeroDays = music();
    zeroDays.notPlayedDays = 0;
    ClockSlot category;
    category.kind = ClockSlot::Kind::category;
    category.category = "station-ID";
    // Must not show up: the summary of a category slot is the category name alone.
    category.genres = {"Pop"};
    const struct {
        ClockSlot slot;
        QString summary;
    } cases[] = {
        {music(), "alle genres"},
        {fromYear, "alle genres · vanaf 1990"},
        {toYear, "alle genres · t/m 1979"},
        {custom, "100–130 BPM · alle genres · > 7 d niet gespeeld"},
        {onlyUpper, "…–130 BPM · alle genres"},
        {music(TempoClass::custom), "…–… BPM · alle genres"},
        {notANumber, "…–… BPM · alle genres"},
        {zeroDays, "alle genres"},
        {category, "station-ID"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.slot.summary(), c.summary);
}

TEST_F(ClockSlots, TempoBands) {
    const auto range = [](const ClockSlot& slot) { return slot.bpmRange(); };
    EXPECT_FALSE(range(music()));
    // The upper end lies 0.01 below the next limit, 95 - 0.01, so that a tempo of exactly 95
    // belongs to the medium band alone.
    EXPECT_EQ(range(music(TempoClass::slow)), (BPMRange{0, 94.99}));
    EXPECT_EQ(range(music(TempoClass::medium)), (BPMRange{95, 119.99}));
    EXPECT_EQ(range(music(TempoClass::up)), (BPMRange{120, 999}));
    ClockSlot custom = music(TempoClass::custom);
    EXPECT_EQ(range(custom), (BPMRange{0, 999}));
    custom.bpmMax = 80;
    EXPECT_EQ(range(custom), (BPMRange{0, 80}));
    custom.bpmMin = 140;
    custom.bpmMax = 100;
    // A maximum below the minimum is raised to it. The band shrinks to the single value 140
    // instead of turning into a range that contains nothing.
    EXPECT_EQ(range(custom), (BPMRange{140, 140}));
    EXPECT_TRUE(range(custom)->contains(140));
    EXPECT_FALSE(range(custom)->contains(139.99));

    // The limits are read from the settings at each call, so a change shows in the next band. With
    // these two crossed, medium would run from 130 to 119.99 and is closed up to 130 in the same
    // way.
    Settings::setNumber(Tempo::slowBelowKey, 130);
    Settings::setNumber(Tempo::upFromKey, 120);
    EXPECT_EQ(range(music(TempoClass::medium)), (BPMRange{130, 130}));
    EXPECT_EQ(range(music(TempoClass::slow)), (BPMRange{0, 129.99}));
    // Thresholds stored as text are no numbers: the defaults hold.
    Settings::setText(Tempo::slowBelowKey, "snel");
    Settings::setText(Tempo::upFromKey, "120 bpm");
    EXPECT_EQ(Tempo::slowBelow(), 95);
    EXPECT_EQ(Tempo::upFrom(), 120);
    EXPECT_EQ(range(music(TempoClass::medium)), (BPMRange{95, 119.99}));
}

TEST_F(ClockSlots, StoredNamesAndLabels) {
    // These are the words in the file, the labels below are what is shown. Changing a word would
    // make stored clocks unreadable, as an unknown tempo is refused on loading. The three lists
    // are paired by index, so the order of Tempo::all() counts.
    const QStringList raw{"any", "slow", "medium", "up", "custom"};
    const QStringList labels{"Elk tempo", "Rustig", "Middel", "Uptempo", "BPM van–tot"};
    ASSERT_EQ(Tempo::all().size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Tempo::toString(Tempo::all()[i]), raw[i]);
        EXPECT_EQ(Tempo::fromString(raw[i]), Tempo::all()[i]);
        EXPECT_EQ(Tempo::label(Tempo::all()[i]), labels[i]);
    }
    EXPECT_EQ(ClockSlot::toString(ClockSlot::Kind::music), "music");
    EXPECT_EQ(ClockSlot::toString(ClockSlot::Kind::category), "category");
    EXPECT_EQ(ClockSlot::label(ClockSlot::Kind::category), "Rubriek");
    // Stored words are matched with their exact case.
    EXPECT_EQ(ClockSlot::kindFromString("Music"), std::nullopt);
}

TEST_F(ClockSlots, ItemCountAddsTheStoredCounts) {
    ProgramClock clock;
    for (const int count : {1, 0, 3}) {
        ClockSlot slot;
        slot.count = count;
        clock.clockSlots.append(slot);
    }
    // 1 + 0 + 3: a stored 0 adds nothing here, although the generator plays a count below one as
    // one.
    EXPECT_EQ(clock.itemCount(), 4);
}

TEST_F(ClocksFile, FirstStartWritesTheExample) {
    ClockStore store;
    ASSERT_EQ(store.clocks().size(), 1);
    EXPECT_EQ(store.clocks()[0].name, "Voorbeeld");
    EXPECT_EQ(store.clocks()[0].clockSlots.size(), 6);
    ClockStore again;
    EXPECT_EQ(again.clocks(), store.clocks()) << "the file holds it";
}

TEST_F(ClocksFile, EmptyArrayIsAFirstStart) {
    // Valid JSON that holds no clocks. Unlike a file that cannot be decoded, it is replaced by the
    // example at once and no copy is set aside.
    writeFile("clocks.json", "[]");
    ClockStore store;
    ASSERT_EQ(store.clocks().size(), 1);
    EXPECT_EQ(store.clocks()[0].name, "Voorbeeld");
    EXPECT_TRUE(readFile("clocks.json").contains("Voorbeeld"));
    EXPECT_FALSE(exists("clocks.json.unreadable"));
}

TEST_F(ClocksFile, ValidFileIsLoadedAndRewrittenWithoutNulls) {
    const QByteArray original = clockFile(slotObject());
    writeFile("clocks.json", original);
    ClockStore store;
    ASSERT_EQ(store.clocks().size(), 1);
    const ProgramClock& clock = store.clocks()[0];
    EXPECT_EQ(clock.name, "Ochtend");
    ASSERT_EQ(clock.clockSlots.size(), 1);
    EXPECT_EQ(clock.clockSlots[0].count, 2);
    EXPECT_EQ(clock.clockSlots[0].bpmMin, 100);
    EXPECT_FALSE(clock.clockSlots[0].bpmMax);
    EXPECT_FALSE(clock.clockSlots[0].yearFrom);
    const QByteArray written = readFile("clocks.json");
    // Loading alone rewrites the file. Null is accepted when reading, but an unset value is
    // written by leaving its key out.
    EXPECT_FALSE(written.contains("null"));
    EXPECT_FALSE(written.contains("bpmMax"));
    EXPECT_TRUE(written.contains("\"slots\""));
    // Sixteen spaces: four levels of four, for the list of clocks, the clock, its slots and the
    // slot.
    EXPECT_TRUE(written.contains("\n                \"kind\": \"music\"")) << written.toStdString();

    QList<ProgramClock> edited = store.clocks();
    edited[0].clockSlots[0].genres.append("Rock");
    store.setClocks(edited);
    // setClocks saves straight away, so a new store reads the edited list without any further
    // call.
    EXPECT_EQ(ClockStore().clocks(), edited);
}

TEST_F(ClocksFile, UndecodableFileGivesTheExampleAndIsKeptUntilTheFirstChange) {
    // Changes a single key of the valid slot; Undefined stands for leaving the key out, which is
    // not the same as storing null.
    const auto with = [](const QString& key, const QJsonValue& value) {
        QJsonObject slot = slotObject();
        if (value.isUndefined()) slot.remove(key);
        else slot[key] = value;
        return clockFile(slot);
    };
    // Each case has one thing wrong, and one is enough to refuse the whole file: a missing or null
    // required value, an unknown word, a number that is not whole or does not fit an int, text for
    // a number, or no list at the top.
    const QByteArray cases[] = {
        with("genres", QJsonValue::Undefined),
        with("tempo", "fast"),
        with("kind", "jingle"),
        with("count", 1.5),
        with("count", 1e20),
        with("yearFrom", 1990.5),
        with("category", QJsonValue()),
        with("bpmMin", "100"),
        "{}",
        "",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        // Clears the copy left by the round before, so the one checked below must come from this
        // file.
        remove("clocks.json.unreadable");
        writeFile("clocks.json", bytes);
        ClockStore store;
        ASSERT_EQ(store.clocks().size(), 1);
        EXPECT_EQ(store.clocks()[0].name, "Voorbeeld");
        // The store works with the example in memory and leaves the file as it found it, until
        // setClocks is called.
        EXPECT_EQ(readFile("clocks.json"), bytes) << "not written at start";
        EXPECT_EQ(readFile("clocks.json.unreadable"), bytes);
    }
    ClockStore store;
    QList<ProgramClock> clocks = store.clocks();
    clocks[0].name = "Avond";
    store.setClocks(clocks);
    EXPECT_EQ(ClockStore().clocks()[0].name, "Avond");
    // Saving replaces clocks.json but leaves the copy alone, which still holds the bytes of the
    // last case in the loop.
    EXPECT_EQ(readFile("clocks.json.unreadable"), cases[std::size(cases) - 1]);
}
