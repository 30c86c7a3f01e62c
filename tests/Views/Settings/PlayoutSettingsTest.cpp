/*
 * Drives the playout settings page: silence alarm, loudness, fades, carts, track information and
 * the logger. Tests store values before show() and then check both directions: what the page makes
 * of a stored value, and what a slider, list or button changes in Settings, the station or the
 * logger. Showing must never write, so stored texts are compared again after the page has read
 * them. The logger works on a queue of its own, so its status is waited for and not read directly
 * after a click.
 */
#include "Views/Settings/PlayoutSettings.h"

#include "Core/PathRoots.h"
#include "Info/TrackInfoStore.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/SilenceMonitor.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Kit/Theme.h"
#include "Views/Settings/SettingsTestRig.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

using namespace vorn;
using namespace vorn::test;

namespace {

class PlayoutSettingsTest : public SettingsCase {
public:
    // Public, because the table of cases below calls text() and find() through a
    // PlayoutSettingsTest reference; from the class of a test, protected members could not be
    // reached that way.
    void TearDown() override {
        page.reset();
        SettingsCase::TearDown();
    }
    PlayoutSettings& show() {
        page = std::make_unique<PlayoutSettings>(station(), logger, info);
        page->resize(800, 640);
        page->show();
        return *page;
    }
    template <typename T> T* find(const char* name) const {
        T* found = page->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    // Returns as soon as the status reads so; the limit only ends a test that would hang
    // (the logger's restart takes its time on a loaded machine).
    bool statusIs(const QString& status) {
        return QTest::qWaitFor([&] { return text("loggerStatus") == status; }, 30000);
    }

    std::unique_ptr<PlayoutSettings> page;
};

} // namespace

TEST_F(PlayoutSettingsTest, WithNothingStoredItShowsTheDefaultsAndWritesNothing) {
    show();
    EXPECT_EQ(text("silenceThresholdValue"), "-45 dBFS");
    EXPECT_EQ(find<QSpinBox>("silenceSeconds")->text(), "10 seconden");
    EXPECT_EQ(find<QComboBox>("silenceAction")->currentText(), "Alleen waarschuwen");
    EXPECT_EQ(find<QComboBox>("lufsTarget")->currentText(), "−10 LUFS (radio, gemasterde muziek)");
    EXPECT_EQ(find<QComboBox>("infoLang")->currentText(), "Taal van Vorn");
    EXPECT_EQ(text("jingleFadeValue"), "1.0 s");
    EXPECT_EQ(find<QSpinBox>("duckDB")->text(), "Muziek onder de stem -8 dB");
    EXPECT_EQ(text("warningTimeValue"), "10 s");
    EXPECT_EQ(text("fadeManualValue"), "3.0 s");
    // chosen() is the position of the segment and not the number of carts: 0 stands for none, 1
    // for two and 2 for four.
    EXPECT_EQ(find<SegmentedControl>("cartCount")->chosen(), 1) << "two carts at a first start";

    EXPECT_FALSE(find<QCheckBox>("loggerOn")->isChecked());
    EXPECT_EQ(find<ElidedLabel>("loggerFolder")->fullText(), PathRoots::music() + "/Logger");
    EXPECT_TRUE(find<ElidedLabel>("loggerFolder")->fullText().endsWith("/Vorn Playout/Logger"));
    // The size follows from the bitrate: 96000 bits are 12000 bytes a second, times 3600 is 43.2
    // million bytes an hour, shown as 43 MB.
    EXPECT_EQ(find<QComboBox>("loggerQuality")->currentText(), "96 kbit/s (± 43 MB per uur)");
    EXPECT_EQ(find<QSpinBox>("keepDays")->text(), "Bewaren: 90 dagen");
    EXPECT_EQ(text("loggerStatus"), "Uit");
    EXPECT_EQ(storedKeys(), QStringList());
}

TEST_F(PlayoutSettingsTest, StoredValuesItCannotShowAreShownAsTheRulesSayAndKept) {
    struct Case {
        QString key;
        QString stored;
        // Takes the fixture as an argument, so the table can be written before a page exists and
        // each case reads the page shown for it.
        std::function<QString(PlayoutSettingsTest&)> shown;
        QString expected;
    };
    const auto label = [](const char* name) {
        return [name](PlayoutSettingsTest& t) { return t.text(name); };
    };
    const auto picked = [](const char* name) {
        // Gives the index as text, so lists fit in the same column as labels and spin boxes.
        return [name](PlayoutSettingsTest& t) { return QString::number(t.find<QComboBox>(name)->currentIndex()); };
    };
    const auto stepped = [](const char* name) {
        return [name](PlayoutSettingsTest& t) { return t.find<QSpinBox>(name)->text(); };
    };
    // Three rules are covered. A number outside the range shows as the nearest limit: 500 seconds
    // as 120, -40 dB as -30. A text that is no usable number, such as "nan" or "abc", shows the
    // default. A value without an entry in its list, such as "fr" or -11 LUFS, selects nothing,
    // which gives -1. In the last case 2.5 is rounded to "3 s" for display only.
    const QList<Case> cases{
        {SilenceMonitor::Keys::seconds, "-5", stepped("silenceSeconds"), "3 seconden"},
        {SilenceMonitor::Keys::seconds, "500", stepped("silenceSeconds"), "120 seconden"},
        {SilenceMonitor::Keys::threshold, "nan", label("silenceThresholdValue"), "-45 dBFS"},
        {SilenceMonitor::Keys::threshold, "-99", label("silenceThresholdValue"), "-70 dBFS"},
        {SilenceMonitor::Keys::action, "loud", picked("silenceAction"), "-1"},
        {TrackInfoStore::Keys::lang, "fr", picked("infoLang"), "-1"},
        {"lufsTarget", "-11", picked("lufsTarget"), "-1"},
        {"lufsTarget", "abc", picked("lufsTarget"), "5"},
        {Station::Keys::duckDB, "-40", stepped("duckDB"), "Muziek onder de stem -30 dB"},
        {"logger.keepDays", "9999", stepped("keepDays"), "Bewaren: 730 dagen"},
        {"logger.bitrate", "80", picked("loggerQuality"), "-1"},
        {"player.unlinkedFlashSeconds", "2.5", label("unlinkedFlashSecondsValue"), "3 s"},
    };
    for (const Case& c : cases) {
        Settings::setText(c.key, c.stored);
        show();
        EXPECT_EQ(c.shown(*this), c.expected) << c.key.toStdString() << " " << c.stored.toStdString();
        EXPECT_EQ(Settings::text(c.key), c.stored) << c.key.toStdString() << ": shown, not written";
        page.reset();
        // Removes the key, so the next case starts from the defaults apart from its own value.
        Settings::remove(c.key);
    }
}

TEST_F(PlayoutSettingsTest, TheStationsTimesFollowTheSlidersInTheirSteps) {
    Settings::setText(Station::Keys::warningTime, "99");
    Settings::setText(Station::Keys::crossfade, "abc");
    show();
    EXPECT_EQ(text("warningTimeValue"), "30 s");
    // The slider stops at 30 while the station keeps 99, so opening the page must not pass the
    // limited value back.
    EXPECT_EQ(station().warningTime(), 99) << "the page writes only what the user changes";
    EXPECT_EQ(text("crossfadeValue"), "0.0 s");

    // This slider counts half seconds, so 7 gives 3.5 s and its minimum of 1 gives 0.5 s.
    find<QSlider>("fadeManual")->setValue(7);
    EXPECT_EQ(station().fadeManual(), 3.5);
    EXPECT_EQ(text("fadeManualValue"), "3.5 s");
    EXPECT_EQ(find<QSlider>("fadeManual")->minimum(), 1) << "never below 0.5 s";
    find<QSlider>("crossfade")->setValue(find<QSlider>("crossfade")->maximum());
    EXPECT_EQ(station().crossfade(), 10);
    // The jingle fade counts tenths instead: 25 gives 2.5 s.
    find<QSlider>("jingleFade")->setValue(25);
    EXPECT_DOUBLE_EQ(*Settings::number(JingleBank::Keys::fade), 2.5);

    // The other direction: a change made at the station reaches the label without the page being
    // opened again.
    station().setFadeOnNext(4.5);
    EXPECT_EQ(text("fadeOnNextValue"), "4.5 s");
}

TEST_F(PlayoutSettingsTest, CartsAndJinglesAreTheStations) {
    station().setCartCount(4);
    show();
    auto* carts = find<SegmentedControl>("cartCount");
    EXPECT_EQ(carts->chosen(), 2);
    carts->segment(0)->click();
    EXPECT_EQ(station().cartCount(), 0);
    EXPECT_EQ(Settings::integer(Station::Keys::cartCount), 0);
    // Set from outside the page, and the control has to follow: two carts are segment 1.
    station().setCartCount(2);
    EXPECT_EQ(carts->chosen(), 1);

    auto* jingles = find<QCheckBox>("jinglesEnabled");
    EXPECT_TRUE(jingles->isChecked());
    jingles->click();
    EXPECT_FALSE(station().jinglesEnabled());
}

TEST_F(PlayoutSettingsTest, TheInformationLanguageTellsTheStoreOncePerChange) {
    show();
    // Only the difference counts, since the store's version may have any value at this point.
    const int before = info.version();
    chooseData(find<QComboBox>("infoLang"), "en");
    EXPECT_EQ(Settings::text(TrackInfoStore::Keys::lang), "en");
    EXPECT_EQ(info.version(), before + 1);
    chooseData(find<QComboBox>("infoLang"), "en");
    EXPECT_EQ(info.version(), before + 1) << "the same language again asks for nothing";
}

TEST_F(PlayoutSettingsTest, TheLastSecondsRowWaitsWhileTheFlashIsOff) {
    Settings::setNumber("player.unlinkedFlashSeconds", 20);
    show();
    auto* seconds = find<QSlider>("unlinkedFlashSeconds");
    // The parent widget is the whole row, so the label is disabled along with the slider.
    EXPECT_TRUE(seconds->parentWidget()->isEnabled());
    find<QCheckBox>("unlinkedFlash")->click();
    EXPECT_EQ(Settings::flag("player.unlinkedFlash"), false);
    EXPECT_TRUE(shows([&] { return !seconds->parentWidget()->isEnabled(); }));
    // Disabling the row leaves the number alone, both in the slider and in Settings, so it is back
    // when the flash is switched on.
    EXPECT_EQ(seconds->value(), 20);
    EXPECT_EQ(Settings::number("player.unlinkedFlashSeconds"), 20.0);
    find<QCheckBox>("unlinkedFlash")->click();
    EXPECT_TRUE(shows([&] { return seconds->parentWidget()->isEnabled(); }));
}

TEST_F(PlayoutSettingsTest, TheLoggerSwitchStartsTheLoggerWhichWaitsForTheInput) {
    Settings::setText("logger.folder", TestEnvironment::home() + "/logger");
    show();
    find<QCheckBox>("loggerOn")->click();
    EXPECT_EQ(Settings::flag("logger.enabled"), true);
    // There is no program input in this test, so the logger gets no further than waiting for it.
    EXPECT_TRUE(statusIs("Wacht op de program-ingang"));

    chooseData(find<QComboBox>("loggerQuality"), 128);
    EXPECT_EQ(Settings::integer("logger.bitrate"), 128);
    EXPECT_TRUE(statusIs("Wacht op de program-ingang")) << "restarted, it waits again";

    find<QCheckBox>("loggerOn")->click();
    EXPECT_TRUE(statusIs("Uit"));
    chooseData(find<QComboBox>("loggerQuality"), 64);
    // The empty block runs after the work already queued, and processEvents() then delivers what
    // that work reported. Without both steps "Uit" could be read before a wrongly started logger
    // had shown itself.
    logger.queue().sync([] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(text("loggerStatus"), "Uit") << "a quality change while off starts nothing";
}

TEST_F(PlayoutSettingsTest, AFolderChosenWhileRecordingIsRecordedInAtOnce) {
    const QString first = TestEnvironment::home() + "/eerste";
    const QString second = TestEnvironment::home() + "/tweede";
    Settings::setText("logger.folder", first);
    // With this set the logger gets past waiting for the input and really records.
    capturing = true;
    show();
    find<QCheckBox>("loggerOn")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text("loggerStatus").startsWith("Neemt op · "); }, 5000));
    EXPECT_EQ(text("loggerStatus"), "Neemt op · " + *logger.currentFile());
    EXPECT_EQ(find<QLabel>("loggerStatus")->palette().color(QPalette::WindowText), Theme::onAir());

    // An empty path is what a cancelled panel returns; the folder has to stay as it was.
    OpenPanels::current().folder = [](QWidget*) { return QString(); }; // cancelled
    find<QPushButton>("chooseFolder")->click();
    EXPECT_EQ(Settings::text("logger.folder"), first);

    // Captured by value, so the hook keeps its own copy of the path.
    OpenPanels::current().folder = [second](QWidget*) { return second; };
    find<QPushButton>("chooseFolder")->click();
    EXPECT_EQ(Settings::text("logger.folder"), second);
    EXPECT_TRUE(shows([&] { return find<ElidedLabel>("loggerFolder")->fullText() == second; }));
    EXPECT_TRUE(find<QCheckBox>("loggerOn")->isChecked());
    // Waits for a directory inside the new folder as proof that recording has moved there, as the
    // setting alone would not show it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QDir(second).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty(); },
                                30000));
    // It goes on recording in the new folder, and the status says so.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return logger.recording() && text("loggerStatus").startsWith("Neemt op · "); }, 30000))
        << text("loggerStatus").toStdString();
}
