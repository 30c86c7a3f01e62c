// The programme chain on a JACK server: the process thread that runs the input's
// capture and the processed output's render may neither allocate nor free memory.
// This program replaces the global operator new and delete, so it is a test program
// of its own. Both read the host clock for the meter feed; a clock source of the
// test marks every thread but the main one that reads it.
#include "Audio/Engine/HostClock.h"
#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/ProgrammeTestSupport.h"
#include "Audio/Programme/StereoTool.h"
#include "Core/Settings.h"
#include "support/JackServer.h"
#include "support/AllocationCounter.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>

using vorn::test::audioAllocations;
using vorn::test::audioFrees;
using vorn::test::onAudioThread;

namespace {
std::atomic<int> markedThreads{0};
std::thread::id mainThread;

uint64_t markingClock() noexcept {
    if (!onAudioThread && std::this_thread::get_id() != mainThread) {
        onAudioThread = true;
        markedThreads.fetch_add(1);
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1'000'000'000u + uint64_t(now.tv_nsec);
}
} // namespace

using namespace vorn;
using namespace vorn::test;

TEST(ProgrammeChainThreads, CaptureAndProcessedRenderAllocateNothing) {
    ASSERT_TRUE(JackServer::shared().running());
    mainThread = std::this_thread::get_id();
    QTemporaryDir dir;
    const QString library = dir.filePath("libStereoTool.so");
    ASSERT_TRUE(QFile::copy(VORN_STANDIN_FULL, library));
    ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0755), 0);
    ToneCard studio("vorn-test-studio", 2, 0.25);
    JackTestClient zender("vorn-test-zender");
    JackTestClient::card(zender, 2, 0);
    Settings::setText("pgm.device", "vorn-test-studio");
    Settings::setFlag("stereotool.output.enabled", true);
    Settings::setText("stereotool.library", library);
    Settings::setText("stereotool.output.device", "vorn-test-zender");
    QFile preset(dir.filePath("zender.sts"));
    ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
    preset.write("STANDIN\ngain=0.5\n");
    preset.close();
    Settings::setText("stereotool.output.preset", preset.fileName());

    StereoTool tool;
    ProcessedOutput output(tool);
    ProgramInput input(output);
    tool.restart();
    input.setEnabled(true);
    ASSERT_TRUE(output.running()) << output.status().toStdString();
    ASSERT_EQ(tool.chainStatus().at(StereoTool::Chain::output), "Actief");
    input.tap().setActive(true);
    input.loggerTap().setActive(true);
    output.streamTap().setActive(true);
    HostClock::setSource(markingClock);

    // While it runs: the meter source moves to the output and back, the taps are
    // drained, the meter read, the preset reloaded under the chain's lock.
    std::vector<float> l(48000), r(48000);
    for (int round = 0; round < 30; ++round) {
        input.setMeterSource(round % 10 < 5 ? ProgramInput::MeterSource::output
                                            : ProgramInput::MeterSource::input);
        input.tap().read(l.data(), r.data(), 48000);
        input.loggerTap().read(l.data(), r.data(), 48000);
        output.streamTap().read(l.data(), r.data(), 48000);
        input.meter().updateNumbers();
        if (round % 5 == 2) tool.loadPreset(StereoTool::Chain::output);
        pause(20);
    }
    EXPECT_GE(markedThreads.load(), 1) << "the process thread of the capture and the render";
    HostClock::setSource(nullptr);
    EXPECT_LT(input.display().numbers().momentary, -5.0);
    EXPECT_GT(input.display().numbers().momentary, -30.0);
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_EQ(audioFrees.load(), 0);

    // The counter itself works on a marked thread.
    std::thread([] {
        onAudioThread = true;
        void* probe = ::operator new(16);
        ::operator delete(probe);
        onAudioThread = false;
    }).join();
    EXPECT_EQ(audioAllocations.load(), 1);
    EXPECT_EQ(audioFrees.load(), 1);
}
