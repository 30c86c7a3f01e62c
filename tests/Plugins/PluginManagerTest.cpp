/*
 * Runs PluginManager against the test rig's buses and follows a chain from stored settings,
 * through loading and connecting, to rendered audio and back into the settings. Loading is partly
 * asynchronous, so most edits are wrapped in connects(), which waits for the target's chain to be
 * connected before anything is checked. Stored chains and the loading marker must be written
 * before start(), which acts on both. Settings outlive a rig, so a second rig in the same test
 * plays the part of a restart.
 */
#include "Core/Clock.h"
#include "Plugins/PluginLoadingMarker.h"
#include "Plugins/VST3AudioUnit.h"
#include "PluginTestRig.h"
#include "TestVST3.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;

namespace {

const PluginTarget playerA = PluginTarget::bus(BusID::playerA);

// Without an id the slot gets a random one, so two slots of the same plug-in stay distinct. A
// fixed id is for tests that compare with a literal marker text.
PluginSlot slotOf(const PluginInfo& info, const QString& id = {}) {
    return {id.isEmpty() ? QUuid::createUuid() : QUuid(id), info, false, std::nullopt, std::nullopt};
}

// Call it before start(): a manager that is already running keeps the chains it has.
void storeChains(const PluginChains& chains) {
    Settings::setText(PluginManager::Keys::chains, QString::fromUtf8(PluginChainStore::encode(chains)));
}

// A missing or unreadable setting gives empty chains, so a following at() throws and fails the
// test.
PluginChains storedChains() {
    return PluginChainStore::decode(Settings::text(PluginManager::Keys::chains).value_or(QString()).toUtf8())
        .value_or(PluginChains());
}

PluginInfo vst3Info(const char* bundle, const QString& classID, const QString& name) {
    return {PluginKind::vst3, testBundle(bundle), classID, name, {}};
}

// A failed assertion returns from this helper only; the calling test goes on.
void writeMarker(const QByteArray& text) {
    QFile file(PluginLoadingMarker::path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class PluginManagerTest : public PluginTest {};
// A fixture of its own gives the VST3 tests their own suite name, so they can be filtered apart
// from the rest.
class PluginManagerVST3Test : public PluginTest {};

} // namespace

TEST_F(PluginManagerTest, AnLV2ChainRunsOnItsBusAndKeepsItsSettingsAcrossARestart) {
    {
        ManagerRig rig;
        rig.start();
        ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->add(amp(), playerA); }));
        EXPECT_TRUE(log.has(QStringLiteral("Plugin Simple Amplifier toegevoegd aan Player A")));
        EXPECT_EQ(log.count(QStringLiteral("Plugin Simple Amplifier (Player A) geladen in ")), 1);
        // A copy, because its id is used again after further edits to the chain.
        const PluginSlot slot = rig.slot(playerA, 0);
        auto unit = rig.manager->unit(slot.id);
        ASSERT_TRUE(unit);
        setControl(*unit, "gain", -6);

        // The unit is mono: the mean of both channels, 6 dB down, on both.
        std::vector<float> left = testSignal(4096), right = left;
        // renderBus works in place, so the input is kept to compare with.
        const std::vector<float> input = left;
        renderBus(rig.bus(BusID::playerA), left, right);
        for (size_t i = 0; i < input.size(); ++i) {
            // -6 dB is a factor of 10^(-6/20) = 10^-0.3, about 0.501. Both channels start out
            // equal, so their mean is the input itself.
            ASSERT_FLOAT_EQ(left[i], input[i] * std::pow(10.0f, -0.3f)) << i;
            ASSERT_FLOAT_EQ(right[i], left[i]) << i;
        }
        EXPECT_NEAR(left[31] / input[31], 0.501, 0.0005);

        // Bypassed, the bus passes its input on as it is; the unit stays loaded.
        rig.manager->setBypass(true, slot.id, playerA);
        std::vector<float> bypassed = input, other = input;
        renderBus(rig.bus(BusID::playerA), bypassed, other);
        // Exact equality: a gain of one that still went through the plug-in could round samples.
        EXPECT_EQ(bypassed, input);
        EXPECT_EQ(rig.manager->unit(slot.id), unit);
        rig.manager->setBypass(false, slot.id, playerA);

