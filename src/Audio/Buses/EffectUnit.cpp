/*
 * Gates a unit's set-up with one flag: formats and slice size can change until allocation
 * succeeds, then stay fixed until deallocation.
 */
#include "Audio/Buses/EffectUnit.h"

namespace vorn {

bool EffectUnit::setInputFormat(const AudioFormat& format) {
    if (allocated || inputBusCount() < 1 || !supportsFormat(format)) return false;
    input = format;
    return true;
}

bool EffectUnit::setOutputFormat(const AudioFormat& format) {
    if (allocated || outputBusCount() < 1 || !supportsFormat(format)) return false;
    output = format;
    return true;
}

void EffectUnit::setMaximumFramesToRender(uint32_t frames) {
    // Zero, or a call while allocated, keeps the old value without telling the caller.
    if (!allocated && frames > 0) maximumFrames = frames;
}

std::optional<std::string> EffectUnit::allocateRenderResources() {
    if (allocated) return std::nullopt;
    if (!output) return std::string("geen formaat ingesteld");
    // On failure the flag stays clear, so deallocate() is not run for it: an override has to
    // release its partial work itself.
    if (auto failure = allocate(*output, maximumFrames)) return failure;
    allocated = true;
    return std::nullopt;
}

void EffectUnit::deallocateRenderResources() {
    if (!allocated) return;
    deallocate();
    allocated = false;
}

} // namespace vorn
