// MIDI control over JACK MIDI on a dummy server: a small JACK client with a MIDI output
// port plays the controller, and real note, controller and program-change bytes reach
// the program's input.
#include "Surfaces/MIDIControl.h"

#include "Core/AppLanguage.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/StationTestRig.h"
#include "Surfaces/JackMidiController.h"
#include "support/JackServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <vector>

using namespace vorn;
using namespace vorn::test;

namespace {

// Events are processed on the calling thread before each check, so queued signals can arrive while
// the test waits. The last check after the deadline gives a condition that came true during the
// final sleep one more chance.
template <typename Condition> bool within(int milliseconds, Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        if (condition()) return true;
        QThread::msleep(5);
    }
    return condition();
}

// Asks the server through a short-lived client of its own. A null answer means no client has that
// name; if the probe cannot open, the result is false too, so a false means something only while
// the server runs.
bool clientExists(const char* name) {
    jack_client_t* probe = jack_client_open("vorn-midi-probe", JackNoStartServer, nullptr);
    if (!probe) return false;
    char* uuid = jack_get_uuid_for_client_name(probe, name);
    const bool found = uuid != nullptr;
    jack_free(uuid);
    jack_client_close(probe);
    return found;
}

struct MIDIControlJack : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(JackServer::shared().running());
        AppLanguage::shared().set("nl");
        // Stored keys are cleared before the control is built, so that no mapping left by an
        // earlier test can make it want a port.
        Settings::remove(MIDIControl::Keys::enabled);
        Settings::remove(MIDIControl::Keys::mappings);
        // Starts off air, so that the first ONAIRON press is a visible change.
        OnAir::shared().setIsOn(false);
        MIDIControl::Options options;
        options.backend = MIDIControl::Backend::jack;
        options.station = [this]() -> Station& { return *rig.station; };
        control = std::make_unique<MIDIControl>(options);
    }
    void TearDown() override {
        // The control goes first: a message still under way can then no longer switch ON AIR after
        // it is put back on.
        control.reset();
        OnAir::shared().setIsOn(true);
    }
    // Channels count from 0 and -1 stands for any; the labels show them one higher.
    static MIDIMapping mapping(MIDIMapping::Kind kind, int channel, int number, const char* action) {
        MIDIMapping made;
        made.kind = kind;
        made.channel = channel;
        made.number = number;
        made.action = action;
        return made;
    }

    // Declared before the control, whose station callback reaches into it, so it is destroyed
    // after it.
    StationRig rig;
    std::unique_ptr<MIDIControl> control;
};

// The library's client is woken every period: it is opened only once a port is wanted.
TEST_F(MIDIControlJack, OpensOneClientOnceAMappingWantsAPort) {
    control->start();
    QCoreApplication::processEvents();
    // Starting alone opens nothing, because there is neither a mapping nor a request for the
    // source list.
    EXPECT_FALSE(control->started());
    control->setEnabled(false);
    control->setMappings({mapping(MIDIMapping::Kind::note, -1, 60, "ONAIRON")});
    QCoreApplication::processEvents();
    EXPECT_FALSE(control->started()) << "switched off, a mapping wants no port";
    EXPECT_FALSE(clientExists("Vorn"));

    control->setEnabled(true);
    ASSERT_TRUE(within(3000, [&] { return control->started(); }));
    EXPECT_EQ(control->lastMessage(), "–");
    EXPECT_TRUE(control->sources().isEmpty());
    EXPECT_TRUE(clientExists("Vorn"));
    control->start();
    control->setMappings({});
    // JACK numbers a client whose name is taken, so a second one opened as "Vorn" would appear as
    // "Vorn-01".
    EXPECT_FALSE(clientExists("Vorn-01")) << "a second start makes no second client";
    EXPECT_TRUE(control->started()) << "once open it stays open";
}

