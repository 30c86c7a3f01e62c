/*
 * Drives the audio settings pages through their named widgets and checks what reaches the station,
 * the programme input and the stored settings. The fixture builds each page on the objects of its
 * base class and hands it a fixed list of interfaces, so no sound hardware decides the outcome. A
 * choice made in a picker travels to the service or the settings, and the page then redraws
 * itself. Because that redraw can come later, the tests wait for the new state before they make
 * the next choice. Files for the library and preset searches are created below the test's home
 * folder.
 */
#include "Views/Settings/AudioRoutingSettings.h"
#include "Playout/Station/Station.h"
#include "Views/Settings/ProgramInputSettings.h"
#include "Views/Settings/StereoToolSettings.h"

#include "Views/Settings/SettingsTestRig.h"

#include "Views/Kit/ElidedLabel.h"

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <utime.h>

using namespace vorn;
using namespace vorn::test;

namespace {

QStringList entries(QComboBox* picker) {
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i) texts << picker->itemText(i);
    return texts;
}

// A file of that name below the folder, its modification time `age` seconds back.
QString touch(const QString& path, qint64 age = 0) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Ages count back from one fixed moment, so files made in any order compare the same way: age
    // 3600 gives 1699996400, older than age 60 with 1699999940.
    const time_t when = time_t(1700000000 - age);
    const utimbuf times{when, when};
    // Set after the file is closed, because creating it stamps it with the current time.
    utime(path.toLocal8Bit().constData(), &times);
    return path;
}

// The identifiers differ from the names in "usb"/"USB" and "six"/"Zes", so a test notices when one
// is shown or stored in place of the other. The last number is the channel count.
const QList<AudioOutputDevice> outputs{{1, "system", "system", 8}, {2, "usb", "USB", 2}, {3, "six", "Zes", 6}};

class AudioPagesTest : public SettingsCase {
protected:
    // The pages are built on objects that belong to the base fixture, so they are destroyed before
    // its TearDown runs.
    void TearDown() override {
        routing.reset();
        section.reset();
        stereo.reset();
        SettingsCase::TearDown();
    }
    // Reports a missing widget by its name. Use findChild directly where a widget may rightly be
    // absent, since a null result here counts as a failure.
    template <typename T> static T* in(QWidget* page, const QString& name) {
        T* found = page->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    AudioRoutingSettings& showRouting() {
        routing = std::make_unique<AudioRoutingSettings>(station(), monitor, input);
        routing->resize(800, 640);
        // The trailing 1 is the id of "system", which makes the 8-channel interface the system
        // default.
        routing->setDevices({outputs, {}, 1});
        return *routing;
    }
    StereoToolSettings& showStereo() {
        stereo = std::make_unique<StereoToolSettings>(tool, output, link);
        stereo->resize(800, 640);
        stereo->setDevices(outputs);
        return *stereo;
    }
    QString folder(const QString& name) const { return TestEnvironment::home() + "/" + name; }

    std::unique_ptr<AudioRoutingSettings> routing;
    std::unique_ptr<ProgramInputSettings> section;
    std::unique_ptr<StereoToolSettings> stereo;
};

} // namespace

TEST(AudioPickersTest, PairsAndInputChannels) {
    struct Case {
        int channels;
        QList<int> pairs;
        QStringList inputs;
    };
    // Pairs are given by their zero-based first channel, and an output pair needs both of its
    // channels: five channels give 0 and 2. The odd channel left over is offered only as a single
    // input, here "5". With 0 or 1 channels the first pair is still there.
    for (const Case& c : QList<Case>{{0, {0}, {"1 / 2"}},
                                     {1, {0}, {"1"}},
                                     {2, {0}, {"1 / 2"}},
                                     {3, {0}, {"1 / 2", "3"}},
                                     {5, {0, 2}, {"1 / 2", "3 / 4", "5"}},
                                     {8, {0, 2, 4, 6}, {"1 / 2", "3 / 4", "5 / 6", "7 / 8"}}}) {
        EXPECT_EQ(AudioPickers::pairStarts(c.channels), c.pairs) << c.channels;
        QComboBox picker;
        // The row for 0 channels fills the inputs with 2, so its expected list is that of a
        // two-channel interface.
        AudioPickers::fillInputChannels(&picker, c.channels == 0 ? 2 : c.channels, 0);
        EXPECT_EQ(entries(&picker), c.inputs) << c.channels;
    }
    QComboBox picker;
    // A two-channel interface has only "1 / 2", but the chosen first channel 4 lies outside it and
    // is added as "5 / 6" so that the choice remains visible.
    AudioPickers::fillPairs(&picker, 2, 4, true);
    EXPECT_EQ(entries(&picker), (QStringList{"1 / 2", "5 / 6"}));
    EXPECT_EQ(picker.currentText(), "5 / 6");
    // The same picker is filled again, which replaces its pairs. "gone" is not among the outputs,
    // so a fifth entry at index 4 carries that identifier as its data and the stored choice is not
    // lost.
    AudioPickers::fillOutputs(&picker, "Systeemstandaard", outputs, "gone");
    EXPECT_EQ(entries(&picker), (QStringList{"Systeemstandaard", "system (8 uit)", "USB (2 uit)", "Zes (6 uit)",
                                             "Niet aangesloten"}));
    EXPECT_EQ(picker.currentIndex(), 4);
    EXPECT_EQ(picker.currentData().toString(), "gone");
}

