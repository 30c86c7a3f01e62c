/*
 * Checks how a Station stores its state in a JSON file and takes it up again at the next start.
 * Some cases write that file first, build a StationRig whose Station reads it, and compare
 * playlist, decks, carts and pads; others change the station and read back what was saved. An
 * ordinary change is saved after a second of quiet on the simulated clock, while air starts,
 * markPlayed and saveNow are stored without that delay. Saves run in the background, so flushSave
 * comes before a look at the file.
 */
#include "Playout/Station/SavedState.h"

#include "Core/AppLog.h"
#include "Library/TrackDatabase.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Jingles/JingleSlot.h"
#include "Playout/StationTestRig.h"
#include "support/FaultMount.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorn;
using vorn::test::FaultMount;
using vorn::test::StationRig;
using Status = PlaylistItem::Status;

namespace {

QString statePath() { return Station::stateURL().toLocalFile(); }

// A file that cannot be opened gives the same empty array as an empty file, so cases that care
// about absence ask QFile::exists.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes are on disk once this returns, because QFile flushes and closes when it goes out of
// scope. A failed ASSERT ends only this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Tells whether a file was replaced: a new file renamed into place has another inode, while
// rewriting in place keeps it. The result is 0 when there is no file.
ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

struct StationState : ::testing::Test {
    // Two cases also call this halfway, to begin again with no state file and none of its copies.
    void SetUp() override {
        test::clearStationSettings();
        Station::flushSave(); // nothing of an earlier case lands later
        const QDir folder = QFileInfo(statePath()).dir();
        // The pattern takes in copies and temporaries beside the state file. QDir::System is
        // needed for the FIFO one case leaves behind, which QDir::Files alone does not list.
        for (const QString& name : folder.entryList({"state.json*"}, QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(folder.filePath(name));
    }
    // A save still under way would otherwise write into the next case's folder contents.
    void TearDown() override { Station::flushSave(); }

    // A constant WAV of that length and an item for it with the given status.
    static PlaylistItem wav(const QString& name, double seconds, Status status = Status::pending) {
        const QString folder = test::TestEnvironment::home() + QStringLiteral("/state-files");
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".wav");
        // Rounded, since a product such as 0.29 × 48000 may come out just below the whole number
        // and lose a frame when cut off.
        test::writeConstantWav(path, 48000, std::llround(seconds * 48000), 0.5f, 0.5f);
        PlaylistItem item(QUrl::fromLocalFile(path), name, QStringLiteral("Artiest"), seconds);
        item.status = status;
        return item;
    }
    // The smallest complete state: a playlist, four empty carts with loop off and 40 empty pads.
    // The optional page fields stay unset, so encoding it gives the earlier form without pages.
    static Station::SavedState stateWith(QList<PlaylistItem> items) {
        Station::SavedState state;
        state.playlist = std::move(items);
        for (int i = 0; i < 4; ++i) state.carts.append(Station::CartConfig{});
        state.jingles = QList<JingleSlotConfig>(40);
        return state;
    }
    // Gives nothing when the text cannot be decoded, so ASSERT_TRUE(stored()) checks that the file
    // is there and readable at once.
    static std::optional<Station::SavedState> stored() { return Station::SavedState::decode(contents(statePath())); }
    // The log lines that say the state file could not be written, in either language.
    static int saveFailuresTold() {
        int told = 0;
        // Only the start of the line is compared, the path and a space, because the words after it
        // depend on the language. Each match adds 1, as a bool counts as 0 or 1.
        for (const AppLog::Line& line : AppLog::shared().lines())
            told += line.kind == AppLog::Kind::warning && line.text.startsWith(statePath() + ' ');
        return told;
    }
    static Status statusOf(const Station& s, const QUuid& id) {
        for (const auto& item : s.playlist())
            if (item.id == id) return item.status;
        ADD_FAILURE() << "no such item";
        return Status::pending;
    }
};

TEST_F(StationState, StoredFormIsWrittenWholeWithSortedKeys) {
    Station::SavedState state = stateWith({wav("een", 1, Status::played)});
    state.carts[0] = {QUrl::fromLocalFile("/carts/a b.wav"), true};
    state.jingles[3] = {QUrl::fromLocalFile("/pads/p.wav"), QStringLiteral("Pad"), 11, JingleMode::loop};
    state.jinglePages = QList<QList<JingleSlotConfig>>{state.jingles, QList<JingleSlotConfig>(40)};
    state.jinglePageNames = QStringList{"Pagina 1", "Ochtend"};
    state.jinglePage = 1;
    const QByteArray text = state.encode();

    QStringList topLevel;
    // Key order has to be read from the text, since QJsonObject sorts its keys by itself. Two
    // spaces and a quote mark a top-level key; deeper ones are indented further. In a line that
    // starts with "carts" the closing quote is at 8, so mid(3, 5) gives the name.
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith("  \"")) topLevel.append(QString::fromUtf8(line.mid(3, line.indexOf('"', 3) - 3)));
    EXPECT_EQ(topLevel, (QStringList{"carts", "jinglePage", "jinglePageNames", "jinglePages", "jingles", "playlist"}));
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(object["carts"].toArray()[0].toObject(),
              (QJsonObject{{"url", "file:///carts/a%20b.wav"}, {"loop", true}}));
    // A cart without a file leaves the url key out; it does not write null.
    EXPECT_EQ(object["carts"].toArray()[1].toObject(), (QJsonObject{{"loop", false}}));
    EXPECT_EQ(object["playlist"].toArray()[0].toObject()["status"], "played");
    EXPECT_EQ(object["jinglePage"], 1);
    EXPECT_EQ(Station::SavedState::decode(text), state);

