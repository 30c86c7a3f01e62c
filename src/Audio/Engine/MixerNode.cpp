#include "Audio/Engine/MixerNode.h"

#include <cstring>

namespace vorn {

MixerNode::~MixerNode() = default;

void MixerNode::didAllocate(const AudioFormat& format, uint32_t maximumFrames) {
    scratch = std::make_unique<float[]>(size_t(maximumFrames) * 2);
    scratchFrames = maximumFrames;
    outputGain.setRate(format.sampleRate);
}

void MixerNode::didDeallocate() {
    scratch.reset();
    scratchFrames = 0;
}

// Main thread: a converter for a source at another rate is made (and primed) here,
// so the render never allocates.
std::shared_ptr<AudioNode::InputState> MixerNode::makeInputState(const AudioNode& source) {
    auto state = std::make_shared<Input>();
    const AudioFormat own = renderFormat();
    const AudioFormat theirs = source.renderFormat();
    state->gain.setRate(own.sampleRate);
    if (theirs.sampleRate > 0 && theirs.sampleRate != own.sampleRate)
        state->converter = std::make_unique<RateConverter>(theirs.sampleRate, own.sampleRate, theirs.channels,
                                                           maximumFramesToRender());
    return state;
}

bool MixerNode::pullConverted(void* context, uint32_t frames, float* const* into) noexcept {
    const auto& pulling = *static_cast<const Pulling*>(context);
    AudioNode& source = *pulling.source;
    AudioTimeStamp time;
    time.sampleTime = double(pulling.state->sampleTime);
    time.flags = AudioTimeStamp::sampleTimeValid;
    AudioBufferList list;
    list.count = source.renderFormat().channels;
    for (uint32_t c = 0; c < list.count; ++c) list.buffers[c] = {into[c], frames * uint32_t(sizeof(float))};
    // The converter may want more than the source renders at once (a 192 kHz file
    // under a large period): it gets it in pieces.
    const bool ok = source.pullInPieces(time, frames, list) == RenderStatus::success;
    pulling.state->sampleTime += frames;
    return ok;
}

// One input's frames into `into` (two buffers), at the mixer's rate, both channels.
RenderStatus MixerNode::renderInput(Input& state, AudioNode& source, const AudioTimeStamp& time, uint32_t frames,
                                    float* const* into) noexcept {
    const uint32_t channels = source.renderFormat().channels;
    RenderStatus status = RenderStatus::success;
    if (state.converter) {
        // A converted input's timeline pauses while its source is left out, so the
        // output frames still map onto the source frames they sound.
        const auto now = int64_t(time.sampleTime);
        if (state.outputStart < 0) state.outputStart = now;
        else if (now > state.renderedUntil) state.outputStart += now - state.renderedUntil;
        state.renderedUntil = now + frames;
        Pulling pulling{&source, &state};
        if (!state.converter->render(frames, into, &MixerNode::pullConverted, &pulling)) status = RenderStatus::error;
    } else if (source.renderFormat().sampleRate != renderFormat().sampleRate && source.renderFormat().sampleRate > 0) {
        status = RenderStatus::error; // a rate nobody converts (never connected through the engine)
    } else {
        AudioBufferList list = AudioBufferList::stereo(into[0], into[1], frames);
        status = source.pullInPieces(time, frames, list);
    }
    if (status == RenderStatus::success && channels == 1) std::memcpy(into[1], into[0], frames * sizeof(float));
    return status;
}

// The converter is aligned: output frame k of it is input frame k × in / out,
// counted from where each timeline began. An input left out of the render was idle:
// nothing of it was heard, and it has nothing to complete.
void MixerNode::givenOut(int64_t through) noexcept {
    for (const AudioNode::Input& wired : renderInputs()) {
        if (!wired.source || !wired.state) continue;
        const auto& state = *static_cast<const Input*>(wired.state);
        if (state.leftOut) continue;
        if (!state.converter) {
            wired.source->givenOut(through);
        } else if (state.outputStart >= 0) {
            const double out = double(through - state.outputStart);
            wired.source->givenOut(int64_t(out * state.converter->inputRate() / state.converter->outputRate()));
        }
    }
}

RenderStatus MixerNode::render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept {
    float* mix[2] = {out.buffers[0].data, out.buffers[1].data};
    float* part[2] = {scratch.get(), scratch.get() + scratchFrames};
    bool first = true;
    for (const AudioNode::Input& wired : renderInputs()) {
        AudioNode* source = wired.source;
        if (!source) continue;
        auto* state = static_cast<Input*>(wired.state);
        if (state && wired.idle()) { // nothing to hear and nothing to carry out: left out
            state->leftOut = true;
            wired.skip(frames);
            continue;
        }
        if (state) state->leftOut = false;
        // The first input renders straight into the output and is scaled in place.
        float* const* into = first ? mix : part;
        if (!state || renderInput(*state, *source, time, frames, into) != RenderStatus::success) {
            failures.fetch_add(1, std::memory_order_relaxed);
            countInputFailure();
            continue; // this input is silent for this render; the others play
        }
        state->gain.moveTo(source->volume());
        if (source->takeLevelJump()) state->gain.jumpTo(source->volume());
        if (first) {
            if (!state->gain.isUnity()) state->gain.apply<false>(mix, mix, 2, frames);
            first = false;
        } else {
            state->gain.apply<true>(part, mix, 2, frames);
        }
    }
    if (first) { // nothing to mix: silence at once
        zeroFrames(out, frames);
        return RenderStatus::success;
    }
    mixed.fetch_add(1, std::memory_order_relaxed);
    outputGain.moveTo(outputVolume());
    if (!outputGain.isUnity()) outputGain.apply<false>(mix, mix, 2, frames);
    return RenderStatus::success;
}

} // namespace vorn
