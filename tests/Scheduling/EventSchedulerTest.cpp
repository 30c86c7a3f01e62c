/*
 * Drives an EventScheduler on a simulated clock and checks what it logs, places in the playlist
 * and starts on the two players. The fixture catches the scheduler's timer callback, so a tick
 * happens only when a test calls it, after setting or advancing the clock. Items are made
 * asynchronously, so a test that expects some in the playlist first lets the rig settle. Log lines
 * are counted from a mark taken in SetUp, because the log is shared. The timing tests build a
 * second rig that renders sound and measure when the first sample is heard.
 */
#include "Scheduling/EventScheduler.h"
#include "Core/AppLog.h"
#include "Core/OnAir.h"
#include "Playout/SilenceMonitor.h"
#include "Playout/StationTestRig.h"
#include "Playout/Stored/PlaylistFile.h"
#include "Scheduling/SchedulingTestSupport.h"
#include "Surfaces/RemoteControl.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::test;
using Kind = ScheduledEvent::Kind;
using Start = ScheduledEvent::Start;

namespace {

// Local time in June 2026. Only the tests that cross midnight need to pass a day other than 2.
QDateTime at(int h, int m, int s = 0, int day = 2) { return QDateTime(QDate(2026, 6, day), QTime(h, m, s)); }

// Makes the parent folder first and truncates, so a test can write the same path several times. It
// has to return void because ASSERT_TRUE leaves by a plain return, which ends this helper but not
// the calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Gives each test a station, a silence monitor and a started scheduler, with the clock at
// 13:59:00. Real time plays no part in the ticks: the timer handles made here are bare QObjects
// that call nothing.
class Events : public SchedulingFolder {
protected:
    void SetUp() override {
        SchedulingFolder::SetUp();
        clearStationSettings();
        // Remembers the newest line already in the log. With an empty log the mark stays a null
        // id, and every line found later counts as new.
        if (!AppLog::shared().lines().isEmpty()) mark = AppLog::shared().lines().back().id;
        OnAir::shared().setIsOn(true);
        SilenceMonitor::Options quiet;
        quiet.station = rig.station.get();
        // No level and a timer that drops its callback: the monitor exists for the remote commands
        // but never runs by itself.
        quiet.programLevel = [] { return std::optional<double>(); };
        quiet.timer = [](int, std::function<void()>) { return std::make_unique<QObject>(); };
        silence = std::make_unique<SilenceMonitor>(quiet);
        RemoteControl::Hooks hooks;
        // Commands that reach the shared remote control act on this test's own station and
        // monitor.
        hooks.perform = [this](const RemoteControl::Command& command) {
            return RemoteControl::carryOut(command, *rig.station, *silence);
        };
        RemoteControl::shared().setHooks(std::move(hooks));
        EventScheduler::Options options;
        options.station = rig.station.get();
        // Keeps the callback instead of running a timer. Until the scheduler has asked for its
        // timer, ticker is empty and calling it would throw.
        options.timers = [this](int ms, std::function<void()> tick) {
            interval = ms;
            ticker = std::move(tick);
            return std::make_unique<QObject>();
        };
        scheduler = std::make_unique<EventScheduler>(options);
        scheduler->start();
        // One minute before 14:00, the moment of most events here, leaves room for the preparation
        // that begins 40 s ahead, at 13:59:20.
        rig.clock.set(at(13, 59, 0));
    }
    void TearDown() override {
        // The scheduler holds a pointer to the rig's station, so it goes first. The on-air switch
        // is shared by the tests and is put back on for the next one.
        scheduler.reset();
        OnAir::shared().setIsOn(true);
        SchedulingFolder::TearDown();
    }

    // The time is in seconds since midnight, so 14 * 3600 is 14:00:00. The default name is the one
    // the expected log lines quote.
    static ScheduledEvent event(Kind kind, int time, const QString& name = QStringLiteral("Nieuws")) {
        ScheduledEvent e;
        e.kind = kind;
        e.time = time;
        e.name = name;
        return e;
    }
    // Ticks every 0.1 s of the simulated clock up to `moment`.
    void tickUntil(const QDateTime& moment) {
        // The clock moves before the tick, so the last tick falls on the moment or less than 0.1 s
        // after it. If the clock is already there, nothing ticks at all.
        while (Clock::now() < moment) {
            rig.clock.advance(0.1);
            ticker();
        }
    }
    // Jumps straight to the moment with one single tick, as after a delay; nothing in between is
    // seen by the scheduler.
    void tickAt(const QDateTime& moment) {
        rig.clock.set(moment);
        ticker();
    }
    // Walks back from the newest line to the mark and prepends, which gives the lines in the order
    // they were logged.
    QStringList linesSinceStart() const {
        QStringList texts;
        const auto& lines = AppLog::shared().lines();
        for (auto line = lines.rbegin(); line != lines.rend() && line->id != mark; ++line)
            texts.prepend(line->text);
        return texts;
    }
    // Compares whole lines, not parts. A line that goes on after the same beginning is not
    // counted.
    int count(const QString& text) const { return int(linesSinceStart().count(text)); }
    // Waits for the callback of makeItems. The optional tells an answer with no items from no
    // answer at all: the first returns an empty list quietly, the second fails the expectation and
    // then also returns an empty list.
    QList<PlaylistItem> itemsOf(const ScheduledEvent& e) {
        std::optional<QList<PlaylistItem>> made;
        scheduler->makeItems(e, [&](QList<PlaylistItem> items) { made = items; });
        EXPECT_TRUE(rig.settleUntil([&] { return made.has_value(); }, 10000)) << e.path.toStdString();
        return made.value_or(QList<PlaylistItem>());
    }

