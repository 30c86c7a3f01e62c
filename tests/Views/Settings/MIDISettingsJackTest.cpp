/*
 * Sends real MIDI bytes from a JACK client through the dummy server into MIDIControl and checks
 * what the settings page makes of them. The order matters: MIDIControl has to be started, the
 * controller connected and a row waiting to learn before the note is sent. Since messages arrive
 * outside the test's own calls, each result is awaited with a time limit.
 */
#include "Views/Settings/MIDISettings.h"

#include "Surfaces/JackMidiController.h"
#include "Surfaces/MIDIControl.h"
#include "Views/Settings/MIDIMappingRow.h"
#include "Views/Settings/SettingsTestRig.h"
#include "support/JackServer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace vorn;
using namespace vorn::test;

namespace {

// The MIDI page over the MIDI input on the JACK dummy server, with a controller client.
class MIDISettingsJackTest : public SettingsCase {
protected:
    void SetUp() override {
        ASSERT_TRUE(JackServer::shared().running());
        SettingsCase::SetUp();
        // Removing both keys gives a known start: MIDI switched on, which the last click relies
        // on, and no mappings from before.
        Settings::remove(MIDIControl::Keys::enabled);
        Settings::remove(MIDIControl::Keys::mappings);
        MIDIControl::Options options;
        options.backend = MIDIControl::Backend::jack;
        options.station = [this]() -> Station& { return station(); };
        midi = std::make_unique<MIDIControl>(options);
        midi->start();
        midi->wantSources();
        ASSERT_TRUE(QTest::qWaitFor([&] { return midi->started(); }, 5000));
    }
    void TearDown() override {
        // The page refers to midi, and midi holds a function that calls station(), so they are
        // destroyed in this order before the base class tears down.
        page.reset();
        midi.reset();
        SettingsCase::TearDown();
    }
    QString text(const char* name) const { return page->findChild<QLabel*>(name)->text(); }

    std::unique_ptr<MIDIControl> midi;
    std::unique_ptr<MIDISettings> page;
};

} // namespace

TEST_F(MIDISettingsJackTest, ANoteFromTheControllerFillsTheLearningRow) {
    MidiController controller("vorn-settings-controller");
    ASSERT_TRUE(controller.ready());
    page = std::make_unique<MIDISettings>(*midi);
    page->show();
    page->findChild<QPushButton*>("connectSources")->click();
    // The label gets this prefix once sources are connected; until then a note could go unheard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text("sources").startsWith("Apparaten: "); }, 10000)) << text("sources").toStdString();
    EXPECT_EQ(text("sources"), "Apparaten: " + midi->sources().join(", "));
    EXPECT_TRUE(text("sources").contains("vorn-settings-controller"));

    page->findChild<QPushButton*>("addMapping")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<MIDIMappingRow*>() != nullptr; }, 2000));
    // 0x90 is a note-on for the first channel, shown as 1 though its bits are 0. Note 60 gives
    // octave 60 / 12 - 1 = 4, hence C4. Adding the row already started learning, so "Leer" is not
    // pressed.
    controller.send({0x90, 60, 100});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !midi->learning(); }, 10000));
    auto* row = page->findChild<MIDIMappingRow*>();
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->findChild<QLabel*>("trigger")->text() == "Noot 60 (C4) · kanaal 1"; }, 2000))
        << row->findChild<QLabel*>("trigger")->text().toStdString();
    EXPECT_EQ(row->findChild<QPushButton*>("learn")->text(), "Leer");

    page->findChild<QCheckBox*>("midiEnabled")->click();
    EXPECT_FALSE(midi->enabled());
    // 0xB1 is a control change on channel 2, for controller 7 with value 100. It must still be
    // shown with MIDI switched off. Comparing with the mapping's label rules out that the earlier
    // note is still on display.
    controller.send({0xB1, 7, 100});
    EXPECT_TRUE(QTest::qWaitFor([&] { return text("lastMessage") != midi->mappings()[0].messageLabel() &&
                                             text("lastMessage") == midi->lastMessage() && text("lastMessage").contains("7"); },
                                10000))
        << text("lastMessage").toStdString();
}