TEST_F(MIDIControlJack, TheSettingsWindowsListOpensTheClient) {
    // No mapping exists here, so the request for sources is the sole reason to open. It comes
    // before start() and has to be remembered until then.
    control->wantSources();
    control->start();
    ASSERT_TRUE(within(3000, [&] { return control->started(); }));
    EXPECT_TRUE(clientExists("Vorn"));
}

TEST_F(MIDIControlJack, RealMessagesPressMappedActions) {
    MidiController controller("vorn-midi-controller");
    ASSERT_TRUE(controller.ready());
    control->setMappings({mapping(MIDIMapping::Kind::note, -1, 60, "ONAIRON"),
                          mapping(MIDIMapping::Kind::cc, 2, 7, "OFFAIR"),
                          mapping(MIDIMapping::Kind::program, -1, 4, "ONAIRON")});
    control->start();
    // JACK hands events only to ports connected at that moment, so nothing is sent until the
    // controller is listed as a source.
    ASSERT_TRUE(within(3000, [&] { return control->sources() == QStringList{controller.portName}; }));

    controller.send({0x90, 60, 100});
    ASSERT_TRUE(within(3000, [] { return OnAir::shared().isOn(); })) << "note 60 on any channel: ON AIR";
    EXPECT_EQ(control->lastMessage(), "Noot 60 (C4) aan, velocity 100 · kanaal 1");

    // A clock tick, active sensing and a stray data byte change nothing.
    controller.send({0xF8});
    controller.send({0xFE});
    controller.send({0x3C});
    controller.send({0xB2, 7, 30});
    ASSERT_TRUE(within(3000, [&] { return control->lastMessage() == "CC 7 = 30 · kanaal 3"; }));
    EXPECT_TRUE(OnAir::shared().isOn()) << "below the middle";
    // The low half of 0xB2 is channel 2, as in the mapping. Going from 30 to 90 crosses 64, which
    // is what presses; the 30 before it only set the previous value.
    controller.send({0xB2, 7, 90});
    ASSERT_TRUE(within(3000, [] { return !OnAir::shared().isOn(); })) << "past the middle: OFF AIR";

    // A program change has one data byte. Number 4 on channel 5 matches the mapping for program 4,
    // yet is shown as program 5 on channel 6.
    controller.send({0xC5, 4});
    ASSERT_TRUE(within(3000, [] { return OnAir::shared().isOn(); }));
    EXPECT_EQ(control->lastMessage(), "Program 5 · kanaal 6");
}

TEST_F(MIDIControlJack, SourcesFollowThePoll) {
    control->start();
    control->wantSources();
    ASSERT_TRUE(within(3000, [&] { return control->started(); }));
    EXPECT_TRUE(control->sources().isEmpty());
    auto controller = std::make_unique<MidiController>("vorn-midi-pads");
    ASSERT_TRUE(controller->ready());
    const QString name = controller->portName;
    // The controller appears after the client has started, so it may take a full poll to be
    // noticed; the extra 1500 ms is slack for a loaded machine.
    const int poll = MIDIControl::pollMilliseconds + 1500;
    ASSERT_TRUE(within(poll, [&] { return control->sources() == QStringList{name}; }));
    control->addMapping();
    // Value 0 would press nothing, but it is enough to teach the new mapping its kind, number and
    // channel.
    controller->send({0xB0, 11, 0});
    ASSERT_TRUE(within(3000, [&] { return !control->learning(); }));
    EXPECT_EQ(control->mappings()[0].kind, MIDIMapping::Kind::cc);
    EXPECT_EQ(control->mappings()[0].number, 11);
    EXPECT_EQ(control->mappings()[0].channel, 0);

    // Closed while a message may still be on its way.
    controller->send({0x90, 61, 1});
    // Whether the note still went out is left open; what counts is that the vanished port leaves
    // the list within a poll.
    controller.reset();
    EXPECT_TRUE(within(poll, [&] { return control->sources().isEmpty(); }));
}

} // namespace