    // An earlier form with only the three required keys is read; absent and null optionals alike.
    QJsonObject earlier = object;
    for (const char* key : {"jinglePages", "jinglePageNames", "jinglePage"}) earlier.remove(key);
    const auto read = Station::SavedState::decode(QJsonDocument(earlier).toJson());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->jinglePages || read->jinglePageNames || read->jinglePage);
    EXPECT_EQ(read->jingles, state.jingles);
    // Null reads like a missing key and an unknown key is passed over. An empty list of pages is
    // something else again: it stays set, as a list with nothing in it.
    earlier["jinglePage"] = QJsonValue::Null;
    earlier["unknown"] = "ignored";
    earlier["jinglePages"] = QJsonArray{};
    const auto emptyPages = Station::SavedState::decode(QJsonDocument(earlier).toJson());
    ASSERT_TRUE(emptyPages);
    ASSERT_TRUE(emptyPages->jinglePages);
    EXPECT_TRUE(emptyPages->jinglePages->isEmpty()) << "read; the pads then come from \"jingles\"";
}

TEST_F(StationState, OwedHistoryRowsAreStoredWhole) {
    Station::SavedState state = stateWith({wav("schuld", 1, Status::played)});
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(1780315200123, QTimeZone::utc());
    state.historyToWrite = {OwedHistoryRow{QUuid("{0b6a3c52-7f0e-4f6e-9a63-2d5c3e8f1a47}"), state.playlist[0], started,
                                           61.25, "B"}};
    const QByteArray text = state.encode();
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    const QJsonArray rows = object["historyToWrite"].toArray();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row.keys(), (QStringList{"id", "item", "played", "player", "started"}));
    // The id is stored in capitals and without braces, whatever form the QUuid was made from.
    EXPECT_EQ(row["id"], "0B6A3C52-7F0E-4F6E-9A63-2D5C3E8F1A47");
    EXPECT_EQ(row["item"].toObject(), state.playlist[0].toJson());
    EXPECT_EQ(row["played"], 61.25);
    EXPECT_EQ(row["player"], "B");
    // This number is far below 2^53, so a JSON double holds the milliseconds exactly and the start
    // time comes back unchanged.
    EXPECT_EQ(row["started"], 1780315200123.0) << "milliseconds since 1970";
    const auto read = Station::SavedState::decode(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->historyToWrite, state.historyToWrite);
    EXPECT_EQ(read->historyToWrite[0].started.toMSecsSinceEpoch(), 1780315200123);
    // A row that cannot be read makes the state unreadable, like any of its parts.
    for (const char* key : {"id", "item", "played", "player", "started"}) {
        SCOPED_TRACE(key);
        QJsonObject broken = object;
        QJsonObject one = row;
        // One key is taken out per pass. The whole state is then refused, so a broken row is not
        // quietly dropped.
        one.remove(key);
        broken["historyToWrite"] = QJsonArray{one};
        EXPECT_FALSE(Station::SavedState::decode(QJsonDocument(broken).toJson()));
    }
    QJsonObject fraction = object;
    QJsonObject one = row;
    // Half a millisecond still fits in a double of this size, so the fraction reaches the decoder
    // and has to be refused there, not rounded.
    one["started"] = 1780315200123.5;
    fraction["historyToWrite"] = QJsonArray{one};
    EXPECT_FALSE(Station::SavedState::decode(QJsonDocument(fraction).toJson()));
}

