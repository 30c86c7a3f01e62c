#include "Audio/Decks/DeckPlayer.h"

#include "Audio/Decks/DeckStreamNode.h"
#include "Audio/Streams/StreamSource.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/MainThread.h"
#include "Core/Product.h"
#include "Core/SerialQueue.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// One queue for all decks: opening a file (probing it, indexing its packets) never
// runs on the main thread or an audio thread.
SerialQueue& loadQueue() {
    static SerialQueue* queue = new SerialQueue(Product::bundleIdentifier + QStringLiteral(".load"));
    return *queue;
}

constexpr double restartMargin = 0.05; // a start this close to the end starts from cue-in
constexpr double smallestDelay = 0.0005;

} // namespace

DeckPlayer::DeckPlayer(QString name, OutputBus& bus)
    : deckName(std::move(name)), outputBus(bus), playerNode(std::make_shared<PlayerNode>()),
      gain(std::make_shared<EQNode>(0)), pitch(std::make_shared<TimePitchNode>()),
      faderNode(std::make_shared<MixerNode>()), timers(&RepeatingTimer::start) {
    OutputBus::allowLargeBuffers({playerNode.get(), faderNode.get(), gain.get(), pitch.get()});
    AudioEngine& engine = outputBus.engine();
    engine.attach(playerNode);
    engine.attach(faderNode);
    engine.attach(gain);
    engine.attach(pitch);
    // Settings first: a time-pitch unit that is bypassed from the start makes no
    // stretcher until an item needs one.
    applyItemSettings();
    connectChain(std::nullopt);
}

DeckPlayer::~DeckPlayer() {
    hardStop();
    // Nothing of this deck keeps rendering on the bus once it is gone.
    AudioEngine& engine = outputBus.engine();
    if (streamNode) engine.detach(*streamNode);
    engine.detach(*pitch);
    engine.detach(*gain);
    engine.detach(*faderNode);
    engine.detach(*playerNode);
}

// ---- derived values --------------------------------------------------------------

double DeckPlayer::uptime() { return Clock::elapsed(); }

int64_t DeckPlayer::wholeFrames(double seconds, double rate) {
    const double frames = seconds * rate;
    if (!std::isfinite(frames)) return frames > 0 ? INT64_MAX / 2 : 0;
    return int64_t(std::floor(frames + 1e-6));
}

double DeckPlayer::end() const { return loaded ? loaded->effectiveEnd() : 0; }

double DeckPlayer::cueOut() const { return end(); }

double DeckPlayer::speed() const {
    return loaded ? loaded->clampedSpeed() : 1.0;
}

bool DeckPlayer::isLoading() const { return loaded && !file && !loaded->isStream(); }

double DeckPlayer::airTime() const { return airBefore + (airStart ? uptime() - *airStart : 0.0); }

double DeckPlayer::fileRate() const { return file ? file->format.sampleRate : 0; }

// ---- published fields ------------------------------------------------------------

void DeckPlayer::setState(State value) {
    if (deckState == value) return;
    deckState = value;
    emit stateChanged();
}

void DeckPlayer::setPosition(double value) {
    if (publishedPosition == value) return;
    publishedPosition = value;
    emit positionChanged();
}

void DeckPlayer::setItem(std::optional<PlaylistItem> value) {
    loaded = std::move(value);
    emit itemChanged();
}

void DeckPlayer::setFading(bool value) {
    if (fading == value) return;
    fading = value;
    emit isFadingChanged();
}

void DeckPlayer::setIsPFL(bool value) {
    if (pfl == value) return;
    pfl = value;
    emit isPFLChanged();
}

void DeckPlayer::setTransitionTarget(std::optional<double> fileTime) {
    if (target == fileTime) return;
    target = fileTime;
    emit transitionTargetChanged();
}

// The player-node stage: volume × fade envelope, or the fade-out curve. A stream
// plays through its own source node, which carries the same stage.
void DeckPlayer::setNodeVolume(float value) {
    playerNode->setVolume(value);
    if (streamNode) streamNode->setVolume(value);
}

float DeckPlayer::nodeVolume() const { return playerNode->volume(); }

// ---- the chain -------------------------------------------------------------------

std::optional<AudioFormat> DeckPlayer::busFormat(const std::optional<AudioFormat>& source) const {
    AudioEngine& engine = outputBus.engine();
    double rate = 0;
    if (engine.isInManualRenderingMode()) rate = engine.manualRenderingFormat().sampleRate;
    else rate = outputBus.mixer()->renderFormat().sampleRate;
    if (!(rate > 0) && source) rate = source->sampleRate;
    if (!(rate > 0)) return std::nullopt;
    return AudioFormat{rate, 2};
}