    // Declared first and so destroyed last: the monitor and the scheduler below both point to its
    // station.
    StationRig rig;
    std::unique_ptr<SilenceMonitor> silence;
    std::unique_ptr<EventScheduler> scheduler;
    QUuid mark;
    int interval = 0;
    std::function<void()> ticker;
};

} // namespace

TEST_F(Events, ActionsAndModeSwitchesFireOnceAtTheirMoment) {
    ScheduledEvent on = event(Kind::autoOn, 14 * 3600, "Auto aan");
    ScheduledEvent code = event(Kind::action, 14 * 3600, "");
    // Lower case with a blank and a tab around it: the code must still be recognised and switch to
    // live.
    code.code = " autooff\t";
    ScheduledEvent unknown = event(Kind::action, 14 * 3600, "Onbekend");
    unknown.code = "GEEN-ACTIE";
    scheduler->setEvents({on, code, unknown});
    // The step of 0.1 s in tickUntil mirrors this interval; if one changes, the other has to
    // follow.
    ASSERT_EQ(interval, 100);
    // Stops one tick short of the moment, so an event that fires early shows up as a line.
    tickUntil(at(13, 59, 59, 2).addMSecs(900));
    EXPECT_TRUE(linesSinceStart().isEmpty());
    // Runs ten seconds on, well past the window for late firing, so that a repeated firing would
    // add lines to the list below.
    tickUntil(at(14, 0, 10));
    // In list order, within the one tick of the moment.
    EXPECT_EQ(linesSinceStart(),
              (QStringList{"Naar automatisch", "Event “Auto aan”: naar automatisch", "Naar live",
                           "Event “Actie (knopcode): —”: —", "Event “Onbekend”: —"}));
    // The order decides the outcome: the first event switches to automatic, the second back to
    // live. Fired the other way round, the station would end in automatic mode.
    EXPECT_FALSE(rig.station->autoMode());
}

TEST_F(Events, OffAirSkipsTheOccurrence) {
    scheduler->setEvents({event(Kind::autoOn, 14 * 3600)});
    OnAir::shared().setIsOn(false);
    tickUntil(at(14, 0, 1));
    EXPECT_EQ(count("Event “Nieuws” overgeslagen: OFF AIR"), 1);
    EXPECT_FALSE(rig.station->autoMode());
    // At about 14:00:01 the station is on air again and the window is still open, yet the skipped
    // occurrence counts as dealt with. Without that, the switch to automatic would follow late and
    // unexpected.
    OnAir::shared().setIsOn(true);
    tickUntil(at(14, 0, 4));
    EXPECT_EQ(count("Event “Nieuws” overgeslagen: OFF AIR"), 1) << "not again within its window";
    EXPECT_FALSE(rig.station->autoMode());
}

TEST_F(Events, TheFiveSecondWindow) {
    // Created 3 s after its moment: still fired; 6 s after: not today.
    rig.clock.set(at(14, 0, 3));
    // 14 * 3600 - 3 is 13:59:57, which is 6 s before the clock's 14:00:03 and outside the window;
    // the other event is only 3 s late.
    scheduler->setEvents(
        {event(Kind::autoOn, 14 * 3600, "Drie"), event(Kind::autoOff, 14 * 3600 - 3, "Zes")});
    ticker();
    EXPECT_EQ(count("Event “Drie”: naar automatisch"), 1);
    EXPECT_EQ(count("Event “Zes”: naar live"), 0);
    // Just before midnight, its tick delayed past it: yesterday's occurrence, once.
    scheduler->setEvents({event(Kind::autoOff, 23 * 3600 + 59 * 60 + 58, "Middernacht")});
    // The event is due at 23:59:58. The tick at 00:00:01 on the next date is 3 s late, so it must
    // be matched with the day before; the one at 00:00:02 is 4 s late, still inside the window,
    // and must not fire it again.
    tickAt(at(23, 59, 50));
    tickAt(at(0, 0, 1, 3));
    tickAt(at(0, 0, 2, 3));
    EXPECT_EQ(count("Event “Middernacht”: naar live"), 1);
}

TEST_F(Events, MoreThan500FiringsForgetOnlyOldOnes) {
    QList<ScheduledEvent> many;
    // All 502 fall on the same moment. If remembered firings were dropped by number alone, the
    // earliest ones would be forgotten while still in their window and would fire again on the
    // next tick. That is why the first and the last event are both counted.
    for (int i = 0; i < 502; ++i) many.append(event(Kind::autoOn, 14 * 3600, QStringLiteral("E%1").arg(i)));
    scheduler->setEvents(many);
    tickUntil(at(14, 0, 0));
    EXPECT_EQ(count("Event “E0”: naar automatisch"), 1);
    // Two seconds later the occurrences are still within their window: none fires again.
    tickUntil(at(14, 0, 2));
    EXPECT_EQ(count("Event “E0”: naar automatisch"), 1);
    EXPECT_EQ(count("Event “E501”: naar automatisch"), 1);
}

