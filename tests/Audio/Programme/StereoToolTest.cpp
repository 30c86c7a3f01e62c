// The Stereo Tool link against a processing library of our own with the same
// entry points (tests/support/StereoToolStandIn.cpp), loaded for real.
#include "Audio/Programme/StereoTool.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Settings.h"
#include "support/StereoToolStandIn.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vorn;
using Chain = StereoTool::Chain;

namespace {

// Whether a file is mapped into this process: what the loader has opened.
bool mapped(const QString& path) {
    // The map lists every mapped file by path, so a library shows up here while it is loaded and
    // disappears once its last handle is closed. The match is on part of the text: for a folder
    // path it also finds any mapped file below that folder.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains(QFile::encodeName(path));
}

// Kind and full text must both match exactly. The log belongs to the process, not to the tool
// under test.
bool logged(AppLog::Kind kind, const QString& text) {
    for (const auto& line : AppLog::shared().lines())
        if (line.kind == kind && line.text == text) return true;
    return false;
}

class StereoToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
        ASSERT_TRUE(dir.isValid());
        // The first rate goes to the output chain and the second to the stream chain; they differ
        // so that the latency figures show which one was used.
        tool.setHooks({[] { return 48000.0; }, [] { return 44100.0; }, [this] { ++outputRestarts; },
                       [this](int ms, std::function<void()> tick) {
                           watchInterval = ms;
                           watchTick = std::move(tick);
                           // The tool gets a bare object to own in place of a timer, so no tick
                           // comes by itself.
                           return std::make_unique<QObject>();
                       }});
    }

    // A copy of a stand-in variant, owned by us and writable by no one else.
    QString install(const char* variant, const QString& name = QStringLiteral("libStereoTool.so"),
                    mode_t mode = 0755) {
        const QString target = dir.filePath(name);
        // QFile::copy does not overwrite, so a file left under this name would make the copy fail.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(variant), target));
        // Set explicitly, since the copy takes its permissions from the source file. The refusal
        // cases depend on the exact write bits.
        EXPECT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
        return target;
    }

    // The stand-in's own state, reached through the loaded copy.
    StandInState* standIn(const QString& path) {
        // RTLD_NOLOAD gives a handle only if the library is already loaded, so this never loads it
        // itself; null means the tool does not have it open. The state may be used only as long as
        // the library stays loaded.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return nullptr;
        auto state = reinterpret_cast<StandInStateFunction>(dlsym(handle, "standin_state"));
        dlclose(handle); // the link holds its own reference
        return state ? state() : nullptr;
    }

    // Writes or replaces a preset file. A nonzero mtimeOffset sets its modification time to that
    // many seconds from now, so two saves within the same second still look different to the
    // watch; zero keeps the time of writing.
    QString preset(const QString& name, const QByteArray& text, qint64 mtimeOffset = 0) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        if (mtimeOffset) {
            // The first entry is the access time, left as it is, and the second the modification
            // time in whole seconds. With -100 the file looks saved 100 seconds ago.
            struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + mtimeOffset, 0}};
            EXPECT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
        return path;
    }

    // Only writes the settings; the tests call tool.restart() afterwards to put them into effect.
    // The key without "output" is the one for the stream chain.
    void enable(bool output, bool stream, const QString& library) {
        Settings::setFlag(QStringLiteral("stereotool.output.enabled"), output);
        Settings::setFlag(QStringLiteral("stereotool.enabled"), stream);
        Settings::setText(QStringLiteral("stereotool.library"), library);
    }

    // Declared before the tool, so it is destroyed after it: the library and preset files exist
    // until the tool is gone.
    QTemporaryDir dir;
    StereoTool tool;
    int outputRestarts = 0;
    int watchInterval = 0;
    // Empty until the tool asks for its watch timer; calling it before that throws
    // std::bad_function_call.
    std::function<void()> watchTick;
};

} // namespace

