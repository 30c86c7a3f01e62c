/*
 * Checks MIDI control from raw bytes to pressed actions without a MIDI connection, apart from one
 * test of a service that cannot start. Bytes become packet words, a walk picks the channel voice
 * messages out of them, and these turn into named messages with a label. Mappings are tested as
 * labels and as stored JSON. The handling tests then pass raw messages straight to receive() and
 * count how often ON AIR changes. Settings, language and ON AIR are shared by the whole process,
 * so the fixture resets them before each test.
 */
#include "Surfaces/MIDIControl.h"

#include "Core/AppLanguage.h"
#include "Core/KeptCopy.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/StationTestRig.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;
using Raw = MIDIMessage::Raw;

namespace {

// Lets the cases be written as plain ints. For an empty list the data pointer may be null with
// size 0, and the conversion has to accept that.
std::vector<uint32_t> words(std::initializer_list<int> bytes) {
    std::vector<unsigned char> data;
    for (const int b : bytes) data.push_back(static_cast<unsigned char>(b));
    return MIDIMessage::words(data.data(), data.size());
}

// The top four bits of a word give the packet type and the next four the group, here 0. Note on 90
// 3C 64 becomes type 2: 0x20903C64. SysEx loses its F0 and F7 and travels as type 3, two words
// with at most six bytes: eight bytes split into a start packet with six (0x3016) and an end
// packet with two (0x3032), the rest filled with zeros. Incomplete messages give no words at all.
TEST(MIDIWords, ByteMessagesBecomePackets) {
    const struct {
        std::initializer_list<int> bytes;
        std::vector<uint32_t> words;
    } cases[] = {
        {{0x90, 60, 100}, {0x20903C64}},
        {{0x8F, 61, 0}, {0x208F3D00}},
        {{0xB1, 7, 127}, {0x20B1077F}},
        {{0xC0, 5}, {0x20C00500}},
        {{0xE3, 0x7F, 0x7F}, {0x20E37F7F}},
        {{0x3C, 100}, {}}, // a data byte without status
        {{0x90, 60}, {}},  // cut short
        {{0xC0}, {}},
        {{}, {}},
        {{0xF8}, {0x10F80000}}, // clock
        {{0xFE}, {0x10FE0000}}, // active sensing
        {{0xF2, 1, 2}, {0x10F20102}},
        {{0xF2, 1}, {}},
        {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, {0x30047E7F, 0x06010000}},
        {{0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7}, {0x30160102, 0x03040506, 0x30320708, 0x00000000}},
    };
    for (const auto& c : cases) {
        // Copied into a vector so that a failure prints the bytes of the case.
        std::vector<int> shown(c.bytes);
        EXPECT_EQ(words(c.bytes), c.words) << ::testing::PrintToString(shown);
    }
}

TEST(MIDIWords, TheWalkTakesChannelVoiceWordsAndSkipsOthersBySize) {
    // Several second and later words are made to look like channel voice messages, such as
    // 0x20B10740 behind the SysEx word. A walk that went on word by word, instead of by the size
    // of each packet, would report them as controllers or notes.
    const std::vector<uint32_t> mixed{
        0x10F80000,                                     // system: one word
        0x20903C64,                                     // note on
        0x30047E7F, 0x20B10740,                         // SysEx: two words, the second not a message
        0x40903C00, 0x20B10741,                         // MIDI 2.0 channel voice: two words
        0x50000000, 0x20903C01, 0x20903C02, 0x20903C03, // 128-bit data: four words
        0x00000000,                                     // utility: one word
        0x21C50300,                                     // program change, group 1
    };
    // Of twelve words two remain. 0x21C50300 splits into status 0xC0, channel 5 and number 3; its
    // group 1 is dropped.
    EXPECT_EQ(MIDIMessage::walk(mixed), (std::vector<Raw>{{0x90, 0, 60, 100}, {0xC0, 5, 3, 0}}));
    EXPECT_TRUE(MIDIMessage::walk({}).empty());
    EXPECT_EQ(MIDIMessage::walk(std::vector<uint32_t>(70, 0x20903C64)).size(), 64u) << "at most 64 words";
    // Type 4 takes two words and there is one, so the walk has to stop instead of reading past the
    // end.
    EXPECT_TRUE(MIDIMessage::walk({0x40903C64}).empty()) << "a packet cut off at the end";
}

TEST(MIDIWords, RawMessagesAreNamed) {
    EXPECT_EQ(MIDIMessage::from({0x90, 2, 60, 100}), (MIDIMessage{MIDIMessage::Kind::noteOn, 2, 60, 100}));
    // A note on with velocity 0 is the MIDI way of releasing a key, so it must come out as a note
    // off and never press.
    EXPECT_EQ(MIDIMessage::from({0x90, 2, 60, 0}), (MIDIMessage{MIDIMessage::Kind::noteOff, 2, 60, 0}));
    EXPECT_EQ(MIDIMessage::from({0x80, 0, 60, 64}), (MIDIMessage{MIDIMessage::Kind::noteOff, 0, 60, 64}));
    EXPECT_EQ(MIDIMessage::from({0xB0, 15, 7, 127}),
              (MIDIMessage{MIDIMessage::Kind::controlChange, 15, 7, 127}));
    // A program change carries one data byte; the 42 is cleared, so that equal program changes
    // compare equal.
    EXPECT_EQ(MIDIMessage::from({0xC0, 1, 9, 42}), (MIDIMessage{MIDIMessage::Kind::programChange, 1, 9, 0}));
    // Aftertouch and pitch bend have no named kind, and the empty result is what makes the control
    // pass over them.
    for (const int pressure : {0xA0, 0xD0, 0xE0})
        EXPECT_EQ(MIDIMessage::from({pressure, 0, 1, 2}), std::nullopt);
}

TEST(MIDILabels, MessagesMappingsAndNoteNames) {
    AppLanguage::shared().set("nl");
    const struct {
        MIDIMessage message;
        const char* label;
    } messages[] = {
        {{MIDIMessage::Kind::noteOn, 0, 60, 100}, "Noot 60 (C4) aan, velocity 100 · kanaal 1"},
        {{MIDIMessage::Kind::noteOff, 15, 61, 0}, "Noot 61 uit · kanaal 16"},
        {{MIDIMessage::Kind::controlChange, 1, 7, 127}, "CC 7 = 127 · kanaal 2"},
        {{MIDIMessage::Kind::programChange, 0, 0, 0}, "Program 1 · kanaal 1"},
    };
    // Channels and programs are stored from 0 and shown from 1, while notes and controllers keep
    // their number. The note name appears for a note on, not for a note off.
    for (const auto& m : messages) EXPECT_EQ(m.message.label(), QString::fromUtf8(m.label));

    MIDIMapping mapping;
    EXPECT_EQ(mapping.messageLabel(), "Noot 60 (C4) · elk kanaal") << "a new mapping";
    mapping.kind = MIDIMapping::Kind::cc;
    mapping.number = 7;
    mapping.channel = 3;
    EXPECT_EQ(mapping.messageLabel(), "CC 7 · kanaal 4");
    mapping.kind = MIDIMapping::Kind::program;
    mapping.number = 0;
    // Any negative channel means every channel, not just -1.
    mapping.channel = -3;
    EXPECT_EQ(mapping.messageLabel(), "Program 1 · elk kanaal");

    const struct {
        int number;
        const char* name;
    } notes[] = {{0, "C-1"}, {60, "C4"}, {61, "C#4"}, {69, "A4"}, {127, "G9"}, {11, "B-1"}};
    // The octave is the number divided by 12, minus one: 60 gives 5 - 1 = 4, so C4, and 11 gives 0
    // - 1, so B-1. The highest, 127, is 10 × 12 + 7, which is G9.
    for (const auto& n : notes) EXPECT_EQ(MIDIControl::noteName(n.number), n.name) << n.number;

    AppLanguage::shared().set("en");
    // The message was made while the language was Dutch; the label is put together at the call, so
    // it follows the switch.
    EXPECT_EQ(messages[0].message.label(), "Note 60 (C4) on, velocity 100 · channel 1");
    EXPECT_EQ(MIDIMapping().messageLabel(), "Note 60 (C4) · any channel");
    AppLanguage::shared().set("nl");
}

TEST(MIDIMappings, KindsAndTheStoredForm) {
    EXPECT_EQ(MIDIMapping::toString(MIDIMapping::Kind::note), "note");
    EXPECT_EQ(MIDIMapping::toString(MIDIMapping::Kind::cc), "cc");
    EXPECT_EQ(MIDIMapping::toString(MIDIMapping::Kind::program), "program");
    EXPECT_EQ(MIDIMapping::fromString("cc"), MIDIMapping::Kind::cc);
    // Kind names are matched with their case, so "CC" is unknown.
    EXPECT_EQ(MIDIMapping::fromString("CC"), std::nullopt);

    MIDIMapping mapping;
    mapping.id = QUuid("{6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b}");
    mapping.kind = MIDIMapping::Kind::program;
    mapping.channel = 2;
    mapping.number = 12;
    mapping.action = "C1";
    // QJsonObject keeps its keys sorted, which fixes the order in this text. The id is written in
    // upper case and without braces, although QUuid would give lower case with braces.
    EXPECT_EQ(
        MIDIMapping::encode({mapping}).toJson(QJsonDocument::Compact),
        R"([{"action":"C1","channel":2,"id":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","kind":"program","number":12}])");
    EXPECT_EQ(MIDIMapping::decode(MIDIMapping::encode({mapping})), QList<MIDIMapping>{mapping});

    const auto read = [](const char* text) { return MIDIMapping::decode(QJsonDocument::fromJson(text)); };
    const char* entry = R"("id":"6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b","kind":"cc","action":"NEXT")";
    // Completes one valid entry with the channel and number under test, so that a refusal can come
    // from those two alone.
    const auto with = [&](const char* rest) { return "[{" + QByteArray(entry) + "," + rest + "}]"; };
    EXPECT_TRUE(read(with(R"("channel":-5,"number":200)"))) << "any channel, a number that never matches";
    EXPECT_TRUE(read(with(R"("channel":3.0,"number":7)"))) << "a whole number written with a point";
    // Out-of-range whole numbers are kept as read, not clamped.
    EXPECT_EQ(read(with(R"("channel":-5,"number":200)"))->at(0).channel, -5);
    // JSON has a single number type, so whole numbers have to be told apart by value: 3.0 passes,
    // 3.5 does not, and 1e20 does not fit an int. A missing key, a string and null are refused as
    // well.
    for (const char* bad : {R"("channel":"3","number":7)", R"("channel":3.5,"number":7)",
                            R"("channel":3,"number":1e20)", R"("channel":3)", R"("channel":null,"number":7)"})
        EXPECT_FALSE(read(with(bad))) << bad;
    EXPECT_FALSE(read(R"([{"id":"x","kind":"cc","action":"","channel":0,"number":1}])")) << "no UUID";
    EXPECT_FALSE(read(
        R"([{"id":"6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b","kind":"pitch","action":"","channel":0,"number":1}])"));
    EXPECT_FALSE(read(R"({"id":1})"));
    EXPECT_FALSE(read(R"([1])"));
    // An empty list is a valid result and differs from an unreadable one, which gives no value.
    EXPECT_TRUE(read("[]"));
}