TEST_F(Events, TheNextEventAndItsMoment) {
    QSignalSpy changes(scheduler.get(), &EventScheduler::upcomingChanged);
    ScheduledEvent later = event(Kind::autoOn, 16 * 3600, "Later");
    ScheduledEvent first = event(Kind::autoOff, 15 * 3600, "Eerst");
    ScheduledEvent same = event(Kind::autoOn, 15 * 3600, "Tegelijk");
    // At 14:01 this would be the next event if it were enabled, so it shows that disabled ones are
    // passed over.
    ScheduledEvent off = event(Kind::autoOn, 14 * 3600 + 60, "Uit");
    off.enabled = false;
    // The latest event comes first in the list, so the answer cannot simply be the first entry.
    scheduler->setEvents({later, first, same, off});
    ticker();
    ASSERT_TRUE(scheduler->upcoming());
    EXPECT_EQ(scheduler->upcoming()->event.name, "Eerst") << "equal moments: the first in the list";
    EXPECT_EQ(scheduler->upcoming()->at, at(15, 0));
    EXPECT_EQ(changes.size(), 1);
    // Recomputed about once a second, published only when it changes.
    tickAt(at(13, 59, 0).addMSecs(500));
    rig.clock.advance(2);
    ticker();
    EXPECT_EQ(changes.size(), 1);
    // A rename keeps the copy: the same event and moment.
    first.name = "Hernoemd";
    scheduler->setEvents({later, first, same, off});
    // More than a second, so the next tick does compute again. After a shorter step the old name
    // would prove nothing.
    rig.clock.advance(1.5);
    ticker();
    EXPECT_EQ(scheduler->upcoming()->event.name, "Eerst");
    // Only the disabled event is left, which makes the next event empty. That is the second and
    // last change published: the rename gave none.
    scheduler->setEvents({off});
    rig.clock.advance(1.5);
    ticker();
    EXPECT_FALSE(scheduler->upcoming());
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(Events, ItemsOfFilesAndStreams) {
    ScheduledEvent fileEvent = event(Kind::file, 0);
    fileEvent.path = rig.file("nieuws", 0.5);
    const auto made = itemsOf(fileEvent);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].url, QUrl::fromLocalFile(fileEvent.path));
    // A folder, a FIFO, a missing file and no path at all: nothing, and no hang.
    const QString fifo = TestEnvironment::home() + "/fifo.wav";
    // Opening a FIFO for reading blocks until something opens it for writing. A factory that
    // opened it to look inside would never answer, and itemsOf would run into its limit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path :
         {TestEnvironment::home(), fifo, TestEnvironment::home() + "/weg.wav", QString()}) {
        fileEvent.path = path;
        EXPECT_TRUE(itemsOf(fileEvent).isEmpty()) << path.toStdString();
    }

    ScheduledEvent stream = event(Kind::stream, 0, "Radio Een");
    // The blanks and the line break around the address must be gone from the item's URL.
    stream.path = "  https://radio.example/live \n";
    stream.minutes = 30;
    const auto streamed = itemsOf(stream);
    ASSERT_EQ(streamed.size(), 1);
    EXPECT_EQ(streamed[0].url, QUrl("https://radio.example/live"));
    EXPECT_EQ(streamed[0].title, "Radio Een");
    // The event gives minutes, the item takes seconds: 30 * 60 = 1800.
    EXPECT_EQ(streamed[0].duration, 1800);
    // Only the scheme in lower case is taken: the same kind of address with HTTP in capitals is
    // refused, like ftp and plain text.
    for (const QString& address : {QStringLiteral("HTTP://radio.example/live"), QStringLiteral("ftp://x/y"),
                                   QStringLiteral("geen adres")}) {
        stream.path = address;
        EXPECT_TRUE(itemsOf(stream).isEmpty()) << address.toStdString();
    }
    // These kinds have nothing to play, but the callback must still come, or itemsOf would report
    // a failure.
    for (const Kind kind : {Kind::action, Kind::autoOn, Kind::autoOff})
        EXPECT_TRUE(itemsOf(event(kind, 0)).isEmpty());
}