// The keys and short forms are what the settings hold, so changing one would orphan stored values.
// Matching is case-sensitive: "Stream" gives no chain.
TEST(StereoToolNames, StoredFormsAndLabels) {
    EXPECT_EQ(StereoTool::allChains(), (QList<Chain>{Chain::output, Chain::stream}));
    EXPECT_EQ(StereoTool::toString(Chain::output), "output");
    EXPECT_EQ(StereoTool::toString(Chain::stream), "stream");
    EXPECT_EQ(StereoTool::chainFromString("stream"), Chain::stream);
    EXPECT_EQ(StereoTool::chainFromString("Stream"), std::nullopt);
    EXPECT_EQ(StereoTool::name(Chain::output), "Uitgang interface");
    EXPECT_EQ(StereoTool::name(Chain::stream), "Stream");
    EXPECT_EQ(StereoTool::onOffKey(Chain::output), "stereotool.output.enabled");
    EXPECT_EQ(StereoTool::onOffKey(Chain::stream), "stereotool.enabled");
    EXPECT_EQ(StereoTool::presetKey(Chain::output), "stereotool.output.preset");
    EXPECT_EQ(StereoTool::presetKey(Chain::stream), "stereotool.preset");
    EXPECT_EQ(StereoTool::toString(StereoTool::StreamSource::own), "own");
    EXPECT_EQ(StereoTool::toString(StereoTool::StreamSource::output), "output");
    EXPECT_EQ(StereoTool::label(StereoTool::StreamSource::own), "Eigen bewerking (eigen preset)");
    EXPECT_EQ(StereoTool::label(StereoTool::StreamSource::output), "Bewerkte uitgang overnemen");

    EXPECT_EQ(StereoTool::streamSource(), StereoTool::StreamSource::own);
    // Only the exact text "output" selects the processed output. Another capitalisation, an empty
    // text or an unknown value falls back to the chain's own processing.
    for (const char* text : {"own", "Output", "", "1"}) {
        Settings::setText("stereotool.stream.source", text);
        EXPECT_EQ(StereoTool::streamSource(), StereoTool::StreamSource::own) << text;
    }
    Settings::setText("stereotool.stream.source", "output");
    EXPECT_EQ(StereoTool::streamSource(), StereoTool::StreamSource::output);
}

TEST_F(StereoToolTest, RefusesFilesOthersCouldHaveChangedWithoutOpeningThem) {
    const QString good = install(VORN_STANDIN_FULL);
    ASSERT_TRUE(QFile::link(good, dir.filePath("link.so")));
    const QString fifo = dir.filePath("fifo.so");
    // Opening a FIFO for reading normally blocks until a writer appears, so this case also shows
    // that the check comes back without waiting for one.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // A sound file in a folder others may write: they could put another file in its place.
    ASSERT_TRUE(QDir(dir.path()).mkdir("open"));
    // A separate chmod, because the umask limits the mode that mkdir gives.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("open")).constData(), 0777), 0);
    const QString inOpenFolder = install(VORN_STANDIN_FULL, "open/libStereoTool.so");
    // The link itself sits in the private folder; only the place it leads to is writable by
    // others.
    ASSERT_TRUE(QFile::link(inOpenFolder, dir.filePath("to-open.so")));
    struct Case {
        QString path;
        QString reason;
    };
    // Each case has one thing wrong, so the reason text proves which check refused it. Mode 0757
    // adds write permission for others and 0775 for the group; both give the same reason. The bare
    // file name matters because dlopen would look such a name up in the system's library folders.
    const std::vector<Case> cases{
        {inOpenFolder, "map is door andere gebruikers te wijzigen"},
        {dir.filePath("to-open.so"), "map is door andere gebruikers te wijzigen"}, // the folder the link leads to
        {QStringLiteral("libStereoTool.so"), "geen absoluut pad"},
        {dir.filePath("missing.so"), "bestand niet te openen"},
        {dir.path(), "geen gewoon bestand"},
        {fifo, "geen gewoon bestand"},
        {install(VORN_STANDIN_FULL, "world.so", 0757), "bestand is door andere gebruikers te wijzigen"},
        {install(VORN_STANDIN_FULL, "group.so", 0775), "bestand is door andere gebruikers te wijzigen"},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_FALSE(StereoTool::Library::open(c.path, &reason)) << c.path.toStdString();
        EXPECT_EQ(reason, c.reason) << c.path.toStdString();
        // Loading a library runs its constructors, so a refusal has to come before the loader gets
        // the file.
        EXPECT_FALSE(mapped(c.path)) << c.path.toStdString();
    }
    // Giving a file away takes root rights, so this part runs only then. The mode stays 0755: the
    // owner alone is the reason for the refusal.
    if (geteuid() == 0) { // a file another user owns could be rewritten by that user
        const QString foreign = install(VORN_STANDIN_FULL, "foreign.so");
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        QString reason;
        EXPECT_FALSE(StereoTool::Library::open(foreign, &reason));
        EXPECT_EQ(reason, "bestand is door andere gebruikers te wijzigen");
        EXPECT_FALSE(mapped(foreign));
        ASSERT_TRUE(QDir(dir.path()).mkdir("foreign"));
        // The file still belongs to us here, but the owner of the folder could replace it.
        const QString inForeignFolder = install(VORN_STANDIN_FULL, "foreign/libStereoTool.so");
        ASSERT_EQ(::chown(QFile::encodeName(dir.filePath("foreign")).constData(), 65534, 65534), 0);
        EXPECT_FALSE(StereoTool::Library::open(inForeignFolder, &reason));
        EXPECT_EQ(reason, "map is door andere gebruikers te wijzigen");
    }

    // A link to a sound file is followed and loads what it points at.
    auto lib = StereoTool::Library::open(dir.filePath("link.so"));
    ASSERT_TRUE(lib);
    // All six entry points are found in the full variant. The latency one is optional, as the test
    // with the variant lacking it shows.
    EXPECT_TRUE(lib->create && lib->destroy && lib->process && lib->loadPreset && lib->version &&
                lib->latency);
    lib->close();
    // Asked for the target and not for the link, since the map shows the resolved path.
    EXPECT_FALSE(mapped(good));
}

