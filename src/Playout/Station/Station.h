#pragma once

#include "Audio/Buses/BusID.h"
#include "Audio/Buses/BusRoute.h"
#include "Audio/Decks/DeckPlayer.h"
#include "Audio/Buses/OutputBus.h"
#include "Audio/Buses/PFLTarget.h"
#include "Audio/RepeatingTimer.h"
#include "Core/ChangeNotifier.h"
#include "Core/PlaylistItem.h"
#include "Core/ProcessActivity.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/ScheduledTrack.h"
#include "Playout/Station/PlaylistChanges.h"
#include "Playout/Station/OwedHistoryRow.h"
#include "Core/SerialQueue.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace vorn {

// The hub of playout: the running playlist, players A and B, the carts, preview
// and PFL, one output bus per BusID, the automation settings and the two change
// signals. Main thread only: every operation, every published change, every
// callback of its decks and buses. Callbacks, timers and delayed work it installs
// hold the station through a liveness token and do nothing once it is gone.
class Station : public QObject {
    Q_OBJECT
public:
    // How a station is built. The application uses the defaults; tests render the
    // buses themselves and run the timers on a simulated clock.
    struct Options {
        // Buses render on demand through their engines (no hardware units, no
        // routes applied): the owner pulls the engines.
        bool offline = false;
        // Where the tick, the device watch, the decks' fade and duck timers and the
        // station's delayed work come from; empty: precise main-thread timers.
        RepeatingTimer::Factory timers;
        // The one-time tag re-read after an upgrade of the tag reader; empty: the
        // playlist's items are made again, then the library re-reads every stored file.
        std::function<void()> rereadTags;
        // Whether to start safe; empty: Alt held at launch or VORN_SAFE_START=1.
        std::function<bool()> safeStartAsked;
        // The modal alert of a safe start; empty: a message box.
        std::function<void()> safeStartAlert;
        // The time one main-thread turn may spend applying the results of a tag re-read
        // (at least one result a turn).
        std::chrono::nanoseconds rereadTurn = std::chrono::microseconds(1500);
    };

    // The stored keys of the station's own settings.
    struct Keys {
        static inline const QString crossfade = QStringLiteral("crossfade");
        static inline const QString warningTime = QStringLiteral("warningTime");
        static inline const QString fadeOnNext = QStringLiteral("fadeOnNext");
        static inline const QString fadeManual = QStringLiteral("fadeManual");
        static inline const QString cartCount = QStringLiteral("cartCount");
        static inline const QString jinglesEnabled = QStringLiteral("jingles.enabled");
        static inline const QString routes = QStringLiteral("routes");
        static inline const QString pflTargets = QStringLiteral("pflTargets");
        static inline const QString tagReaderVersion = QStringLiteral("tagReaderVersion");
        static inline const QString duckDB = QStringLiteral("vt.duckDB");
    };
    static constexpr int currentTagReaderVersion = 2;
    static constexpr int tickMilliseconds = 40;
    static constexpr int deviceWatchMilliseconds = 3000;

    static Station& shared();
    Station();
    explicit Station(Options options);
    ~Station() override;
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // ---- the object and its settings ------------------------------------------
    const QList<PlaylistItem>& playlist() const { return items; }
    // Replaces the whole playlist in one step (opening a list, restoring the state)
    // and refills the idle main decks.
    void setPlaylist(QList<PlaylistItem> list);
    PlaylistChanges& playlistChanges() { return playlistSignal; }
    ChangeNotifier& statusChanges() { return statusSignal; }