TEST_F(StationState, AnOwedHistoryRowIsWrittenOnceByTheNextStart) {
    const PlaylistItem aired = wav("geschuld", 30, Status::played);
    // A start time of its own, unlike any other row of the database.
    const QDateTime started = QDateTime::currentDateTimeUtc().addDays(-3).addMSecs(457);
    Station::SavedState state = stateWith({aired});
    state.historyToWrite = {OwedHistoryRow{QUuid::createUuid(), aired, started, 29.5, "A"}};
    // Counts the rows for this airing by path, player and exact start time, within a window of one
    // second either side. The wait comes first because rows are written in the background.
    const auto rows = [&] {
        TrackDatabase::shared().waitForWrites();
        int n = 0;
        for (const auto& row : TrackDatabase::shared().history(started.addSecs(-1), started.addSecs(1)))
            n += row.path == aired.url.toLocalFile() && row.player == "A" && row.started == started;
        return n;
    };
    ASSERT_EQ(rows(), 0);
    // Killed before the database had the row, twice over: the second start finds it.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        // The same debt is written before both starts. In the second pass the database already has
        // the row, so the station must recognise it; adding it blindly would make the count 2.
        writeFile(statePath(), state.encode());
        StationRig rig;
        Station::flushHistory();
        EXPECT_EQ(rows(), 1);
        // Found in the database, the row leaves the state with the next save.
        rig.render(1.2);
        Station::flushSave();
        ASSERT_TRUE(stored());
        EXPECT_TRUE(stored()->historyToWrite.isEmpty());
    }
}

TEST_F(StationState, FirstStartWritesAllSixKeysOneSecondAfterTheFirstChange) {
    StationRig rig;
    Station& s = *rig.station;
    EXPECT_TRUE(s.playlist().isEmpty());
    for (DeckPlayer* cart : s.carts()) EXPECT_FALSE(cart->item());
    rig.render(2);
    // Without this flush a missing file could just mean that a save was still under way.
    Station::flushSave();
    EXPECT_FALSE(QFile::exists(statePath())) << "no change, no write";

    s.setPlaylist({wav("eerste", 2)});
    rig.render(0.9);
    Station::flushSave();
    EXPECT_FALSE(QFile::exists(statePath()));
    // Together with the 0.9 s before it this makes 1.1 s since the change, just past the one
    // second delay.
    rig.render(0.2);
    Station::flushSave();
    const QJsonObject object = QJsonDocument::fromJson(contents(statePath())).object();
    EXPECT_EQ(object.keys(), (QStringList{"carts", "jinglePage", "jinglePageNames", "jinglePages", "jingles", "playlist"}));
    EXPECT_EQ(object["carts"].toArray().size(), 4);
    EXPECT_EQ(object["jingles"].toArray().size(), 40);
    EXPECT_EQ(object["jinglePages"].toArray().size(), 1);
    EXPECT_EQ(object["jinglePageNames"].toArray(), QJsonArray{"Pagina 1"});
    EXPECT_EQ(object["jinglePage"], 0);
    const auto state = stored();
    ASSERT_TRUE(state);
    ASSERT_EQ(state->playlist.size(), 1);
    EXPECT_EQ(state->playlist[0].status, Status::loaded) << "every item with its current status";
}