TEST_F(StereoToolTest, ALibraryWithoutTheNeededEntryPointsIsClosedAndReported) {
    const QString path = install(VORN_STANDIN_NO_LOADPRESET);
    enable(true, false, path);
    tool.restart();
    EXPECT_TRUE(tool.libraryStatus().startsWith("Bibliotheek niet te laden: "))
        << tool.libraryStatus().toStdString();
    // The status names the missing entry point, so the user can tell an unsuitable library from a
    // missing file.
    EXPECT_TRUE(tool.libraryStatus().contains("stereoTool_LoadPreset"));
    EXPECT_TRUE(tool.libraryStatus().contains(path)) << "the loader's text names the chosen file";
    EXPECT_TRUE(logged(AppLog::Kind::error, tool.libraryStatus()));
    EXPECT_FALSE(tool.library());
    EXPECT_TRUE(tool.chainStatus().empty());
    // The file was opened to look up its entry points, so the failure path has to close it again.
    EXPECT_FALSE(mapped(path));
    // The processed output is told to restart even though loading failed.
    EXPECT_EQ(outputRestarts, 1);
}

TEST_F(StereoToolTest, StatusWhenOffOrWithoutLibrary) {
    // A usable library is chosen, yet with both chains off the status is "off": the switches come
    // before the library.
    enable(false, false, install(VORN_STANDIN_FULL));
    tool.restart();
    EXPECT_EQ(tool.libraryStatus(), "Uit");
    enable(true, false, QString());
    tool.restart();
    EXPECT_EQ(tool.libraryStatus(), "Kies eerst de libStereoTool-bibliotheek");
    EXPECT_FALSE(tool.library());
    EXPECT_EQ(outputRestarts, 2); // the processed output follows every restart
}

