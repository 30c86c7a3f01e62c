#pragma once

#include <cstdint>

// What the stand-in processing library keeps of the calls it had; the tests reach
// it through the library's own "standin_state" entry point.
struct StandInState {
    int instances = 0;        // alive
    int created = 0;          // ever
    float gain = 0.5f;        // the last accepted preset's "gain=" value (each instance keeps its own)
    int presetLoads = 0;      // accepted loads
    int refusedLoads = 0;     // calls that returned false
    int32_t lastLoadType = 0; // of the last accepted load
    int processCalls = 0;
    int32_t lastRunFrames[8] = {}; // frame counts of the last eight process calls, newest last
    int32_t lastChannels = 0;
    int32_t lastRate = 0;
    void (*duringLoad)() = nullptr; // called while a preset loads
};

using StandInStateFunction = StandInState* (*)();