TEST_F(AudioPagesTest, TheGridShowsTheBusesInUseWithTheirRoutes) {
    station().setCartCount(2);
    station().setJinglesEnabled(false);
    Settings::remove(Station::Keys::routes);
    showRouting();
    QStringList rows;
    // Buses without a row are expected here, hence the plain findChild. The order follows
    // allBusIDs, not the layout on screen.
    for (const BusID bus : allBusIDs())
        if (routing->findChild<QComboBox*>("device." + toString(bus))) rows << displayName(bus);
    EXPECT_EQ(rows, (QStringList{"Player A", "Player B", "Cart 1", "Cart 2", "PFL / preview (editor)"}));
    EXPECT_EQ(in<QLabel>(routing.get(), "pfl.preview")->text(), "—");
    EXPECT_EQ(in<QComboBox>(routing.get(), "pfl.playerA")->currentText(), "PFL-uitgang");
    EXPECT_EQ(in<QComboBox>(routing.get(), "device.playerA")->currentText(), "Systeemstandaard");
    EXPECT_EQ(entries(in<QComboBox>(routing.get(), "channel.playerA")), (QStringList{"1 / 2", "3 / 4", "5 / 6", "7 / 8"}))
        << "the system default is the 8-channel interface";

    // The page already exists when the counts change, so the new rows prove that it follows the
    // station.
    station().setCartCount(4);
    station().setJinglesEnabled(true);
    EXPECT_TRUE(shows([&] { return routing->findChild<QComboBox*>("device.cart4") &&
                                   routing->findChild<QComboBox*>("device.jingles"); }));
}

TEST_F(AudioPagesTest, AChoiceMovesTheBusAndKeepsThePairWhenItFits) {
    showRouting();
    chooseData(in<QComboBox>(routing.get(), "device.playerA"), "system");
    // The grid redraws after a choice, so each condition looks the pickers up again and the next
    // choice waits until the previous one shows.
    ASSERT_TRUE(shows([&] { return routing->findChild<QComboBox*>("channel.playerA")->count() == 4; }));
    chooseData(in<QComboBox>(routing.get(), "channel.playerA"), 4);
    EXPECT_EQ(station().routes().value(BusID::playerA), (BusRoute{QString("system"), 4}));
    ASSERT_TRUE(shows([&] { return routing->findChild<QComboBox*>("channel.playerA")->currentText() == "5 / 6"; }));
    // First channel 4 needs channels 5 and 6, which "six" has, so the pair is kept. The move to
    // "usb" below has two channels and falls back to first channel 0.
    chooseData(in<QComboBox>(routing.get(), "device.playerA"), "six");
    EXPECT_EQ(station().routes().value(BusID::playerA), (BusRoute{QString("six"), 4})) << "5 / 6 fits on six channels";
    ASSERT_TRUE(shows([&] { return routing->findChild<QComboBox*>("device.playerA")->currentData() == "six"; }));
    chooseData(in<QComboBox>(routing.get(), "device.playerA"), "usb");
    EXPECT_EQ(station().routes().value(BusID::playerA), (BusRoute{QString("usb"), 0}));
    ASSERT_TRUE(shows([&] { return routing->findChild<QComboBox*>("device.playerA")->currentData() == "usb"; }));
    // An empty identifier means the system default and is stored as no device at all, not as an
    // empty name.
    chooseData(in<QComboBox>(routing.get(), "device.playerA"), "");
    EXPECT_EQ(station().routes().value(BusID::playerA), (BusRoute{std::nullopt, 0}));
    EXPECT_TRUE(Settings::text(Station::Keys::routes)->contains("\"playerA\""));

    chooseData(in<QComboBox>(routing.get(), "pfl.playerB"), "playerOutput");
    EXPECT_EQ(station().pflTargets().value(BusID::playerB), PFLTarget::playerOutput);
}

