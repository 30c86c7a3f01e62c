// The programme meter and the Stereo Tool chain run on audio threads: nothing there
// may allocate or free memory. This program replaces the global operator new and
// delete to count what a marked thread does, so it is a test program of its own.
#include "Audio/Engine/HostClock.h"
#include "Audio/Programme/ProgramMeter.h"
#include "Audio/Programme/StereoTool.h"

#include "Core/Settings.h"
#include "support/AllocationCounter.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using vorn::test::audioAllocations;
using vorn::test::audioFrees;
using vorn::test::onAudioThread;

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
    ASSERT_TRUE(tool.output().hasHandle()) << tool.libraryStatus().toStdString();

    ProgramMeter meter;
    meter.startUnit(48000, 20);
    std::vector<float> left(20000), right(20000), interleaved(40000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = right[i] = float(0.3 * std::sin(double(i) * 0.13));
        interleaved[2 * i] = interleaved[2 * i + 1] = left[i];
    }
    int processed = 0;
    std::thread audio([&] {
        onAudioThread = true;
        for (int round = 0; round < 50; ++round) {
            meter.feed(left.data(), right.data(), round % 2 ? 512 : 20000);
            meter.feedInterleaved(interleaved.data(), 10000);
            processed += tool.output().process(left.data(), right.data(), 10000, 48000) ? 1 : 0;
        }
        onAudioThread = false;
    });
    audio.join();
    EXPECT_EQ(processed, 50);
    EXPECT_GT(meter.sharedState().totalCount, 0);
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_EQ(audioFrees.load(), 0);
}