TEST_F(Events, TextListsKeepTheirOrderAndTheirRules) {
    const QString folder = TestEnvironment::home() + "/lijsten";
    const QString one = rig.file("een", 0.5), two = rig.file("twee", 0.5);
    QDir().mkpath(folder);
    QFile::copy(one, folder + "/dichtbij.wav");
    // The extension in capitals must be recognised as well.
    const QString list = folder + "/Ochtend.M3U";
    // One list with a byte order mark and five ways to end a line: CR LF, a lone CR, a lone LF, a
    // vertical tab and U+2028. The literal is split after \x0b because the d of the file name
    // would otherwise be read as another hex digit.
    const QByteArray text = "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:123,Radio Een\r\nhttp://radio.example/een\r\n" +
                            QFile::encodeName(one) + "\r#EXTINF:5,Titel van een bestand\n" +
                            QUrl::fromLocalFile(two).toEncoded() +
                            "\x0b"
                            "dichtbij.wav\n#EXTINF:zonder komma\nhttps://radio.example/twee\n" +
                            QString::fromUtf8("\u2028").toUtf8() + "/bestaat/niet.wav\n# commentaar\n\n";
    writeBytes(list, text);
    const auto items = EventScheduler::readPlaylist(QUrl::fromLocalFile(list));
    // Six entries are listed. The path that does not exist is dropped without spoiling the rest.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].url, QUrl("http://radio.example/een"));
    EXPECT_EQ(items[0].title, "Radio Een");
    // The 123 seconds in the list are ignored for a stream; it gets an hour.
    EXPECT_EQ(items[0].duration, 3600);
    EXPECT_EQ(items[1].url, QUrl::fromLocalFile(one));
    EXPECT_EQ(items[2].url, QUrl::fromLocalFile(two));
    EXPECT_NE(items[2].title, "Titel van een bestand") << "a file keeps its own title";
    EXPECT_EQ(items[3].url, QUrl::fromLocalFile(folder + "/dichtbij.wav")) << "relative to the list";
    EXPECT_EQ(items[4].url, QUrl("https://radio.example/twee"));
    // The EXTINF line above this stream has no comma and so no title. The title then comes from
    // the host, and not from the EXTINF line that stood before a file.
    EXPECT_EQ(items[4].title, "radio.example") << "the title was not carried on";

    // Not UTF-8, comments only: nothing.
    writeBytes(folder + "/latin.m3u", "#EXTINF:1,Caf\xe9\nhttp://radio.example/caf\xe9\n");
    EXPECT_TRUE(EventScheduler::readPlaylist(QUrl::fromLocalFile(folder + "/latin.m3u")).isEmpty());
    writeBytes(folder + "/leeg.m3u8", "#EXTM3U\n# niets\n");
    EXPECT_TRUE(EventScheduler::readPlaylist(QUrl::fromLocalFile(folder + "/leeg.m3u8")).isEmpty());
    // This list was never written: a missing file reads the same as one without entries.
    EXPECT_TRUE(EventScheduler::readPlaylist(QUrl::fromLocalFile(folder + "/weg.m3u")).isEmpty());
}

TEST_F(Events, OwnListsComeBackPendingWithNewIDs) {
    const QString folder = TestEnvironment::home() + "/lijsten";
    PlaylistItem played = rig.item("gespeeld", 0.5);
    // The stored status must not come back: both items have to be pending, whatever they were when
    // the list was saved.
    played.status = PlaylistItem::Status::played;
    const PlaylistItem pending = rig.item("wachtend", 0.5);
    const QString path = folder + "/blok.vornlist";
    writeBytes(path, PlaylistFile::encode({played, pending}));
    const auto first = EventScheduler::readPlaylist(QUrl::fromLocalFile(path));
    // Items are told apart by id, for instance when one is removed from the playlist. A list that
    // is read twice therefore has to give new ids both times, not just ids unlike the stored ones.
    const auto second = EventScheduler::readPlaylist(QUrl::fromLocalFile(path));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].status, PlaylistItem::Status::pending);
    EXPECT_EQ(first[0].url, played.url);
    EXPECT_NE(first[0].id, played.id);
    EXPECT_NE(first[0].id, second[0].id) << "the same file twice gives distinct items";
    // One unreadable item makes the whole list unreadable.
    QByteArray broken = PlaylistFile::encode({pending});
    // Still valid JSON, but the status is a word the format does not know.
    broken.replace("\"pending\"", "\"wachtend\"");
    writeBytes(path, broken);
    EXPECT_TRUE(EventScheduler::readPlaylist(QUrl::fromLocalFile(path)).isEmpty());
    // Also valid JSON, with a number where the id should be and the other keys absent.
    writeBytes(path, "[{\"id\": 3}]");
    EXPECT_TRUE(EventScheduler::readPlaylist(QUrl::fromLocalFile(path)).isEmpty());

    ScheduledEvent playlist = event(Kind::playlist, 0);
    writeBytes(path, PlaylistFile::encode({played, pending}));
    playlist.path = path;
    // The same list by way of an event: the item stored as played is included, so two come back.
    EXPECT_EQ(itemsOf(playlist).size(), 2);
}

namespace {

// The station on air in automatic mode with a song playing on A.
class EventsOnAir : public Events {
protected:
    void SetUp() override {
        Events::SetUp();
        song = rig.item("Liedje", 1);
        song.duration = 600; // what the playlist says; nothing is rendered
        rig.station->setPlaylist({song});
        // Loading takes time, and the deck can only be started once it is ready.
        ASSERT_TRUE(rig.ready(rig.station->playerA()));
        rig.station->start(rig.station->playerA(), false, 0);
        ASSERT_EQ(rig.station->playerA().state(), DeckPlayer::State::playing);
        rig.station->setAutoMode(true);
        // The start is left at its default, which is the hard one; tests for a soft start set it
        // themselves.
        news = event(Kind::file, 14 * 3600);
        news.path = rig.file("nieuws", 1);
    }
    // Looks for the local path, since the ids of items made by the scheduler are not known
    // beforehand. Gives -1 when the path is not listed.
    int indexOf(const QString& path) const {
        const auto& list = rig.station->playlist();
        for (int i = 0; i < list.size(); ++i)
            if (list[i].url.toLocalFile() == path) return i;
        return -1;
    }
    // Tells one copy from two, which indexOf cannot; a prepared event that is made again at its
    // moment would give two.
    int countOf(const QString& path) const {
        int n = 0;
        for (const auto& item : rig.station->playlist()) n += item.url.toLocalFile() == path;
        return n;
    }
    // Ticks to 40 s before the moment and lets the preparation's items arrive.
    void prepare() {
        tickUntil(at(13, 59, 20).addMSecs(100));
        ASSERT_TRUE(rig.settleUntil([&] { return indexOf(news.path) >= 0; }));
        // The song occupies A, so the prepared item has to be loaded in B.
        ASSERT_TRUE(rig.ready(rig.station->playerB()));
    }