TEST_F(AudioPagesTest, AStoredRouteThatTheInterfacesNoLongerHaveStaysShownAndKept) {
    // Both routes are set before the page is built: one asks for channels 5 and 6 of a two-channel
    // interface, the other names an interface that is not in the list.
    station().setRoute(BusRoute{QString("usb"), 4}, BusID::playerB);
    station().setRoute(BusRoute{QString("gone"), 2}, BusID::cart1);
    // Kept for the last check: merely showing an impossible route must not rewrite it.
    const QString stored = *Settings::text(Station::Keys::routes);
    showRouting();
    // Pairs between the real one and the stored one, such as "3 / 4", are not offered.
    EXPECT_EQ(entries(in<QComboBox>(routing.get(), "channel.playerB")), (QStringList{"1 / 2", "5 / 6"}));
    EXPECT_EQ(in<QComboBox>(routing.get(), "channel.playerB")->currentText(), "5 / 6");
    EXPECT_EQ(in<QComboBox>(routing.get(), "device.cart1")->currentText(), "Niet aangesloten");
    EXPECT_EQ(in<QComboBox>(routing.get(), "channel.cart1")->currentText(), "3 / 4");
    EXPECT_EQ(Settings::text(Station::Keys::routes), stored);
}

TEST_F(AudioPagesTest, TheProgrammeInputSectionSetsTheInput) {
    section = std::make_unique<ProgramInputSettings>(input);
    auto* channel = in<QComboBox>(section.get(), "pgmChannel");
    EXPECT_EQ(entries(channel), QStringList{"1 / 2"}) << "no interfaces listed: two channels";
    section->setDevices({{1, "system", "system", 8}, {2, "three", "Drie", 3}});
    chooseData(in<QComboBox>(section.get(), "pgmDevice"), "three");
    EXPECT_EQ(Settings::text("pgm.device"), "three");
    // The channel picker is refilled in place, so the pointer taken before the device change stays
    // usable. The third channel of "three" has no partner and stands alone.
    EXPECT_TRUE(shows([&] { return entries(channel) == QStringList({"1 / 2", "3"}); })) << entries(channel).join(",").toStdString();
    // The data is the zero-based first channel, so 2 is the single entry "3".
    chooseData(channel, 2);
    EXPECT_EQ(input.firstChannel(), 2);
    // Going back to the default removes the key instead of storing an empty text, and the input
    // then has no device identifier.
    chooseData(in<QComboBox>(section.get(), "pgmDevice"), "");
    EXPECT_FALSE(Settings::contains("pgm.device"));
    EXPECT_FALSE(input.deviceUID());

    auto* fall = in<QSlider>(section.get(), "pgmFall");
    EXPECT_EQ(in<QLabel>(section.get(), "pgmFallValue")->text(), "20 dB/s");
    // The slider counts in tenths and the value is rounded to whole dB/s: 134 is 13.4 and becomes
    // 13, 135 is 13.5 and becomes 14, and 10 would be 1 but is held at 8.
    fall->setValue(134);
    EXPECT_EQ(Settings::number("pgm.fall"), 13.0);
    fall->setValue(135);
    EXPECT_EQ(Settings::number("pgm.fall"), 14.0);
    EXPECT_EQ(in<QLabel>(section.get(), "pgmFallValue")->text(), "14 dB/s");
    fall->setValue(10);
    EXPECT_EQ(Settings::number("pgm.fall"), 8.0) << "never below 8";

    // Counts status changes from here on, to show that another meter source is stored without
    // disturbing the input.
    QSignalSpy restarts(&input, &ProgramInput::statusChanged);
    chooseData(in<QComboBox>(section.get(), "pgmMeterSource"), "stream");
    EXPECT_EQ(Settings::text("pgm.meterSource"), "stream");
    EXPECT_EQ(restarts.count(), 0);
    chooseData(in<QComboBox>(section.get(), "pgmReference"), -18.0);
    EXPECT_EQ(Settings::number("pgm.refDBFS"), -18.0);
    AppLanguage::shared().set("en");
    // A second section is made after the language change, as the texts are fixed at construction.
    ProgramInputSettings english(input);
    EXPECT_EQ(english.findChild<QComboBox*>("pgmReference")->itemText(2), "−18 dBFS · EBU R68, 0 dBu")
        << "looked up when the section is made";
}

