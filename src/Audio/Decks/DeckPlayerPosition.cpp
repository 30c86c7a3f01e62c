// Where a deck is in its item: the clock estimate, file segments and loop passes,
// the check against what the engine has rendered, the two ways an item's end is
// found, and the read-outs of the deck display. File seconds throughout; times are
// the uptime clock (Clock::elapsed).
#include "Audio/Decks/DeckPlayer.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/MainThread.h"
#include "Core/TimeFormat.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr double reanchorDistance = 0.3; // the clock may drift this far from the render
constexpr double endFallback = 0.75;     // a lost last completion ends the item after this
constexpr double publishStep = 0.2;
// A file that ends less than this before its end is no file cut short: the decoder's
// last frames may fall a little short of the length its container gave.
constexpr double shortEndTolerance = 0.05;

// Whole seconds, halves away from zero.
double roundedSeconds(double seconds) { return std::round(seconds); }

} // namespace

double DeckPlayer::estimate(const PlaylistItem& forItem, double at) const {
    const double p = anchorPosition + std::max(0.0, at - anchorTime) * speed();
    const double e = forItem.effectiveEnd();
    if (p < e) return p;
    if (!looping) return e;
    return forItem.cueIn + std::fmod(p - e, std::max(e - forItem.cueIn, 0.01));
}

double DeckPlayer::livePosition() const {
    if (deckState == State::playing && loaded) return estimate(*loaded, uptime());
    return publishedPosition;
}

void DeckPlayer::schedule(int64_t from, int64_t count, int current, std::shared_ptr<StretchPrimer> primer) {
    if (!file) return;
    ++pendingSegments;
    std::weak_ptr<bool> living = alive;
    // The completion arrives on the engine's completion thread; the deck is only
    // touched on the main thread, and only while it exists.
    playerNode->scheduleSegment(file->decoder, from, uint32_t(std::min<int64_t>(count, UINT32_MAX)),
                                [this, living, current] {
                                    MainThread::post([this, living, current] {
                                        if (!living.expired()) segmentDone(current);
                                    });
                                },
                                std::move(primer));
}

void DeckPlayer::segmentDone(int current) {
    if (current != token || !isActive()) return;
    --pendingSegments;
    if (looping && !fading) scheduleLoopSegment(current);
    if (pendingSegments < 1) finish(true);
}

void DeckPlayer::scheduleLoopSegment(int current) {
    if (!file || !loaded) return;
    const double r = file->format.sampleRate;
    const int64_t first = wholeFrames(loaded->cueIn, r);
    const int64_t last = std::min(file->length, wholeFrames(end(), r));
    const int64_t count = last - first;
    if (count < 1) return;
    schedule(first, count, current);
}

void DeckPlayer::setLoop(bool value) {
    if (looping == value) return;
    looping = value;
    emit loopChanged();
    // One pass always waits behind the sounding one; switching off removes nothing.
    if (looping && deckState == State::playing && pendingSegments == 1) scheduleLoopSegment(token);
}

std::optional<double> DeckPlayer::renderedPosition(const PlaylistItem& forItem, double expected) const {
    const std::optional<PlayerNode::PlayerTime> time = playerNode->playerTimeAtLastRender();
    if (!time || !(time->sampleRate > 0) || !file) return std::nullopt;
    const double rate = file->format.sampleRate;
    // What the output has given out of the player's frames: the latency of the chain
    // (rate conversion, time-pitch) is not heard yet, the lead-in is no file audio.
    const int64_t s = time->playerSampleTime - int64_t(time->latencyFrames) - leadFrames;
    if (!renderBase) {
        if (uptime() < anchorTime) return std::nullopt; // the lead-in still sounds
        // Calibration: the expected position counts as true at this moment.
        renderBase = s - wholeFrames(std::max(0.0, expected - double(startFrame) / rate), rate);
        return std::nullopt;
    }
    const int64_t played = s - *renderBase;
    if (played < 1) return std::nullopt;
    const int64_t last = wholeFrames(forItem.effectiveEnd(), rate);
    const int64_t first = wholeFrames(forItem.cueIn, rate);
    const int64_t segment = std::max<int64_t>(last - startFrame, 1);
    if (played < segment) return double(startFrame + played) / rate;
    if (!looping) return forItem.effectiveEnd();
    return double(first + (played - segment) % std::max<int64_t>(last - first, 1)) / rate;
}

