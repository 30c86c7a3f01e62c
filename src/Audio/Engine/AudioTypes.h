#pragma once

#include <cstdint>
#include <cstring>

namespace vorn {

// The one sample layout inside every bus: deinterleaved 32-bit float, one buffer
// per channel. A format is only a rate and a channel count (1 or 2).
struct AudioFormat {
    double sampleRate = 0;
    uint32_t channels = 2;
    bool operator==(const AudioFormat&) const = default;
};

// Largest render size anywhere on a bus: the engine's pull, node slices, the
// effect chain's chunks and the hardware unit's period all stay within it.
inline constexpr uint32_t maximumRenderFrames = 8192;

struct AudioBuffer {
    float* data = nullptr;
    uint32_t byteSize = 0; // bytes of `data` in use (frames × 4)
};

// A list of channel buffers as renders hand them on; never more than stereo here.
struct AudioBufferList {
    static constexpr uint32_t capacity = 2;
    uint32_t count = 0;
    AudioBuffer buffers[capacity];

    static AudioBufferList stereo(float* left, float* right, uint32_t frames) {
        AudioBufferList list;
        list.count = 2;
        list.buffers[0] = {left, frames * uint32_t(sizeof(float))};
        list.buffers[1] = {right, frames * uint32_t(sizeof(float))};
        return list;
    }
    void zero() {
        for (uint32_t i = 0; i < count && i < capacity; ++i)
            if (buffers[i].data) std::memset(buffers[i].data, 0, buffers[i].byteSize);
    }
};

// When a render happens. Sample time counts frames at the render rate; host
// time is the monotonic clock in nanoseconds (HostClock).
struct AudioTimeStamp {
    enum Flags : uint32_t { sampleTimeValid = 1, hostTimeValid = 2 };
    double sampleTime = 0;
    uint64_t hostTime = 0;
    uint32_t flags = 0;
};

enum RenderActionFlags : uint32_t {
    renderActionNone = 0,
    renderActionPreRender = 1u << 2,
    renderActionPostRender = 1u << 3,
    renderActionPostRenderError = 1u << 8,
};

enum class RenderStatus { success, insufficientDataFromInputNode, cannotDoInCurrentContext, error };

} // namespace vorn