TEST_F(AudioPagesTest, AFolderGivesTheLibraryByNameAndTheNewestPreset) {
    // The library is chosen by its name: the first folder holds another .so, which must not win,
    // and must not be taken when it is the only one either.
    const QString both = folder("both");
    touch(both + "/a/libother.so");
    touch(both + "/b/libStereoTool_64.so");
    EXPECT_EQ(StereoToolSettings::pick(both, "so"), both + "/b/libStereoTool_64.so");
    touch(folder("other") + "/libother.so");
    EXPECT_EQ(StereoToolSettings::pick(folder("other"), "so"), std::nullopt) << "never a library by chance";

    const QString presets = folder("sts");
    // Presets are chosen by date instead. The text file is the newest of all but has the wrong
    // suffix, and "NIEUW.STS" shows that the case of the suffix does not count.
    touch(presets + "/oud.sts", 3600);
    touch(presets + "/sub/NIEUW.STS", 60);
    touch(presets + "/sub/notes.txt", 0);
    EXPECT_EQ(StereoToolSettings::pick(presets, "sts"), presets + "/sub/NIEUW.STS");
    const QString tie = folder("tie");
    touch(tie + "/een.sts", 10);
    touch(tie + "/twee.sts", 10);
    // A directory walk has no promised order, so the expected winner comes from the same kind of
    // walk and not from the names.
    QDirIterator walk(tie, QDir::Files, QDirIterator::Subdirectories);
    const QString first = walk.next();
    EXPECT_EQ(StereoToolSettings::pick(tie, "sts"), first) << "the first met of equal dates";

    // One link leads back to the folder above it and would make a walk that follows links go
    // round; the other points at a real library, yet still does not count.
    const QString loop = folder("loop");
    QDir().mkpath(loop + "/in");
    ASSERT_TRUE(QFile::link(loop, loop + "/in/back"));
    ASSERT_TRUE(QFile::link(both + "/b/libStereoTool_64.so", loop + "/in/libStereoTool.so"));
    EXPECT_EQ(StereoToolSettings::pick(loop, "so"), std::nullopt) << "links are not followed";
    const QString only = touch(folder("one") + "/deep/StereoTool.so");
    // The tree holds a single file: a limit of 1 still reaches it, a limit of 0 ends the walk
    // before it.
    EXPECT_EQ(StereoToolSettings::pick(folder("one"), "so", 1), only);
    EXPECT_EQ(StereoToolSettings::pick(folder("one"), "so", 0), std::nullopt) << "the walk stops at its limit";
}

TEST_F(AudioPagesTest, TheLibraryButtonTakesAFileOrLooksInAFolder) {
    showStereo();
    // The open panel is replaced by a function, so no dialog appears. An empty path means
    // cancelled and must store nothing.
    OpenPanels::current().fileOrFolder = [](QWidget*, const QString&) { return QString(); };
    in<QPushButton>(stereo.get(), "chooseLibrary")->click();
    EXPECT_FALSE(Settings::contains("stereotool.library"));

    touch(folder("sdk") + "/lib/libStereoTool_64.so");
    OpenPanels::current().fileOrFolder = [this](QWidget*, const QString& message) {
        EXPECT_EQ(message, "Kies libStereoTool (.so) of de map waar hij in staat");
        return folder("sdk");
    };
    in<QPushButton>(stereo.get(), "chooseLibrary")->click();
    // The search in the folder need not be done when click returns, so the setting is waited for.
    ASSERT_TRUE(QTest::qWaitFor([] { return Settings::contains("stereotool.library"); }, 5000));
    EXPECT_EQ(Settings::text("stereotool.library"), folder("sdk") + "/lib/libStereoTool_64.so");
    EXPECT_TRUE(shows([&] { return in<ElidedLabel>(stereo.get(), "libraryFile")->fullText() == "libStereoTool_64.so"; }));
}

