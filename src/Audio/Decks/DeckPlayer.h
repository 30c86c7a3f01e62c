#pragma once

#include "Audio/Engine/AudioFileDecoder.h"
#include "Audio/Engine/EQNode.h"
#include "Audio/Engine/MixerNode.h"
#include "Audio/Engine/PlayerNode.h"
#include "Audio/Engine/TimePitchNode.h"
#include "Audio/Buses/OutputBus.h"
#include "Audio/RepeatingTimer.h"
#include "Core/PlaylistItem.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace vorn {

class DeckStreamNode;
class StreamSource;

// One player of playlist items (audio files and internet streams) on one output
// bus: the main players, the carts, every jingle pad, preview and PFL. Its chain in
// the bus engine is player node → fader (source format to bus format, duck level)
// → gain unit (item gain) → time-pitch (item speed) → the bus mixer.
//
// Main thread only: every operation, published change and callback to the owner.
// Files open on the shared deck loading queue; segment completions and stream
// texts are handed to the main thread, and every result carries the generation
// (load, play or fade token) it was started under, so stale ones do nothing.
class DeckPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { empty, ready, playing, paused };
    struct LiveProgress {
        double value = 0;     // 0…1
        double perSecond = 0; // change of value per second while playing
        bool operator==(const LiveProgress&) const = default;
    };
    struct TimerTexts {
        QString up;
        QString down;
    };

    DeckPlayer(QString name, OutputBus& bus);
    ~DeckPlayer() override;

    // ---- 2.110: data, loading, transport -------------------------------------
    const QUuid& id() const { return deckID; }
    const QString& name() const { return deckName; }
    OutputBus& bus() const { return outputBus; }
    PlayerNode& node() const { return *playerNode; }
    MixerNode& fader() const { return *faderNode; }
    EQNode& gainUnit() const { return *gain; }
    TimePitchNode& timePitch() const { return *pitch; }

    const std::optional<PlaylistItem>& item() const { return loaded; }
    State state() const { return deckState; }
    double position() const { return publishedPosition; }
    bool isFading() const { return fading; }
    bool isPFL() const { return pfl; }
    void setIsPFL(bool value);
    bool loop() const { return looping; }
    void setLoop(bool value);
    float volume() const { return level; }
    void setVolume(float value);
    float duckTarget() const { return duckLevel; }
    const std::optional<QString>& streamTitle() const { return title; }
    const std::optional<QString>& streamError() const { return streamFailure; }
    std::optional<double> transitionTarget() const { return target; }
    void setTransitionTarget(std::optional<double> fileTime);
    double airAccumulated() const { return airBefore; }
    std::optional<double> airSince() const { return airStart; }
    bool finishedAtEnd() const { return endReached; }

    std::function<void(DeckPlayer&)> onFinished;
    std::function<void(DeckPlayer&, const PlaylistItem&)> onLoadFailed;

    // The end of the item in file seconds (its cue-out), 0 without an item.
    double cueOut() const;
    bool isLoading() const;
    bool isActive() const { return deckState == State::playing || deckState == State::paused; }
    double airTime() const;

    // Fails (with no such file) when a file item's file does not exist; the deck is
    // then left exactly as it was.
    std::error_code load(const PlaylistItem& item);
    void play(double delay = 0);
    void pause();
    void stop();
    void eject();
    void seek(double fileTime);
    void whenReady(std::function<void()> action);
    // After the bus was routed again: a playing deck restarts at once from the
    // position its item has reached, a paused one waits ready where it stood. No
    // state change is published for a playing deck; empty and ready decks stay.
    void carryOver();

    // ---- 2.111: fades, ducking, live updates ---------------------------------
    void fadeOutAndFinish(double seconds);
    void setDuck(float level);
    void updateLevelAndSpeed(std::optional<double> gainDB, std::optional<double> speed);
    void updateMarkers(const PlaylistItem& item);
    // Only the link flag of the held item (the playlist's link toggle): nothing is
    // reloaded or re-applied, so a deck about to start stays ready.
    void updateLink(const QUuid& itemID, std::optional<bool> linkNext);

    // ---- 2.113: position, segments, end of item ------------------------------
    double livePosition() const;
    std::optional<double> renderedFilePosition() const;
    void updatePosition();
    double remaining() const;
    double remainingToNext() const;
    double elapsed() const;
    double progress() const;
    LiveProgress liveProgress() const;
    TimerTexts timerTexts() const;

    // Where the fade and duck timers come from; tests tick them by hand.
    void setTimerFactory(RepeatingTimer::Factory factory) { timers = std::move(factory); }
    // The owner pulls the bus engine itself (an offline render): the deck then plays
    // on a running engine without a hardware unit.
    void setRendersOffline(bool value) { offline = value; }
    // Seconds of the item's speed clamped to 0.5…2 (1 without an item or speed).
    double speed() const;

