// The stream monitor's settings row on the offscreen platform: the device and channel
// pickers as the presenter sees them, and what choosing in them stores.
#include "Views/Settings/StreamMonitorSettings.h"

#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Broadcast/StreamMonitor.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Kit/Theme.h"
#include "Views/Settings/AudioPickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

QStringList entries(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

// setCurrentIndex() alone is a change made by the program, for which QComboBox sends no
// activated(). The signal therefore has to be sent by hand, and only after the index has moved, so
// that a slot reading the box sees the new entry.
void choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index); // as a click on the entry does
}

// The monitor stays switched off here: nothing reaches the audio system.
class StreamMonitorSettingsTest : public ::testing::Test {
protected:
    // The language is shared by the whole process and FollowsTheLanguage leaves it on English, so
    // it is set back to Dutch on both sides of a case.
    void SetUp() override { AppLanguage::shared().set("nl"); }
    void TearDown() override { AppLanguage::shared().set("nl"); }
    // The order of these members matters: the output is built on the tool, the input on the
    // output, and the monitor is given the address of the input. C++ destroys them in reverse, so
    // each goes before the one it was built on.
    StereoTool tool;
    ProcessedOutput output{tool};
    ProgramInput input{output, ProgramInput::Options{{}, false}};
    StreamMonitor monitor{{&input, {}}};
    // Channel counts 8, 2 and 5 give four, one and two pairs. The picker puts the system default
    // at index 0, so these devices are found at indices 1 to 3.
    const QList<AudioOutputDevice> devices{{1, "system", "system", 8}, {2, "usb-card", "USB (2)", 2},
                                           {3, "five", "Vijf", 5}};
};

} // namespace

TEST(StreamMonitorSettingsPairs, EvenFirstChannelsBelowTheLastChannel) {
    EXPECT_EQ(AudioPickers::pairStarts(1), QList<int>{0});
    EXPECT_EQ(AudioPickers::pairStarts(2), QList<int>{0});
    EXPECT_EQ(AudioPickers::pairStarts(3), QList<int>{0});
    // A pair that would need a channel past the last one is left out: with five channels, 0 and 2
    // fit, but 4 would need a sixth. A single channel still gives one start, 0.
    EXPECT_EQ(AudioPickers::pairStarts(5), (QList<int>{0, 2}));
    EXPECT_EQ(AudioPickers::pairStarts(8), (QList<int>{0, 2, 4, 6}));
}

TEST_F(StreamMonitorSettingsTest, TheDefaultOutputWithItsPairs) {
    StreamMonitorSettings row(monitor);
    // The second argument is the id of the default output. With no device stored the pairs come
    // from that device, here the eight channels of id 1.
    row.setDevices(devices, 1);
    EXPECT_EQ(entries(row.devicePicker()), (QStringList{"Systeemstandaard", "system (8 uit)", "USB (2) (2 uit)", "Vijf (5 uit)"}));
    EXPECT_EQ(row.devicePicker()->currentIndex(), 0);
    EXPECT_EQ(entries(row.channelPicker()), (QStringList{"1 / 2", "3 / 4", "5 / 6", "7 / 8"}));
    EXPECT_EQ(row.channelPicker()->currentText(), "1 / 2");
    EXPECT_EQ(row.devicePicker()->width(), 260);
    EXPECT_EQ(row.channelPicker()->width(), 110);
    EXPECT_EQ(row.toggle()->text(), "Stream-monitor");
    EXPECT_FALSE(row.toggle()->isChecked());
    EXPECT_EQ(row.toggle()->toolTip(), "Beluister precies wat er naar de stream gaat: na Stereo Tool en de stream-plugins");
    EXPECT_EQ(row.statusLabel()->text(), "Uit");
    EXPECT_EQ(row.statusLabel()->palette().color(QPalette::WindowText), Theme::warn());
    // Without a default output the pairs of a two-channel device.
    row.setDevices(devices, std::nullopt);
    EXPECT_EQ(entries(row.channelPicker()), QStringList{"1 / 2"});
}

TEST_F(StreamMonitorSettingsTest, AStoredDeviceThatIsNotConnectedKeepsItsPlace) {
    // This uid matches none of the devices, so the row adds an entry for it at the end and selects
    // it. Its channel count is unknown and one pair is offered, though the default output has
    // four.
    monitor.setDeviceUID(QStringLiteral("vorn-weg"));
    StreamMonitorSettings row(monitor);
    row.setDevices(devices, 1);
    EXPECT_EQ(entries(row.devicePicker()).last(), "Niet aangesloten");
    EXPECT_EQ(row.devicePicker()->currentText(), "Niet aangesloten");
    EXPECT_EQ(entries(row.channelPicker()), QStringList{"1 / 2"});
}

TEST_F(StreamMonitorSettingsTest, ChoosingStoresAndASmallerDeviceTakesThePairBackToTheStart) {
    StreamMonitorSettings row(monitor);
    row.setDevices(devices, 1);
    // Entry 1 reads "3 / 4" but is stored as 2: the first channel counts from zero.
    choose(row.channelPicker(), 1);
    EXPECT_EQ(monitor.firstChannel(), 2);
    EXPECT_EQ(Settings::integer("streammon.channel"), 2);

    choose(row.devicePicker(), 3); // five channels: 3 / 4 is still there
    EXPECT_EQ(monitor.deviceUID(), "five");
    EXPECT_EQ(Settings::text("streammon.device"), "five");
    EXPECT_EQ(monitor.firstChannel(), 2);
    EXPECT_EQ(entries(row.channelPicker()), (QStringList{"1 / 2", "3 / 4"}));
    EXPECT_EQ(row.channelPicker()->currentText(), "3 / 4");

    choose(row.devicePicker(), 2); // two channels: back to 1 / 2
    EXPECT_EQ(monitor.deviceUID(), "usb-card");
    EXPECT_EQ(monitor.firstChannel(), 0);
    EXPECT_EQ(Settings::integer("streammon.channel"), 0);
    EXPECT_EQ(entries(row.channelPicker()), QStringList{"1 / 2"});

    choose(row.devicePicker(), 0); // the system default: the key goes
    // The default is the absence of a uid, so the key is removed and not written as an empty text.
    EXPECT_EQ(monitor.deviceUID(), std::nullopt);
    EXPECT_FALSE(Settings::contains("streammon.device"));
}

TEST_F(StreamMonitorSettingsTest, FollowsTheLanguage) {
    StreamMonitorSettings row(monitor);
    row.setDevices(devices, 1);
    // The row exists before the switch and setDevices() is not called again, so the row must
    // rewrite its own texts.
    AppLanguage::shared().set("en");
    EXPECT_EQ(row.devicePicker()->itemText(0), "System default");
    EXPECT_EQ(row.devicePicker()->itemText(1), "system (8 out)");
    EXPECT_EQ(row.statusLabel()->text(), "Off");
}