TEST_F(StereoToolTest, BothChainsRunWithTheirPresetsAndLatency) {
    const QString path = install(VORN_STANDIN_FULL);
    enable(true, true, path);
    Settings::setText("stereotool.output.preset", preset("out.sts", "STANDIN gain=0.25"));
    Settings::setText("stereotool.preset", preset("stream.sts", "STANDIN gain=0.25"));
    tool.restart();

    EXPECT_EQ(tool.libraryStatus(), "Geladen");
    EXPECT_EQ(tool.version(), "1040");
    EXPECT_EQ(tool.chainStatus(),
              (std::map<Chain, QString>{{Chain::output, "Actief"}, {Chain::stream, "Actief"}}));
    ASSERT_EQ(tool.latencyMS().size(), 2u);
    EXPECT_DOUBLE_EQ(tool.latencyMS().at(Chain::output), 1024.0 / 48000.0 * 1000.0);
    EXPECT_DOUBLE_EQ(tool.latencyMS().at(Chain::stream), 1024.0 / 44100.0 * 1000.0);
    EXPECT_EQ(watchInterval, 2000);
    EXPECT_EQ(outputRestarts, 1);
    for (const char* line : {"Stereo Tool actief: Uitgang interface", "Stereo Tool actief: Stream",
                             "Stereo Tool (Uitgang interface): preset out.sts geladen",
                             "Stereo Tool (Stream): preset stream.sts geladen"})
        EXPECT_TRUE(logged(AppLog::Kind::info, line)) << line;

    StandInState* state = standIn(path);
    ASSERT_TRUE(state);
    // One instance per chain, each with its own preset loaded once.
    EXPECT_EQ(state->instances, 2);
    EXPECT_EQ(state->presetLoads, 2);
    EXPECT_EQ(state->lastLoadType, 10387);

    // Interleaved in, processed in place, de-interleaved out.
    std::vector<float> left{0.8f, -0.4f, 0.2f}, right{-0.6f, 0.1f, 1.0f};
    // The fractional rate reaches the library as the whole number 48000. A gain of 0.25 is a power
    // of two, so 0.8 becomes exactly 0.2 and the floats can be compared for equality.
    ASSERT_TRUE(tool.output().process(left.data(), right.data(), 3, 48000.4));
    EXPECT_EQ(left, (std::vector<float>{0.2f, -0.1f, 0.05f}));
    EXPECT_EQ(right, (std::vector<float>{-0.15f, 0.025f, 0.25f}));
    EXPECT_EQ(state->lastChannels, 2);
    EXPECT_EQ(state->lastRate, 48000);

    // Held here too, so the stand-in's state outlives the link's close.
    void* own = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    // Without this second handle stopAll() would unload the library, and reading state afterwards
    // would touch unmapped memory. Once it is closed, state may no longer be used.
    ASSERT_TRUE(own);
    tool.stopAll();
    EXPECT_EQ(state->instances, 0);
    dlclose(own);
    EXPECT_TRUE(tool.chainStatus().empty());
    EXPECT_TRUE(tool.latencyMS().empty());
    // With no instance, process() returns false and leaves the samples alone: left[0] keeps the
    // 0.2 of the earlier call.
    EXPECT_FALSE(tool.output().process(left.data(), right.data(), 3, 48000));
    EXPECT_EQ(left[0], 0.2f);
    EXPECT_FALSE(mapped(path));
    EXPECT_EQ(tool.version(), "1040"); // kept after the stop
}

TEST_F(StereoToolTest, StreamSourceOutputStartsNoStreamChain) {
    const QString path = install(VORN_STANDIN_FULL);
    Settings::setText("stereotool.stream.source", "output");
    enable(true, true, path);
    tool.restart();
    EXPECT_EQ(tool.chainStatus(), (std::map<Chain, QString>{{Chain::output, "Actief"}}));
    // The state is fetched anew after each restart, because a pointer from before does not survive
    // a reload of the library.
    EXPECT_EQ(standIn(path)->instances, 1);

    // With the output off there is nothing to take over, so the library is loaded but holds no
    // instance.
    enable(false, true, path);
    tool.restart();
    EXPECT_EQ(tool.libraryStatus(), "Geladen");
    EXPECT_TRUE(tool.chainStatus().empty());
    EXPECT_TRUE(watchTick) << "the watch runs all the same";
    EXPECT_EQ(standIn(path)->instances, 0);
}

TEST_F(StereoToolTest, ChainThatCannotStart) {
    enable(true, false, install(VORN_STANDIN_CREATE_FAILS));
    tool.restart();
    // Library and chain have separate statuses: the library loads properly, and only creating an
    // instance fails.
    EXPECT_EQ(tool.libraryStatus(), "Geladen");
    EXPECT_EQ(tool.chainStatus().at(Chain::output), "Stereo Tool kon niet starten");
    EXPECT_TRUE(logged(AppLog::Kind::error, "Stereo Tool (Uitgang interface) kon niet starten"));
    EXPECT_FALSE(tool.output().hasHandle());
}