    bool autoMode() const { return automatic; }
    void setAutoMode(bool value);
    double crossfade() const { return crossfadeSeconds; }
    void setCrossfade(double seconds);
    double warningTime() const { return warningSeconds; }
    void setWarningTime(double seconds);
    double fadeOnNext() const { return fadeOnNextSeconds; }
    void setFadeOnNext(double seconds);
    double fadeManual() const { return fadeManualSeconds; }
    void setFadeManual(double seconds);
    const QMap<BusID, BusRoute>& routes() const { return routeTable; }
    const QMap<BusID, QString>& busErrors() const { return errorTable; }
    const std::optional<QString>& nextPlayerName() const { return nextName; }
    OutputBus& bus(BusID id) const { return *buses.at(id); }
    DeckPlayer& playerA() const { return *deckA; }
    DeckPlayer& playerB() const { return *deckB; }
    DeckPlayer& cart(int number) const { return *cartDecks.at(size_t(number - 1)); } // 1…4
    std::vector<DeckPlayer*> carts() const;
    DeckPlayer& preview() const { return *previewDeck; }
    DeckPlayer& pflPlayer() const { return *pflDeck; }
    DeckPlayer* pflSource() const { return pflSourceDeck; }
    const QMap<BusID, PFLTarget>& pflTargets() const { return pflTargetTable; }
    DeckPlayer& previewNext() const { return *previewNextDeck; }
    int cartCount() const { return shownCarts; }
    void setCartCount(int count);
    bool jinglesEnabled() const { return jinglesOn; }
    void setJinglesEnabled(bool value);
    const QSet<QUuid>& autoTriggered() const { return triggered; }
    std::optional<double> previewTransitionAt() const { return previewTransition; }
    void setPreviewTransitionAt(std::optional<double> fileTime) { previewTransition = fileTime; }
    int openEditors() const { return editorCount; }
    void setOpenEditors(int count);
    bool safeStart() const { return safe; }
    static const std::vector<BusID>& cartBuses();

    // ---- output routes and the device watch -------------------------------------
    static QMap<BusID, BusRoute> defaultRoutes();
    static QMap<BusID, BusRoute> loadRoutes();
    static void saveRoutes(const QMap<BusID, BusRoute>& routes);
    void setRoute(const BusRoute& route, BusID bus);
    void reapply(BusID bus);
    void refreshBusErrors();
    void startDeviceWatch();
    void checkDevices();
    std::vector<DeckPlayer*> decks(BusID bus) const;

    // ---- the automation tick -------------------------------------------------------
    void tick();
    static double transitionPoint(const PlaylistItem& item, double crossfade);
    static std::optional<double> transitionWait(const DeckPlayer& deck, double point, double lead);
    DeckPlayer* nextReadyPlayer() const;
    bool isLinked(const QUuid& id) const;
    // An item loaded ahead for a start at a set moment (a timed event's hard start):
    // the automation does not start it before then; the presenter still can.
    void holdForTimedStart(const QUuid& itemID, bool hold);

    // ---- deck starts, ends and airing ---------------------------------------------
    void load(const QUuid& itemID, DeckPlayer& deck);
    void start(DeckPlayer& deck, bool fadeOther, double delay);
    void fadeOut(DeckPlayer& deck);
    void stopAndEject(DeckPlayer& deck);
    void setStatus(const QUuid& id, PlaylistItem::Status status);
    void loadIdleDecks();
    void applyIntro(const QString& path, std::optional<double> introEnd);
    bool isAnythingPlaying() const;
    // The aired threshold of an item: min(10 s, 0.8 × its air length); nothing for
    // an item whose air length is no finite number (it can never count as aired).
    static std::optional<double> airedThreshold(const PlaylistItem& item);

    // ---- carts, pre-fade listening and the jingle bank ------------------------------
    JingleBank& jingles() const { return *bank; }
    // Reads the file into an item in the background and loads it into the cart,
    // unless the cart sounds (before or after the read).
    void loadCart(DeckPlayer& deck, const QUrl& url);
    void chooseCartFile(DeckPlayer& deck);
    // The open panels' filter for audio files: "Audiobestanden (*.aac *.aif …)".
    static QString audioFileFilter();
    void fadeOutCarts();
    std::optional<BusID> busID(const DeckPlayer& deck) const;
    void togglePFL(DeckPlayer& deck);
    void stopPFL();
    void setPFLTarget(PFLTarget target, BusID bus);
    // The end handler of cart and pad decks: true when the deck was on its own-output PFL.
    bool endPFLIfNeeded(DeckPlayer& deck);
    void movePFLToPFLOutput(DeckPlayer& deck);
    // ---- playlist editing, item marks and stream items ---------------------------
    // Adds the audio files of the URLs (folders expanded) at the index, clamped to
    // the list when they are ready; none: at the end. The files are read off the
    // main thread, one after another; the playlist changes once. The completion, when
    // given, runs once on the main thread with the number of items inserted (also 0).
    void insert(const QList<QUrl>& urls, std::optional<int> at, std::function<void(int inserted)> completion = {});
    // A drop on the playlist: its file URLs, unless it is the list's own row drag.
    void insert(const QMimeData& providers, std::optional<int> at);
    // Made items as the next to play, in one block: right after the last playing item,
    // else after the last played one, else at the top. Signals and saves also for an
    // empty list. `startWhenSilent` false: the caller starts them itself (a timed
    // event, at its moment).
    void insertAsNext(const QList<PlaylistItem>& made, bool startWhenSilent = true);
    // The local file URLs of dropped data ("text/uri-list"), handed to the
    // completion later on the main thread. The data is read at once: a drop's data
    // does not outlive its event.
    static void urls(const QMimeData& from, std::function<void(QList<QUrl>)> completion);
    void addFromLibrary(const QList<QUrl>& urls, bool asNext);
    // The data of a row dragged out of the playlist; the caller (the drag) owns it.
    QMimeData* dragProvider(const PlaylistItem& item);
    void move(const QSet<int>& from, int to);
    void remove(const QSet<QUuid>& ids);
    void toggleLink(const QSet<QUuid>& ids);
    struct PlaylistDrag {
        QUrl url;
        QDateTime at;
    };
    const std::optional<PlaylistDrag>& playlistDrag() const { return lastRowDrag; }