        rig.manager->saveStates();
        const PluginSlot stored = storedChains().at(playerA).at(0);
        ASSERT_TRUE(stored.state);
        // The state names the control it belongs to, so it is more than an empty shell.
        EXPECT_TRUE(stored.state->contains("gain"));
        EXPECT_TRUE(Settings::text(PluginManager::Keys::chains)->contains(QStringLiteral("\"state\":\"")));
        rig.manager->shutdown();
        EXPECT_FALSE(rig.bus(BusID::playerA).chain());
        // The test's own pointer keeps the unit alive past shutdown, which makes it possible to
        // see that its render resources were released.
        EXPECT_FALSE(unit->renderResourcesAllocated());
    }
    // The first rig is gone by now, so all this one knows comes from the settings.
    ManagerRig again;
    again.start();
    const PluginSlot slot = again.slot(playerA, 0);
    auto unit = again.manager->unit(slot.id);
    ASSERT_TRUE(unit);
    // Read before any audio is rendered: the value was restored by loading, not by a later edit.
    EXPECT_EQ(control(*unit, "gain"), -6);
    std::vector<float> left = testSignal(512), right = left;
    const std::vector<float> input = left;
    renderBus(again.bus(BusID::playerA), left, right);
    EXPECT_FLOAT_EQ(left[100], input[100] * std::pow(10.0f, -0.3f));
}

TEST_F(PluginManagerTest, LatencyOfTheActiveSlotsReachesTheBus) {
    ManagerRig rig;
    rig.start();
    ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->add(amp(), playerA); }));
    // An all-zero chain has no entry.
    EXPECT_FALSE(rig.manager->latency().count(playerA));
    EXPECT_EQ(rig.bus(BusID::playerA).pluginLatency(), 0);

    ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->add(limiter(), playerA); }));
    const PluginSlot limiterSlot = rig.slot(playerA, 1);
    auto unit = rig.manager->unit(limiterSlot.id);
    ASSERT_TRUE(unit);
    // A limiter without latency would make the checks below compare zero with zero.
    ASSERT_GT(unit->latencyFrames(), 0u);
    // Frames become seconds at the bus rate: 480 frames, for example, would be 480 / 48000 = 0.01
    // s.
    const double seconds = unit->latencyFrames() / 48000.0;
    ASSERT_TRUE(rig.manager->latency().count(playerA));
    EXPECT_DOUBLE_EQ(rig.manager->latency().at(playerA), seconds);
    EXPECT_DOUBLE_EQ(rig.bus(BusID::playerA).pluginLatency(), seconds);

    // Bypassed, or failed while loaded, a slot adds nothing.
    rig.manager->setBypass(true, limiterSlot.id, playerA);
    EXPECT_FALSE(rig.manager->latency().count(playerA));
    EXPECT_EQ(rig.bus(BusID::playerA).pluginLatency(), 0);
    rig.manager->setBypass(false, limiterSlot.id, playerA);
    // Checked without waiting: switching bypass updates the bus at once and does not need a new
    // connect.
    EXPECT_DOUBLE_EQ(rig.bus(BusID::playerA).pluginLatency(), seconds);

    // The once-a-second poll writes the bus as well.
    rig.bus(BusID::playerA).setPluginLatency(0);
    EXPECT_TRUE(waitFor([&] { return rig.bus(BusID::playerA).pluginLatency() == seconds; }, 2500));
}