TEST_F(AudioPagesTest, TheStereoToolPageShowsWhatTheServicesSay) {
    // Both parts are rounded to whole milliseconds, halves upwards: 12.5 gives 13, 40.4 gives 40
    // and 40.5 gives 41.
    EXPECT_EQ(StereoToolSettings::latencyText(12.5, 40.4), "Stereo Tool 13 ms + buffer 40 ms");
    EXPECT_EQ(StereoToolSettings::latencyText(std::nullopt, 40.5), "buffer 41 ms (Stereo Tool geeft geen vertraging op)");

    // The settings are in place before the page is made. This test never creates the library file,
    // and its chip asks for attention.
    Settings::setText("stereotool.library", folder("lib") + "/libStereoTool_64.so");
    Settings::setText("stereotool.stream.source", "output");
    showStereo();
    // Each chip has a child of the same name "state", so the chip is found first and the label
    // inside it.
    const auto chip = [&](const char* name) { return in<QWidget>(stereo.get(), name)->findChild<QLabel*>("state")->text(); };
    EXPECT_EQ(in<QLabel>(stereo.get(), "libraryStatus")->text(), "Uit");
    EXPECT_EQ(chip("chip.library"), "let op");
    EXPECT_EQ(chip("chip.output"), "uit");
    EXPECT_EQ(chip("chip.stream"), "uit");
    // The page is never put on screen here, so isVisible would be false throughout; isVisibleTo
    // tells whether the part itself is hidden.
    EXPECT_TRUE(in<QLabel>(stereo.get(), "unprocessed")->isVisibleTo(stereo.get()));
    EXPECT_EQ(in<QLabel>(stereo.get(), "unprocessed")->text(), "Zet de bewerkte uitgang aan; anders gaat de stream onbewerkt.");
    EXPECT_FALSE(in<QWidget>(stereo.get(), "preset.stream")->isVisibleTo(stereo.get()));
    EXPECT_FALSE(in<QPushButton>(in<QWidget>(stereo.get(), "preset.output"), "reload")->isEnabled());
    EXPECT_EQ(in<QComboBox>(stereo.get(), "outputDevice")->currentText(), "Kies een interface");
    EXPECT_EQ(entries(in<QComboBox>(stereo.get(), "outputChannel")), QStringList{"1 / 2"});
    EXPECT_EQ(Settings::text("stereotool.stream.source"), "output");

    Settings::setText("stereotool.output.device", "system");
    // First channel 6 is "7 / 8", which fits on the eight channels of "system". Choosing the
    // two-channel "usb" below puts it back to 0.
    Settings::setInteger("stereotool.output.channel", 6);
    ASSERT_TRUE(shows([&] { return in<QComboBox>(stereo.get(), "outputChannel")->currentText() == "7 / 8"; }));
    chooseData(in<QComboBox>(stereo.get(), "outputDevice"), "usb");
    EXPECT_EQ(Settings::integer("stereotool.output.channel"), 0);
    EXPECT_EQ(Settings::text("stereotool.output.device"), "usb");
    EXPECT_EQ(output.status(), "Uit") << "the processed output was restarted, and it is off";
}

TEST_F(AudioPagesTest, TenOfTheFoundPresetsAreListed) {
    // Each file is ten seconds older than the one before, so p0 is the newest and p11 the oldest.
    for (int i = 0; i < 12; ++i) touch(QStringLiteral("%1/p%2.sts").arg(presetRoot()).arg(i), i * 10);
    showStereo();
    in<QPushButton>(stereo.get(), "findPresets")->click();
    // The search runs on while the event loop turns. The link keeps all 12 results; only the page
    // stops at ten.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.searching() && link.presets().size() == 12; }, 20000));
    ASSERT_TRUE(shows([&] { return stereo->findChildren<QWidget*>("found").size() == 10; }));
    EXPECT_EQ(stereo->findChildren<QWidget*>("found")[0]->findChild<QLabel*>("name")->text(), "p0.sts");
    // The list runs from new to old, so the second row is p1.
    stereo->findChildren<QWidget*>("found")[1]->findChild<QPushButton*>("forStream")->click();
    EXPECT_EQ(Settings::text("stereotool.preset"), presetRoot() + "/p1.sts");
}
