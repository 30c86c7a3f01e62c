#pragma once

// What the test VST3 effect lets a test see of it and do to it, through C entry
// points that a test looks up in the loaded module (dlopen with RTLD_NOLOAD).
#include <cstdint>

extern "C" {

struct VornTestVST3Record {
    int processCalls;          // process() calls since the last reset
    int largestBlock;          // the largest numSamples seen
    int setupBlock;            // maxSamplesPerBlock of the last setupProcessing
    double setupRate;
    int inputChannels;         // of the first input bus in the last process call
    int lastPointCount;        // points of parameter 0 in the last block that had any
    double lastPointValue;     // the last of those points
    int lastPointOffset;
    int messagesToController;  // messages the controller was sent over the connection
    int attachCount;
    int removeCount;
    uint64_t lastParent;       // the window handed to attached()
    char lastPlatformType[32];
    int lastWidth;             // of the last onSize
    int lastHeight;
    int onSizeCalls;
    int timerTicks;            // run-loop timer calls
    char watchedAtSetup[64];   // what the file named by VORN_TEST_VST3_WATCH_FILE held at setupProcessing
};

// The record, and a reset of its counters.
VornTestVST3Record* vornTestVST3Record();
void vornTestVST3Reset();
// What the controller's component handler is told, as an editor would.
void vornTestVST3Edit(uint32_t id, double value);
void vornTestVST3Restart(int32_t flags);
// The open editor asks its frame for this size.
int32_t vornTestVST3RequestSize(int32_t width, int32_t height);
}

// Environment switches read while the effect runs:
// VORN_TEST_VST3_VIEW: "WxH" followed by any of ",resizable", ",loop" (asks to grow on
//   every onSize), ",noattach" (refuses to attach), ",none" (no view at all).
// VORN_TEST_VST3_NO_CONTROLLER_STATE=1: the controller writes no state.
