/*
 * Puts internet streams into a Station and checks the playlist, the decks and the stored
 * favourites. addStream inserts an item directly, addStreamFromDialog makes one from typed texts
 * and can save a favourite too, and addStreamWithDialog gets those texts from an installed
 * callback. updateStream changes an item that is already in the playlist, found by its id. Each
 * test builds its own rig, but the StreamStore is shared, so the fixture empties it first.
 */
#include "Playout/Station/Station.h"

#include "Playout/Stored/StreamStore.h"
#include "Playout/StationTestRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;
using vorn::test::StationRig;
using Status = PlaylistItem::Status;

namespace {

struct StationStreams : ::testing::Test {
    void SetUp() override {
        test::clearStationSettings();
        StreamStore::shared().setStreams({});
    }
};

TEST_F(StationStreams, AddedStreamLoadsIntoAnEmptyPlayer) {
    StationRig rig;
    Station& s = *rig.station;
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    s.addStream(QUrl(QStringLiteral("https://radio.example.nl/live.mp3")), QString(), 2, std::nullopt);
    ASSERT_EQ(s.playlist().size(), 1);
    // A reference into the playlist: read it before the next addStream, since an insertion can
    // move the elements.
    const PlaylistItem& item = s.playlist()[0];
    EXPECT_EQ(item.title, "radio.example.nl");
    EXPECT_EQ(item.artist, "Stream");
    // Minutes become seconds, 2 * 60 = 120, and the fade-out mark lies 3 s before the end, at 117.
    EXPECT_EQ(item.duration, 120);
    EXPECT_EQ(item.fadeOut, std::optional(117.0));
    EXPECT_EQ(item.status, Status::loaded);
    EXPECT_EQ(changes.count(), 2) << "the insertion and the load";
    ASSERT_TRUE(s.playerA().item());
    EXPECT_EQ(s.playerA().item()->id, item.id);
    EXPECT_EQ(s.playerA().state(), DeckPlayer::State::ready);
    EXPECT_FALSE(s.playerB().item());

    // Positions outside the list are clamped: -5 inserts at the top and 99 at the end, while 1
    // lands between the first two items.
    s.addStream(QUrl(QStringLiteral("http://b.example.nl/")), QStringLiteral("Bovenaan"), 60, -5);
    EXPECT_EQ(s.playlist()[0].title, "Bovenaan");
    s.addStream(QUrl(QStringLiteral("http://c.example.nl/")), QStringLiteral("Midden"), 60, 1);
    s.addStream(QUrl(QStringLiteral("http://d.example.nl/")), QStringLiteral("Eind"), 60, 99);
    QStringList titles;
    for (const auto& i : s.playlist()) titles << i.title;
    EXPECT_EQ(titles, (QStringList{"Bovenaan", "Midden", "radio.example.nl", "Eind"}));

    // Minutes that are no usable number give the default, never an endless item.
    for (const double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        // 1e300 is finite, so a check for infinity and NaN alone would let it through.
        s.addStream(QUrl(QStringLiteral("http://e.example.nl/")), QStringLiteral("Fout"), bad, std::nullopt);
        EXPECT_EQ(s.playlist().last().duration, 3600) << bad;
        EXPECT_EQ(s.playlist().last().fadeOut, std::optional(3597.0));
    }
}

// What "Toevoegen" does with the dialog's fields.
TEST_F(StationStreams, DialogConfirmation) {
    // The first three fields are the texts as typed, the others the expected result. Rows that are
    // not accepted leave the loop early, so their last four values are never compared.
    struct Case {
        const char* address;
        const char* name;
        const char* minutes;
        bool accepted;
        const char* title;
        // In seconds, unlike favouriteMinutes. The two can differ: "0,5" is raised to a 60 s item,
        // yet the favourite keeps 0.5.
        double duration;
        const char* favouriteName;
        double favouriteMinutes;
    };
    // A decimal comma counts, so "1,5" gives 90 s, and text that is no usable number gives 60
    // minutes. The scheme must be typed in lower case and a host must follow it.
    const Case cases[] = {
        {" \thttps://radio.example.nl/mp3 \t", "Radio", "60", true, "Radio", 3600, "Radio", 60},
        {"http://radio.example.nl/aac", "", "1,5", true, "radio.example.nl", 90, "radio.example.nl", 1.5},
        {"https://radio.example.nl/a", "  Naam  ", "letters", true, "Naam", 3600, "Naam", 60},
        {"https://radio.example.nl/b", "X", "0,5", true, "X", 60, "X", 0.5},
        {"https://radio.example.nl/c", "Y", "inf", true, "Y", 3600, "Y", 60},
        {"https://radio.example.nl/d", "Z", "nan", true, "Z", 3600, "Z", 60},
        {"HTTP://radio.example.nl/", "", "60", false, "", 0, "", 0},
        {"ftp://radio.example.nl/", "", "60", false, "", 0, "", 0},
        {"radio.example.nl", "", "60", false, "", 0, "", 0},
        {"", "", "60", false, "", 0, "", 0},
        {"http://", "", "60", false, "", 0, "", 0},
    };
    for (const Case& c : cases) {
        // Emptied for each row, or the favourite of the row before would break the counts below.
        StreamStore::shared().setStreams({});
        StationRig rig;
        Station& s = *rig.station;
        const bool accepted = s.addStreamFromDialog(
            {QString::fromUtf8(c.address), QString::fromUtf8(c.name), QString::fromUtf8(c.minutes), true});
        EXPECT_EQ(accepted, c.accepted) << c.address;
        if (!c.accepted) {
            EXPECT_TRUE(s.playlist().isEmpty()) << c.address;
            EXPECT_TRUE(StreamStore::shared().streams().isEmpty()) << c.address;
            continue;
        }
        ASSERT_EQ(s.playlist().size(), 1);
        EXPECT_EQ(s.playlist()[0].title, QString::fromUtf8(c.title)) << c.address;
        EXPECT_EQ(s.playlist()[0].duration, c.duration) << c.address;
        EXPECT_TRUE(s.playlist()[0].isStream());
        ASSERT_EQ(StreamStore::shared().streams().size(), 1);
        const SavedStream& saved = StreamStore::shared().streams()[0];
        EXPECT_EQ(saved.url, QString::fromUtf8(c.address).trimmed()) << "stored as typed, without the blanks";
        EXPECT_EQ(saved.name, QString::fromUtf8(c.favouriteName));
        EXPECT_EQ(saved.minutes, c.favouriteMinutes);
    }
}

TEST_F(StationStreams, DialogRunsThroughTheInstalledView) {
    StationRig rig;
    Station& s = *rig.station;
    s.addStreamWithDialog(); // no view installed: nothing
    int shown = 0;
    std::optional<Station::StreamDialogAnswer> answer;
    // The callback captures answer by reference, so the assignments below change what the next
    // call returns. An empty optional means cancelled.
    s.setStreamDialog([&] {
        ++shown;
        return answer;
    });
    s.addStreamWithDialog(); // "Annuleren"
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(s.playlist().isEmpty());
    answer = Station::StreamDialogAnswer{QStringLiteral("https://r.example.nl/"), QStringLiteral("R"),
                                         QStringLiteral("60"), false};
    s.addStreamWithDialog();
    ASSERT_EQ(s.playlist().size(), 1);
    EXPECT_TRUE(StreamStore::shared().streams().isEmpty()) << "the check box was off";
    answer->address = QStringLiteral("ftp://r.example.nl/");
    s.addStreamWithDialog(); // a beep
    EXPECT_EQ(s.playlist().size(), 1);
}

TEST_F(StationStreams, UpdateStream) {
    StationRig rig;
    Station& s = *rig.station;
    s.addStream(QUrl(QStringLiteral("https://radio.example.nl/live")), QStringLiteral("Live"), 30, std::nullopt);
    const QUuid id = s.playlist()[0].id;
    {
        PlaylistItem changed = s.playlist()[0];
        changed.cueOut = 100;
        // Gives the entry a cue-out, so that the update below has one to clear.
        s.setPlaylist({changed});
    }
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    // An unknown id changes nothing and sends no signal.
    s.updateStream(QUuid::createUuid(), QStringLiteral("X"), 5, 5);
    EXPECT_EQ(changes.count(), 0);

    // An empty title keeps the old one, half a minute is raised to 60 s, and a fade of 0 leaves no
    // fade-out mark.
    s.updateStream(id, QString(), 0.5, 0);
    EXPECT_EQ(changes.count(), 1);
    const PlaylistItem& item = s.playlist()[0];
    EXPECT_EQ(item.title, "Live");
    EXPECT_EQ(item.duration, 60);
    EXPECT_FALSE(item.fadeOut);
    EXPECT_FALSE(item.cueOut);

    // The last argument is the fade's length in seconds, counted back from the end: 120 - 5 = 115.
    s.updateStream(id, QStringLiteral("Nieuw"), 2, 5);
    EXPECT_EQ(s.playlist()[0].title, "Nieuw");
    EXPECT_EQ(s.playlist()[0].duration, 120);
    EXPECT_EQ(s.playlist()[0].fadeOut, std::optional(115.0));
    ASSERT_TRUE(s.playerA().item());
    EXPECT_EQ(s.playerA().item()->duration, 120) << "the loaded stream keeps its new length";
    EXPECT_EQ(s.playerA().item()->fadeOut, std::optional(115.0));

    // An infinite length falls back to 3600 s, and an infinite fade gives no mark at all.
    s.updateStream(id, QString(), std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(s.playlist()[0].duration, 3600);
    EXPECT_FALSE(s.playlist()[0].fadeOut);
}

} // namespace