TEST_F(PluginManagerTest, ASlotThatEndedThePreviousRunIsSkipped) {
    // Two slots of the same plug-in show that the marker blames one slot by its id and not the
    // plug-in as such.
    const PluginSlot crashed = slotOf(amp()), fine = slotOf(amp());
    storeChains({{playerA, {crashed, fine}}});
    // The trailing newline must not keep the id from being recognised.
    writeMarker(PluginSlot::idText(crashed.id).toUtf8() + "\n");
    ManagerRig rig;
    rig.start();
    EXPECT_EQ(rig.manager->errors().at(crashed.id),
              "Vorn stopte bij het laden van deze plugin en heeft hem overgeslagen. Klik op Opnieuw proberen om het "
              "nog eens te proberen.");
    EXPECT_TRUE(log.has("Plugin Simple Amplifier overgeslagen: Vorn stopte de vorige keer bij het laden ervan"));
    EXPECT_TRUE(log.has("Plugin Simple Amplifier blijft uit tot je hem weer aanzet in de plugin-instellingen"));
    EXPECT_FALSE(rig.manager->unit(crashed.id));
    EXPECT_TRUE(rig.manager->unit(fine.id));
    // Used up by this start; left in place, it would accuse the slot again at the next one.
    EXPECT_FALSE(QFile::exists(PluginLoadingMarker::path()));
    // Switched off as stored, so the start after this one does not load it either.
    EXPECT_FALSE(storedChains().at(playerA).at(0).enabled);
    EXPECT_TRUE(storedChains().at(playerA).at(1).enabled);

    {
        // The first rig is still alive and is used again below; both work on the same settings.
        ManagerRig next;
        next.start();
        EXPECT_FALSE(next.manager->unit(crashed.id));
        EXPECT_TRUE(next.manager->unit(fine.id));
        EXPECT_EQ(next.manager->errors().at(crashed.id),
                  "Uitgezet omdat Vorn eerder stopte bij het laden van deze plugin. Klik op Opnieuw proberen om hem "
                  "weer aan te zetten.");
        // Still one from the first start: a slot that is merely switched off is not reported as a
        // fresh crash.
        EXPECT_EQ(log.count("overgeslagen"), 1);
        EXPECT_EQ(log.count("blijft uit"), 1);
    }

    // The retry of the settings page switches it on and loads it.
    ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->retry(crashed.id, playerA); }));
    EXPECT_TRUE(rig.manager->unit(crashed.id));
    EXPECT_EQ(rig.bus(BusID::playerA).chain()->units().size(), 2u);
    EXPECT_TRUE(storedChains().at(playerA).at(0).enabled);
    // The member is written only for a slot that is off. With both on it is absent, and reading it
    // back gives true.
    EXPECT_FALSE(Settings::text(PluginManager::Keys::chains)->contains("enabled"));
}