std::optional<double> DeckPlayer::renderedFilePosition() const {
    if (deckState != State::playing || looping || !loaded || loaded->isStream() || !renderBase)
        return std::nullopt;
    return renderedPosition(*loaded, livePosition());
}

void DeckPlayer::updatePosition() {
    if (deckState != State::playing || !loaded) return;
    if (!loaded->isStream()) shortenToRealEnd();
    const PlaylistItem current = *loaded;
    const double now = uptime();
    double est = estimate(current, now);
    const double e = current.effectiveEnd();

    if (!current.isStream()) {
        const std::optional<double> r = renderedPosition(current, est);
        if (r && cutShort && *r >= e - 0.01 && !looping && !fading) {
            // What the file held has been heard: the silence the reader pads it with is not.
            setPosition(e);
            finish(true);
            return;
        }
        if (r) {
            double d = std::fabs(*r - est);
            if (looping) d = std::min(std::max(e - current.cueIn, 0.01) - d, d);
            if (d > reanchorDistance) {
                anchorPosition = *r;
                anchorTime = now;
                est = *r;
            }
        }
    } else if (est >= e - 0.02 && !fading) {
        setPosition(e);
        finish(true);
        return;
    }

    if (looping || current.isStream() || fading || est < e - 0.01) {
        pastEndSince.reset();
    } else if (!pastEndSince) {
        pastEndSince = now;
    } else if (now - *pastEndSince > endFallback) {
        pastEndSince.reset();
        setPosition(e);
        finish(true);
        return;
    }

    if (std::fabs(est - publishedPosition) >= publishStep || est >= e - 0.05) setPosition(est);
    if (!fading) setNodeVolume(level * current.envelopeGain(est));
}

void DeckPlayer::shortenToRealEnd() {
    if (!file) return;
    const std::optional<int64_t> frames = file->decoder->endMetEarly();
    if (!frames) return;
    const double realEnd = double(*frames) / file->format.sampleRate;
    if (!(realEnd < loaded->effectiveEnd() - shortEndTolerance)) return;
    PlaylistItem shorter = *loaded;
    shorter.cueOut = std::max(realEnd, shorter.cueIn);
    if (!cutShort)
        AppLog::shared().log(AppLog::Kind::warning,
                             L("%1: bestand eindigt eerder dan verwacht, na %2 s: %3")
                                 .arg(deckName, QString::number(qint64(std::trunc(*shorter.cueOut - shorter.cueIn))),
                                      shorter.title));
    cutShort = true;
    setItem(std::move(shorter));
}

double DeckPlayer::remaining() const { return std::max(0.0, end() - livePosition()) / speed(); }

double DeckPlayer::remainingToNext() const {
    if (!target) return remaining();
    return std::max(0.0, std::min(end(), *target) - livePosition()) / speed();
}

double DeckPlayer::elapsed() const {
    const double cueIn = loaded ? loaded->cueIn : 0;
    return std::max(0.0, livePosition() - cueIn) / speed();
}

double DeckPlayer::progress() const {
    if (!loaded) return 0;
    const double range = end() - loaded->cueIn;
    if (!(range > 0)) return 0;
    return std::clamp((livePosition() - loaded->cueIn) / range, 0.0, 1.0);
}

DeckPlayer::LiveProgress DeckPlayer::liveProgress() const {
    if (!loaded) return {};
    const double range = end() - loaded->cueIn;
    if (!(range > 0)) return {};
    return {progress(), deckState == State::playing ? speed() / range : 0.0};
}

DeckPlayer::TimerTexts DeckPlayer::timerTexts() const {
    if (!loaded) return {QStringLiteral("0:00"), QStringLiteral("0:00")};
    const double total = roundedSeconds(loaded->airLength());
    const double e = std::min(std::floor(elapsed()), total);
    if (!target) return {TimeFormat::clock(e), TimeFormat::clock(std::max(0.0, total - e))};
    const double toNext = roundedSeconds((std::min(end(), *target) - loaded->cueIn) / speed());
    return {TimeFormat::clock(e), TimeFormat::clock(std::max(0.0, toNext - e))};
}

} // namespace vorn
