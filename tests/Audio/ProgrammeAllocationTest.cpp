// The programme meter and the Stereo Tool chain run on audio threads: nothing there
// may allocate or free memory. This program replaces the global operator new and
// delete to count what a marked thread does, so it is a test program of its own.
#include "Audio/Engine/HostClock.h"
#include "Audio/ProgramMeter.h"
#include "Audio/StereoTool.h"

#include "Core/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {
// One flag per thread, so only a thread that marks itself is counted; what gtest, Qt and the main
// thread allocate meanwhile stays out of the totals.
thread_local bool onAudioThread = false;
std::atomic<int> audioAllocations{0};
std::atomic<int> audioFrees{0};

// Alignment 0 means an ordinary allocation. Otherwise the size is rounded up to a multiple of the
// alignment, as aligned_alloc expects: 100 bytes at alignment 64 become 128.
void* allocate(std::size_t size, std::size_t alignment = 0) {
    if (onAudioThread) audioAllocations.fetch_add(1);
    void* p = alignment ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                        : std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
// The nothrow forms must report failure with null and may not throw.
void* allocateOrNull(std::size_t size) noexcept {
    if (onAudioThread) audioAllocations.fetch_add(1);
    return std::malloc(size ? size : 1);
}
// Deleting null frees nothing and is not counted. std::free takes memory from both malloc and
// aligned_alloc, so all forms of delete can end here.
void release(void* p) noexcept {
    if (p && onAudioThread) audioFrees.fetch_add(1);
    std::free(p);
}
} // namespace

// All forms are replaced together, so memory from any new here is given back by the matching
// release().
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

using namespace vorn;

TEST(ProgrammeAudioThread, MeterAndChainAllocateNothing) {
    QTemporaryDir dir;
    const QString library = dir.filePath("libStereoTool.so");
    ASSERT_TRUE(QFile::copy(VORN_STANDIN_FULL, library));
    ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0755), 0);
    Settings::setFlag("stereotool.output.enabled", true);
    Settings::setText("stereotool.library", library);
    StereoTool tool;
    tool.restart();
    // Without an instance, process() would do no work and the counts would prove nothing.
    ASSERT_TRUE(tool.output().hasHandle()) << tool.libraryStatus().toStdString();

    ProgramMeter meter;
    meter.startUnit(48000, 20);
    // Allocated before the audio thread marks itself, so these buffers do not count.
    std::vector<float> left(20000), right(20000), interleaved(40000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = right[i] = float(0.3 * std::sin(double(i) * 0.13));
        interleaved[2 * i] = interleaved[2 * i + 1] = left[i];
    }
    int processed = 0;
    std::thread audio([&] {
        // Marked only inside the thread and unmarked before it ends, which keeps the cost of
        // starting and ending a thread out of the counts.
        onAudioThread = true;
        for (int round = 0; round < 50; ++round) {
            // Even rounds feed 20000 frames and odd ones 512, so the meter has to cope with
            // changing block sizes without growing a buffer.
            meter.feed(left.data(), right.data(), round % 2 ? 512 : 20000);
            meter.feedInterleaved(interleaved.data(), 10000);
            processed += tool.output().process(left.data(), right.data(), 10000, 48000) ? 1 : 0;
        }
        onAudioThread = false;
    });
    // The join makes the plain int processed readable here without a lock.
    audio.join();
    // This and the meter's count show that both really worked, so zero allocations is not the
    // result of doing nothing.
    EXPECT_EQ(processed, 50);
    EXPECT_GT(meter.sharedState().totalCount, 0);
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_EQ(audioFrees.load(), 0);
}