    PlaylistItem song{QUrl(), QString(), QString(), 0};
    ScheduledEvent news;
};

} // namespace

TEST_F(EventsOnAir, HardStartIsPreparedAndStartsOnTheSecond) {
    scheduler->setEvents({news});
    tickUntil(at(13, 59, 20));
    EXPECT_EQ(indexOf(news.path), -1) << "not before 40 s ahead";
    prepare();
    EXPECT_EQ(indexOf(news.path), 1) << "right after the playing item";
    EXPECT_EQ(rig.station->playerB().item()->url.toLocalFile(), news.path);
    EXPECT_EQ(count("Event “Nieuws” klaargezet voor 14:00:00"), 1);
    // A quarter of a second before the moment, the prepared player must still be waiting.
    tickUntil(at(13, 59, 59).addMSecs(750));
    EXPECT_NE(rig.station->playerB().state(), DeckPlayer::State::playing);
    // With steps of 0.1 s from 13:59:00 the last ticks fall on 14:00:00.0 and 14:00:00.1, so the
    // start may be at most one tick late.
    tickUntil(at(14, 0, 0).addMSecs(50));
    EXPECT_EQ(rig.station->playerB().state(), DeckPlayer::State::playing);
    EXPECT_TRUE(rig.station->playerA().isFading());
    EXPECT_EQ(count("Event “Nieuws”: harde start in B"), 1);
    // Six seconds on, the window has closed; a second start or a second copy would have shown by
    // now.
    tickUntil(at(14, 0, 6));
    EXPECT_EQ(countOf(news.path), 1);
    EXPECT_EQ(count("Event “Nieuws”: harde start in B"), 1);
}

TEST_F(Events, TwoHardStartsCloseTogetherBothStartOnTheirSecond) {
    // All three are shorter than the 40 s of preparation, so the second event is prepared before
    // the first has started. At 39 s that is at 13:59:59, one second before.
    for (const int apart : {10, 30, 39}) {
        SCOPED_TRACE(apart);
        // A fresh rig with its own scheduler for each distance, since this test renders sound and
        // leaves both players used.
        StationRig air;
        air.block = 960;
        Station& s = *air.station;
        EventScheduler::Options options;
        options.station = &s;
        std::function<void()> tick;
        options.timers = [&](int, std::function<void()> t) {
            tick = std::move(t);
            return std::make_unique<QObject>();
        };
        EventScheduler events(options);
        events.start();
        // Off the tick's phase: the moments fall between two ticks.
        air.clock.set(at(13, 59, 15).addMSecs(37));
        s.setPlaylist({air.item("Muziek", 120)});
        ASSERT_TRUE(air.ready(s.playerA()));
        s.setAutoMode(true);
        s.start(s.playerA(), false, 0);
        // The news lasts 60 s and so still plays in B when the weather is due, at 14:00:39 at the
        // latest. The weather can only go to A, where the music was.
        ScheduledEvent first = event(Kind::file, 14 * 3600, "Nieuws 4");
        first.path = air.file("nieuws", 60);
        ScheduledEvent second = event(Kind::file, 14 * 3600 + apart, "Weer");
        second.path = air.file("weer", 20);
        events.setEvents({first, second});

        const QDateTime t0 = Clock::now();
        // Output may already have been collected before the loop, so positions are counted from
        // here and matched with t0.
        const auto base = int64_t(air.outA.size());
        // Turns a sample position into a clock time: base + rate is exactly one second after t0.
        // The next line does the reverse.
        const auto momentOf = [&](int64_t index) { return t0.addMSecs(std::llround((index - base) * 1000.0 / air.rate)); };
        const auto indexOf = [&](const QDateTime& moment) { return base + t0.msecsTo(moment) * int64_t(air.rate) / 1000; };
        while (Clock::now() < at(14, 0, apart + 1)) {
            // Rendering also moves the clock, by 0.1 s, which is what ends the loop. The ticks
            // fall on 13:59:59.937 and 14:00:00.037, never on the moment itself.
            air.render(0.1);
            tick();
        }
        const int64_t news = StationRig::firstSound(air.outB);
        // The song has faded out of A by 3 s after the news came in.
        const int64_t weather = StationRig::firstSound(air.outA, indexOf(at(14, 0, 3)));
        // A negative position means that no sound was found.
        ASSERT_GE(news, 0);
        ASSERT_GE(weather, 0);
        // Half a tick either way, measured on the sound itself and not on the state of the player.
        EXPECT_LE(std::abs(momentOf(news).msecsTo(at(14, 0, 0))), 50) << momentOf(news).toString("HH:mm:ss.zzz").toStdString();
        EXPECT_LE(std::abs(momentOf(weather).msecsTo(at(14, 0, apart))), 50)
            << momentOf(weather).toString("HH:mm:ss.zzz").toStdString();
        EXPECT_FALSE(lastLogContaining("beide players bezig"));
        EXPECT_TRUE(logHas("Event “Nieuws 4”: harde start in B"));
        EXPECT_TRUE(logHas("Event “Weer”: harde start in A"));
    }
}