// Libraries others could have changed: the test effect notes every load of its code in
// a file, so a refusal that still ran it shows.
TEST_F(PluginManagerTest, AnLV2LibraryOthersCouldChangeIsRefusedWithoutRunningIt) {
    const QString lv2Path = qEnvironmentVariable("LV2_PATH");
    const QString loadedFile = TestEnvironment::home() + "/lv2-loaded.txt";
    // A file left by an earlier run would look like refused code that ran.
    QFile::remove(loadedFile);
    // Set before the rig starts, because a stored chain loads during start().
    qputenv("VORN_TEST_LV2_LOADED_FILE", QFile::encodeName(loadedFile));
    auto testInfo = [](const QString& name) {
        return PluginInfo{PluginKind::lv2, "urn:vorn:test:lv2:" + name, {}, name, {}};
    };
    struct Case {
        QString name;
        QString reason;
    };
    const std::vector<Case> cases{
        {"VornTestLV2Shared", "bestand is door andere gebruikers te wijzigen"},
        {"VornTestLV2InOpenFolder", "map is door andere gebruikers te wijzigen"},
    };
    // The folder and the library share one name, so %2 is used twice.
    auto refusal = [&](const Case& c) {
        return QStringLiteral("LV2-bibliotheek %1/%2.lv2/%2.so geweigerd: %3").arg(lv2Path, c.name, c.reason);
    };

    // From a stored chain, at start.
    const PluginSlot shared = slotOf(testInfo(cases[0].name)), inOpenFolder = slotOf(testInfo(cases[1].name));
    storeChains({{playerA, {shared, inOpenFolder}}});
    ManagerRig rig;
    rig.start();
    for (const auto& [slot, c] : {std::pair{shared, cases[0]}, std::pair{inOpenFolder, cases[1]}}) {
        EXPECT_FALSE(rig.manager->unit(slot.id)) << c.name.toStdString();
        EXPECT_EQ(rig.manager->errors().at(slot.id), refusal(c));
        EXPECT_TRUE(log.has("Plugin " + c.name + " (Player A): " + refusal(c))) << log.lines().join('\n').toStdString();
    }
    // With both slots refused there is no unit to run, and the bus gets no chain at all.
    EXPECT_FALSE(rig.bus(BusID::playerA).chain());

    // From the scan: listed (the scan reads descriptions only), and refused when added.
    for (const Case& c : cases) {
        const auto listed = std::find_if(rig.manager->available().begin(), rig.manager->available().end(),
                                         [&](const PluginInfo& info) { return info.key == testInfo(c.name).key; });
        ASSERT_NE(listed, rig.manager->available().end()) << c.name.toStdString();
        // Player B keeps this route apart from the slots already refused on player A, and its name
        // in the log line tells the two apart.
        rig.manager->add(*listed, PluginTarget::bus(BusID::playerB));
        EXPECT_TRUE(waitFor([&] { return log.count("Plugin " + c.name + " (Player B): " + refusal(c)) == 1; }));
    }
    // Covers both routes so far, the stored chain and the added plug-ins; the file is created by
    // the first library whose code runs.
    EXPECT_FALSE(QFile::exists(loadedFile)) << "refused code ran";

    // The same effect from a library nobody else can change loads, and its note shows.
    ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->add(testInfo("VornTestLV2Gain"), playerA); }));
    // Index 2, because refused slots keep their places 0 and 1 in the chain.
    EXPECT_TRUE(rig.manager->unit(rig.slot(playerA, 2).id));
    QFile loaded(loadedFile);
    ASSERT_TRUE(loaded.open(QIODevice::ReadOnly));
    // The whole content is compared, so a late line from one of the refused libraries would show
    // as well.
    EXPECT_EQ(loaded.readAll(), "urn:vorn:test:lv2:VornTestLV2Gain\n");
    qunsetenv("VORN_TEST_LV2_LOADED_FILE");
}

TEST_F(PluginManagerTest, AMarkerThatNamesNoSlotIsRemovedAndChangesNothing) {
    const PluginSlot slot = slotOf(amp());
    storeChains({{playerA, {slot}}});
    // A well-formed id that belongs to no stored slot, so the slot that does exist must load as
    // usual.
    writeMarker("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    ManagerRig rig;
    rig.start();
    EXPECT_TRUE(rig.manager->errors().empty());
    EXPECT_TRUE(rig.manager->unit(slot.id));
    EXPECT_FALSE(QFile::exists(PluginLoadingMarker::path()));
}

TEST_F(PluginManagerTest, ASafeStartLoadsNothing) {
    {
        // With no chains there is nothing to hold back, so a safe start has nothing to report.
        ManagerRig empty;
        empty.safe = true;
        empty.start();
        EXPECT_TRUE(empty.manager->chains().empty());
        EXPECT_FALSE(log.has("Veilige start: plugins niet geladen"));
    }
    const PluginSlot first = slotOf(amp()), second = slotOf(limiter());
    storeChains({{playerA, {first}}, {PluginTarget::bus(BusID::cart1), {second}}});
    // Names the first slot as the one that ended the previous run. The safe start goes before
    // that: the slot gets the same message as the other, no skip is logged, and the marker is
    // still removed.
    writeMarker(PluginSlot::idText(first.id).toUtf8());
    ManagerRig rig;
    rig.safe = true;
    rig.start();
    for (const PluginSlot& slot : {first, second}) {
        EXPECT_EQ(rig.manager->errors().at(slot.id), "Veilige start: plugin niet geladen. Klik op Opnieuw proberen.");
        EXPECT_FALSE(rig.manager->unit(slot.id));
    }
    EXPECT_TRUE(log.has("Veilige start: plugins niet geladen"));
    EXPECT_EQ(log.count("overgeslagen: Vorn stopte"), 0);
    EXPECT_FALSE(QFile::exists(PluginLoadingMarker::path()));
    EXPECT_FALSE(rig.bus(BusID::playerA).chain()); // connected with no units
}

TEST_F(PluginManagerTest, OnlyTheNewestOfTwoQuickRebuildsConnects) {
    ManagerRig rig;
    rig.start();
    ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->add(amp(), playerA); }));
    // Made after the add has connected, so the count covers the two rebuilds only.
    QSignalSpy connects(rig.manager.get(), &PluginManager::connected);
    rig.manager->rebuild(playerA);
    // Asked for before the event loop has run, so the first rebuild is overtaken while still under
    // way.
    rig.manager->rebuild(playerA);
    ASSERT_TRUE(waitFor([&] { return connects.count() > 0; }));
    // Gives the overtaken rebuild the chance to connect late; without these rounds the count of 1
    // could simply be read too early.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(connects.count(), 1);
}