struct MIDIHandling : ::testing::Test {
    void SetUp() override {
        AppLanguage::shared().set("nl");
        // The kept copies go too: a leftover would occupy a name, and the next unreadable list
        // would be stored under another number than the test expects.
        for (const QString& key :
             {MIDIControl::Keys::enabled, MIDIControl::Keys::mappings, KeptCopy::name(MIDIControl::Keys::mappings),
              KeptCopy::name(MIDIControl::Keys::mappings, 2), KeptCopy::name(MIDIControl::Keys::mappings, 3)})
            Settings::remove(key);
        OnAir::shared().setIsOn(true);
    }
    void TearDown() override { OnAir::shared().setIsOn(true); }

    // Each call builds a control from the settings as they are now, so calling it again stands for
    // a restart of the program. It is not started, so messages come in through receive() alone.
    std::unique_ptr<MIDIControl> make() {
        MIDIControl::Options options;
        options.backend = MIDIControl::Backend::jack;
        options.station = [this]() -> Station& { return *rig.station; };
        return std::make_unique<MIDIControl>(options);
    }
    static MIDIMapping mapping(MIDIMapping::Kind kind, int channel, int number, const char* action) {
        MIDIMapping made;
        made.kind = kind;
        made.channel = channel;
        made.number = number;
        made.action = action;
        return made;
    }
    // Presses of the ON AIR toggle, counted by its changes.
    int toggles(MIDIControl& control, const std::vector<Raw>& messages) {
        // Changes are counted because an even number of presses leaves ON AIR where it was. The
        // spy has to exist before receive(), which presses before it returns, so no event loop is
        // needed.
        QSignalSpy changes(&OnAir::shared(), &OnAir::isOnChanged);
        control.receive(messages);
        return int(changes.count());
    }