// Both players empty (live mode, nothing playing): the first preparation takes A. The
// second takes neither A, which holds the first, nor B, which stays for the music until
// then; it waits as the next item.
TEST_F(Events, APlayerHoldingAPreparedStartIsNotFreeForAnother) {
    ScheduledEvent news = event(Kind::file, 14 * 3600, "Nieuws");
    news.path = rig.file("nieuws", 1);
    ScheduledEvent weather = event(Kind::file, 14 * 3600 + 30, "Weer");
    weather.path = rig.file("weer", 1);
    scheduler->setEvents({news, weather});
    // An empty deck gives an empty path, which equals none of the files.
    const auto held = [](const DeckPlayer& deck) {
        return deck.item() ? deck.item()->url.toLocalFile() : QString();
    };
    DeckPlayer& a = rig.station->playerA();
    DeckPlayer& b = rig.station->playerB();

    tickUntil(at(13, 59, 20).addMSecs(100));
    ASSERT_TRUE(rig.settleUntil([&] { return count("Event “Nieuws” klaargezet voor 14:00:00") == 1; }));
    ASSERT_TRUE(rig.ready(a));
    EXPECT_EQ(held(a), news.path);
    // Forty seconds before 14:00:30 plus one tick, while the first event still waits for 14:00:00.
    tickUntil(at(13, 59, 50).addMSecs(100));
    ASSERT_TRUE(rig.settleUntil([&] { return count("Event “Weer” klaargezet voor 14:00:30") == 1; }));
    // The condition is never true, so this simply lets the time pass; its result is of no
    // interest.
    rig.settleUntil([] { return false; }, 200); // any load it started has begun
    EXPECT_EQ(held(a), news.path) << "the first start keeps its player";
    EXPECT_EQ(held(b), QString()) << "one player stays free for the music";
    const QList<PlaylistItem>& list = rig.station->playlist();
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const PlaylistItem& item) {
        return item.url.toLocalFile() == weather.path && item.status == PlaylistItem::Status::pending;
    }));
}

TEST_F(Events, ASongEndingBeforeTheMomentDoesNotStartThePreparedNewsEarly) {
    StationRig air;
    air.block = 960;
    Station& s = *air.station;
    EventScheduler::Options options;
    options.station = &s;
    std::function<void()> tick;
    options.timers = [&](int, std::function<void()> t) {
        tick = std::move(t);
        return std::make_unique<QObject>();
    };
    EventScheduler events(options);
    events.start();
    air.clock.set(at(13, 59, 15));
    // The news is prepared at 13:59:20, when this song still has 20 s to go. The 60 s of the next
    // one reach past 14:00:00, so there is music enough for the station to leave the news alone.
    const PlaylistItem first = air.item("Eerste", 25);
    const PlaylistItem second = air.item("Tweede", 60);
    s.setPlaylist({first, second});
    ASSERT_TRUE(air.ready(s.playerA()));
    s.setAutoMode(true);
    s.start(s.playerA(), false, 0);
    ScheduledEvent news = event(Kind::file, 14 * 3600, "Nieuws");
    news.path = air.file("nieuws", 20);
    events.setEvents({news});
    const QDateTime t0 = Clock::now();
    while (Clock::now() < at(14, 0, 2)) {
        air.render(0.1);
        tick();
    }
    // The first song ends at 13:59:40: the second follows it in A, the news waits in B.
    const int64_t newsStart = StationRig::firstSound(air.outB);
    ASSERT_GE(newsStart, 0);
    EXPECT_LE(std::abs(t0.addMSecs(std::llround(newsStart * 1000.0 / air.rate)).msecsTo(at(14, 0, 0))), 50);
    const auto atTime = [&](const QDateTime& moment) { return size_t(t0.msecsTo(moment) * int64_t(air.rate) / 1000); };
    // 35 s after t0 and some ten seconds into the second song. Silence here would mean that the
    // station stopped to wait for the news.
    EXPECT_GT(std::fabs(air.outA[atTime(at(13, 59, 50))]), 0.1f) << "the second song fills the time";
    EXPECT_TRUE(logHas("Event “Nieuws”: harde start in B"));
}

TEST_F(EventsOnAir, LiveModeStartsOnlyWithInLive) {
    rig.station->setAutoMode(false);
    scheduler->setEvents({news});
    // Live mode does not prevent the preparation, only the start.
    prepare();
    tickUntil(at(14, 0, 1));
    EXPECT_EQ(count("Event “Nieuws”: Vorn staat op live – klaargezet in B, niet gestart"), 1);
    EXPECT_EQ(rig.station->playerB().state(), DeckPlayer::State::ready);
    EXPECT_FALSE(rig.station->playerA().isFading());

    news.time = 15 * 3600;
    news.inLive = true;
    news.path = rig.file("nieuws-live", 1);
    scheduler->setEvents({news});
    // B still holds the item that was not started. It has to be emptied, or there would be no
    // player for the next preparation.
    rig.station->stopAndEject(rig.station->playerB());
    rig.clock.set(at(14, 59, 0));
    tickUntil(at(14, 59, 20).addMSecs(100));
    ASSERT_TRUE(rig.settleUntil([&] { return indexOf(news.path) >= 0; }));
    ASSERT_TRUE(rig.ready(rig.station->playerB()));
    tickUntil(at(15, 0, 1));
    EXPECT_EQ(rig.station->playerB().state(), DeckPlayer::State::playing);
    EXPECT_EQ(count("Event “Nieuws”: harde start in B"), 1);
}