TEST_F(PluginManagerTest, LV2SlotsThatCannotLoadSayWhy) {
    ManagerRig rig;
    rig.start();
    const struct {
        QString key;
        QString error;
    } cases[] = {{QString(), "Onbekende LV2-plugin"},
                 {QStringLiteral("eg-amp"), "Onbekende LV2-plugin"},
                 {QStringLiteral("urn:vorn:removed"), "LV2-plugin niet gevonden (verwijderd?)"}};
    // An empty key and one that is no URI are unknown as such. A proper URI that no installed
    // plug-in has gets the message about a removed plug-in.
    for (const auto& c : cases) {
        const PluginInfo info{PluginKind::lv2, c.key, {}, QStringLiteral("Weg"), {}};
        // A slot that fails to load still ends in a connect, so waiting for it works here too.
        ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->add(info, playerA); }));
        const PluginSlot& slot = rig.manager->chains().at(playerA).back();
        EXPECT_EQ(rig.manager->errors().at(slot.id), c.error) << c.key.toStdString();
        EXPECT_TRUE(log.has("Plugin Weg (Player A): " + c.error));
    }
    EXPECT_FALSE(rig.bus(BusID::playerA).chain());
}

TEST_F(PluginManagerTest, EditsThatChangeNothingStoreNothing) {
    ManagerRig rig;
    rig.start();
    // Eight slots is as many as a chain takes: the ninth add below is turned away without a
    // signal, a log line or a write.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->add(amp(), playerA); }));
    // The raw text is compared, so a rewrite that changed no more than the formatting would show
    // too.
    const QString stored = Settings::text(PluginManager::Keys::chains).value();
    QSignalSpy changes(rig.manager.get(), &PluginManager::changed);
    const int added = log.count("toegevoegd aan");
    rig.manager->add(amp(), playerA);
    // The first slot cannot go up and the last, at index 7, cannot go down; neither wraps around.
    rig.manager->move(rig.slot(playerA, 0).id, playerA, -1);
    rig.manager->move(rig.slot(playerA, 7).id, playerA, +1);
    EXPECT_EQ(rig.manager->chains().at(playerA).size(), 8u);
    EXPECT_EQ(Settings::text(PluginManager::Keys::chains).value(), stored);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(log.count("toegevoegd aan"), added);

    // A real move swaps two slots without reloading either.
    const QUuid first = rig.slot(playerA, 0).id, second = rig.slot(playerA, 1).id;
    const auto unit = rig.manager->unit(first);
    ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->move(first, playerA, +1); }));
    EXPECT_EQ(rig.slot(playerA, 0).id, second);
    // The same object as before the move, so its settings and sound carry on.
    EXPECT_EQ(rig.manager->unit(first), unit);
    EXPECT_EQ(rig.bus(BusID::playerA).chain()->units().at(1), unit);

    // A removed slot's unit is dropped by the connect that follows.
    ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->remove(first, playerA); }));
    EXPECT_FALSE(rig.manager->unit(first));
    EXPECT_EQ(storedChains().at(playerA).size(), 7u);
}

