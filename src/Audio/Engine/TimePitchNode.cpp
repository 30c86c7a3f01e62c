#include "Audio/Engine/TimePitchNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <rubberband/RubberBandStretcher.h>

namespace vorn {

using RubberBand::RubberBandStretcher;

namespace {
// The longest a primed start waits for its primer before it starts as an unprimed
// one would (the player gives up a little earlier, after its own hold).
constexpr double longestAwait = 0.3; // seconds
} // namespace

TimePitchNode::TimePitchNode() = default;
TimePitchNode::~TimePitchNode() = default;

void TimePitchNode::setRate(float value) {
    const float rate = std::clamp(value, 0.25f, 4.0f);
    // Before the render can see the new rate: a waiting primed start is not given up for it.
    if (rate != wantedRate.load(std::memory_order_relaxed)) primeAgainFor(rate);
    wantedRate.store(rate, std::memory_order_relaxed);
    if (made == 0 && !bypass()) primeNext(); // the first stretch is ready before the render needs it
}

// Controlling thread: a primed start that still waits is primed again at the new
// rate, from the frames its primer keeps.
void TimePitchNode::primeAgainFor(float rate) {
    if (!currentJob || !currentJob->holdsStart() || bypass() || !(stretchRate > 0) || scratchFrames == 0) return;
    Stretch* stretch = obtainStretch(false);
    padPrime(*stretch, rate);
    if (!currentJob->reprime(shareOf(stretch))) idle.push_back(stretch); // taken or given up meanwhile
    retireJob();
}

std::shared_ptr<TimePitchStretch> TimePitchNode::shareOf(Stretch* stretch) const {
    return *std::find_if(owned.begin(), owned.end(), [&](const auto& one) { return one.get() == stretch; });
}

void TimePitchNode::setBypass(bool value) {
    const bool was = bypassed.exchange(value, std::memory_order_relaxed);
    if (was && !value) primeNext(); // leaving the bypass starts a fresh stretch
}

void TimePitchNode::reset() {
    if (currentJob) currentJob->abandon(); // its start is gone
    // A bypassed unit starts no stretch after the reset: nothing to prepare.
    if (!bypass()) primeNext();
    resets.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<StretchPrimer> TimePitchNode::restartPrimed(const StretchPrimer::Start& start) {
    if (bypass() || !(stretchRate > 0) || scratchFrames == 0) {
        reset();
        return nullptr;
    }
    Stretch* stretch = obtainStretch(false);
    padPrime(*stretch, wantedRate.load(std::memory_order_relaxed));
    // Only this thread counts resets up: the next one is this start's.
    const uint32_t generation = resets.load(std::memory_order_relaxed) + 1u;
    auto job = std::make_shared<StretchPrimer>(shareOf(stretch), start, stretchRate, scratchFrames, generation);
    if (currentJob) currentJob->abandon();
    primer.store(job.get(), std::memory_order_seq_cst);
    primerReaders.synchronize(); // no render reads the previous primer any more
    if (currentJob) retired.push_back(std::move(currentJob));
    currentJob = job;
    retireJob();
    // Should the primer not be ready in time, the start goes on with this one.
    if (!primed.load(std::memory_order_acquire)) primeNext();
    resets.fetch_add(1, std::memory_order_release);
    return job;
}

// Controlling thread: primers give the stretches they no longer use back for later
// starts (the render hands back the one a player took once it is done with it).
void TimePitchNode::retireJob() {
    const auto giveBack = [this](StretchPrimer& job) {
        bool finished = false;
        for (Stretch* stretch : job.releaseUnused(finished)) idle.push_back(stretch);
        return finished;
    };
    std::erase_if(retired, [&](const std::shared_ptr<StretchPrimer>& job) { return giveBack(*job); });
    if (currentJob) giveBack(*currentJob);
}

void TimePitchNode::didAllocate(const AudioFormat& format, uint32_t maximumFrames) {
    freeStretches(); // made for another rate
    scratch.reset(); // made with the first stretcher: a unit that only passes its input through needs none
    scratchFrames = maximumFrames;
    stretchRate = format.sampleRate;
    appliedRate = 1.0f;
    active = false;
    passThroughTime = true;
    if (!bypass()) primeNext();
}

void TimePitchNode::didDeallocate() {
    freeStretches();
    scratch.reset();
    scratchFrames = 0;
    stretchRate = 0;
}

// While no render can reach the node. A reader still priming keeps its stretch
// alive until it lets go of its primer.
void TimePitchNode::freeStretches() {
    primed.store(nullptr, std::memory_order_relaxed);
    spent.store(nullptr, std::memory_order_relaxed);
    primer.store(nullptr, std::memory_order_relaxed);
    if (currentJob) currentJob->abandon();
    currentJob.reset();
    retired.clear();
    idle.clear();
    running = nullptr;
    awaiting = false;
    skipLeft = 0;
    owned.clear();
    made = 0;
}

// Controlling thread: a stretcher no one uses: one the render handed back, one a
// primer let go, the one waiting for the render (when `mayTakePrimed`), or a new one.
TimePitchNode::Stretch* TimePitchNode::obtainStretch(bool mayTakePrimed) {
    Stretch* next = spent.load(std::memory_order_acquire);
    // Only this thread pops; the render only pushes, so the top cannot come back changed.
    while (next && !spent.compare_exchange_weak(next, next->nextSpent, std::memory_order_acquire))
        ;
    if (!next && !idle.empty()) {
        next = idle.back();
        idle.pop_back();
    }
    if (!next && mayTakePrimed) next = primed.exchange(nullptr, std::memory_order_acq_rel);
    // The render's own scratch memory, before the first stretch it may use it with.
    if (!scratch) scratch = std::make_unique<float[]>(size_t(scratchFrames) * 2);
    if (next) return next;
    auto fresh = std::make_shared<Stretch>();
    fresh->stretcher = std::make_unique<RubberBandStretcher>(
        size_t(stretchRate), 2, RubberBandStretcher::OptionProcessRealTime, 1.0, 1.0);
    fresh->stretcher->setMaxProcessSize(scratchFrames);
    // The stretcher grows its buffers when a ratio first needs them: run both
    // ends of the range once here, so no rate change allocates on the audio thread.
    std::vector<float> zeros(size_t(scratchFrames) * 2, 0.0f);
    float* pad[2] = {zeros.data(), zeros.data() + scratchFrames};
    for (const double ratio : {4.0, 0.25, 1.0}) {
        fresh->stretcher->setTimeRatio(ratio);
        for (int i = 0; i < 8; ++i) {
            fresh->stretcher->process(
                pad, std::min<size_t>(scratchFrames, std::max<size_t>(fresh->stretcher->getSamplesRequired(), 512)),
                false);
            while (fresh->stretcher->available() > 0)
                fresh->stretcher->retrieve(pad, std::min<size_t>(size_t(fresh->stretcher->available()), scratchFrames));
        }
    }
    next = fresh.get();
    owned.push_back(std::move(fresh));
    ++made;
    return next;
}

// Controlling thread: a fresh start at `rate`, with the start pad already pushed
// through and what the pad gave out dropped.
void TimePitchNode::padPrime(Stretch& next, float rate) {
    std::vector<float> zeros(size_t(scratchFrames) * 2, 0.0f);
    float* pad[2] = {zeros.data(), zeros.data() + scratchFrames};
    RubberBandStretcher& stretcher = *next.stretcher;
    stretcher.reset();
    stretcher.setTimeRatio(1.0 / double(rate));
    for (size_t left = stretcher.getPreferredStartPad(); left > 0;) {
        const auto n = std::min<size_t>(left, scratchFrames);
        stretcher.process(pad, n, false);
        left -= n;
    }
    next.rate = rate;
    next.startDelay = uint32_t(stretcher.getStartDelay());
    next.trimLeft = int64_t(next.startDelay);
    next.inputPrimed = 0;
    while (next.trimLeft > 0 && stretcher.available() > 0) {
        const auto n = size_t(std::min<int64_t>({next.trimLeft, stretcher.available(), int64_t(scratchFrames)}));
        stretcher.retrieve(pad, n);
        next.trimLeft -= int64_t(n);
    }
    next.nextSpent = nullptr;
}

// Controlling thread: a stretch for the next unprimed start, at the wanted rate.
// It reuses one the render handed back (or one the render has not taken yet)
// before it makes another.
void TimePitchNode::primeNext() {
    if (!(stretchRate > 0) || scratchFrames == 0) return;
    Stretch* next = obtainStretch(true);
    padPrime(*next, wantedRate.load(std::memory_order_relaxed));
    primed.store(next, std::memory_order_release);
}

// Real-time: the primed stretch takes over; the one it replaces goes back.
void TimePitchNode::takeStretch(Stretch* fresh) noexcept {
    if (running) {
        Stretch* top = spent.load(std::memory_order_relaxed);
        do running->nextSpent = top;
        while (!spent.compare_exchange_weak(top, running, std::memory_order_release, std::memory_order_relaxed));
    }
    running = fresh;
    appliedRate = fresh->rate;
    trimLeft = fresh->trimLeft;
    leadIn = true;
    delay.store(fresh->startDelay, std::memory_order_relaxed);
}

// Real-time, when no primed stretch is waiting (a reset that came before the
// controlling thread could prepare one): the running one starts afresh here.
void TimePitchNode::restartInPlace() noexcept {
    RubberBandStretcher& stretcher = *running->stretcher;
    stretcher.reset();
    stretcher.setTimeRatio(1.0 / double(appliedRate));
    float* pad[2] = {scratch.get(), scratch.get() + scratchFrames};
    std::memset(scratch.get(), 0, sizeof(float) * 2 * scratchFrames);
    for (size_t left = stretcher.getPreferredStartPad(); left > 0;) {
        const auto n = std::min<size_t>(left, scratchFrames);
        stretcher.process(pad, n, false);
        left -= n;
    }
    trimLeft = int64_t(stretcher.getStartDelay());
    leadIn = true;
    delay.store(uint32_t(trimLeft), std::memory_order_relaxed);
}

bool TimePitchNode::feed(uint32_t frames) noexcept {
    float* in[2] = {scratch.get(), scratch.get() + scratchFrames};
    AudioBufferList list = AudioBufferList::stereo(in[0], in[1], frames);
    AudioTimeStamp time;
    time.sampleTime = double(inputTime);
    time.flags = AudioTimeStamp::sampleTimeValid;
    const RenderStatus status = pullInput(0, time, frames, list);
    inputTime += frames;
    if (status != RenderStatus::success) std::memset(scratch.get(), 0, sizeof(float) * 2 * scratchFrames);
    running->stretcher->process(in, frames, false);
    return status == RenderStatus::success;
}

// Real-time: pulls input that is not to be stretched (the primed stretch has it).
void TimePitchNode::pullInputAway(uint32_t frames) noexcept {
    float* in[2] = {scratch.get(), scratch.get() + scratchFrames};
    AudioBufferList list = AudioBufferList::stereo(in[0], in[1], frames);
    AudioTimeStamp time;
    time.sampleTime = double(inputTime);
    time.flags = AudioTimeStamp::sampleTimeValid;
    (void)pullInput(0, time, frames, list);
    inputTime += frames;
}

// Real-time, while a primed start waits. The player holds its start while the
// reader primes; once the primer is ready the player takes it over in its render
// and plays from its first frame, so the frames this pull brings are the first of
// the stretch's input: the stretch takes over here and skips what it has analysed.
// Until then the pull is silence and the unit gives silence that stands for no
// input. A primer for another rate than is wanted now, or one that waited too long,
// is given up; should the player give up within the pull (it held too long), the
// pull is the start's first input, left in `out` for a stretch that starts afresh.
TimePitchNode::Awaited TimePitchNode::awaitPrimer(StretchPrimer& job, float rate, const AudioTimeStamp& time,
                                                  uint32_t frames, AudioBufferList& out) noexcept {
    using Phase = StretchPrimer::Phase;
    const Phase before = job.phase();
    if (before != Phase::priming && before != Phase::primed) {
        awaiting = false;
        return Awaited::gaveUp;
    }
    if ((before == Phase::primed && job.rate() != rate) ||
        double(awaitedFrames) >= longestAwait * stretchRate) {
        job.giveUp();
        awaiting = false;
        return Awaited::gaveUp;
    }
    AudioTimeStamp at;
    at.sampleTime = double(inputTime);
    at.flags = AudioTimeStamp::sampleTimeValid;
    const RenderStatus status = pullInput(0, at, frames, out);
    inputTime += frames;
    awaitedFrames += frames;
    if (status != RenderStatus::success) zeroFrames(out, frames);
    const Phase after = job.phase();
    if (after == Phase::taken) {
        Stretch* stretch = job.stretch();
        takeStretch(stretch);
        awaiting = false;
        // The pulled frames are the first the stretch has seen; what it saw beyond
        // them is still to come from the input, and skipped (below zero: the pull
        // went further than the stretch saw).
        skipLeft = int64_t(stretch->inputPrimed) - int64_t(frames);
        outputEnd = int64_t(time.sampleTime);
        inputHeardEnd = double(inputTime - frames);
        primedTaken.fetch_add(1, std::memory_order_relaxed);
        return Awaited::taken;
    }
    awaiting = false;
    if (after == Phase::abandoned) return Awaited::gaveUpAfterPull;
    awaiting = true;
    zeroFrames(out, frames);
    outputEnd = int64_t(time.sampleTime) + frames;
    inputHeardEnd = double(inputTime);
    return Awaited::silent;
}

RenderStatus TimePitchNode::render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept {
    const RenderEpoch::Reader readingPrimer(primerReaders);
    float rate = wantedRate.load(std::memory_order_relaxed);
    const uint32_t resetCount = resets.load(std::memory_order_acquire);
    bool wantActive = !bypassed.load(std::memory_order_relaxed);
    // Bypassed while it stretches: it goes on at rate 1 until the next reset, as
    // dropping what it has read ahead would make the audio jump.
    if (!wantActive && active && running && resetCount == appliedResets) {
        wantActive = true;
        rate = 1.0f;
    }
    bool fresh = !active || resetCount != appliedResets || passThroughTime;
    StretchPrimer* job = primer.load(std::memory_order_acquire);
    if (job && job->generation() != resetCount) job = nullptr; // a start that is gone
    if (fresh) awaiting = false;
    if (fresh && wantActive && job && job->holdsStart()) { // a primed start: wait for its stretch
        appliedResets = resetCount;
        if (passThroughTime) {
            inputTime = int64_t(time.sampleTime);
            passThroughTime = false;
        }
        active = true;
        awaiting = true;
        awaitedFrames = 0;
        fresh = false;
    }
    uint32_t pulledAhead = 0; // the start's first input, already in `out`
    if (awaiting) {
        if (!wantActive || !job || bypassed.load(std::memory_order_relaxed)) {
            if (job) job->giveUp();
            awaiting = false;
            fresh = true;
        } else {
            switch (awaitPrimer(*job, rate, time, frames, out)) {
            case Awaited::silent: return RenderStatus::success;
            case Awaited::taken: break;
            case Awaited::gaveUp: fresh = true; break;
            case Awaited::gaveUpAfterPull:
                fresh = true;
                pulledAhead = frames;
                break;
            }
        }
    }
    Stretch* primedStretch = nullptr;
    if (wantActive && (fresh || !running)) primedStretch = primed.exchange(nullptr, std::memory_order_acquire);
    if (primedStretch) takeStretch(primedStretch);
    if (!running) wantActive = false; // nothing prepared to stretch with yet
    if (!wantActive) {
        active = false;
        passThroughTime = true;
        delay.store(0, std::memory_order_relaxed);
        if (pulledAhead > 0) return RenderStatus::success; // already in `out`
        return pullInput(0, time, frames, out);
    }
    RubberBandStretcher& stretcher = *running->stretcher;
    if (fresh) {
        appliedResets = resetCount;
        if (passThroughTime) { // the timelines split here
            inputTime = int64_t(time.sampleTime);
            passThroughTime = false;
        }
        // What the stretcher held is gone: the next input pulled is what sounds next.
        outputEnd = int64_t(time.sampleTime);
        inputHeardEnd = double(inputTime - pulledAhead);
        if (!primedStretch) {
            appliedRate = rate;
            restartInPlace();
        }
        active = true;
    }
    if (rate != appliedRate) {
        appliedRate = rate;
        stretcher.setTimeRatio(1.0 / double(rate)); // glides: no restart, no jump
    }

    float* outputs[2] = {out.buffers[0].data, out.buffers[1].data};
    if (pulledAhead > 0) {
        const float* pulled[2] = {outputs[0], outputs[1]};
        stretcher.process(pulled, pulledAhead, false);
    }
    if (skipLeft < 0) { // a primed stretch taken in a render longer than it saw
        const auto from = uint32_t(int64_t(frames) + skipLeft);
        const float* pulled[2] = {outputs[0] + from, outputs[1] + from};
        stretcher.process(pulled, size_t(-skipLeft), false);
        skipLeft = 0;
    }
    // In pieces of about a render: the player's clock tells of its latest piece.
    const int64_t skipPiece = std::min<int64_t>(std::max<uint32_t>(frames, 256), scratchFrames);
    for (; skipLeft > 0; skipLeft -= std::min(skipLeft, skipPiece))
        pullInputAway(uint32_t(std::min(skipLeft, skipPiece)));
    uint32_t done = 0;
    RenderStatus status = RenderStatus::success;
    // A fresh stretch sounds only once it can fill a whole render: its first output
    // frame needs every window that overlaps it analysed, half a window of output
    // ahead at the speed (3 700 frames of input at speed 2). Until then it takes at
    // most twice a render's length of input beyond the render's own, and gives
    // silence that stands for no input.
    const int64_t feedLimit =
        leadIn ? int64_t(std::ceil(double(frames) * double(appliedRate))) + 2 * int64_t(frames) : INT64_MAX;
    int64_t fed = pulledAhead;
    for (int round = 0; done < frames && round < 256; ++round) {
        const int available = stretcher.available();
        if (available > 0 && trimLeft > 0) { // the start delay: output that stands for the padding
            float* drop[2] = {scratch.get(), scratch.get() + scratchFrames};
            const auto n = size_t(std::min<int64_t>({trimLeft, available, int64_t(scratchFrames)}));
            stretcher.retrieve(drop, n);
            trimLeft -= int64_t(n);
            continue;
        }
        if (leadIn && available >= int(frames)) leadIn = false;
        if (!leadIn && available > 0) {
            float* at[2] = {outputs[0] + done, outputs[1] + done};
            done += uint32_t(stretcher.retrieve(at, std::min<size_t>(size_t(available), frames - done)));
            continue;
        }
        if (fed >= feedLimit) break;
        const size_t required = std::clamp<size_t>(stretcher.getSamplesRequired(), 64, scratchFrames);
        const auto n = uint32_t(std::min<int64_t>(int64_t(required), std::max<int64_t>(64, feedLimit - fed)));
        if (!feed(n)) status = RenderStatus::error;
        fed += n;
    }
    if (done < frames)
        for (float* channel : outputs) std::memset(channel + done, 0, (frames - done) * sizeof(float));
    outputEnd = int64_t(time.sampleTime) + frames;
    if (!leadIn) inputHeardEnd += double(frames) * double(appliedRate);
    // An input failure is silence in the stretch, not a failed render of the bus.
    (void)status;
    return RenderStatus::success;
}

// Output frame `through` of this node stands for input time inputHeardEnd less
// the frames since, at the current rate.
void TimePitchNode::givenOut(int64_t through) noexcept {
    AudioNode* source = renderSource(0);
    if (!source) return;
    if (!active) {
        source->givenOut(through);
        return;
    }
    source->givenOut(int64_t(inputHeardEnd - double(outputEnd - through) * double(appliedRate)));
}

} // namespace vorn