    StationRig rig;
};

TEST_F(MIDIHandling, ControllersPressOnTheRisingEdgeOfTheirOwnChannel) {
    const auto control = make();
    control->setMappings({mapping(MIDIMapping::Kind::cc, -1, 7, "ONAIR")});
    const auto cc = [](int channel, int value) { return Raw{0xB0, channel, 7, value}; };
    // 0 to 70 crosses 64 and presses, 100 stays above, 30 falls back below without a press, and 90
    // crosses again: two presses.
    EXPECT_EQ(toggles(*control, {cc(0, 0), cc(0, 70), cc(0, 100), cc(0, 30), cc(0, 90)}), 2);
    EXPECT_EQ(toggles(*control, {cc(1, 63), cc(1, 64)}), 1) << "63 → 64";
    // The previous value lives in the control, not in one batch of messages, so the 64 of the call
    // before still counts.
    EXPECT_EQ(toggles(*control, {cc(1, 127)}), 0) << "64 → 127";
    EXPECT_EQ(toggles(*control, {cc(2, 100)}), 1) << "another channel has its own previous value: none is 0";
    EXPECT_EQ(control->lastMessage(), "CC 7 = 100 · kanaal 3");
}

TEST_F(MIDIHandling, NotesAndProgramChanges) {
    const auto control = make();
    control->setMappings({mapping(MIDIMapping::Kind::note, 4, 60, "ONAIR"),
                          mapping(MIDIMapping::Kind::program, -1, 0, "ONAIR"),
                          mapping(MIDIMapping::Kind::program, -1, 0, "ONAIR")});
    EXPECT_EQ(toggles(*control, {{0x90, 4, 60, 0}}), 0) << "velocity 0 is a note off";
    EXPECT_EQ(control->lastMessage(), "Noot 60 uit · kanaal 5");
    EXPECT_EQ(toggles(*control, {{0x90, 3, 60, 90}}), 0) << "another channel";
    EXPECT_EQ(toggles(*control, {{0x90, 4, 61, 90}}), 0) << "another note";
    // The release that follows the note must not press a second time.
    EXPECT_EQ(toggles(*control, {{0x90, 4, 60, 90}, {0x80, 4, 60, 0}}), 1);
    EXPECT_EQ(toggles(*control, {{0xC0, 9, 0, 0}}), 2) << "two mappings with one trigger both press";
    EXPECT_EQ(control->lastMessage(), "Program 1 · kanaal 10");
    const QString before = control->lastMessage();
    // These have no named kind, so they are dropped before the label is set.
    EXPECT_EQ(toggles(*control, {{0xE0, 0, 1, 2}, {0xD0, 0, 5, 0}, {0xA0, 0, 60, 3}}), 0);
    EXPECT_EQ(control->lastMessage(), before) << "pressure and pitch bend change nothing";

    // A mapping for an action that does not exist, and an empty one, press nothing.
    control->setMappings(
        {mapping(MIDIMapping::Kind::note, -1, 60, "C9"), mapping(MIDIMapping::Kind::note, -1, 60, "")});
    EXPECT_EQ(toggles(*control, {{0x90, 0, 60, 90}}), 0);
}