TEST_F(PluginManagerTest, ABusTheStationDoesNotHaveGetsNothing) {
    ManagerRig rig([](PluginManager::Hooks& hooks) {
        // Keeps the rig's own lookup, so all buses except player B still resolve.
        auto all = hooks.bus;
        hooks.bus = [all](BusID id) { return id == BusID::playerB ? nullptr : all(id); };
    });
    rig.start();
    const PluginTarget playerB = PluginTarget::bus(BusID::playerB);
    QSignalSpy connects(rig.manager.get(), &PluginManager::connected);
    rig.manager->add(limiter(), playerB);
    // connects() cannot be used here, since no connected signal comes for a missing bus; the test
    // waits for the unit instead.
    ASSERT_TRUE(waitFor([&] { return bool(rig.manager->unit(rig.slot(playerB, 0).id)); }));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(connects.count(), 0);
    // The limiter has loaded and has latency, but none is published for a bus that is not there.
    EXPECT_TRUE(rig.manager->latency().empty());
}

TEST_F(PluginManagerTest, TheStreamChainGetsItsUnitsAndTheFailuresOfItsOwnRebuilds) {
    // Declared before the rig, so they outlive it: the hooks write to them through references
    // until the manager is gone.
    std::vector<std::shared_ptr<EffectUnit>> handed;
    std::vector<double> rates;
    std::function<void(const PluginManager::Failures&)> failureHandler;
    ManagerRig rig([&](PluginManager::Hooks& hooks) {
        hooks.rebuildStream = [&](std::vector<std::shared_ptr<EffectUnit>> units, double rate) {
            handed = units;
            rates.push_back(rate);
            return PluginManager::Failures{};
        };
        // Differs from the 48000 Hz of the buses, so a mix-up of the two rates shows.
        hooks.streamRate = [] { return 44100.0; };
        // The manager hands over its handler during start-up; the test keeps it to report a
        // failure as the stream itself would.
        hooks.onStreamRebuildFailures = [&](auto handler) { failureHandler = std::move(handler); };
    });
    rig.start();
    ASSERT_TRUE(failureHandler);
    const PluginTarget stream = PluginTarget::stream();
    ASSERT_TRUE(rig.connects(stream, [&] { rig.manager->add(amp(), stream); }));
    const PluginSlot slot = rig.slot(stream, 0);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], rig.manager->unit(slot.id));
    EXPECT_EQ(rates.back(), 44100);
    EXPECT_EQ(handed[0]->outputFormat()->sampleRate, 44100); // readied there first, under the marker

    ASSERT_TRUE(rig.connects(stream, [&] { rig.manager->add(limiter(), stream); }));
    // Each rebuild hands over the whole chain and not just the slot that was added.
    ASSERT_EQ(handed.size(), 2u);
    ASSERT_TRUE(rig.manager->latency().count(stream)); // published, though written to no bus
    for (const BusID id : allBusIDs()) EXPECT_EQ(rig.bus(id).pluginLatency(), 0);

    // A rebuild of the stream's own at a new rate that could not ready the limiter: it
    // fails, stays loaded, and its latency counts no more.
    failureHandler({{handed[1], QStringLiteral("Werkt niet in stereo op 96000 Hz")}});
    EXPECT_EQ(rig.manager->errors().at(rig.slot(stream, 1).id), "Werkt niet in stereo op 96000 Hz");
    EXPECT_TRUE(rig.manager->unit(rig.slot(stream, 1).id));
    EXPECT_FALSE(rig.manager->latency().count(stream));
    // Only the unit named in the report fails; the amplifier before it is left alone.
    EXPECT_FALSE(rig.manager->errors().count(slot.id));

    rig.manager->shutdown();
    // Shutdown hands the stream an empty list, so it no longer holds on to any unit.
    EXPECT_TRUE(handed.empty());
}