    void markPending(const QSet<QUuid>& ids);
    void markPlayed(const QSet<QUuid>& ids);
    void resetPlayed();
    void removePlayed();
    double remainingTotal() const;
    // What is still to play, in playlist order: the playing item at offset 0 with its
    // time left, then the loaded items (and the pending ones when asked) back to back;
    // `end` is when the last of them ends, in seconds from now.
    struct PlannedTracks {
        QList<ScheduledTrack> tracks;
        double end = 0;
    };
    PlannedTracks plannedTracks(bool includePending) const;
    std::optional<PlaylistItem> itemAfter(const QUuid& id) const;
    std::optional<PlaylistItem> transitionPartner(const QUuid& id) const;
    void updateItem(const PlaylistItem& item);

    // What the stream dialog hands back on "Toevoegen": its three fields as typed
    // and the favourite check box.
    struct StreamDialogAnswer {
        QString address;
        QString name;
        QString minutes;
        bool saveFavorite = true;
    };
    // Shows the stream dialog modally; nothing when it was cancelled. The views
    // install it at start-up (the station knows no window).
    using StreamDialog = std::function<std::optional<StreamDialogAnswer>()>;
    void setStreamDialog(StreamDialog dialog) { streamDialog = std::move(dialog); }
    void addStreamWithDialog();
    // The dialog's confirmation: false (nothing added or saved) when the address
    // is not an http or https address.
    bool addStreamFromDialog(const StreamDialogAnswer& answer);
    void addStream(const QUrl& url, const QString& title, double minutes, std::optional<int> at);
    void updateStream(const QUuid& id, const QString& title, double minutes, double fadeOut);
    // ---- voice-track placement and tag re-reading ----------------------------------
    // Makes an item of the recorded file, normalises it and places it directly after
    // the item `after`, with the recorded transitions as start-next markers. Returns
    // at once; the outcome shows in the playlist and the log.
    void insertVoiceTrack(const QUrl& url, QUuid after, std::optional<double> outroAt,
                          std::optional<double> nextAt, QString title);
    // The normalisation gain of a take measured at `lufs` with sample peak `peakDB`;
    // nothing when it counts as not measurable (a silent take gives no finite loudness).
    static std::optional<double> voiceTrackGain(double lufs, double peakDB);
    // Rebuilds the selected items (all when absent) from their files, keeping their
    // id, and the status, link and voice-track placement they have when the results
    // come in. Returns at once.
    void rereadTags(const std::optional<QSet<QUuid>>& ids);
    // The library's request after a tag edit or an analysis: the items of these files.
    void rereadTagsOfFiles(const QStringList& paths);
    // ---- playlist files and the saved state -------------------------------------------
    struct CartConfig; // Playout/SavedState.h
    struct SavedState; // Playout/SavedState.h
    // The open and save panels are window-modal on the active window and act when
    // they are accepted; a cancelled panel changes nothing.
    void addFilesWithPanel();
    void openPlaylistWithPanel();
    // An m3u or m3u8 list (by extension, any case) or the own JSON list. A file that
    // cannot be read or decoded changes nothing and reports nothing.
    void openPlaylist(const QUrl& url);
    void savePlaylistWithPanel();
    // The own list of the playlist as it stands, written to a local file: encoded
    // and written on the save queue, so a long list never holds up the main thread.
    // A failed write is dropped like a cancelled panel; the file it replaces stays.
    void savePlaylist(const QUrl& url);
    // Empties the playlist except the items that play or pause on A or B.
    void clearPlaylist();
    // The debounced save of the state 1 s after the last call (StationState.cpp);
    // ignored while the state is being restored.
    void scheduleSave();
    // Takes the snapshot now and queues its write; does not wait for it.
    void saveNow();
    // Returns when every write queued before it has finished (the quit path).
    static void flushSave();
    // Returns when the history rows handed to the track database so far have been
    // written there or found there (the quit path, after flushSave).
    static void flushHistory();
    // "state.json" in the application-support folder, created when missing.
    static QUrl stateURL();

signals:
    void autoModeChanged();
    void crossfadeChanged();
    void warningTimeChanged();
    void fadeOnNextChanged();
    void fadeManualChanged();
    void routesChanged();
    void busErrorsChanged();
    void pflTargetsChanged();
    void cartCountChanged();
    void jinglesEnabledChanged();
    void openEditorsChanged();

private:
    // Station.cpp: the start and the shared helpers.
    void createBuses();
    void createDecks();
    void readSettings();
    void applyRoutesAtStart();
    void installDeckCallbacks();
    void readPFLTargets();
    void scheduleTagReread();
    void rereadAfterUpgrade();
    RepeatingTimer::Handle startTimer(int milliseconds, std::function<void()> tick);
    // Runs `task` once after `seconds` on the main thread, unless the handle is dropped first.
    RepeatingTimer::Handle after(double seconds, std::function<void()> task);
    // Runs `task` once after `seconds`; work that no one cancels.
    void runLater(double seconds, std::function<void()> task);
    RepeatingTimer::Handle once(double seconds, std::function<void()> task, std::shared_ptr<bool> fired);
    static bool safeStartRequested();
    void showSafeStartAlert();

