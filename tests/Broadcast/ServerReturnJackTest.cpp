// The programme chain as the application wires it, on a JACK dummy server that is
// killed under it and started again under the same name: the programme input, the
// processed output and the stream monitor are back by themselves on their ports, and
// what follows the input (the logger, the stream encoder) goes on.
#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Audio/ProgrammeTestSupport.h"
#include "Broadcast/ProgramLogger.h"
#include "Broadcast/StreamEncoder.h"
#include "Broadcast/StreamMonitor.h"
#include "Core/Settings.h"
#include "Plugins/StreamEffects.h"
#include "support/JackServer.h"
#include "support/KeyringSession.h"
#include "support/StreamTestPeer.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::test;
using Kind = StreamEncoder::Phase::Kind;

namespace {

// Members are built from top to bottom and destroyed in reverse, so the logger and the encoder go
// first, while the parts whose addresses they hold still exist. Keep that order when adding a
// member.
struct Programme {
    ManualTimer stats, numbers;
    StereoTool tool;
    ProcessedOutput output{tool, ProcessedOutput::Options{stats.factory(), "Vorn bewerkt"}};
    ProgramInput input{output, ProgramInput::Options{numbers.factory(), false}};
    StreamEffects effects;
    // The callback names the encoder, which is declared after the monitor. It looks the encoder up
    // only when called, so it must not run before the whole struct is built.
    StreamMonitor monitor{{&input, [this] { encoder.updateMonitorPump(); }}};
    StreamEncoder encoder{StreamEncoder::Chain{&input, &output, &tool, &effects, &monitor, {}}};
    ProgramLogger logger{{&input, {}}};

    // The hooks lead back from the input to the monitor and the encoder, which do not exist yet
    // when the input is constructed. They capture this, so a Programme has to stay where it was
    // built.
    Programme() {
        ProgramInput::Hooks hooks;
        hooks.streamMonitorEnabled = [this] { return monitor.enabled(); };
        hooks.restartStreamMonitor = [this] { monitor.restart(); };
        hooks.updateMonitorPump = [this] { encoder.updateMonitorPump(); };
        input.setHooks(hooks);
    }
};

// What the logger has written so far, in all its hour files.
qint64 loggedBytes(const QString& root) {
    // A folder that does not exist yet gives 0, as the iterator finds nothing in it.
    qint64 bytes = 0;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) bytes += it.nextFileInfo().size();
    return bytes;
}

// Takes the absolute value, so a negative half wave counts too: 0.2 and -0.5 give 0.5. No samples
// give 0.
float peak(const std::vector<float>& samples) {
    float loudest = 0;
    for (float v : samples) loudest = std::max(loudest, std::fabs(v));
    return loudest;
}

} // namespace