TEST_F(StereoToolTest, NoLatencyEntryPointLeavesLatencyEmpty) {
    enable(true, false, install(VORN_STANDIN_NO_LATENCY));
    tool.restart();
    EXPECT_EQ(tool.chainStatus().at(Chain::output), "Actief");
    // An unknown latency is left out of the map and not reported as zero, while the chain runs as
    // usual.
    EXPECT_TRUE(tool.latencyMS().empty());
}

TEST_F(StereoToolTest, PresetFileLifecycleThroughTheWatch) {
    const QString path = install(VORN_STANDIN_FULL);
    const QString presetPath = dir.filePath("later.sts");
    Settings::setText("stereotool.output.preset", presetPath);
    enable(true, false, path);
    tool.restart();
    StandInState* state = standIn(path);
    ASSERT_TRUE(state);

    // Missing: the chain runs without it, audio passes processed at the library's own setting.
    EXPECT_EQ(tool.chainStatus().at(Chain::output), "Preset niet gevonden: later.sts");
    // The sum is zero, so the library was not even asked to load the missing file.
    EXPECT_EQ(state->presetLoads + state->refusedLoads, 0);
    float l = 1.0f, r = 1.0f;
    EXPECT_TRUE(tool.output().process(&l, &r, 1, 48000));
    EXPECT_EQ(l, 0.5f);

    // Created later: loaded at the next watch tick, and the status says so.
    preset("later.sts", "STANDIN gain=0.75", -100);
    watchTick();
    EXPECT_EQ(state->presetLoads, 1);
    EXPECT_EQ(tool.chainStatus().at(Chain::output), "Actief");
    watchTick();
    EXPECT_EQ(state->presetLoads, 1) << "an unchanged file is not loaded again";

    // Saved again: reloaded at the next tick with the new setting.
    preset("later.sts", "STANDIN gain=0.125", -50);
    watchTick();
    // The modification time moved from 100 to 50 seconds ago, which marks the file as changed.
    EXPECT_EQ(state->presetLoads, 2);
    l = r = 1.0f;
    tool.output().process(&l, &r, 1, 48000);
    EXPECT_EQ(l, 0.125f);

    // Garbage: refused with both load types, logged, audio keeps flowing, not retried until it changes.
    preset("later.sts", "\x01\x02 no preset", -20);
    watchTick();
    // One tick gives two refusals, one for each load type.
    EXPECT_EQ(state->refusedLoads, 2);
    EXPECT_TRUE(
        logged(AppLog::Kind::error, "Stereo Tool (Uitgang interface): preset later.sts niet te laden"));
    l = r = 1.0f;
    EXPECT_TRUE(tool.output().process(&l, &r, 1, 48000));
    EXPECT_EQ(l, 0.125f) << "the last good preset stays in force";
    watchTick();
    // A file that failed counts as seen too; otherwise every tick would try it again and log
    // another error.
    EXPECT_EQ(state->refusedLoads, 2);

    // An older preset form that only the second load type reads.
    preset("later.sts", "LEGACY gain=0.5", -10);
    watchTick();
    EXPECT_EQ(state->presetLoads, 3);
    // The first type, 10387, does not read this form, so the load succeeds with the second one.
    EXPECT_EQ(state->lastLoadType, 10386);
}

TEST_F(StereoToolTest, ProcessRunsInRunsOfAtMost8192Frames) {
    const QString path = install(VORN_STANDIN_FULL);
    enable(true, false, path);
    tool.restart();
    StandInState* state = standIn(path);
    ASSERT_TRUE(state);

    std::vector<float> left(10000), right(10000);
    // Each sample carries its own index, so a run read from or written to the wrong place shows
    // up. The negated right channel reveals swapped channels.
    for (int i = 0; i < 10000; ++i) {
        left[size_t(i)] = float(i);
        right[size_t(i)] = -float(i);
    }
    EXPECT_TRUE(tool.output().process(left.data(), right.data(), 10000, 48000));
    // The newest run is last in the list: 10000 frames are split into 8192 and the remaining 1808.
    EXPECT_EQ(state->lastRunFrames[6], 8192);
    EXPECT_EQ(state->lastRunFrames[7], 1808);
    EXPECT_EQ(left[9999], 9999.0f * 0.5f);
    // Frame 8192 is the first of the second run and frame 9999 its last, so both ends of that run
    // are checked.
    EXPECT_EQ(right[8192], -8192.0f * 0.5f);
    // An empty block counts as not processed, even with a running chain.
    EXPECT_FALSE(tool.output().process(left.data(), right.data(), 0, 48000));
}

