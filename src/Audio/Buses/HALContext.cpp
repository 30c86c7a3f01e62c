#include "Audio/Buses/HALContext.h"

#include "Audio/Engine/HostClock.h"

#include <cstring>

namespace vorn {

HALContext::HALContext(ManualRenderingBlock renderBlock, double sampleRate) : block(renderBlock) {
    // The host clock ticks in nanoseconds (a 1/1 timebase).
    loadFactor = (sampleRate > 0 ? sampleRate : 48000.0) / 1e9;
}

void HALContext::setChain(std::shared_ptr<EffectChain> newChain) {
    renderedChain.store(newChain.get(), std::memory_order_seq_cst);
    callbacks.synchronize();
    installedChain = std::move(newChain); // the old one goes here, off the render thread
}

HALContext::Stats HALContext::takeStats() {
    std::lock_guard guard(statsLock);
    const Stats taken = stats;
    stats = Stats{};
    return taken;
}

void HALContext::recordLoad(double load, bool failed) noexcept {
    if (!statsLock.try_lock()) return; // the main thread is taking them: this cycle is not counted
    if (load > stats.maxLoad) stats.maxLoad = load;
    if (failed) stats.errors += 1;
    statsLock.unlock();
}

void HALContext::rateChanged(void* opaque, double sampleRate) {
    auto* context = static_cast<HALContext*>(opaque);
    context->flag.store(false, std::memory_order_release);
    if (context->onRateChange) context->onRateChange(sampleRate);
}

void halRenderCallback(void* opaque, float* left, float* right, uint32_t frames) noexcept {
    if (!opaque || !left || !right) return;
    auto* context = static_cast<HALContext*>(opaque);
    AudioBufferList list = AudioBufferList::stereo(left, right, frames);
    // Entered before the flag is read: a teardown that clears it afterwards waits
    // for this callback before it changes the engine.
    const RenderEpoch::Reader inside(context->callbacks);
    if (!context->flag.load(std::memory_order_seq_cst)) {
        list.zero();
        return;
    }
    const uint64_t t0 = HostClock::now();
    int32_t status = 0;
    const bool rendered = context->block(frames, &list, &status) == RenderStatus::success;
    if (rendered) {
        if (EffectChain* chain = context->renderedChain.load(std::memory_order_seq_cst)) {
            AudioTimeStamp stamp;
            stamp.sampleTime = context->renderSampleTime;
            stamp.hostTime = t0;
            stamp.flags = AudioTimeStamp::sampleTimeValid | AudioTimeStamp::hostTimeValid;
            chain->process(list, frames, stamp);
            // Without a chain the meter node's render notify has measured this buffer already.
            if (context->meter) context->meter(context->meterContext, list, frames);
        }
    }
    context->renderSampleTime += frames;
    // What did not render completely goes out as silence, never half-made.
    if (!rendered) {
        list = AudioBufferList::stereo(left, right, frames);
        list.zero();
    }
    if (frames > 0) {
        const double load = double(HostClock::now() - t0) * context->loadFactor / double(frames);
        context->recordLoad(load, !rendered);
    }
}

} // namespace vorn