TEST_F(MIDIHandling, SwitchedOffStillLearnsAndTracksControllers) {
    // Stored before the control is made, so that it comes up switched off.
    Settings::setFlag(MIDIControl::Keys::enabled, false);
    auto control = make();
    EXPECT_FALSE(control->enabled());
    control->setMappings({mapping(MIDIMapping::Kind::cc, -1, 7, "ONAIR")});
    // Switched off, the message presses nothing but still sets the label and the previous value of
    // the controller.
    EXPECT_EQ(toggles(*control, {{0xB0, 0, 7, 70}}), 0);
    EXPECT_EQ(control->lastMessage(), "CC 7 = 70 · kanaal 1");
    control->setEnabled(true);
    EXPECT_EQ(Settings::flag(MIDIControl::Keys::enabled), true);
    EXPECT_EQ(toggles(*control, {{0xB0, 0, 7, 80}}), 0) << "70 was seen while off: 80 does not rise";
    // Text that does not read as a flag falls back to the default, which is on.
    Settings::setText(MIDIControl::Keys::enabled, "ja");
    EXPECT_TRUE(make()->enabled()) << "not a flag: on";
}

TEST_F(MIDIHandling, LearningTakesTheNextMessage) {
    const auto control = make();
    QSignalSpy learningChanged(control.get(), &MIDIControl::learningChanged);
    control->addMapping();
    ASSERT_EQ(control->mappings().size(), 1);
    const MIDIMapping fresh = control->mappings()[0];
    EXPECT_EQ(fresh.kind, MIDIMapping::Kind::note);
    EXPECT_EQ(fresh.channel, -1);
    EXPECT_EQ(fresh.number, 60);
    EXPECT_EQ(fresh.action, "");
    EXPECT_EQ(control->learning(), fresh.id);

    // Both forms of a note off are tried. Learning from one would tie the mapping to the release
    // of a key pressed earlier.
    control->receive({{0x90, 2, 40, 0}, {0x80, 2, 40, 0}});
    EXPECT_EQ(control->learning(), fresh.id) << "a note off teaches nothing";
    // Learning needs no rising edge: a controller at value 0 is enough.
    control->receive({{0xB0, 5, 21, 0}});
    EXPECT_EQ(control->learning(), std::nullopt);
    const MIDIMapping learned = control->mappings()[0];
    EXPECT_EQ(learned.kind, MIDIMapping::Kind::cc);
    EXPECT_EQ(learned.number, 21);
    EXPECT_EQ(learned.channel, 5) << "a learned mapping names one channel";
    // No save() was called, so learning itself has to store the list.
    EXPECT_EQ(MIDIMapping::decode(*Settings::json(MIDIControl::Keys::mappings)), control->mappings())
        << "stored";

    // The learning message presses nothing, even when it would.
    QList<MIDIMapping> list = control->mappings();
    list[0].action = "ONAIR";
    control->setMappings(list);
    control->setLearning(list[0].id);
    // The mapping now matches this very message and has an action, yet the message is used up by
    // learning and changes ON AIR zero times.
    EXPECT_EQ(toggles(*control, {{0xC0, 1, 3, 0}}), 0);
    EXPECT_EQ(control->mappings()[0].kind, MIDIMapping::Kind::program);
    EXPECT_EQ(control->mappings()[0].number, 3);

    // Learning an id that no mapping has lets messages press as usual.
    control->setLearning(QUuid::createUuid());
    // The mapping learned program 3 on channel 1 just before, so the same message now presses
    // once. An id without a mapping must not swallow it.
    EXPECT_EQ(toggles(*control, {{0xC0, 1, 3, 0}}), 1);
    // Removing the mapping being learned ends learning.
    control->setLearning(list[0].id);
    // If the id stayed behind, learning would go on for a mapping that is no longer there.
    control->remove(list[0].id);
    EXPECT_TRUE(control->mappings().isEmpty());
    EXPECT_EQ(control->learning(), std::nullopt);
    // A lower bound, so that the test does not depend on how many signals each step emits.
    EXPECT_GE(learningChanged.count(), 4);
}