TEST_F(StationState, TenChangesInHalfASecondGiveOneWriteASecondAfterTheLast) {
    StationRig rig;
    Station& s = *rig.station;
    QList<PlaylistItem> list;
    for (int i = 0; i < 10; ++i) {
        // The items are already played, so no deck loads any of them and setPlaylist is the only
        // source of changes.
        list.append(wav(QStringLiteral("burst-%1").arg(i), 1, Status::played));
        s.setPlaylist(list);
        rig.render(0.05);
    }
    // By now 1.35 s have passed since the first change but only 0.9 s since the last. A delay that
    // did not start again with every change would have written already.
    rig.render(0.85); // 0.9 s after the last change
    Station::flushSave();
    EXPECT_FALSE(QFile::exists(statePath())) << "no write during the burst or before its second of quiet";
    rig.render(0.2);
    Station::flushSave();
    const auto state = stored();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->playlist.size(), 10);
    // Inode and bytes are both kept: a second save that replaced the file with equal text would
    // show in the inode, and a rewrite in place with other text in the bytes.
    const ino_t written = inodeOf(statePath());
    const QByteArray bytes = contents(statePath());
    rig.render(2);
    Station::flushSave();
    EXPECT_EQ(inodeOf(statePath()), written) << "exactly one write";
    EXPECT_EQ(contents(statePath()), bytes);
}

// What went on air or has aired is on disk at once, not a second later: a crash in
// that second would air the item again at the next start. The simulated clock stands
// still, so no debounced save can have written it.
TEST_F(StationState, AnAirStartAndAnAiredItemAreOnDiskAtOnce) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem a = wav("a", 2), b = wav("b", 2), c = wav("c", 2);
    s.setPlaylist({a, b, c});
    ASSERT_TRUE(rig.ready(s.playerA()));
    ASSERT_TRUE(rig.ready(s.playerB()));
    // Lets the delayed save of the setPlaylist above land first, so the file holds a as loaded
    // before anything goes on air.
    rig.render(1.1);
    auto savedNow = [&](const PlaylistItem& item) {
        // The immediate save goes out when control returns to the event loop, so changes made in
        // one turn can share it. flushSave alone would come too early.
        QCoreApplication::processEvents(); // the end of the main-thread turn
        Station::flushSave();
        const auto state = stored();
        for (const PlaylistItem& saved : state ? state->playlist : QList<PlaylistItem>{})
            if (saved.id == item.id) return saved.status;
        // No check below expects error, so a state that cannot be read or lacks the item makes the
        // check fail.
        return Status::error;
    };
    ASSERT_EQ(savedNow(a), Status::loaded);
    s.setAutoMode(true);
    s.start(s.playerA(), false, 0);
    EXPECT_EQ(savedNow(a), Status::playing);
    // c is on no deck, so this covers a status changed by hand apart from the air start above.
    s.markPlayed({c.id});
    EXPECT_EQ(savedNow(c), Status::played);
    rig.letReadersFill();
    // a lasts 2 s, so it ends within the 3 s allowed. Auto mode then starts b, which is why b
    // reads as playing afterwards.
    ASSERT_TRUE(rig.renderUntil([&] { return statusOf(s, a.id) == Status::played; }, 3));
    EXPECT_EQ(savedNow(a), Status::played);
    EXPECT_EQ(savedNow(b), Status::playing);
}

TEST_F(StationState, QuitWritesTheStateOfThatMoment) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem a = wav("nu-a", 2), b = wav("nu-b", 2);
    s.setPlaylist({a});
    s.saveNow();
    Station::flushSave();
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->playlist.size(), 1);
    // The clock does not move between this change and saveNow, so the delayed save cannot have
    // fired and the second item must come from saveNow itself.
    s.setPlaylist({a, b});
    s.saveNow();
    Station::flushSave();
    EXPECT_EQ(stored()->playlist.size(), 2) << "not the state of the pending debounced save";
    rig.render(1.2);
    Station::flushSave();
    EXPECT_EQ(stored()->playlist.size(), 2) << "the debounced save writes the same state";
}