TEST_F(PluginManagerTest, AnUnreadableStoredValueIsKeptAsideBeforeItIsReplaced) {
    // JSON that breaks off in the middle, as a half-written value would.
    const QString first = QStringLiteral("{\"playerA\":[{\"id\":");
    Settings::setText(PluginManager::Keys::chains, first);
    {
        ManagerRig rig;
        rig.start();
        EXPECT_TRUE(rig.manager->chains().empty());
        // Reading alone copies nothing; the copy is made when the first edit is about to replace
        // the value.
        EXPECT_FALSE(Settings::contains(KeptCopy::name(PluginManager::Keys::chains)));
        ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->add(amp(), playerA); }));
        EXPECT_EQ(Settings::text(KeptCopy::name(PluginManager::Keys::chains)), first);
        EXPECT_EQ(log.count("plugins.chains.unreadable"), 1) << "the log names the copy";
    }
    // A second unreadable value goes beside the first copy, never over it.
    Settings::setText(PluginManager::Keys::chains, QStringLiteral("not json"));
    ManagerRig rig;
    rig.start();
    ASSERT_TRUE(rig.connects(playerA, [&] { rig.manager->add(amp(), playerA); }));
    EXPECT_EQ(Settings::text(KeptCopy::name(PluginManager::Keys::chains)), first);
    // Copies are numbered from the second on, so the first keeps its plain name and its content.
    EXPECT_EQ(Settings::text(KeptCopy::name(PluginManager::Keys::chains, 2)), "not json");
    EXPECT_EQ(log.count("plugins.chains.unreadable-2"), 1);
    EXPECT_EQ(storedChains().at(playerA).size(), 1u);
}

// ---- VST3 slots -----------------------------------------------------------------------

TEST_F(PluginManagerVST3Test, AMissingBundleIsReportedWithoutTouchingTheMarker) {
    ManagerRig rig;
    // Not an id, so any write or removal by the manager shows in the final comparison.
    writeMarker("untouched");
    std::optional<QString> error;
    bool called = false;
    PluginInfo info = vst3Info("VornTestGain", gainClassID, "Vorn Test Gain");
    // Only the path is wrong. The class and name are real, so the error can only come from the
    // missing bundle.
    info.key = TestEnvironment::home() + QStringLiteral("/gone.vst3");
    rig.manager->instantiateVST3(slotOf(info), [&](auto unit, auto plugin, auto text) {
        called = true;
        EXPECT_FALSE(unit);
        EXPECT_FALSE(plugin);
        error = text;
    });
    // Checked without running the event loop: the callback has been called before instantiateVST3
    // returns.
    EXPECT_TRUE(called);
    EXPECT_EQ(error, "VST3-bestand niet gevonden: " + info.key);
    QFile marker(PluginLoadingMarker::path());
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), "untouched");
}

TEST_F(PluginManagerVST3Test, AVST3ChainLoadsItsClassAndState) {
    double quarter = 0.25;
    PluginSlot gain = slotOf(vst3Info("VornTestGain", gainClassID, "Vorn Test Gain"));
    // The test effect's state is the eight raw bytes of its gain, here 0.25.
    gain.state = QByteArray(reinterpret_cast<const char*>(&quarter), sizeof quarter);
    // A class id the bundle no longer has: the class of the same name.
    PluginSlot delay = slotOf(vst3Info("VornTestGain", QStringLiteral("00000000000000000000000000000001"),
                                       QStringLiteral("Vorn Test Delay")));
    storeChains({{playerA, {gain, delay}}});
    ManagerRig rig;
    rig.start();
    ASSERT_TRUE(rig.manager->errors().empty()) << rig.manager->errors().begin()->second.toStdString();
    ASSERT_TRUE(rig.manager->vst3Plugin(gain.id) && rig.manager->vst3Plugin(delay.id));
    // The manager fell back on the name, and the unit reports the id the class has now, not the
    // one that was stored.
    EXPECT_EQ(rig.manager->vst3Plugin(delay.id)->classID(), delayClassID);
    EXPECT_TRUE(PluginManager::vst3ModulesLoaded());
    // Only the delay adds latency: 64 frames at 48000 Hz, about 1.33 ms.
    EXPECT_NEAR(rig.manager->latency().at(playerA), 64 / 48000.0, 1e-12);

    std::vector<float> left(1000, 0.5f), right(1000, -0.5f);
    renderBus(rig.bus(BusID::playerA), left, right);
    // Sample 10 comes before the 64th, so the delay still gives silence. Sample 500 is well past
    // it and shows the gain: 0.5 * 0.25 = 0.125.
    EXPECT_EQ(left[10], 0.0f);          // still inside the delay's 64 samples
    EXPECT_EQ(left[500], 0.5f * 0.25f); // the restored gain
    EXPECT_EQ(right[500], -0.5f * 0.25f);

    // Quitting takes both states; a controller that writes none leaves the member out.
    qputenv("VORN_TEST_VST3_NO_CONTROLLER_STATE", "1");
    rig.manager->saveStates();
    qunsetenv("VORN_TEST_VST3_NO_CONTROLLER_STATE");
    const PluginSlot stored = storedChains().at(playerA).at(0);
    // Byte for byte what was stored before the start, so loading and saving lose nothing.
    EXPECT_EQ(stored.state, gain.state);
    EXPECT_FALSE(stored.controllerState);
    EXPECT_FALSE(Settings::text(PluginManager::Keys::chains)->contains("controllerState"));
}