    // The station's writes (the saved state and what follows it, playlists saved as)
    // run here, one at a time, in the order they were asked for.
    static SerialQueue& saveQueue();
    // The save of a change that must survive a crash (an air start, an item aired):
    // written at the end of this main-thread turn, not after the debounce.
    // `afterTheWrite` runs on the save queue once that state is written.
    void saveAtOnce(std::function<void()> afterTheWrite = {});
    void restoreState();  // the saved state at start
    std::vector<DeckPlayer*> jingleDecks() const; // the pad decks of the jingle bank (StationCarts.cpp)

    // StationTick.cpp
    void fireTransition(DeckPlayer& deck, DeckPlayer& partner);
    void updateTransitionTarget(DeckPlayer& deck);
    void runTransitionPreview();
    void duckUnderVoiceTrack();

    // StationAiring.cpp
    void mainPlayerFinished(DeckPlayer& deck);
    // A start that left the main deck short of playing.
    void notSounding(DeckPlayer& deck, const PlaylistItem& item, bool fadeOther);
    // Empties a main deck, ending the pre-fade listening of its item first.
    void ejectDeck(DeckPlayer& deck);
    void markAired(const PlaylistItem& item, DeckPlayer& deck);
    // StationHistory.cpp: an aired item's history row is owed until the track
    // database holds it; it goes into the database only once the state that owes it
    // is on disk, and leaves the state once the database is found to hold it.
    void oweHistory(OwedHistoryRow row);
    void settleOwedHistory(const QList<OwedHistoryRow>& rows);
    void historyWritten(const QUuid& rowID);
    static SerialQueue& historyQueue();
    void startNextIfIdle();
    // The next ready player the automation may start: none held for a timed start.
    DeckPlayer* nextAutomaticPlayer() const;
    bool isHeldForTimedStart(const DeckPlayer& deck) const;
    // New items in a silent automatic station ON AIR: the next one starts, as the
    // automation would have started it had it been there.
    void startWhenSilent();
    void stoppedAllCheck();
    DeckPlayer& otherMainDeck(const DeckPlayer& deck) const;
    bool isMainDeck(const DeckPlayer& deck) const;
    int indexOf(const QUuid& id) const;