TEST_F(StationState, RestoreMakesLoadedAndPlayingPendingAndLoadsTheMainPlayers) {
    // One item of each status. The first two were on a deck when the state was stored and count as
    // waiting again, so they are the first pending ones and go to A and B.
    const QList<PlaylistItem> saved{wav("was-geladen", 3, Status::loaded), wav("speelde", 3, Status::playing),
                                    wav("gespeeld", 3, Status::played), wav("fout", 3, Status::error),
                                    wav("wacht", 3, Status::pending)};
    const QByteArray bytes = stateWith(saved).encode();
    writeFile(statePath(), bytes);
    StationRig rig;
    Station& s = *rig.station;
    ASSERT_EQ(s.playlist().size(), 5);
    ASSERT_TRUE(s.playerA().item() && s.playerB().item());
    EXPECT_EQ(s.playerA().item()->id, saved[0].id);
    EXPECT_EQ(s.playerB().item()->id, saved[1].id);
    EXPECT_EQ(statusOf(s, saved[0].id), Status::loaded);
    EXPECT_EQ(statusOf(s, saved[1].id), Status::loaded);
    EXPECT_EQ(statusOf(s, saved[2].id), Status::played);
    EXPECT_EQ(statusOf(s, saved[3].id), Status::error);
    EXPECT_EQ(statusOf(s, saved[4].id), Status::pending);
    // Long enough for a delayed save to fire. The stored text still calls the second item playing
    // while the station has it loaded, so any save would change the bytes.
    rig.render(1.5);
    Station::flushSave();
    EXPECT_EQ(contents(statePath()), bytes) << "the restore's own status changes schedule no save";
}

TEST_F(StationState, AFirstPendingItemWhoseFileIsGoneBecomesError) {
    PlaylistItem gone = wav("weg", 2);
    // Only the file goes; the item stays in the stored playlist as pending and is the first one
    // the station tries to load.
    QFile::remove(gone.url.toLocalFile());
    const PlaylistItem next = wav("volgende", 2), third = wav("derde", 2);
    writeFile(statePath(), stateWith({gone, next, third}).encode());
    StationRig rig;
    Station& s = *rig.station;
    // The failed load costs no deck its turn: A goes on to the next item and B takes the third.
    EXPECT_EQ(statusOf(s, gone.id), Status::error);
    ASSERT_TRUE(s.playerA().item());
    EXPECT_EQ(s.playerA().item()->id, next.id);
    EXPECT_EQ(s.playerB().item()->id, third.id);
}

TEST_F(StationState, CartsArePairedUpToTheShorterList) {
    Station::SavedState two = stateWith({});
    // Only two entries for four carts. Carts 3 and 4 get nothing from the file and keep loop off.
    two.carts = {{std::nullopt, true}, {std::nullopt, true}};
    writeFile(statePath(), two.encode());
    {
        StationRig rig;
        EXPECT_TRUE(rig.station->cart(1).loop());
        EXPECT_TRUE(rig.station->cart(2).loop());
        EXPECT_FALSE(rig.station->cart(3).loop());
        EXPECT_FALSE(rig.station->cart(4).loop());
    }
    Station::SavedState five = stateWith({});
    // The fifth entry has no cart to go to and is dropped. Cart 1 is false here and true in the
    // state before, so nothing of the first station may linger.
    five.carts = {{std::nullopt, false}, {std::nullopt, true}, {std::nullopt, false},
                  {std::nullopt, true}, {std::nullopt, true}};
    writeFile(statePath(), five.encode());
    StationRig rig;
    EXPECT_FALSE(rig.station->cart(1).loop());
    EXPECT_TRUE(rig.station->cart(2).loop());
    EXPECT_TRUE(rig.station->cart(4).loop());
}

TEST_F(StationState, SnapshotHoldsFourCartsWithTheirFilesAndLoops) {
    StationRig rig;
    Station& s = *rig.station;
    s.setCartCount(0); // four entries whatever the shown count
    const PlaylistItem jingle = wav("cart-twee", 1);
    ASSERT_FALSE(s.cart(2).load(jingle));
    // The loop flag belongs to the cart and not to its file, so it is stored for an empty cart
    // too. Carts count from 1 and the stored list from 0, which puts cart 3 in carts[2].
    s.cart(3).setLoop(true);
    s.saveNow();
    Station::flushSave();
    const auto state = stored();
    ASSERT_TRUE(state);
    ASSERT_EQ(state->carts.size(), 4);
    EXPECT_EQ(state->carts[0], (Station::CartConfig{std::nullopt, false}));
    EXPECT_EQ(state->carts[1], (Station::CartConfig{jingle.url, false}));
    EXPECT_EQ(state->carts[2], (Station::CartConfig{std::nullopt, true}));
    EXPECT_EQ(state->carts[3], (Station::CartConfig{std::nullopt, false}));
}