void DeckPlayer::connectChain(std::optional<AudioFormat> format) {
    const std::optional<AudioFormat> bus = busFormat(format);
    // The engine hands the render the new wiring whole, by one pointer swap, so the
    // render never meets a half-connected chain and never waits for this thread:
    // the other decks of the bus (the jingle and preview buses carry several that
    // may be sounding while this one loads) lose nothing.
    AudioEngine& engine = outputBus.engine();
    const AudioEngine::EditBatch oneChange(engine);
    engine.disconnectNodeOutput(*playerNode);
    engine.disconnectNodeOutput(*faderNode);
    engine.disconnectNodeOutput(*gain);
    engine.disconnectNodeOutput(*pitch);
    engine.connect(*playerNode, *faderNode, 0, format);
    engine.connect(*faderNode, *gain, 0, bus);
    engine.connect(*gain, *pitch, 0, bus);
    engine.connect(*pitch, *outputBus.mixer(), bus);
}

// A rate converter reads ahead of what it gives out; after a stop, what it holds
// belongs to audio that is gone and would sound first at the next start. A new
// connection into the fader comes with a converter of its own, holding silence.
void DeckPlayer::renewConverter() {
    if (!chainFormat) return;
    const std::optional<AudioFormat> bus = busFormat(chainFormat);
    if (!bus || bus->sampleRate == chainFormat->sampleRate) return;
    outputBus.engine().connect(*playerNode, *faderNode, 0, chainFormat);
}

void DeckPlayer::applyItemSettings() {
    double dB = loaded && loaded->gainDB ? *loaded->gainDB : 0;
    if (!std::isfinite(dB)) dB = 0;
    dB = std::clamp(dB, -60.0, 24.0);
    gain->setGlobalGain(float(dB));
    gain->setBypass(dB == 0);
    const float rate = float(speed());
    pitch->setRate(rate);
    pitch->setBypass(rate == 1.0f);
    // Positions and completions upstream count the unit's look-ahead, which a new
    // rate changes.
    outputBus.engine().updateLatencies();
}

// ---- loading ---------------------------------------------------------------------

void DeckPlayer::prepareLoad() {
    hardStop();
    file.reset();
    whenLoaded.clear(); // not run
    airBefore = 0;
    cutShort = false;
}

std::error_code DeckPlayer::load(const PlaylistItem& newItem) {
    if (newItem.isStream()) {
        prepareLoad();
        setItem(newItem);
        if (title) {
            title.reset();
            emit streamTitleChanged();
        }
        if (streamFailure) {
            streamFailure.reset();
            emit streamErrorChanged();
        }
        applyItemSettings();
        setPosition(newItem.cueIn);
        setNodeVolume(level);
        setState(State::ready);
        ++loadToken;
        // The stream's own format is known once its first audio is decoded; its
        // source node is connected then (streamFormatKnown).
        return {};
    }

    const QString path = newItem.url.toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::make_error_code(std::errc::no_such_file_or_directory);

    prepareLoad();
    setItem(newItem);
    applyItemSettings();
    setPosition(newItem.cueIn);
    setNodeVolume(level);
    setState(State::ready);
    const int number = ++loadToken;
    const std::string native = QFile::encodeName(path).toStdString();
    std::weak_ptr<bool> living = alive;
    loadQueue().async([this, living, native, number, newItem] {
        AudioFileDecoder::OpenResult opened = AudioFileDecoder::open(native);
        std::optional<OpenedFile> result;
        if (opened.decoder) {
            OpenedFile f;
            f.format = opened.decoder->format();
            f.length = opened.decoder->length();
            f.decoder = std::move(opened.decoder);
            result = std::move(f);
        }
        MainThread::post([this, living, result = std::move(result), number, newItem]() mutable {
            if (living.expired()) return; // the deck is gone
            finishLoad(std::move(result), number, newItem);
        });
    });
    return {};
}

void DeckPlayer::finishLoad(std::optional<OpenedFile> opened, int number, const PlaylistItem& forItem) {
    if (number != loadToken || !loaded || loaded->id != forItem.id) return;
    if (opened) {
        file = std::move(opened);
        if (!chainFormat || !(*chainFormat == file->format)) {
            connectChain(file->format);
            chainFormat = file->format;
        }
        std::vector<std::function<void()>> actions;
        actions.swap(whenLoaded);
        for (auto& action : actions) action();
        return;
    }
    whenLoaded.clear();
    setItem(std::nullopt);
    setState(State::empty);
    if (onLoadFailed) onLoadFailed(*this, forItem);
}