TEST_F(PluginManagerVST3Test, AVanishedClassWithoutANamesakeKeepsTheFirstError) {
    ManagerRig rig;
    std::optional<QString> error;
    const PluginSlot slot = slotOf(vst3Info("VornTestGain", QStringLiteral("00000000000000000000000000000001"),
                                            QStringLiteral("Renamed")));
    // The callback needs no wait. The search by name finds nothing, and the message is that of the
    // failed class id.
    rig.manager->instantiateVST3(slot, [&](auto, auto, auto text) { error = text; });
    EXPECT_EQ(error, "plugin is niet aan te maken"); // two classes, neither of that name
}

TEST_F(PluginManagerVST3Test, ABundleThatAbortsWhileLoadingLeavesTheMarkerBehind) {
    const PluginSlot slot = slotOf(vst3Info("VornTestAborts", {}, "Vorn Test Gain"),
                                   QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));
    // Clears any earlier marker, so the one read at the end must come from the child.
    PluginLoadingMarker::remove();
    // The bundle aborts its process, so it is loaded in a child and the test program lives on to
    // look at what is left.
    const pid_t child = fork();
    if (child == 0) {
        PluginManager manager(PluginManager::Hooks{});
        manager.instantiateVST3(slot, [](auto, auto, auto) {});
        // Reached only if the load did not abort. It leaves without the parent's exit handlers,
        // and the normal exit then fails the check for a signal.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The marker holds the id in upper case without braces, although the slot was made from lower
    // case with them.
    EXPECT_EQ(PluginLoadingMarker::read(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
}

TEST_F(PluginManagerVST3Test, TheMarkerCoversAFreshPluginsFirstReadying) {
    const PluginSlot slot = slotOf(vst3Info("VornTestGain", gainClassID, "Vorn Test Gain"));
    storeChains({{playerA, {slot}}});
    // The test plug-in reads this file while it sets up its processing. That makes the marker's
    // content at that moment visible, which could not be seen once start() has returned.
    qputenv("VORN_TEST_VST3_WATCH_FILE", PluginLoadingMarker::path().toUtf8());
    ManagerRig rig;
    rig.start();
    qunsetenv("VORN_TEST_VST3_WATCH_FILE");
    ASSERT_TRUE(rig.manager->unit(slot.id));
    // While the plug-in set up its processing for the bus, the marker named its slot.
    EXPECT_EQ(testRecord().setupRate, 48000);
    // The marker has to stay until the unit is readied and not just loaded, or a crash during
    // set-up would blame no slot.
    EXPECT_EQ(QString::fromLatin1(testRecord().watchedAtSetup), PluginSlot::idText(slot.id));
    // Removed once the slot is ready; otherwise the next start would skip a plug-in that works.
    EXPECT_FALSE(QFile::exists(PluginLoadingMarker::path()));
}