// What the presenter left in the carts and on the pads is back after a restart:
// every page with its name, the page on view, the cart files and loop flags.
TEST_F(StationState, CartsAndJinglePagesComeBackAfterARestart) {
    const PlaylistItem sweeper = wav("sweeper", 1);
    const PlaylistItem bed = wav("bed", 2);
    QByteArray saved;
    {
        StationRig rig;
        Station& s = *rig.station;
        JingleBank& bank = s.jingles();
        // assign works on the page in view. This pad lands on page 0, and bed, assigned after
        // switchPage(1), on page 1.
        bank.assign(sweeper.url, 0);
        bank.addPage();
        bank.renamePage(1, QStringLiteral("Nieuws"));
        bank.switchPage(1);
        bank.assign(bed.url, 3);
        s.loadCart(s.cart(2), bed.url);
        s.cart(2).setLoop(true);
        // Pads and carts load in the background. Saving before both have their item could store
        // the state without the files.
        ASSERT_TRUE(rig.settleUntil([&] {
            return bank.slot(3).deck().item().has_value() && s.cart(2).item().has_value();
        }));
        s.saveNow();
        Station::flushSave();
        // Copied out while the rig is still alive, since its end removes the file. The text is
        // written back below for the second start.
        saved = contents(statePath());
    } // the rig clears its state file
    writeFile(statePath(), saved);
    StationRig rig;
    Station& s = *rig.station;
    JingleBank& bank = s.jingles();
    EXPECT_EQ(bank.pageNames(), (QStringList{QStringLiteral("Pagina 1"), QStringLiteral("Nieuws")}));
    EXPECT_EQ(bank.currentPage(), 1);
    ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(3).deck().item() && s.cart(2).item(); }));
    EXPECT_EQ(bank.slot(3).deck().item()->url, bed.url);
    EXPECT_EQ(s.cart(2).item()->url, bed.url);
    EXPECT_TRUE(s.cart(2).loop());
    // Only the page in view has its pads on the decks, so the sweeper of page 0 has to be loaded
    // after the switch and is waited for.
    bank.switchPage(0);
    ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(0).deck().item().has_value(); }));
    EXPECT_EQ(bank.slot(0).deck().item()->url, sweeper.url);

    // A file of the earlier form: only the pads of one page.
    Station::SavedState earlier = stateWith({});
    earlier.jingles[5] = JingleSlotConfig{sweeper.url, QStringLiteral("Eigen"), 2, JingleMode::loop};
    // The old station has to be gone before the file is written, or a save of its own could
    // replace the earlier form.
    rig.station.reset();
    writeFile(statePath(), earlier.encode());
    StationRig again;
    JingleBank& restored = again.station->jingles();
    // With no pages stored, the pads become the one page there is, and pad 5 keeps its title and
    // mode.
    EXPECT_EQ(restored.pageNames().size(), 1);
    EXPECT_EQ(restored.slot(5).title(), QStringLiteral("Eigen"));
    EXPECT_EQ(restored.slot(5).mode(), JingleMode::loop);
}