void DeckPlayer::whenReady(std::function<void()> action) {
    if (isLoading()) whenLoaded.push_back(std::move(action));
    else action();
}

// ---- transport -------------------------------------------------------------------

bool DeckPlayer::busRuns() {
    if (offline) return outputBus.engine().isRunning();
    return outputBus.ensureRunning();
}

void DeckPlayer::openAirInterval() {
    if (!airStart && !pfl) airStart = uptime();
}

void DeckPlayer::closeAirInterval() {
    if (!airStart) return;
    airBefore += uptime() - *airStart;
    airStart.reset();
}

void DeckPlayer::play(double delay) {
    if (isLoading()) {
        std::weak_ptr<bool> living = alive;
        whenLoaded.push_back([this, living] {
            if (!living.expired()) play(0); // a play asked for while opening starts without delay
        });
        return;
    }
    if (!file && !(loaded && loaded->isStream())) return;
    switch (deckState) {
    case State::ready: {
        const double from = publishedPosition >= end() - restartMargin ? loaded->cueIn : publishedPosition;
        start(from, delay);
        break;
    }
    case State::paused:
        if (loaded->isStream()) {
            start(publishedPosition, 0);
            break;
        }
        if (!busRuns()) return;
        playerNode->play();
        anchorPosition = publishedPosition;
        anchorTime = uptime();
        openAirInterval();
        setState(State::playing);
        break;
    case State::empty:
    case State::playing:
        break;
    }
}

void DeckPlayer::start(double from, double delay) {
    if (loaded && loaded->isStream()) {
        startStream(*loaded, from);
        return;
    }
    if (!file || !loaded) return;
    hardStop(false); // the time-pitch unit starts afresh below, primed when it stretches
    if (!busRuns()) {
        pitch->reset();
        return;
    }
    const double r = file->format.sampleRate;
    const int64_t first = wholeFrames(std::max(from, 0.0), r);
    const int64_t last = std::min(file->length, wholeFrames(end(), r));
    const int64_t count = last - first;
    if (count < 1) {
        pitch->reset();
        setPosition(loaded->cueIn);
        setState(State::ready);
        return;
    }
    startFrame = first;
    renderBase.reset();
    setPosition(from);
    // The clock stands at `from` until the node starts, so the envelope is that of
    // the start point.
    anchorPosition = from;
    anchorTime = uptime();
    setNodeVolume(level * loaded->envelopeGain(livePosition()));
    const int current = token;
    leadFrames = 0;
    if (delay > smallestDelay) {
        // The delay is silence inside the node ahead of the file, so the first frame
        // sounds exactly `delay` after the node starts, whatever the host clock does.
        const uint32_t frames = uint32_t(std::min<int64_t>(wholeFrames(delay, r), UINT32_MAX));
        auto silence = std::make_shared<PCMBuffer>(file->format, frames);
        silence->setFrameLength(frames);
        for (uint32_t c = 0; c < file->format.channels; ++c)
            std::fill_n(silence->channelData(c), frames, 0.0f);
        playerNode->scheduleBuffer(std::move(silence));
        leadFrames = frames;
    }
    schedule(first, count, current, restartPitchFor(uint32_t(leadFrames)));
    if (looping) scheduleLoopSegment(current);
    playerNode->play();
    anchorPosition = from;
    anchorTime = uptime() + double(leadFrames) / r;
    openAirInterval();
    setState(State::playing);
}

void DeckPlayer::startStream(const PlaylistItem& forItem, double at) {
    hardStop();
    if (!busRuns()) return;
    startFrame = 0;
    setPosition(at);
    anchorPosition = at;
    anchorTime = uptime();
    setNodeVolume(level * forItem.envelopeGain(livePosition()));
    if (streamFailure) {
        streamFailure.reset();
        emit streamErrorChanged();
    }
    const int current = token;

    // Every start gets a new ring and a new source: a ring keeps the first format
    // it is given, and the old one may still hold audio of the previous connection.
    auto ring = std::make_shared<StreamRing>();
    stream = std::make_unique<StreamSource>(forItem.url, ring);
    std::weak_ptr<bool> living = alive;
    const QString itemTitle = forItem.title;
    stream->onError = [this, living, current, itemTitle](const QString& message) {
        if (living.expired() || current != token) return;
        streamFailure = message;
        emit streamErrorChanged();
        AppLog::shared().log(AppLog::Kind::error,
                             L("Stream \u201c") + itemTitle + QStringLiteral("\u201d: ") + message);
    };
    stream->onTitle = [this, living, current](const QString& text) {
        if (living.expired() || current != token) return;
        if (title == text) return;
        title = text;
        emit streamTitleChanged();
    };
    stream->onFormat = [this, living, current](AudioFormat format) {
        if (living.expired() || current != token) return;
        streamFormatKnown(format, current);
    };
    streamNode = std::make_shared<DeckStreamNode>(ring);
    OutputBus::allowLargeBuffers({streamNode.get()});
    streamNode->setVolume(playerNode->volume());
    if (StreamSource::isPlaylistAddress(forItem.url)) stream->resolvePlaylist();
    else stream->connect(forItem.url);
    playerNode->play();
    openAirInterval();
    setState(State::playing);
}

