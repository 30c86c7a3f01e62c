#include "Audio/Engine/MixerNode.h"

#include <cstring>

namespace vorn {

MixerNode::~MixerNode() = default;

void MixerNode::didAllocate(const AudioFormat& format, uint32_t maximumFrames) {
    scratch = std::make_unique<float[]>(size_t(maximumFrames) * 2);
    scratchFrames = maximumFrames;
    outputGain.setRate(format.sampleRate);
    for (auto& input : inputs) input.source = nullptr; // converters for the new rate
}

void MixerNode::didDeallocate() {
    scratch.reset();
    scratchFrames = 0;
}

void MixerNode::prepareInput(uint32_t bus, const AudioNode& source) {
    if (!renderResourcesAllocated()) return;
    const AudioFormat theirs = source.renderFormat();
    if (prepared.size() <= bus) prepared.resize(bus + 1);
    prepared[bus].reset();
    if (theirs.sampleRate > 0 && theirs.sampleRate != renderFormat().sampleRate)
        prepared[bus] = std::make_unique<RateConverter>(theirs.sampleRate, renderFormat().sampleRate,
                                                        theirs.channels, maximumFramesToRender());
}

// Main thread: a converter for every input that runs at another rate, so the
// render never allocates. Converters made in prepareInput() are swapped in.
void MixerNode::inputsChanged() {
    if (!renderResourcesAllocated()) return;
    const AudioFormat own = renderFormat();
    if (inputs.size() < inputSlots()) inputs.resize(inputSlots());
    for (uint32_t bus = 0; bus < inputs.size(); ++bus) {
        Input& state = inputs[bus];
        AudioNode* source = input(bus);
        if (!source) {
            state = Input{};
            continue;
        }
        const AudioFormat theirs = source->renderFormat();
        const bool needsConverter = theirs.sampleRate > 0 && theirs.sampleRate != own.sampleRate;
        const bool sameConverter = state.converter && state.converter->inputRate() == theirs.sampleRate &&
                                   state.converter->outputRate() == own.sampleRate &&
                                   state.converter->channels() == theirs.channels;
        if (state.source == source && needsConverter == bool(state.converter) && (!needsConverter || sameConverter))
            continue;
        state.source = source;
        state.sampleTime = 0;
        state.outputStart = -1;
        state.gain = GainRamp{};
        state.gain.setRate(own.sampleRate);
        state.converter.reset();
        if (!needsConverter) continue;
        std::unique_ptr<RateConverter> ready = bus < prepared.size() ? std::move(prepared[bus]) : nullptr;
        if (ready && ready->inputRate() == theirs.sampleRate && ready->outputRate() == own.sampleRate &&
            ready->channels() == theirs.channels)
            state.converter = std::move(ready);
        else
            state.converter = std::make_unique<RateConverter>(theirs.sampleRate, own.sampleRate, theirs.channels,
                                                              maximumFramesToRender());
    }
}

bool MixerNode::pullConverted(void* context, uint32_t frames, float* const* into) noexcept {
    auto& mixer = *static_cast<MixerNode*>(context);
    AudioNode& source = *mixer.pulling;
    if (frames > source.maximumFramesToRender()) return false;
    AudioTimeStamp time;
    time.sampleTime = double(mixer.pullingInput->sampleTime);
    time.flags = AudioTimeStamp::sampleTimeValid;
    AudioBufferList list;
    list.count = source.renderFormat().channels;
    for (uint32_t c = 0; c < list.count; ++c) list.buffers[c] = {into[c], frames * uint32_t(sizeof(float))};
    const bool ok = source.pull(time, frames, list) == RenderStatus::success;
    mixer.pullingInput->sampleTime += frames;
    return ok;
}

// One input's frames into `into` (two buffers), at the mixer's rate, both channels.
RenderStatus MixerNode::renderInput(Input& state, AudioNode& source, const AudioTimeStamp& time, uint32_t frames,
                                    float* const* into) noexcept {
    const uint32_t channels = source.renderFormat().channels;
    RenderStatus status = RenderStatus::success;
    if (state.converter) {
        if (state.outputStart < 0) state.outputStart = int64_t(time.sampleTime);
        pulling = &source;
        pullingInput = &state;
        if (!state.converter->render(frames, into, &MixerNode::pullConverted, this)) status = RenderStatus::error;
    } else if (source.renderFormat().sampleRate != renderFormat().sampleRate && source.renderFormat().sampleRate > 0) {
        status = RenderStatus::error; // a rate nobody converts (never connected through the engine)
    } else {
        AudioBufferList list = AudioBufferList::stereo(into[0], into[1], frames);
        status = source.pull(time, frames, list);
    }
    if (status == RenderStatus::success && channels == 1) std::memcpy(into[1], into[0], frames * sizeof(float));
    return status;
}

// The converter is aligned: output frame k of it is input frame k × in / out,
// counted from where each timeline began.
void MixerNode::givenOut(int64_t through) noexcept {
    const uint32_t slots = std::min<uint32_t>(inputSlots(), uint32_t(inputs.size()));
    for (uint32_t bus = 0; bus < slots; ++bus) {
        AudioNode* source = input(bus);
        if (!source) continue;
        const Input& state = inputs[bus];
        if (!state.converter) {
            source->givenOut(through);
        } else if (state.outputStart >= 0) {
            const double out = double(through - state.outputStart);
            source->givenOut(int64_t(out * state.converter->inputRate() / state.converter->outputRate()));
        }
    }
}

RenderStatus MixerNode::render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept {
    float* mix[2] = {out.buffers[0].data, out.buffers[1].data};
    float* part[2] = {scratch.get(), scratch.get() + scratchFrames};
    bool first = true;
    const uint32_t slots = std::min<uint32_t>(inputSlots(), uint32_t(inputs.size()));
    for (uint32_t bus = 0; bus < slots; ++bus) {
        AudioNode* source = input(bus);
        if (!source) continue;
        Input& state = inputs[bus];
        state.gain.moveTo(source->volume());
        // The first input renders straight into the output and is scaled in place.
        float* const* into = first ? mix : part;
        if (renderInput(state, *source, time, frames, into) != RenderStatus::success) {
            failures.fetch_add(1, std::memory_order_relaxed);
            continue; // this input is silent for this render; the others play
        }
        if (source->takeLevelJump()) state.gain.jumpTo(source->volume());
        if (first) {
            if (!state.gain.isUnity()) state.gain.apply<false>(mix, mix, 2, frames);
            first = false;
        } else {
            state.gain.apply<true>(part, mix, 2, frames);
        }
    }
    if (first) {
        zeroFrames(out, frames);
        return RenderStatus::success;
    }
    outputGain.moveTo(outputVolume());
    if (!outputGain.isUnity()) outputGain.apply<false>(mix, mix, 2, frames);
    return RenderStatus::success;
}

} // namespace vorn