TEST(ProgrammeServerReturn, TheProgrammeChainComesBackAndItsFollowersGoOn) {
    KeyringSession::shared();
    JackServer server(QStringLiteral("vorn-test-chain-return"), 48000, 4, 2);
    server.select();
    server.start();
    QTemporaryDir dir;
    const QString library = dir.filePath("libStereoTool.so");
    ASSERT_TRUE(QFile::copy(VORN_STANDIN_FULL, library));
    ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0755), 0);
    const QString loggerRoot = dir.filePath("logger");
    StreamTestPeer peer;
    // The false leaves the connection open after the answer, so the encoder can go on sending.
    peer.respond = [](const QByteArray&) { return StreamTestPeer::Reply{StreamTestPeer::head("HTTP/1.1 200 OK"), false}; };
    Settings::setText("pgm.device", "system");
    Settings::setFlag("stereotool.output.enabled", true);
    Settings::setText("stereotool.library", library);
    Settings::setText("stereotool.output.device", "system");
    Settings::setFlag("streammon.enabled", true);
    Settings::setText("streammon.device", "system");
    // The stored channel counts from zero: 2 is shown as "kanaal 3/4" below. That keeps the
    // monitor off the ports of the processed output, which plays on 1/2.
    Settings::setInteger("streammon.channel", 2);
    Settings::setText("logger.folder", loggerRoot);
    Settings::setText("enc.host", "127.0.0.1");
    Settings::setInteger("enc.port", peer.port());

    Programme programme;
    programme.tool.restart();
    programme.input.setEnabled(true); // starts the processed output and the monitor with it
    programme.logger.start();
    ASSERT_TRUE(settle([&] { return programme.output.running() && programme.monitor.running(); }))
        << programme.output.status().toStdString() << " / " << programme.monitor.status().toStdString();
    ASSERT_TRUE(settle([&] { return programme.logger.status() == "Neemt op"; }));
    // The names from before the loss are what the returned ports are compared with. Connections
    // are made by name, so a unit that came back under another name would lose them.
    const QStringList inputPorts = programme.input.unitPortNames();
    const QStringList outputPorts = programme.output.unitPortNames();
    const QStringList monitorPorts = programme.monitor.unitPortNames();
    ASSERT_EQ(inputPorts.size(), 2);

    server.kill();
    ASSERT_TRUE(settle([&] { return programme.input.status() == "JACK niet beschikbaar"; }, 5000));
    EXPECT_TRUE(settle([&] { return programme.logger.status() == "Wacht op de program-ingang"; }));
    // An encoder started meanwhile waits for the input.
    programme.encoder.start();
    EXPECT_TRUE(settle([&] { return programme.encoder.phase() == StreamEncoder::Phase::waiting("program-ingang staat uit"); }));
    // Measured once the logger has been seen waiting, so growth beyond it later means that
    // recording has resumed.
    const qint64 bytesAtLoss = loggedBytes(loggerRoot);

    // Only the server is started here. Nothing in the chain is told to restart, so whatever runs
    // afterwards came back by itself.
    server.start();
    ASSERT_TRUE(settle([&] { return programme.input.capturing(); }, 10000)) << programme.input.status().toStdString();
    EXPECT_EQ(programme.input.status(), "system · kanaal 1/2");
    EXPECT_EQ(programme.input.unitPortNames(), inputPorts);
    // Checked without waiting: once the input captures again, the output and the monitor must
    // already be back.
    EXPECT_TRUE(programme.output.running());
    EXPECT_EQ(programme.output.status(), "system · kanaal 1/2");
    EXPECT_EQ(programme.output.unitPortNames(), outputPorts);
    EXPECT_TRUE(programme.monitor.running());
    EXPECT_EQ(programme.monitor.status(), "system · kanaal 3/4");
    EXPECT_EQ(programme.monitor.unitPortNames(), monitorPorts);

    // The programme again: a tone into the input's ports.
    ToneCard tone("vorn-test-tone", 2, 0.5);
    ASSERT_TRUE(tone.client.connect("vorn-test-tone:capture_1", inputPorts[0]));
    ASSERT_TRUE(tone.client.connect("vorn-test-tone:capture_2", inputPorts[1]));
    // The encoder was started during the outage and is not started again, so it has to go live
    // from its own retries.
    EXPECT_TRUE(settle([&] { return programme.encoder.phase().kind == Kind::live; }, 5000));
    EXPECT_TRUE(settle([&] { return programme.logger.status() == "Neemt op"; }));
    EXPECT_TRUE(settle([&] { return loggedBytes(loggerRoot) > bytesAtLoss + 6000; }, 5000)); // half a second at 96 kbit/s
    // Counted from the present size, since the body may already hold audio. At 128 kbit/s, or
    // 16000 bytes a second, 6000 bytes are about 0.4 s.
    const qsizetype streamed = peer.body().size();
    EXPECT_TRUE(settle([&] { return peer.body().size() > streamed + 6000; }, 5000));

    // The processed output and the monitor play it on their ports.
    JackTestClient recorder("vorn-test-recorder");
    // Half a second at the server's 48000 frames a second.
    recorder.recorder(24000);
    // The two recorder channels are no stereo pair: left takes the processed output and right the
    // monitor, so one recording covers both.
    ASSERT_TRUE(recorder.connect(outputPorts[0], "vorn-test-recorder:in_left"));
    ASSERT_TRUE(recorder.connect(monitorPorts[0], "vorn-test-recorder:in_right"));
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded.load() == recorder.left.size(); }, 5000));
    recorder.close();
    // The tone has an amplitude of 0.5. A limit of 0.1 leaves room for a change of level on the
    // way but still fails on silence.
    EXPECT_GT(peak(recorder.left), 0.1f);
    EXPECT_GT(peak(recorder.right), 0.1f);

    // The followers are stopped before the input they read from.
    programme.encoder.stop();
    programme.logger.stop();
    programme.input.setEnabled(false);
    programme.output.stop();
    programme.monitor.setEnabled(false);
}