    Options options;
    bool singleShots = false; // delayed work on Qt single shots (no injected timers)
    QList<PlaylistItem> items;
    PlaylistChanges playlistSignal;
    ChangeNotifier statusSignal;
    bool automatic = false;
    double crossfadeSeconds = 0;
    double warningSeconds = 10;
    double fadeOnNextSeconds = 2;
    double fadeManualSeconds = 3;
    QMap<BusID, BusRoute> routeTable;
    QMap<BusID, QString> errorTable;
    std::optional<QString> nextName;
    std::map<BusID, std::unique_ptr<OutputBus>> buses;
    std::unique_ptr<DeckPlayer> deckA;
    std::unique_ptr<DeckPlayer> deckB;
    std::vector<std::unique_ptr<DeckPlayer>> cartDecks;
    std::unique_ptr<JingleBank> bank; // on the jingles bus
    std::unique_ptr<DeckPlayer> previewDeck;
    std::unique_ptr<DeckPlayer> pflDeck;
    DeckPlayer* pflSourceDeck = nullptr;
    QMap<BusID, PFLTarget> pflTargetTable;
    std::unique_ptr<DeckPlayer> previewNextDeck;
    int shownCarts = 2;
    bool jinglesOn = true;
    RepeatingTimer::Handle timer;
    QSet<QUuid> triggered;
    QSet<QUuid> timedStarts; // items held for a start at a set moment
    RepeatingTimer::Handle gapWork;
    const DeckPlayer* startingDeck = nullptr; // its start waits for its file to open
    RepeatingTimer::Handle saveWork;
    std::unique_ptr<ProcessActivity> activity; // no idle sleep while the station lives
    bool restoring = false;
    std::optional<double> previewTransition;
    int editorCount = 0;
    RepeatingTimer::Handle deviceWatch;
    bool safe = false;

    struct Work {
        std::shared_ptr<bool> fired;
        RepeatingTimer::Handle timer;
    };
    std::vector<Work> pendingWork;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // ---- carts, pre-fade listening and the jingle bank (StationCarts.cpp) ----
    void installJingleCallbacks();
    void padWillPlay(DeckPlayer& deck);
    void endPFLSteps(); // steps 2 to 4 of stopPFL, also the switch-off of togglePFL
    void playPFLCopy(const PlaylistItem& item, double position);
    void prepareDeck(DeckPlayer& deck) const;
    // ---- playlist editing, item marks and stream items ----
    void insertMade(QList<PlaylistItem> made, std::optional<int> at, bool startWhenSilent = true);
    std::optional<PlaylistDrag> lastRowDrag;
    StreamDialog streamDialog;
    // ---- voice-track placement and tag re-reading ----
    void placeVoiceTrack(const PlaylistItem& voiceTrack, const QUuid& after, std::optional<double> outroAt);
    struct RereadBatch;
    void applyReread(const std::shared_ptr<RereadBatch>& batch);
    // Gives a fresh item for the entry at `index` what only the playlist holds of it.
    void keepWhatThePlaylistHolds(PlaylistItem& fresh, int index) const;
    void connectLibraryReread();
    // Items are made from files here, one after another, off the main thread.
    SerialQueue itemWork{QStringLiteral("Vorn station items")};
    // ---- playlist files and the saved state ----
    // StationFiles.cpp
    void readOwnList(const QString& path);
    void readM3UList(const QString& path);
    // StationState.cpp
    SavedState snapshot() const;
    void applyCarts(const SavedState& state);
    // The jingle bank's share of the state: its pages for the snapshot, and the
    // restore of its pages at start.
    void takeJinglePages(SavedState& state) const;
    void restoreJinglePages(const SavedState& state);
    // An undecodable state file found at start: moved aside at once, or by the first
    // save that can, before anything replaces it. Set at the restore, then read and
    // cleared on the save queue only.
    std::shared_ptr<bool> unreadableStateFound = std::make_shared<bool>(false);
    // Whether the station's first write, which clears what killed writes left, is
    // still to come; read and cleared on the save queue only.
    std::shared_ptr<bool> firstWriteToCome = std::make_shared<bool>(true);
    bool atOnceAsked = false;
    QList<OwedHistoryRow> owedHistory; // in the order the items aired
    std::vector<std::function<void()>> afterSaving;
};

} // namespace vorn
