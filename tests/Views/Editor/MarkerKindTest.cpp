// The marker vocabulary and the one rule by which a marker is written into an item.
#include "Views/Editor/MarkerKind.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace vorn;

namespace {

// Checks how a marker is named, looked up and written into a PlaylistItem, on plain values without
// a window or a deck. The tables build a new item for each row, pass it through set() and read the
// stored member back with field(). Expected numbers follow from the item's duration, cue-in and
// cue-out, so they hold for that starting item alone. The last tests feed very short files and NaN
// members, where the usual limits cross or mean nothing.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The tables below are worked out from these three numbers: 179.9 is cue-out 180 less 0.1, and
// 10.1 is cue-in 10 plus 0.1. Changing one here shifts those expectations.
PlaylistItem song() {
    PlaylistItem item(QUrl::fromLocalFile("/muziek/lied.wav"), "Lied", "Artiest", 200);
    item.cueIn = 10;
    item.cueOut = 180;
    return item;
}

TEST(MarkerKindTest, StoredNamesKeysAndOrder) {
    const QList<MarkerKind> all = allMarkerKinds();
    QStringList names, keys;
    for (MarkerKind kind : all) {
        names << toString(kind);
        keys << key(kind);
        EXPECT_EQ(markerKindFromString(toString(kind)), kind);
    }
    EXPECT_EQ(names, QStringList({"cueIn", "fadeIn", "intro", "startNext", "fadeOut", "cueOut"}));
    EXPECT_EQ(keys, QStringList({"1", "2", "3", "4", "5", "6"}));
    // The lookup is exact: a change of case, a leading space, an underscore or an empty name finds
    // no kind.
    for (const char* other : {"StartNext", "startnext", "", " cueIn", "cue_in"})
        EXPECT_FALSE(markerKindFromString(QString::fromLatin1(other))) << other;
    EXPECT_EQ(color(MarkerKind::startNext), QColor::fromRgbF(0.25f, 0.60f, 1.00f));
}

// Returns the member as stored, without conversion. That matters for fadeIn, which holds a length
// counted from cue-in, while the other kinds hold a position in the file. Cue-in is a plain
// number, so it comes back set even after it was cleared.
std::optional<double> field(MarkerKind kind, const PlaylistItem& item) {
    switch (kind) {
    case MarkerKind::cueIn:
        return item.cueIn;
    case MarkerKind::fadeIn:
        return item.fadeIn;
    case MarkerKind::intro:
        return item.introEnd;
    case MarkerKind::startNext:
        return item.startNext;
    case MarkerKind::fadeOut:
        return item.fadeOut;
    case MarkerKind::cueOut:
        return item.cueOut;
    }
    return std::nullopt;
}

// Duration 200, cue-in 10, cue-out 180: the value given and the field stored.
TEST(MarkerKindTest, SetClampsIntoTheFileAndTheCueRange) {
    // `value` is the position in file seconds handed to set(), with nullopt to clear; `stored` is
    // what field() must return. For a fade-in they differ: position 15 with cue-in 10 is stored as
    // 5, and position 8, before cue-in, as 0.
    struct Case {
        MarkerKind kind;
        std::optional<double> value;
        std::optional<double> stored;
    };
    const Case cases[] = {
        {MarkerKind::cueIn, 12, 12},          {MarkerKind::cueIn, 185, 179.9},
        {MarkerKind::cueIn, 250, 179.9},      {MarkerKind::cueIn, std::nullopt, 0},
        {MarkerKind::cueIn, -5, 0},           {MarkerKind::cueIn, nan, 0},
        {MarkerKind::cueOut, 5, 10.1},        {MarkerKind::cueOut, 300, 200},
        {MarkerKind::cueOut, 150, 150},       {MarkerKind::cueOut, infinity, 200},
        {MarkerKind::cueOut, std::nullopt, std::nullopt},
        {MarkerKind::fadeIn, 15, 5},          {MarkerKind::fadeIn, 8, 0},
        {MarkerKind::fadeIn, -3, 0},          {MarkerKind::fadeIn, std::nullopt, std::nullopt},
        {MarkerKind::intro, -1, 0},           {MarkerKind::intro, 1000, 200},
        {MarkerKind::intro, nan, 0},          {MarkerKind::intro, -infinity, 0},
        {MarkerKind::startNext, 190, 190},    {MarkerKind::startNext, std::nullopt, std::nullopt},
        {MarkerKind::fadeOut, 175.5, 175.5},  {MarkerKind::fadeOut, 400, 200},
    };
    for (const Case& c : cases) {
        PlaylistItem item = song();
        item.fadeIn = 2;
        // Every optional marker starts filled, so a nullopt row proves a real clearing. Start-next
        // at 30 is far from the end at 180, so the cue-out rows must leave it alone.
        item.introEnd = item.startNext = item.fadeOut = 30;
        const PlaylistItem before = item;
        set(c.kind, c.value, item);
        const std::optional<double> stored = field(c.kind, item);
        const QString label = toString(c.kind) + " " + (c.value ? QString::number(*c.value) : "none");
        // Compared before the values, because the dereference of c.stored below needs both sides
        // to be set.
        ASSERT_EQ(stored.has_value(), c.stored.has_value()) << label.toStdString();
        if (stored) {
            EXPECT_NEAR(*stored, *c.stored, 1e-9) << label.toStdString();
        }
        // Nothing else changes: the other markers stay where they were.
        for (MarkerKind other : allMarkerKinds())
            if (other != c.kind) {
                // Exact equality, without a tolerance: an untouched marker must not even be
                // rounded.
                EXPECT_EQ(field(other, item), field(other, before)) << label.toStdString();
            }
    }
}

// The end is cue-out, or the duration of 200 when there is none. A start-next within 5 ms of the
// old end moves to the new end after clamping: 180.004 goes to 170, while 179.9 stays although it
// now lies past cue-out.
TEST(MarkerKindTest, StartNextOnTheEndMovesWithCueOut) {
    struct Case {
        std::optional<double> cueOut;
        std::optional<double> startNext;
        std::optional<double> newCueOut;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {180, 180.004, 170, 170},         // within 5 ms of the old end
        {180, 179.9, 170, 179.9},         // elsewhere: stays
        {180, std::nullopt, 170, std::nullopt},
        {180, 180, std::nullopt, 200},    // cue-out cleared: to the file's end
        {std::nullopt, 200, 190, 190},    // the end was the file's end
        {180, 180, 300, 200},             // past the file: the end is the file's end
    };
    for (const Case& c : cases) {
        PlaylistItem item = song();
        item.cueOut = c.cueOut;
        item.startNext = c.startNext;
        set(MarkerKind::cueOut, c.newCueOut, item);
        ASSERT_EQ(item.startNext.has_value(), c.expected.has_value());
        if (item.startNext) {
            EXPECT_NEAR(*item.startNext, *c.expected, 1e-9);
        }
    }
}

// The limit of 0.1 before the end falls below zero here: 0.05 − 0.1 = −0.05. The floor of 0 wins,
// so even 0.03, which lies inside the file, becomes 0.
TEST(MarkerKindTest, CueInStaysInsideFilesShorterThanATenth) {
    PlaylistItem item(QUrl::fromLocalFile("/muziek/klik.wav"), "Klik", "", 0.05);
    set(MarkerKind::cueIn, 0.03, item);
    EXPECT_EQ(item.cueIn, 0);
    PlaylistItem empty(QUrl::fromLocalFile("/muziek/leeg.wav"), "Leeg", "", 0);
    set(MarkerKind::cueIn, 5, empty);
    EXPECT_EQ(empty.cueIn, 0);
    set(MarkerKind::cueOut, 5, empty);
    EXPECT_NEAR(*empty.cueOut, 0.1, 1e-12); // cue-in + 0.1, past the empty file: as the rule has it
}

TEST(MarkerKindTest, MarkersThatAreNoNumberGiveFiniteResults) {
    PlaylistItem item = song();
    item.duration = nan;
    item.cueOut = nan;
    item.cueIn = nan;
    for (MarkerKind kind : allMarkerKinds()) {
        // A fresh copy for each kind, so that a value repaired by one set() cannot help the next.
        PlaylistItem changed = item;
        set(kind, 50, changed);
        const std::optional<double> stored = field(kind, changed);
        ASSERT_TRUE(stored) << toString(kind).toStdString();
        EXPECT_TRUE(std::isfinite(*stored)) << toString(kind).toStdString();
    }
}

} // namespace