signals:
    void itemChanged();
    void stateChanged();
    void positionChanged();
    void isFadingChanged();
    void isPFLChanged();
    void loopChanged();
    void volumeChanged();
    void streamTitleChanged();
    void streamErrorChanged();
    void transitionTargetChanged();

private:
    struct OpenedFile {
        std::shared_ptr<AudioFileDecoder> decoder;
        AudioFormat format;
        int64_t length = 0;
    };

    // 2.110
    std::optional<AudioFormat> busFormat(const std::optional<AudioFormat>& source) const;
    void connectChain(std::optional<AudioFormat> format);
    void renewConverter();
    void applyItemSettings();
    void finishLoad(std::optional<OpenedFile> file, int token, const PlaylistItem& item);
    void prepareLoad();
    // `restartsPitch` false: the caller starts the time-pitch unit afresh itself.
    void hardStop(bool restartsPitch = true);
    void start(double from, double delay);
    void startStream(const PlaylistItem& item, double at);
    std::shared_ptr<StretchPrimer> restartPitchFor(uint32_t leadFrames);
    void finish(bool atEnd);
    bool busRuns();
    void openAirInterval();
    void closeAirInterval();
    void setState(State value);
    void setPosition(double value);
    void setItem(std::optional<PlaylistItem> value);
    void setNodeVolume(float value);
    float nodeVolume() const;
    void setFading(bool value);
    void streamFormatKnown(AudioFormat format, int token);
    void detachStreamNode();

    // 2.111
    void fadeTick();
    void duckTick();
    void reanchor();

    // 2.113
    double end() const;
    double estimate(const PlaylistItem& item, double at) const;
    void schedule(int64_t from, int64_t count, int token, std::shared_ptr<StretchPrimer> primer = {});
    void segmentDone(int token);
    void scheduleLoopSegment(int token);
    std::optional<double> renderedPosition(const PlaylistItem& item, double expected) const;
    // The reader met the end of a file cut short while loaded: the item ends there,
    // as a shorter item would, and the owner's transition counts from that end.
    void shortenToRealEnd();
    double fileRate() const;

    static double uptime();
    // Whole frames of a time in file seconds. A time that is a whole number of
    // frames (an item length the decoder counted, a marker placed on a frame) keeps
    // its last frame, which plain truncation of the product can lose to rounding.
    static int64_t wholeFrames(double seconds, double rate);

    QUuid deckID = QUuid::createUuid();
    QString deckName;
    OutputBus& outputBus;
    std::shared_ptr<PlayerNode> playerNode;
    std::shared_ptr<EQNode> gain;
    std::shared_ptr<TimePitchNode> pitch;
    std::shared_ptr<MixerNode> faderNode;
    std::optional<PlaylistItem> loaded;
    State deckState = State::empty;
    double publishedPosition = 0;
    bool fading = false;
    bool pfl = false;
    bool looping = false;
    float level = 1.0f;
    float duckLevel = 1.0f;
    RepeatingTimer::Handle duckTimer;
    int loadToken = 0;
    std::vector<std::function<void()>> whenLoaded;
    std::optional<QString> title;
    std::optional<QString> streamFailure;
    std::unique_ptr<StreamSource> stream;
    std::shared_ptr<DeckStreamNode> streamNode; // attached while a stream plays
    std::optional<OpenedFile> file;
    int64_t startFrame = 0;
    int token = 0;
    int pendingSegments = 0;
    RepeatingTimer::Handle fadeTimer;
    std::optional<AudioFormat> chainFormat;
    double anchorPosition = 0;
    double anchorTime = 0;
    double airBefore = 0;
    std::optional<double> airStart;
    std::optional<double> pastEndSince;
    mutable std::optional<int64_t> renderBase; // calibrated by the first read after a start
    int64_t leadFrames = 0;
    std::optional<double> target;
    float fadeStartVolume = 1.0f;
    int fadeSteps = 1;
    int fadeStep = 0;
    int fadeToken = 0;
    double fadeInterval = 0.03;
    double fadeStartTime = 0;
    bool endReached = false;
    bool cutShort = false; // the file of this load ended before its length
    // The duck ramp.
    float duckFrom = 1.0f;
    int duckStep = 0;

    RepeatingTimer::Factory timers;
    bool offline = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true); // for results that outlive the deck
};

} // namespace vorn
