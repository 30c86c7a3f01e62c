/*
 * Allocates zeroed samples for all channels in one block.
 */
#include "Audio/Engine/PCMBuffer.h"

namespace vorn {

PCMBuffer::PCMBuffer(const AudioFormat& format, uint32_t frameCapacity)
    : bufferFormat(format), capacity(frameCapacity),
      samples(std::make_unique<float[]>(size_t(format.channels < 1 ? 1 : format.channels) * frameCapacity)) {
    // Clamped after allocation: the block always covers the channels reported.
    if (bufferFormat.channels < 1) bufferFormat.channels = 1;
    if (bufferFormat.channels > 2) bufferFormat.channels = 2;
}

} // namespace vorn
