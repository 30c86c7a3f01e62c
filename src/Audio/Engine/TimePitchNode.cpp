#include "Audio/Engine/TimePitchNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <rubberband/RubberBandStretcher.h>

namespace vorn {

using RubberBand::RubberBandStretcher;

TimePitchNode::TimePitchNode() = default;
TimePitchNode::~TimePitchNode() = default;

void TimePitchNode::setRate(float value) {
    wantedRate.store(std::clamp(value, 0.25f, 4.0f), std::memory_order_relaxed);
}

void TimePitchNode::didAllocate(const AudioFormat& format, uint32_t maximumFrames) {
    stretcher = std::make_unique<RubberBandStretcher>(
        size_t(format.sampleRate), 2, RubberBandStretcher::OptionProcessRealTime, 1.0, 1.0);
    stretcher->setMaxProcessSize(maximumFrames);
    scratch = std::make_unique<float[]>(size_t(maximumFrames) * 2);
    scratchFrames = maximumFrames;
    // The stretcher grows its buffers when a ratio first needs them: run both ends
    // of the range once here, so no rate change allocates on the audio thread.
    float* zeros[2] = {scratch.get(), scratch.get() + scratchFrames};
    for (const double ratio : {4.0, 0.25, 1.0}) {
        stretcher->setTimeRatio(ratio);
        for (int i = 0; i < 8; ++i) {
            stretcher->process(zeros, std::min<size_t>(maximumFrames, std::max<size_t>(stretcher->getSamplesRequired(), 512)), false);
            while (stretcher->available() > 0)
                stretcher->retrieve(zeros, std::min<size_t>(size_t(stretcher->available()), maximumFrames));
        }
    }
    stretcher->reset();
    std::memset(scratch.get(), 0, sizeof(float) * 2 * scratchFrames);
    appliedRate = 1.0f;
    active = false;
}

void TimePitchNode::didDeallocate() {
    stretcher.reset();
    scratch.reset();
    scratchFrames = 0;
}

// Real-time: a fresh stretch at the current rate, its start delay compensated.
void TimePitchNode::restart() noexcept {
    stretcher->reset();
    stretcher->setTimeRatio(1.0 / double(appliedRate));
    float* pad[2] = {scratch.get(), scratch.get() + scratchFrames};
    std::memset(scratch.get(), 0, sizeof(float) * 2 * scratchFrames);
    for (size_t left = stretcher->getPreferredStartPad(); left > 0;) {
        const auto n = std::min<size_t>(left, scratchFrames);
        stretcher->process(pad, n, false);
        left -= n;
    }
    trimLeft = int64_t(stretcher->getStartDelay());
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
    stretcher->process(in, frames, false);
    return status == RenderStatus::success;
}

RenderStatus TimePitchNode::render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept {
    float rate = wantedRate.load(std::memory_order_relaxed);
    const uint32_t resetCount = resets.load(std::memory_order_acquire);
    bool wantActive = !bypassed.load(std::memory_order_relaxed) && stretcher;
    // Bypassed while it stretches: it goes on at rate 1 until the next reset, as
    // dropping what it has read ahead would make the audio jump.
    if (!wantActive && active && stretcher && resetCount == appliedResets) {
        wantActive = true;
        rate = 1.0f;
    }
    if (!wantActive) {
        active = false;
        passThroughTime = true;
        delay.store(0, std::memory_order_relaxed);
        return pullInput(0, time, frames, out);
    }
    if (!active || resetCount != appliedResets || passThroughTime) {
        appliedResets = resetCount;
        appliedRate = rate;
        if (passThroughTime) { // the timelines split here
            inputTime = int64_t(time.sampleTime);
            outputEnd = int64_t(time.sampleTime);
            inputHeardEnd = double(inputTime);
            passThroughTime = false;
        }
        // What the stretcher held is gone: the next input pulled is what sounds next.
        outputEnd = int64_t(time.sampleTime);
        inputHeardEnd = double(inputTime);
        restart();
        active = true;
    } else if (rate != appliedRate) {
        appliedRate = rate;
        stretcher->setTimeRatio(1.0 / double(rate)); // glides: no restart, no jump
    }

    float* outputs[2] = {out.buffers[0].data, out.buffers[1].data};
    uint32_t done = 0;
    RenderStatus status = RenderStatus::success;
    for (int round = 0; done < frames && round < 256; ++round) {
        const int available = stretcher->available();
        if (available > 0) {
            if (trimLeft > 0) { // the start delay: output that stands for the padding
                float* drop[2] = {scratch.get(), scratch.get() + scratchFrames};
                const auto n = size_t(std::min<int64_t>({trimLeft, available, int64_t(scratchFrames)}));
                stretcher->retrieve(drop, n);
                trimLeft -= int64_t(n);
                continue;
            }
            float* at[2] = {outputs[0] + done, outputs[1] + done};
            done += uint32_t(stretcher->retrieve(at, std::min<size_t>(size_t(available), frames - done)));
            continue;
        }
        const size_t required = stretcher->getSamplesRequired();
        const auto n = uint32_t(std::clamp<size_t>(required, 64, scratchFrames));
        if (!feed(n)) status = RenderStatus::error;
    }
    if (done < frames)
        for (float* channel : outputs) std::memset(channel + done, 0, (frames - done) * sizeof(float));
    outputEnd = int64_t(time.sampleTime) + frames;
    inputHeardEnd += double(frames) * double(appliedRate);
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
