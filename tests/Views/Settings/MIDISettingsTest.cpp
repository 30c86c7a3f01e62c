/*
 * Drives the MIDI settings page on top of a real MIDIControl and compares three places with one
 * another: the widgets, the control's own mapping list and the JSON kept in Settings. A test
 * stores what it needs first and then calls show(), which builds the control and after it the page
 * that refers to it. The row helpers go from an index to the mapping's id and from there to the
 * widget of that name, so they work only once show() has run.
 */
#include "Views/Settings/MIDISettings.h"

#include "Surfaces/MIDIControl.h"
#include "Views/Settings/ActionPicker.h"
#include "Views/Settings/MIDIMappingRow.h"
#include "Views/Settings/SettingsTestRig.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace vorn;
using namespace vorn::test;

namespace {

class MIDISettingsTest : public SettingsCase {
protected:
    // Both keys go after the base set-up, so that a test starts without mappings unless it writes
    // them itself before show().
    void SetUp() override {
        SettingsCase::SetUp();
        Settings::remove(MIDIControl::Keys::enabled);
        Settings::remove(MIDIControl::Keys::mappings);
    }
    // The page holds a reference to the control, so it has to go first.
    void TearDown() override {
        page.reset();
        midi.reset();
        SettingsCase::TearDown();
    }
    void show() {
        MIDIControl::Options options;
        options.station = [this]() -> Station& { return station(); };
        midi = std::make_unique<MIDIControl>(options);
        page = std::make_unique<MIDISettings>(*midi);
        page->resize(800, 640);
        page->show();
    }
    // value() gives a default mapping for an index past the end instead of asserting, so a test
    // can also ask for a row that has been deleted and expect null.
    MIDIMappingRow* row(int index) const {
        return page->findChild<MIDIMappingRow*>(midi->mappings().value(index).id.toString(QUuid::WithoutBraces));
    }
    QString trigger(int index) const { return row(index)->findChild<QLabel*>("trigger")->text(); }
    QString learnText(int index) const { return row(index)->findChild<QPushButton*>("learn")->text(); }
    // Dereferences the stored JSON, so it needs a mapping list that has already been written.
    QJsonArray stored() const { return Settings::json(MIDIControl::Keys::mappings)->array(); }

    std::unique_ptr<MIDIControl> midi;
    std::unique_ptr<MIDISettings> page;
};

} // namespace

TEST_F(MIDISettingsTest, MappingsAreAddedLearnedEditedAndDeleted) {
    show();
    EXPECT_EQ(page->findChild<QLabel*>("sources")->text(), "Geen MIDI-apparaten gevonden.");
    EXPECT_EQ(page->findChild<QLabel*>("lastMessage")->text(), "–");
    page->findChild<QPushButton*>("addMapping")->click();
    ASSERT_TRUE(shows([&] { return row(0) != nullptr; }));
    EXPECT_EQ(trigger(0), "Druk nu op een toets van je MIDI-controller…");
    EXPECT_EQ(learnText(0), "Stop");

    page->findChild<QPushButton*>("addMapping")->click();
    ASSERT_TRUE(shows([&] { return row(1) != nullptr && learnText(1) == "Stop"; }));
    EXPECT_EQ(learnText(0), "Leer");
    // Learning was taken over by the second row before a key arrived, so the first shows the
    // trigger a new mapping starts with.
    EXPECT_EQ(trigger(0), "Noot 60 (C4) · elk kanaal");
    row(0)->findChild<QPushButton*>("learn")->click();
    EXPECT_EQ(midi->learning(), midi->mappings()[0].id) << "learning moves to the row pressed";
    ASSERT_TRUE(shows([&] { return learnText(0) == "Stop" && learnText(1) == "Leer"; }));

    auto* channel = row(1)->findChild<QComboBox*>("channel");
    EXPECT_EQ(channel->currentText(), "Elk kanaal");
    // Channels are stored from 0 and shown from 1, so 0 reads as "Kanaal 1"; -1 stands for any
    // channel.
    chooseData(channel, 0);
    EXPECT_EQ(stored()[1].toObject()["channel"].toInt(), 0);
    EXPECT_EQ(channel->currentText(), "Kanaal 1");
    chooseData(channel, -1);
    EXPECT_EQ(stored()[1].toObject()["channel"].toInt(), -1);
    auto* action = row(1)->findChild<ActionPicker*>("action");
    emit action->activated(action->findData("JSTOP"));
    EXPECT_EQ(stored()[1].toObject()["action"].toString(), "JSTOP");

    const QUuid learningRow = midi->mappings()[0].id;
    row(1)->findChild<QToolButton*>("delete")->click();
    EXPECT_EQ(midi->learning(), learningRow) << "deleting another row leaves learning on";
    ASSERT_TRUE(shows([&] { return midi->mappings().size() == 1 && row(1) == nullptr; }));
    // This is the row being learned, so deleting it also has to end the learning.
    row(0)->findChild<QToolButton*>("delete")->click();
    EXPECT_EQ(midi->learning(), std::nullopt);
    EXPECT_TRUE(midi->mappings().isEmpty());
    EXPECT_EQ(stored().size(), 0);

    // Nothing is stored for the switch, so one click that stores false shows that it starts
    // switched on.
    page->findChild<QCheckBox*>("midiEnabled")->click();
    EXPECT_EQ(Settings::flag(MIDIControl::Keys::enabled), false);
}

TEST_F(MIDISettingsTest, AStoredChannelOutOfRangeShowsNoChannel) {
    // The list has no entry for channel 40, so nothing is selected, while the trigger text still
    // counts from 1 and says 41.
    Settings::setText(MIDIControl::Keys::mappings,
                      R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","kind":"cc","channel":40,"number":7,"action":"NEXT"}])");
    show();
    ASSERT_EQ(midi->mappings().size(), 1);
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->findChild<QComboBox*>("channel")->currentIndex(), -1);
    EXPECT_EQ(row(0)->findChild<ActionPicker*>("action")->code(), "NEXT");
    EXPECT_EQ(trigger(0), "CC 7 · kanaal 41");
    EXPECT_TRUE(Settings::text(MIDIControl::Keys::mappings)->contains("\"channel\":40")) << "nothing written by showing";
}
