// A processing library of our own with the entry points of the Stereo Tool
// library, for the tests of the link: each instance multiplies the samples by a
// gain that its preset sets, reports a fixed latency and version, and keeps what it was asked in
// a state the test reads through "standin_state". Built in variants that leave
// out an entry point or fail to create an instance (see tests/Audio/CMakeLists.txt).
#include "support/StereoToolStandIn.h"

#include <cstdio>
#include <cstring>

namespace {
StandInState state;

// "0.125" without the C library, whose number parsing follows the locale.
[[maybe_unused]] bool parseGain(const char* text, float& gain) {
    double value = 0, scale = 0;
    bool digits = false;
    for (; *text; ++text) {
        if (*text == '.' && scale == 0) {
            scale = 1;
        } else if (*text >= '0' && *text <= '9') {
            digits = true;
            if (scale > 0) value += (*text - '0') * (scale /= 10);
            else value = value * 10 + (*text - '0');
        } else {
            break;
        }
    }
    gain = float(value);
    return digits;
}

struct Handle {
    int magic = 0x5354;
    float gain = 0.5f; // until a preset sets it
};
} // namespace

extern "C" {

__attribute__((visibility("default"))) StandInState* standin_state() { return &state; }

#ifndef STANDIN_CREATE_FAILS
__attribute__((visibility("default"))) void* stereoTool_Create(const char*) {
    ++state.instances;
    ++state.created;
    return new Handle;
}
#else
__attribute__((visibility("default"))) void* stereoTool_Create(const char*) { return nullptr; }
#endif

__attribute__((visibility("default"))) void stereoTool_Delete(void* handle) {
    --state.instances;
    delete static_cast<Handle*>(handle);
}

__attribute__((visibility("default"))) void stereoTool_Process(void* handle, float* samples, int32_t frames,
                                                               int32_t channels, int32_t rate) {
    std::memmove(state.lastRunFrames, state.lastRunFrames + 1, sizeof(int32_t) * 7);
    state.lastRunFrames[7] = frames;
    ++state.processCalls;
    state.lastChannels = channels;
    state.lastRate = rate;
    const float gain = static_cast<Handle*>(handle)->gain;
    for (int32_t i = 0; i < frames * channels; ++i) samples[i] *= gain;
}

#ifndef STANDIN_NO_LOADPRESET
// Type 10387 reads presets that start "STANDIN", type 10386 older ones that start
// "LEGACY"; both carry "gain=<number>". Anything else is refused.
__attribute__((visibility("default"))) bool stereoTool_LoadPreset(void* handle, const char* path, int32_t type) {
    if (state.duringLoad) state.duringLoad();
    FILE* file = std::fopen(path, "r");
    char text[256] = {};
    const size_t read = file ? std::fread(text, 1, sizeof text - 1, file) : 0;
    if (file) std::fclose(file);
    const char* expected = type == 10387 ? "STANDIN" : type == 10386 ? "LEGACY" : nullptr;
    float gain = 0;
    const char* at = read ? std::strstr(text, "gain=") : nullptr;
    if (!expected || std::strncmp(text, expected, std::strlen(expected)) != 0 || !at ||
        !parseGain(at + 5, gain)) {
        ++state.refusedLoads;
        return false;
    }
    static_cast<Handle*>(handle)->gain = gain;
    state.gain = gain;
    state.lastLoadType = type;
    ++state.presetLoads;
    return true;
}
#endif

__attribute__((visibility("default"))) int32_t stereoTool_GetSoftwareVersion() { return 1040; }

#ifndef STANDIN_NO_LATENCY
// 1024 samples at any rate, when asked with the flag set.
__attribute__((visibility("default"))) int32_t stereoTool_GetLatency2(void*, int32_t rate, bool flag) {
    return flag && rate > 0 ? 1024 : -1;
}
#endif
}