// The stream's first audio is decoded: its source node goes into the fader in the
// stream's own format, beside the (silent) player node.
void DeckPlayer::streamFormatKnown(AudioFormat format, int current) {
    if (!streamNode || current != token) return;
    AudioEngine& engine = outputBus.engine();
    if (!engine.isAttached(*streamNode)) engine.attach(streamNode);
    engine.connect(*streamNode, *faderNode, 1, format);
}

void DeckPlayer::detachStreamNode() {
    if (!streamNode) return;
    if (outputBus.engine().isAttached(*streamNode)) outputBus.engine().detach(*streamNode);
    streamNode.reset();
}

void DeckPlayer::pause() {
    if (deckState != State::playing) return;
    updatePosition();
    if (deckState != State::playing) return; // the step found the end
    setPosition(livePosition());
    if (loaded && loaded->isStream()) {
        if (stream) stream->stop();
        stream.reset();
        detachStreamNode();
        playerNode->stop();
    } else {
        playerNode->pause();
    }
    closeAirInterval();
    setState(State::paused);
}

void DeckPlayer::stop() {
    if (isLoading()) {
        whenLoaded.clear();
        setPosition(loaded->cueIn);
        return;
    }
    if (!file && !(loaded && loaded->isStream())) return;
    hardStop();
    setPosition(loaded ? loaded->cueIn : 0);
    setState(State::ready);
}

void DeckPlayer::eject() {
    hardStop();
    ++loadToken;
    whenLoaded.clear();
    airBefore = 0;
    file.reset();
    setItem(std::nullopt);
    setPosition(0);
    setState(State::empty);
}

void DeckPlayer::seek(double fileTime) {
    const double cueIn = loaded ? loaded->cueIn : 0;
    const double clamped = std::clamp(fileTime, cueIn, std::max(cueIn, end() - restartMargin));
    if (isLoading()) {
        setPosition(clamped);
        return;
    }
    if (!file) return; // streams cannot seek
    if (deckState == State::playing) {
        start(clamped, 0);
        return;
    }
    hardStop();
    setPosition(clamped);
    setState(State::ready);
}

void DeckPlayer::carryOver() {
    if (deckState == State::paused) {
        const double at = publishedPosition;
        hardStop();
        setPosition(at);
        setState(State::ready);
    } else if (deckState == State::playing) {
        start(loaded ? estimate(*loaded, uptime()) : publishedPosition, 0);
    }
}

// A time-pitched start has its stretch primed by the file reader with what the
// unit will be given: the file's first frames at the start's level.
std::shared_ptr<StretchPrimer> DeckPlayer::restartPitchFor(uint32_t lead) {
    if (pitch->bypass()) {
        pitch->reset();
        return nullptr;
    }
    StretchPrimer::Start start;
    start.fileRate = file->format.sampleRate;
    start.leadFrames = lead;
    const float itemGain = gain->bypass() ? 1.0f : std::pow(10.0f, gain->globalGain() / 20.0f);
    start.gain = nodeVolume() * faderNode->outputVolume() * itemGain;
    return pitch->restartPrimed(start);
}

void DeckPlayer::hardStop(bool restartsPitch) {
    closeAirInterval();
    ++token;
    pendingSegments = 0;
    pastEndSince.reset();
    renderBase.reset();
    leadFrames = 0;
    if (stream) stream->stop();
    stream.reset();
    detachStreamNode();
    fadeTimer.reset();
    setFading(false);
    playerNode->stop();
    renewConverter();
    if (restartsPitch) pitch->reset();
    setNodeVolume(level);
}

void DeckPlayer::finish(bool atEnd) {
    endReached = atEnd;
    hardStop();
    setPosition(loaded ? loaded->cueIn : 0);
    setState(file || (loaded && loaded->isStream()) ? State::ready : State::empty);
    if (onFinished) onFinished(*this);
}

} // namespace vorn