namespace {
void takeTwoHundredMilliseconds() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }
} // namespace

// A preset that takes 200 ms to load, while an audio thread processes without a
// pause: every block comes out processed, by the running instance (its old preset)
// until the new one, which got the preset meanwhile, takes over. Nothing goes out
// unprocessed, and the old instance is gone afterwards.
TEST_F(StereoToolTest, APresetThatLoadsSlowlyNeverLetsABlockThroughUnprocessed) {
    const QString path = install(VORN_STANDIN_FULL);
    Settings::setText("stereotool.output.preset", preset("p.sts", "STANDIN gain=0.25"));
    enable(true, false, path);
    tool.restart();
    StandInState* state = standIn(path);
    ASSERT_TRUE(state);
    ASSERT_EQ(state->instances, 1);

    std::atomic<bool> quit{false};
    std::atomic<int> blocks{0}, unprocessed{0}, old{0}, renewed{0}, other{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        while (!quit) {
            // Refilled for each block because processing is in place. An output of 1.0 then means
            // untouched, 0.25 the old preset and 0.125 the new one.
            std::fill(left.begin(), left.end(), 1.0f);
            std::fill(right.begin(), right.end(), 1.0f);
            const bool processed = tool.output().process(left.data(), right.data(), 256, 48000);
            const float v = left[0];
            // Every sample of both channels must have the same value; a change of instance within
            // a block would give a mixture and be counted under other.
            const bool whole = std::all_of(left.begin(), left.end(), [v](float x) { return x == v; }) &&
                               std::all_of(right.begin(), right.end(), [v](float x) { return x == v; });
            if (!processed || v == 1.0f) unprocessed.fetch_add(1);
            else if (!whole) other.fetch_add(1);
            else if (v == 0.25f) old.fetch_add(1);
            else if (v == 0.125f) renewed.fetch_add(1);
            else other.fetch_add(1);
            blocks.fetch_add(1);
            // At this pace roughly 400 blocks at most fit into the 200 ms load, so the 100 asked
            // for below leaves room for a slow machine.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    // Set only after the restart, so the first load of the preset is not slowed down.
    state->duringLoad = &takeTwoHundredMilliseconds;
    preset("p.sts", "STANDIN gain=0.125", 10);
    // Returns once the load and the takeover are done, which is why the hook can be removed and
    // the instances counted right after it.
    tool.loadPreset(Chain::output);
    state->duringLoad = nullptr;
    EXPECT_EQ(state->instances, 1); // the old one deleted once it was out of use
    // Waits for 20 more blocks after the takeover, so the new preset is seen at work before the
    // thread stops.
    const int seen = blocks.load();
    while (blocks.load() < seen + 20) std::this_thread::yield();
    quit = true;
    audio.join();
    EXPECT_EQ(unprocessed.load(), 0);
    EXPECT_EQ(other.load(), 0);
    EXPECT_GT(old.load(), 100); // the 200 ms of the load
    EXPECT_GE(renewed.load(), 20);
    // The latency is still known after the change of instance.
    EXPECT_EQ(tool.latencyMS().at(Chain::output), 1024.0 / 48000.0 * 1000.0);
}

TEST_F(StereoToolTest, StatusAndLogTextsFollowTheInterfaceLanguage) {
    // Set before the restart, since that is where the status and log texts come about.
    AppLanguage::shared().set("en");
    enable(true, false, QString());
    tool.restart();
    EXPECT_EQ(tool.libraryStatus(), "Choose the libStereoTool library first");
    enable(true, false, install(VORN_STANDIN_FULL));
    Settings::setText("stereotool.output.preset", dir.filePath("gone.sts"));
    tool.restart();
    EXPECT_EQ(tool.libraryStatus(), "Loaded");
    EXPECT_EQ(tool.chainStatus().at(Chain::output), "Preset not found: gone.sts");
    EXPECT_TRUE(logged(AppLog::Kind::info, "Stereo Tool active: Interface output"));
    // The language is shared by the whole process and the other tests expect Dutch texts.
    AppLanguage::shared().set("nl");
}