TEST_F(EventsOnAir, SoftStartFollowsTheRunningSong) {
    news.start = Start::soft;
    scheduler->setEvents({news});
    // One tick past the moment the item has been asked for but has not come back yet; had it been
    // prepared, it would be listed already.
    tickUntil(at(14, 0, 0).addMSecs(50));
    EXPECT_EQ(indexOf(news.path), -1) << "a soft start is not prepared";
    ASSERT_TRUE(rig.settleUntil([&] { return indexOf(news.path) >= 0; }));
    EXPECT_EQ(indexOf(news.path), 1);
    EXPECT_EQ(count("Event “Nieuws”: staat klaar als volgende (zachte start)"), 1);
    EXPECT_EQ(rig.station->playerA().state(), DeckPlayer::State::playing);
    // Unlike a hard start, the song is neither faded nor stopped.
    EXPECT_FALSE(rig.station->playerA().isFading());
    EXPECT_NE(rig.station->playerB().state(), DeckPlayer::State::playing);
}

TEST_F(EventsOnAir, SoftStartWithNothingPlayingStartsAtOnce) {
    // Empties the player and the list but leaves the automatic mode of SetUp on. There is no song
    // to wait for, so the soft start has to begin by itself.
    rig.station->stopAndEject(rig.station->playerA());
    rig.station->setPlaylist({});
    news.start = Start::soft;
    scheduler->setEvents({news});
    tickUntil(at(14, 0, 0).addMSecs(50));
    ASSERT_TRUE(
        rig.settleUntil([&] { return rig.station->playerA().state() == DeckPlayer::State::playing; }));
    EXPECT_EQ(rig.station->playerA().item()->url.toLocalFile(), news.path);
    EXPECT_EQ(rig.station->playlist().size(), 1) << "the whole list";
}

TEST_F(EventsOnAir, OffAirAtTheMomentTakesOutThePreparedItem) {
    scheduler->setEvents({news});
    prepare();
    OnAir::shared().setIsOn(false);
    tickUntil(at(14, 0, 1));
    EXPECT_EQ(count("Event “Nieuws” overgeslagen: OFF AIR – het klaargezette item is uit de playlist gehaald"), 1);
    EXPECT_EQ(indexOf(news.path), -1) << "it must not air later";
    // The item must leave the player as well as the list, since a loaded deck could still be
    // started.
    EXPECT_FALSE(rig.station->playerB().item() && rig.station->playerB().item()->url.toLocalFile() == news.path);
    EXPECT_EQ(rig.station->playerA().state(), DeckPlayer::State::playing) << "the song plays on";

    // A prepared item that went on air before the moment stays where it is.
    news.time = 15 * 3600;
    news.path = rig.file("nieuws-vroeg", 1);
    scheduler->setEvents({news});
    // Back on air before 14:59:20, because nothing is prepared while off air.
    OnAir::shared().setIsOn(true);
    rig.clock.set(at(14, 59, 0));
    tickUntil(at(14, 59, 20).addMSecs(100));
    ASSERT_TRUE(rig.settleUntil([&] { return indexOf(news.path) >= 0; }));
    DeckPlayer& holder = rig.station->playerB();
    ASSERT_TRUE(rig.ready(holder));
    // Started by hand some 40 s early, so at 15:00 the item is already being heard and must not be
    // taken out.
    rig.station->start(holder, false, 0);
    OnAir::shared().setIsOn(false);
    tickUntil(at(15, 0, 1));
    // Only the short line matches. The longer one from the first half, about the item taken out,
    // is a different text to count.
    EXPECT_EQ(count("Event “Nieuws” overgeslagen: OFF AIR"), 1);
    EXPECT_EQ(indexOf(news.path), 1);
}

TEST_F(EventsOnAir, OffAirWhilePreparingMakesTheItemsAtTheMoment) {
    scheduler->setEvents({news});
    // Off air from 13:59:00 to 13:59:30 covers 13:59:20, when the preparation would have been
    // made. That chance is used up and does not return.
    OnAir::shared().setIsOn(false);
    tickUntil(at(13, 59, 30));
    OnAir::shared().setIsOn(true);
    tickUntil(at(13, 59, 59));
    // Gives a preparation begun by mistake the time to show itself.
    rig.settleUntil([] { return false; }, 100);
    EXPECT_EQ(indexOf(news.path), -1) << "not prepared again once ON AIR";
    tickUntil(at(14, 0, 0).addMSecs(50));
    // The item is only made at the moment, so the start follows as soon as it arrives.
    ASSERT_TRUE(
        rig.settleUntil([&] { return rig.station->playerB().state() == DeckPlayer::State::playing; }));
    EXPECT_EQ(count("Event “Nieuws”: harde start in B"), 1);
}

