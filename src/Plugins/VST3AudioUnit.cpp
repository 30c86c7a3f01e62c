/*
 * Hosts one VST3 plug-in as an effect unit for two channels. attach, allocate and deallocate
 * publish or withdraw the plug-in's process handle through an atomic, and render loads it once per
 * block: with a handle the plug-in processes the pulled input, without one the input is copied
 * through. A plug-in that cannot be set up therefore leaves the sound unprocessed rather than
 * making allocate fail.
 */
#include "Plugins/VST3AudioUnit.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"

#include <cmath>
#include <cstring>

namespace vorn {

// Buffers are allocated once at full capacity, so render has room for any block it accepts without
// allocating.
VST3RenderState::VST3RenderState()
    : inL(std::make_unique<float[]>(capacity)), inR(std::make_unique<float[]>(capacity)),
      outL(std::make_unique<float[]>(capacity)), outR(std::make_unique<float[]>(capacity)),
      inPtrs{inL.get(), inR.get()}, outPtrs{outL.get(), outR.get()} {
    pullList.count = 2;
}

VST3AudioUnit::VST3AudioUnit() { setMaximumFramesToRender(VST3RenderState::capacity); }

std::string VST3AudioUnit::name() const { return runs ? runs->name().toStdString() : std::string("VST3"); }

void VST3AudioUnit::attach(std::shared_ptr<VtVST3Plugin> plugin) {
    runs = std::move(plugin);
    // Release pairs with the acquire in render, so a render that sees the handle also sees what
    // was set up before it.
    renderState.handle.store(runs ? runs->processHandle() : nullptr, std::memory_order_release);
}

uint32_t VST3AudioUnit::latencyFrames() const {
    const auto format = outputFormat();
    // After a failed setup the sound is only copied, so the plug-in's own delay must not be
    // reported.
    if (!runs || failedSetup || !format || format->sampleRate <= 0) return 0;
    return uint32_t(std::max<int32_t>(0, runs->latencySamples()));
}

double VST3AudioUnit::latency() const {
    const auto format = outputFormat();
    // In seconds: 480 frames at 48000 Hz give 0.01.
    return format && format->sampleRate > 0 ? double(latencyFrames()) / format->sampleRate : 0;
}

std::optional<std::string> VST3AudioUnit::allocate(const AudioFormat& format, uint32_t maximumFrames) {
    if (maximumFrames > VST3RenderState::capacity)
        return "te veel frames per keer (" + std::to_string(renderStatusTooManyFrames) + ")";
    failedSetup = false;
    // Withdrawn before setup, so a render that loads it meanwhile copies its input instead of
    // entering the plug-in; it comes back only when setup succeeds.
    renderState.handle.store(nullptr, std::memory_order_release);
    if (!runs) return std::nullopt;
    if (runs->setupWithSampleRate(format.sampleRate, int32_t(maximumFrames))) {
        renderState.handle.store(runs->processHandle(), std::memory_order_release);
    } else {
        failedSetup = true;
        AppLog::shared().log(AppLog::Kind::warning,
                             L("VST3 %1: niet klaar te zetten op %2 Hz – geluid gaat er onbewerkt doorheen")
                                 .arg(runs->name())
                                 .arg(qint64(std::llround(format.sampleRate))));
    }
    return std::nullopt;
}

void VST3AudioUnit::deallocate() {
    // Withdrawn first, so a render that starts after this no longer calls the plug-in that is
    // being stopped.
    renderState.handle.store(nullptr, std::memory_order_release);
    if (runs) runs->stopProcessing();
}

int32_t VST3AudioUnit::render(uint32_t*, const AudioTimeStamp& time, uint32_t frames, int32_t,
                              AudioBufferList& output, const PullInput& pullInput) noexcept {
    if (frames > VST3RenderState::capacity) return renderStatusTooManyFrames;
    if (!pullInput.function) return renderStatusNoConnection;
    const uint32_t bytes = frames * uint32_t(sizeof(float));
    AudioBufferList& pulled = renderState.pullList;
    pulled.count = 2;
    pulled.buffers[0] = {renderState.inL.get(), bytes};
    pulled.buffers[1] = {renderState.inR.get(), bytes};
    uint32_t pullFlags = 0;
    if (const int32_t status = pullInput(&pullFlags, time, frames, 0, pulled); status != 0) return status;
    // Read back from the list, since the pull may have replaced the pointers set above. A single
    // channel then feeds both sides.
    float* inLeft = pulled.buffers[0].data;
    if (!inLeft) return renderStatusNoConnection;
    float* inRight = pulled.count >= 2 && pulled.buffers[1].data ? pulled.buffers[1].data : inLeft;

    if (output.count < 1) return 0;
    const uint32_t outputs = std::min(output.count, AudioBufferList::capacity);
    for (uint32_t b = 0; b < outputs && b < 2; ++b) {
        if (!output.buffers[b].data) output.buffers[b].data = b == 0 ? renderState.outL.get() : renderState.outR.get();
        output.buffers[b].byteSize = bytes;
    }
    float* outLeft = output.buffers[0].data;
    // With one output the right channel goes to the unit's own buffer and is not passed on.
    float* outRight = outputs >= 2 ? output.buffers[1].data : renderState.outR.get();

    void* handle = renderState.handle.load(std::memory_order_acquire);
    if (!handle || renderState.bypass.load(std::memory_order_relaxed)) {
        if (outLeft != inLeft) std::memcpy(outLeft, inLeft, bytes);
        if (outRight != inRight) std::memcpy(outRight, inRight, bytes);
        return 0;
    }
    renderState.inPtrs[0] = inLeft;
    renderState.inPtrs[1] = inRight;
    const bool overlaps = outLeft == inLeft || outLeft == inRight || outRight == inLeft || outRight == inRight;
    // In place, writing one output could destroy input the plug-in has yet to read, so it works
    // into the unit's buffers and the result is copied out afterwards.
    if (overlaps) {
        renderState.outPtrs[0] = renderState.outL.get();
        renderState.outPtrs[1] = renderState.outR.get();
        VtVST3Process(handle, renderState.inPtrs, renderState.outPtrs, int32_t(frames));
        if (outLeft != renderState.outPtrs[0]) std::memcpy(outLeft, renderState.outPtrs[0], bytes);
        if (outRight != renderState.outPtrs[1]) std::memcpy(outRight, renderState.outPtrs[1], bytes);
    } else {
        renderState.outPtrs[0] = outLeft;
        renderState.outPtrs[1] = outRight;
        VtVST3Process(handle, renderState.inPtrs, renderState.outPtrs, int32_t(frames));
    }
    return 0;
}

} // namespace vorn
