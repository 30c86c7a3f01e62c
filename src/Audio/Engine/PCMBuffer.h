#pragma once

#include "Audio/Engine/AudioTypes.h"

#include <cstdint>
#include <memory>

namespace vorn {

// Deinterleaved float audio in memory: one or two channels of `frameCapacity`
// frames, of which `frameLength` are valid. Shared read-only once scheduled.
class PCMBuffer {
public:
    PCMBuffer(const AudioFormat& format, uint32_t frameCapacity);

    const AudioFormat& format() const { return bufferFormat; }
    uint32_t frameCapacity() const { return capacity; }
    uint32_t frameLength() const { return length; }
    void setFrameLength(uint32_t frames) { length = frames < capacity ? frames : capacity; }

    float* channelData(uint32_t channel) { return samples.get() + size_t(channel) * capacity; }
    const float* channelData(uint32_t channel) const { return samples.get() + size_t(channel) * capacity; }

private:
    AudioFormat bufferFormat;
    uint32_t capacity;
    uint32_t length = 0;
    std::unique_ptr<float[]> samples;
};

} // namespace vorn