// Files that cannot be used: nothing applied, the program runs, the old file is kept
// aside at the start and the first save writes a fresh one.
TEST_F(StationState, UnreadableFilesAreIgnoredAndKeptAside) {
    const PlaylistItem item = wav("bewaard", 2);
    const QJsonObject good = stateWith({item}).toJson();
    // Each case starts from a state that is known to be good and spoils one thing, so a refusal
    // can be put down to that one change.
    auto edited = [&](const std::function<void(QJsonObject&)>& edit) {
        QJsonObject object = good;
        edit(object);
        return QJsonDocument(object).toJson();
    };
    auto itemEdited = [&](const std::function<void(QJsonObject&)>& edit) {
        return edited([&](QJsonObject& object) {
            QJsonArray list = object["playlist"].toArray();
            QJsonObject first = list[0].toObject();
            // Qt's JSON values are copies. The changed item has to go back into the list and the
            // list into the object, or the edit would be lost.
            edit(first);
            list[0] = first;
            object["playlist"] = list;
        });
    };
    // QJsonDocument cannot write NaN, so it is put into the text afterwards. The ASSERT below
    // catches the case that the text to replace was not found, which would leave a good file.
    QByteArray withNaN = QJsonDocument(good).toJson();
    withNaN.replace("\"duration\": 2", "\"duration\": NaN");
    ASSERT_TRUE(withNaN.contains("NaN"));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases{
        {"unknown status", itemEdited([](QJsonObject& o) { o["status"] = "gespeeld"; })},
        {"item without title", itemEdited([](QJsonObject& o) { o.remove("title"); })},
        {"duration as text", itemEdited([](QJsonObject& o) { o["duration"] = "2"; })},
        {"no carts", edited([](QJsonObject& o) { o.remove("carts"); })},
        {"cart without loop", edited([](QJsonObject& o) { o["carts"] = QJsonArray{QJsonObject{}}; })},
        {"no jingles", edited([](QJsonObject& o) { o.remove("jingles"); })},
        {"huge page", edited([](QJsonObject& o) { o["jinglePage"] = 1e30; })},
        {"fraction page", edited([](QJsonObject& o) { o["jinglePage"] = 1.5; })},
        {"page name no text", edited([](QJsonObject& o) { o["jinglePageNames"] = QJsonArray{1}; })},
        {"NaN", withNaN},
        {"huge number", QJsonDocument(good).toJson().replace("\"duration\": 2", "\"duration\": 1e999")},
        {"not JSON", "Dit is geen JSON"},
        {"a list", "[]"},
        {"cut off", QJsonDocument(good).toJson().left(100)},
    };
    for (const Case& c : cases) {
        // Removes the copy the previous case kept aside. With that still there, this case's file
        // would go to ".unreadable-2" and the check on the name would fail.
        SetUp();
        writeFile(statePath(), c.bytes);
        {
            StationRig rig;
            Station& s = *rig.station;
            // The playlist itself is intact in cases such as "no carts", and still nothing of it
            // is used: a state is taken whole or not at all.
            EXPECT_TRUE(s.playlist().isEmpty()) << c.name;
            EXPECT_FALSE(s.playerA().item()) << c.name;
            Station::flushSave();
            EXPECT_FALSE(QFile::exists(statePath())) << c.name << ": moved aside at the start";
            EXPECT_EQ(contents(statePath() + ".unreadable"), c.bytes) << c.name;
            // The line reaches the log through the event loop, so the loop has to run before the
            // last line is read.
            QCoreApplication::processEvents();
            EXPECT_TRUE(AppLog::shared().lines().last().text.endsWith(statePath() + ".unreadable"))
                << c.name << ": the log names the copy";
            // Saving works again straight away, as the spoiled file is already out of the way.
            s.saveNow();
            Station::flushSave();
            const auto fresh = stored();
            ASSERT_TRUE(fresh) << c.name;
            EXPECT_TRUE(fresh->playlist.isEmpty()) << c.name;
        }
    }
}

TEST_F(StationState, AnEarlierUnreadableFileIsNeverOverwritten) {
    // The name for the copy is taken, so the second file gets the next free one, ending in -2, and
    // both survive.
    writeFile(statePath() + ".unreadable", "eerste");
    writeFile(statePath(), "tweede");
    StationRig rig;
    rig.station->saveNow();
    rig.station->saveNow(); // moved aside once, not again
    Station::flushSave();
    EXPECT_EQ(contents(statePath() + ".unreadable"), "eerste");
    EXPECT_EQ(contents(statePath() + ".unreadable-2"), "tweede");
    EXPECT_FALSE(QFile::exists(statePath() + ".unreadable-3"));
    EXPECT_TRUE(stored());
}

