#include "Audio/Engine/TimePitchNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <rubberband/RubberBandStretcher.h>

namespace vorn {

using RubberBand::RubberBandStretcher;

struct TimePitchNode::Stretch {
    std::unique_ptr<RubberBandStretcher> stretcher;
    float rate = 1.0f;       // the rate it was primed for
    int64_t trimLeft = 0;    // output of the start delay still to drop
    uint32_t startDelay = 0; // the delay it compensates
    Stretch* nextSpent = nullptr;
};

TimePitchNode::TimePitchNode() = default;
TimePitchNode::~TimePitchNode() = default;

void TimePitchNode::setRate(float value) {
    wantedRate.store(std::clamp(value, 0.25f, 4.0f), std::memory_order_relaxed);
    if (made == 0 && !bypass()) primeNext(); // the first stretch is ready before the render needs it
}

void TimePitchNode::setBypass(bool value) {
    const bool was = bypassed.exchange(value, std::memory_order_relaxed);
    if (was && !value) primeNext(); // leaving the bypass starts a fresh stretch
}

void TimePitchNode::reset() {
    // A bypassed unit starts no stretch after the reset: nothing to prepare.
    if (!bypass()) primeNext();
    resets.fetch_add(1, std::memory_order_release);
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

// While no render can reach the node.
void TimePitchNode::freeStretches() {
    primed.store(nullptr, std::memory_order_relaxed);
    spent.store(nullptr, std::memory_order_relaxed);
    running = nullptr;
    owned.clear();
    made = 0;
}

// Controlling thread: a stretch for the next start, at the wanted rate, with the
// start pad already pushed through and what the pad gave out dropped. It reuses
// one the render handed back (or one the render has not taken yet) before it
// makes another.
void TimePitchNode::primeNext() {
    if (!(stretchRate > 0) || scratchFrames == 0) return;
    Stretch* next = spent.load(std::memory_order_acquire);
    // Only this thread pops; the render only pushes, so the top cannot come back changed.
    while (next && !spent.compare_exchange_weak(next, next->nextSpent, std::memory_order_acquire))
        ;
    if (!next) next = primed.exchange(nullptr, std::memory_order_acq_rel);
    // The render's own scratch memory, before the first stretch it may use it with.
    if (!scratch) scratch = std::make_unique<float[]>(size_t(scratchFrames) * 2);
    std::vector<float> zeros(size_t(scratchFrames) * 2, 0.0f);
    float* pad[2] = {zeros.data(), zeros.data() + scratchFrames};
    if (!next) {
        auto fresh = std::make_unique<Stretch>();
        fresh->stretcher = std::make_unique<RubberBandStretcher>(
            size_t(stretchRate), 2, RubberBandStretcher::OptionProcessRealTime, 1.0, 1.0);
        fresh->stretcher->setMaxProcessSize(scratchFrames);
        // The stretcher grows its buffers when a ratio first needs them: run both
        // ends of the range once here, so no rate change allocates on the audio thread.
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
        std::fill(zeros.begin(), zeros.end(), 0.0f);
        next = fresh.get();
        owned.push_back(std::move(fresh));
        ++made;
    }
    const float rate = wantedRate.load(std::memory_order_relaxed);
    RubberBandStretcher& stretcher = *next->stretcher;
    stretcher.reset();
    stretcher.setTimeRatio(1.0 / double(rate));
    for (size_t left = stretcher.getPreferredStartPad(); left > 0;) {
        const auto n = std::min<size_t>(left, scratchFrames);
        stretcher.process(pad, n, false);
        left -= n;
    }
    next->rate = rate;
    next->startDelay = uint32_t(stretcher.getStartDelay());
    next->trimLeft = int64_t(next->startDelay);
    while (next->trimLeft > 0 && stretcher.available() > 0) {
        const auto n = size_t(std::min<int64_t>({next->trimLeft, stretcher.available(), int64_t(scratchFrames)}));
        stretcher.retrieve(pad, n);
        next->trimLeft -= int64_t(n);
    }
    next->nextSpent = nullptr;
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

RenderStatus TimePitchNode::render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept {
    float rate = wantedRate.load(std::memory_order_relaxed);
    const uint32_t resetCount = resets.load(std::memory_order_acquire);
    bool wantActive = !bypassed.load(std::memory_order_relaxed);
    // Bypassed while it stretches: it goes on at rate 1 until the next reset, as
    // dropping what it has read ahead would make the audio jump.
    if (!wantActive && active && running && resetCount == appliedResets) {
        wantActive = true;
        rate = 1.0f;
    }
    const bool fresh = !active || resetCount != appliedResets || passThroughTime;
    Stretch* primedStretch = nullptr;
    if (wantActive && (fresh || !running)) primedStretch = primed.exchange(nullptr, std::memory_order_acquire);
    if (primedStretch) takeStretch(primedStretch);
    if (!running) wantActive = false; // nothing prepared to stretch with yet
    if (!wantActive) {
        active = false;
        passThroughTime = true;
        delay.store(0, std::memory_order_relaxed);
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
        inputHeardEnd = double(inputTime);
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
    uint32_t done = 0;
    RenderStatus status = RenderStatus::success;
    // A fresh stretch sounds only once it can fill a whole render: its first output
    // frame needs every window that overlaps it analysed, half a window of output
    // ahead at the speed (3 700 frames of input at speed 2). Until then it takes at
    // most twice a render's length of input beyond the render's own, and gives
    // silence that stands for no input.
    const int64_t feedLimit =
        leadIn ? int64_t(std::ceil(double(frames) * double(appliedRate))) + 2 * int64_t(frames) : INT64_MAX;
    int64_t fed = 0;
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