TEST_F(EventsOnAir, APreparationLaterThanItsMomentPlacesNothing) {
    // Created 0.05 s before its moment: the next tick fires it before the preparation's
    // item has come back from the factory.
    rig.clock.set(at(13, 59, 59).addMSecs(950));
    scheduler->setEvents({news});
    ticker();
    // No settling between the two ticks, so the item asked for by the first is still on its way
    // when the event fires.
    tickAt(at(14, 0, 0));
    ASSERT_TRUE(
        rig.settleUntil([&] { return rig.station->playerB().state() == DeckPlayer::State::playing; }));
    // By now the late item of the preparation has arrived as well. It must be discarded, or the
    // news would be listed twice.
    rig.settleUntil([] { return false; }, 300);
    EXPECT_EQ(countOf(news.path), 1);
    EXPECT_EQ(count("Event “Nieuws” klaargezet voor 14:00:00"), 0);
}

TEST_F(EventsOnAir, BothPlayersBusyLeavesTheItemsAsNext) {
    PlaylistItem second = rig.item("Tweede", 1);
    second.duration = 600;
    QList<PlaylistItem> list = rig.station->playlist();
    list.append(second);
    rig.station->setPlaylist(list);
    ASSERT_TRUE(rig.ready(rig.station->playerB()));
    rig.station->start(rig.station->playerB(), false, 0);
    // A paused player counts as busy: loading the news into it would throw out an item that is on
    // air.
    rig.station->playerB().pause();
    ASSERT_EQ(rig.station->playerB().state(), DeckPlayer::State::paused);
    scheduler->setEvents({news});
    tickUntil(at(13, 59, 20).addMSecs(100));
    ASSERT_TRUE(rig.settleUntil([&] { return indexOf(news.path) >= 0; }));
    tickUntil(at(14, 0, 1));
    EXPECT_EQ(
        count("Event “Nieuws”: kon niet vooraf geladen worden (beide players bezig); staat als volgende"), 1);
    // The paused song is still in its player; the news waits in the list instead.
    EXPECT_EQ(rig.station->playerB().item()->title, "Tweede");
}

TEST_F(EventsOnAir, APreparedItemThePresenterRemovedIsNotBroughtBack) {
    scheduler->setEvents({news});
    prepare();
    // Removes it by id, as a presenter would, after the scheduler has noted it as prepared.
    rig.station->remove({rig.station->playerB().item()->id});
    ASSERT_EQ(indexOf(news.path), -1);
    // The scheduler finds its item gone and takes that as a decision. It does not make the item
    // anew, and the song plays on without a fade.
    tickUntil(at(14, 0, 1));
    EXPECT_EQ(count("Event “Nieuws”: het klaargezette item staat niet meer klaar – niet gestart"), 1);
    // The item is absent for another reason than in the test with two busy players, and the log
    // must not mix them up.
    EXPECT_FALSE(lastLogContaining("beide players bezig"));
    EXPECT_EQ(indexOf(news.path), -1);
    EXPECT_FALSE(rig.station->playerA().isFading());
}

TEST_F(EventsOnAir, NothingToPlayNamesThePath) {
    const QString latin = TestEnvironment::home() + "/latin.m3u";
    writeBytes(latin, "#EXTINF:1,Caf\xe9\n/muziek/caf\xe9.mp3\n");
    // Both events are called P, so only the path in the line tells which of them found nothing.
    ScheduledEvent playlist = event(Kind::playlist, 14 * 3600, "P");
    playlist.path = latin;
    playlist.start = Start::soft;
    ScheduledEvent stream = event(Kind::stream, 14 * 3600, "P");
    stream.path = "HTTP://x";
    stream.start = Start::soft;
    scheduler->setEvents({playlist, stream});
    tickUntil(at(14, 0, 0).addMSecs(50));
    ASSERT_TRUE(rig.settleUntil([&] { return count("Event “P”: niets om te spelen (" + latin + ")") == 1; }));
    EXPECT_EQ(count("Event “P”: niets om te spelen (HTTP://x)"), 1);
    // A hard start that finds nothing when it prepares says so with the name as stored,
    // and again when it fires.
    ScheduledEvent missing = event(Kind::file, 15 * 3600, "");
    missing.path = TestEnvironment::home() + "/weg.wav";
    scheduler->setEvents({missing});
    rig.clock.set(at(14, 59, 0));
    tickUntil(at(14, 59, 20).addMSecs(100));
    ASSERT_TRUE(
        rig.settleUntil([&] { return count("Event “”: niets om te spelen (" + missing.path + ")") == 1; }));
    tickUntil(at(15, 0, 0).addMSecs(50));
    ASSERT_TRUE(rig.settleUntil([&] {
        return count("Event “Bestand spelen: weg.wav · hard”: niets om te spelen (" + missing.path + ")") ==
               1;
    }));
}

TEST_F(EventsOnAir, ATrafficReportWithNothingToSayLeavesTheReasonsToTheReport) {
    ScheduledEvent traffic = event(Kind::traffic, 14 * 3600, "Verkeer");
    scheduler->setEvents({traffic});
    tickUntil(at(14, 0, 1));
    // The report gets time to finish, so that a line that comes late is seen too.
    rig.settleUntil([] { return false; }, 200);
    // Only lines in the name of the event are forbidden; what the report logs about itself may be
    // there.
    for (const QString& line : linesSinceStart())
        EXPECT_FALSE(line.startsWith("Event “Verkeer”")) << line.toStdString();
    EXPECT_EQ(rig.station->playlist().size(), 1);
}
