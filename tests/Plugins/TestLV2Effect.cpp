// A small LV2 effect for the tests, built as bundles: a stereo gain in dB. Whenever its
// library is loaded it notes so in the file named by VORN_TEST_LV2_LOADED_FILE, so a
// test sees whether any of its code ran. VORN_TEST_LV2_ABORT makes a variant whose
// instantiate ends the process.
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

__attribute__((constructor)) void noteLoaded() {
    if (const char* file = std::getenv("VORN_TEST_LV2_LOADED_FILE")) {
        if (FILE* out = std::fopen(file, "a")) {
            std::fputs(VORN_TEST_LV2_URI "\n", out);
            std::fclose(out);
        }
    }
}

struct Gain {
    const float* gain = nullptr;
    const float* in[2] = {nullptr, nullptr};
    float* out[2] = {nullptr, nullptr};
};

LV2_Handle instantiate(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*) {
#if defined(VORN_TEST_LV2_ABORT)
    std::abort();
#endif
    return new Gain;
}

void connect(LV2_Handle handle, uint32_t port, void* data) {
    auto* gain = static_cast<Gain*>(handle);
    switch (port) {
    case 0: gain->gain = static_cast<const float*>(data); break;
    case 1: gain->in[0] = static_cast<const float*>(data); break;
    case 2: gain->in[1] = static_cast<const float*>(data); break;
    case 3: gain->out[0] = static_cast<float*>(data); break;
    case 4: gain->out[1] = static_cast<float*>(data); break;
    default: break;
    }
}

void run(LV2_Handle handle, uint32_t frames) {
    auto* gain = static_cast<Gain*>(handle);
    const float factor = std::pow(10.0f, *gain->gain / 20.0f);
    for (int channel = 0; channel < 2; ++channel)
        for (uint32_t i = 0; i < frames; ++i) gain->out[channel][i] = gain->in[channel][i] * factor;
}

void cleanup(LV2_Handle handle) { delete static_cast<Gain*>(handle); }

const LV2_Descriptor descriptor{VORN_TEST_LV2_URI, instantiate, connect, nullptr, run, nullptr, cleanup,
                                [](const char*) -> const void* { return nullptr; }};

} // namespace

EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) { return index == 0 ? &descriptor : nullptr; }