TEST_F(MIDIHandling, AServiceThatCannotStartSaysWhy) {
    // With the sequencer device present the service could start, and there would be no error to
    // report.
    if (QFileInfo::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has an ALSA sequencer";
    MIDIControl::Options options;
    options.backend = MIDIControl::Backend::alsa;
    options.station = [this]() -> Station& { return *rig.station; };
    MIDIControl control(options);
    QSignalSpy said(&control, &MIDIControl::lastMessageChanged);
    control.start();
    control.wantSources(); // the settings window lists the sources
    // wait() counts only signals that come while it runs, so the failure has to arrive through the
    // event loop, after start() and wantSources() have returned.
    ASSERT_TRUE(said.wait(3000));
    EXPECT_FALSE(control.started());
    EXPECT_EQ(control.lastMessage(), "MIDI kon niet starten (fout 8)") << "the library's driver error";
    EXPECT_TRUE(control.sources().isEmpty());
}

TEST_F(MIDIHandling, AStoredListThatCannotBeReadIsKeptAside) {
    const QString valid = QString::fromUtf8(
        MIDIMapping::encode({mapping(MIDIMapping::Kind::cc, 1, 2, "NEXT")}).toJson(QJsonDocument::Compact));
    Settings::setText(MIDIControl::Keys::mappings, valid);
    EXPECT_EQ(make()->mappings().size(), 1);

    const QString lacking =
        R"([{"id":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","kind":"cc","channel":1,"number":2}])";
    Settings::setText(MIDIControl::Keys::mappings, lacking);
    auto control = make();
    EXPECT_TRUE(control->mappings().isEmpty()) << "one entry without \"action\" drops the list";
    // Reading leaves both the stored text and the kept copy alone. The copy is made at the first
    // store, the moment the old text would otherwise be lost.
    EXPECT_EQ(Settings::text(MIDIControl::Keys::mappings), lacking) << "left as it is until the next store";
    EXPECT_FALSE(Settings::contains(KeptCopy::name(MIDIControl::Keys::mappings)));
    control->addMapping();
    EXPECT_EQ(Settings::text(KeptCopy::name(MIDIControl::Keys::mappings)), lacking);
    EXPECT_EQ(MIDIMapping::decode(*Settings::json(MIDIControl::Keys::mappings))->size(), 1);
    // By now the stored list is one that the control wrote itself, so this second store has
    // nothing to set aside.
    control->addMapping();
    EXPECT_EQ(Settings::text(KeptCopy::name(MIDIControl::Keys::mappings)), lacking) << "kept once";

    // A later unreadable list never overwrites the earlier copy.
    Settings::setText(MIDIControl::Keys::mappings, "{niet leesbaar");
    control = make();
    EXPECT_TRUE(control->mappings().isEmpty());
    // The first name still holds the earlier list, so this text goes under number 2, and the empty
    // list then replaces it under the main key.
    control->save();
    EXPECT_EQ(Settings::text(KeptCopy::name(MIDIControl::Keys::mappings)), lacking);
    EXPECT_EQ(Settings::text(KeptCopy::name(MIDIControl::Keys::mappings, 2)), "{niet leesbaar");
    EXPECT_EQ(Settings::text(MIDIControl::Keys::mappings), "[]");
}

} // namespace