TEST_F(StationState, ByteOrderMarkAndAFIFOInPlaceOfTheFile) {
    const PlaylistItem item = wav("met-bom", 2);
    // These three bytes are the UTF-8 byte order mark, which some editors put at the start of a
    // file. The state behind it must be read as usual.
    writeFile(statePath(), "\xEF\xBB\xBF" + stateWith({item}).encode());
    {
        StationRig rig;
        ASSERT_EQ(rig.station->playlist().size(), 1);
        EXPECT_EQ(rig.station->playlist()[0].id, item.id);
    }
    // Takes away the good state file; mkfifo fails when something already exists at the path.
    SetUp();
    ASSERT_EQ(::mkfifo(QFile::encodeName(statePath()).constData(), 0600), 0);
    StationRig rig; // would hang for good on a blocking open
    EXPECT_TRUE(rig.station->playlist().isEmpty());
    rig.station->saveNow();
    Station::flushSave();
    EXPECT_TRUE(stored()) << "a fresh file in its place";
    struct stat info {};
    // lstat looks at the entry itself without opening it. The FIFO was renamed like any other
    // unreadable file, not deleted.
    ASSERT_EQ(::lstat(QFile::encodeName(statePath() + ".unreadable").constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(StationState, TemporariesOfAKilledWriteAreClearedByTheFirstSave) {
    // What a write that was cut short leaves behind: the state file's name with six random
    // characters. "backup" also has six letters, so the clearing has to go by more than the length
    // of the ending.
    writeFile(statePath() + ".Tf4FGx", "half");
    writeFile(statePath() + ".q8zzzz", "half");
    writeFile(statePath() + ".backup", "kept by hand");
    writeFile(statePath() + ".unreadable", "kept aside earlier");
    StationRig rig;
    rig.station->saveNow();
    Station::flushSave();
    const QStringList beside = QFileInfo(statePath()).dir().entryList({"state.json*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(beside, (QStringList{"state.json", "state.json.backup", "state.json.unreadable"}));
}

// A state file that cannot be replaced: the playlist still comes back, the failed save
// is told once per reason, and the state is tried again, changed or not, until it is on
// disk; a failure after that is told again.
TEST_F(StationState, AStateThatCannotBeWrittenIsToldAndTriedUntilItIsStored) {
    if (!FaultMount::available()) GTEST_SKIP() << "a read-only bind mount needs root";
    const PlaylistItem morning = wav("ochtend", 2), noon = wav("middag", 2);
    writeFile(statePath(), stateWith({morning}).encode());
    const QByteArray before = contents(statePath());
    FaultMount mount;
    // With the mount in place the file can still be read, so the start succeeds, but it cannot be
    // replaced.
    ASSERT_TRUE(mount.readOnly(statePath()));
    StationRig rig;
    Station& s = *rig.station;
    ASSERT_EQ(s.playlist().size(), 1);
    s.setPlaylist({morning, noon});
    // The delayed save is the first of the three that fail; the two saveNow calls are the others.
    rig.render(1.1);
    s.saveNow();
    s.saveNow();
    Station::flushSave();
    QCoreApplication::processEvents();
    EXPECT_EQ(contents(statePath()), before);
    EXPECT_EQ(saveFailuresTold(), 1) << "three failed saves, one reason";
    mount.release();
    // Nothing changes here, so only a retry timed by the station itself can bring the new state to
    // disk within these 5.1 s.
    rig.render(5.1); // no change in between
    Station::flushSave();
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->playlist.size(), 2);

    // The same fault as before. It is told again because a save succeeded in between, which ends
    // the silence about that reason.
    ASSERT_TRUE(mount.readOnly(statePath()));
    s.setPlaylist({noon});
    rig.render(1.1);
    Station::flushSave();
    QCoreApplication::processEvents();
    EXPECT_EQ(saveFailuresTold(), 2);
}

TEST_F(StationState, AnUnwritableFolderKeepsTheUnreadableFileUntilItCanBeMovedAside) {
    if (!FaultMount::available()) GTEST_SKIP() << "a read-only bind mount needs root";
    const PlaylistItem item = wav("na-herstel", 2);
    writeFile(statePath(), "kapot");
    FaultMount mount;
    // The folder is read-only this time, so the spoiled file can neither be renamed nor have a new
    // one written beside it.
    ASSERT_TRUE(mount.readOnly(QFileInfo(statePath()).path()));
    StationRig rig;
    Station& s = *rig.station;
    s.setPlaylist({item});
    // The save has to move the old file aside before it writes. As that fails, it gives up and
    // leaves the old text where it is.
    rig.render(1.1);
    Station::flushSave();
    QCoreApplication::processEvents();
    EXPECT_EQ(contents(statePath()), "kapot") << "neither moved nor replaced";
    EXPECT_FALSE(QFile::exists(statePath() + ".unreadable"));
    EXPECT_EQ(saveFailuresTold(), 1);
    mount.release();
    rig.render(5.1); // tried again without a change
    Station::flushSave();
    // The retry does both steps in order: the old text goes to the copy, then the playlist set
    // during the fault is stored.
    EXPECT_EQ(contents(statePath() + ".unreadable"), "kapot");
    const auto state = stored();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->playlist.size(), 1);
}

} // namespace
