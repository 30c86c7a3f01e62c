/*
 * Drives the general settings page through its own widgets, found by object name, and compares
 * what they show with the stored settings, the traffic feed, the speech service and the station's
 * playlist. Each test stores its starting values first and then builds the page with show() or
 * speechRows(), because the expectations rest on what is stored at that moment. The fixture keeps
 * the current page, and the lookup helpers search that one. Stored values are checked straight
 * after a click, while rows and labels that may follow later are awaited.
 */
#include "Views/Settings/GeneralSettings.h"

#include "Core/Product.h"
#include "Traffic/TrafficInfo.h"
#include "Traffic/TrafficSpeech.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Settings/SettingsTestRig.h"
#include "Views/Settings/TrafficSpeechSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

using namespace vorn;
using namespace vorn::test;

namespace {

class GeneralSettingsTest : public SettingsCase {
protected:
    // The page is built on the traffic, speech and station objects, so it goes before the base
    // class tears down.
    void TearDown() override {
        page.reset();
        SettingsCase::TearDown();
    }
    // The new page is built before the assignment destroys the old one. Widget pointers taken from
    // the earlier page dangle afterwards and must be looked up again.
    GeneralSettings& show() {
        page = std::make_unique<GeneralSettings>(AppLanguage::shared(), traffic, speech, station());
        page->resize(800, 640);
        page->show();
        return *page;
    }
    // Gives null when no child has both this type and this name. The tests use the result
    // directly, so object names must change here and in the page together.
    template <typename T> T* find(const char* name) const { return page->findChild<T*>(QLatin1String(name)); }
    // The traffic report's settings, shown with the traffic switch on.
    TrafficSpeechSettings& speechRows() {
        // Stored before the page is built, so the report rows are there at once and need no
        // waiting.
        Settings::setFlag(TrafficInfo::Keys::enabled, true);
        show();
        EXPECT_NE(page->trafficSpeech(), nullptr);
        return *page->trafficSpeech();
    }
    template <typename T> T* inSpeech(const char* name) const {
        return page->trafficSpeech()->findChild<T*>(QLatin1String(name));
    }
    QList<QAction*> jingleMenu(const char* key) const {
        auto* row = page->findChild<QWidget*>(QLatin1String(key));
        QMenu* menu = row->findChild<QToolButton*>("choose")->menu();
        // Emitted by hand so the menu brings its entries up to date without opening on screen. The
        // entries depend on the jingle stored at that moment, so fetch them again after a change.
        emit menu->aboutToShow();
        return menu->actions();
    }
    static QStringList texts(const QList<QAction*>& actions) {
        QStringList out;
        for (QAction* action : actions)
            if (!action->isSeparator()) out << action->text();
        return out;
    }

    std::unique_ptr<GeneralSettings> page;
};

} // namespace

TEST_F(GeneralSettingsTest, WithNothingStoredItShowsTheDefaultsAndWritesNothing) {
    AppLanguage::shared().set("system");
    show();
    // The system's choice, in the language the system gives ("Systeem" on a Dutch desktop).
    EXPECT_EQ(find<QComboBox>("language")->currentText(), L("Systeem"));
    EXPECT_FALSE(find<QCheckBox>("traffic")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("performance")->isChecked());
    EXPECT_EQ(page->trafficSpeech(), nullptr);
    EXPECT_EQ(find<QLabel>("version")->text(), Product::version());
    // Checked last, so a default written while the page is built or shown would be caught.
    EXPECT_EQ(storedKeys(), QStringList());
}

TEST_F(GeneralSettingsTest, TheLanguageNamesStayAsTheyAreInEveryLanguage) {
    for (const char* code : {"nl", "en"}) {
        AppLanguage::shared().set(code);
        show();
        auto* picker = find<QComboBox>("language");
        ASSERT_EQ(picker->count(), 3);
        // QStringLiteral makes this a comparison of text; two plain char pointers would compare
        // addresses.
        EXPECT_EQ(picker->itemText(0), code == QStringLiteral("nl") ? "Systeem" : "System");
        EXPECT_EQ(picker->itemText(1), "Nederlands");
        EXPECT_EQ(picker->itemText(2), "English");
    }
}

TEST_F(GeneralSettingsTest, TheTrafficSwitchStoresAndTellsTheServiceAndShowsTheReportSettings) {
    show();
    auto* trafficSwitch = find<QCheckBox>("traffic");
    trafficSwitch->click();
    EXPECT_EQ(Settings::flag(TrafficInfo::Keys::enabled), true);
    EXPECT_TRUE(traffic.running()) << "switched on, the feed is fetched every minute";
    // The rows may appear after the click has returned, hence the wait. It is fatal because the
    // remaining steps start from a page that shows them.
    ASSERT_TRUE(shows([&] { return page->trafficSpeech() != nullptr; }));
    EXPECT_EQ(storedKeys(), QStringList{"traffic.enabled"}) << "the report's rows write nothing by appearing";

    // The same checkbox pointer is clicked again, so adding the report rows must leave the switch
    // itself in place.
    trafficSwitch->click();
    EXPECT_EQ(Settings::flag(TrafficInfo::Keys::enabled), false);
    EXPECT_FALSE(traffic.running());
    EXPECT_TRUE(traffic.items().isEmpty());
    EXPECT_TRUE(shows([&] { return page->trafficSpeech() == nullptr; }));

    find<QCheckBox>("performance")->click();
    EXPECT_EQ(Settings::flag("perf.show"), true);
}

TEST_F(GeneralSettingsTest, TheReportSlidersShowTheirValuesWithAPointAndASign) {
    struct Case {
        QString key;
        QString stored;
        const char* label;
        QString shown;
    };
    // The percentage is relative to a rate of 0.5: 0.35 / 0.5 gives 70%. Unreadable text falls
    // back to 100% or +0 dB, and a gain of 40 is limited to +12. Zero carries a plus sign too.
    const QList<Case> cases{
        {TrafficSpeech::Keys::rate, "0.35", "rateValue", "70%"},     {TrafficSpeech::Keys::rate, "0.5", "rateValue", "100%"},
        {TrafficSpeech::Keys::rate, "0.65", "rateValue", "130%"},    {TrafficSpeech::Keys::rate, "abc", "rateValue", "100%"},
        {TrafficSpeech::Keys::gainDB, "0", "gainValue", "+0 dB"},    {TrafficSpeech::Keys::gainDB, "-12", "gainValue", "-12 dB"},
        {TrafficSpeech::Keys::gainDB, "nan", "gainValue", "+0 dB"},  {TrafficSpeech::Keys::gainDB, "40", "gainValue", "+12 dB"},
    };
    for (const Case& c : cases) {
        Settings::setText(c.key, c.stored);
        speechRows();
        EXPECT_EQ(inSpeech<QLabel>(c.label)->text(), c.shown) << c.key.toStdString() << " " << c.stored.toStdString();
        EXPECT_EQ(Settings::text(c.key), c.stored) << "shown, not written";
        // Dropped before the next case stores its value, so no open page is there to react to it.
        page.reset();
    }
    // The page opens on what the loop left behind, "abc" and "40", shown as 100% and +12 dB. The
    // values set below therefore are real changes; a QSlider given the value it already has emits
    // nothing.
    speechRows();
    inSpeech<QSlider>("gain")->setValue(-3);
    EXPECT_EQ(Settings::number(TrafficSpeech::Keys::gainDB), -3.0);
    EXPECT_EQ(inSpeech<QLabel>("gainValue")->text(), "-3 dB");
    // The slider counts in hundredths, so 41 is stored as 0.41.
    inSpeech<QSlider>("rate")->setValue(41);
    EXPECT_DOUBLE_EQ(*Settings::number(TrafficSpeech::Keys::rate), 0.41);
    auto* count = inSpeech<QSpinBox>("maxItems");
    EXPECT_EQ(count->text(), "Maximaal 8 files/ongevallen noemen");
    // 25 lies above the upper limit, so 20 is what gets stored.
    count->setValue(25);
    EXPECT_EQ(Settings::integer(TrafficSpeech::Keys::maxItems), 20);
}

TEST_F(GeneralSettingsTest, TheVoicePickerOffersTheAutomaticVoiceFirstThenTheDutchVoices) {
    speechRows();
    auto* voices = inSpeech<QComboBox>("voice");
    const auto dutch = speech.dutchVoices();
    ASSERT_FALSE(dutch.isEmpty()) << "espeak-ng-data holds a Dutch voice";
    // The automatic entry takes row 0, which puts dutch[0] at row 1. The identifier is stored, not
    // the name shown.
    ASSERT_EQ(voices->count(), dutch.size() + 1);
    EXPECT_EQ(voices->itemText(0), "Automatisch (beste Nederlandse stem)");
    EXPECT_EQ(voices->itemData(0).toString(), "");
    EXPECT_EQ(voices->itemText(1), dutch[0].name + " (" + dutch[0].language + ", standaard)");
    EXPECT_EQ(voices->currentIndex(), 0);
    choose(voices, 1);
    EXPECT_EQ(Settings::text(TrafficSpeech::Keys::voice), dutch[0].identifier);
}

TEST_F(GeneralSettingsTest, AnEmptyReportThatIsSkippedShowsSoAndAddsNothing) {
    Settings::setText(TrafficSpeech::Keys::whenEmpty, "skip");
    publish({});
    speechRows();
    EXPECT_EQ(inSpeech<QComboBox>("whenEmpty")->currentText(), "Overslaan");
    auto* preview = inSpeech<QLabel>("preview");
    // isHidden() looks at the label's own state, whereas isVisible() would also depend on its
    // parents.
    EXPECT_TRUE(preview->isHidden());
    inSpeech<QPushButton>("previewButton")->click();
    EXPECT_EQ(preview->text(), "(geen files: wordt overgeslagen)");
    EXPECT_FALSE(preview->isHidden());

    inSpeech<QPushButton>("insertButton")->click();
    // Waiting for the log line proves that the press was handled; the playlist would also be empty
    // before anything had happened.
    EXPECT_TRUE(QTest::qWaitFor([] { return logHas("Verkeer voorlezen: geen files, overgeslagen"); }, 5000));
    EXPECT_TRUE(station().playlist().isEmpty());

    // The open page must use the new choice at the next press, without being built again.
    chooseData(inSpeech<QComboBox>("whenEmpty"), "short");
    inSpeech<QPushButton>("previewButton")->click();
    EXPECT_EQ(preview->text(), *speech.makeText()) << "the short report that there are no jams";
}

TEST_F(GeneralSettingsTest, TwoQuickPressesInsertOneReport) {
    publish({jam()});
    speechRows();
    auto* insert = inSpeech<QPushButton>("insertButton");
    insert->click();
    // No events run between the two clicks, so the second arrives before the first report can have
    // been delivered through the event loop.
    insert->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !speech.busy() && !station().playlist().isEmpty(); }, 30000));
    // Gives a second report that is still queued the chance to arrive before the count is taken.
    QCoreApplication::processEvents();
    ASSERT_EQ(station().playlist().size(), 1);
    EXPECT_EQ(station().playlist()[0].title, "Verkeersinformatie");
}

TEST_F(GeneralSettingsTest, AJingleRowTakesAFileAndOffersNoneOnlyWhenOneIsChosen) {
    speechRows();
    auto* file = page->findChild<QWidget*>("traffic.intro")->findChild<ElidedLabel*>("file");
    EXPECT_EQ(file->fullText(), "geen");
    EXPECT_EQ(texts(jingleMenu("traffic.intro")), (QStringList{"Bestand kiezen…", "Kies uit bibliotheek…"}));

    // Replacing the panel function keeps a real dialog from opening. An empty path means cancelled
    // and must leave the key unwritten.
    OpenPanels::current().audioFile = [](QWidget*) { return QString(); }; // cancelled
    jingleMenu("traffic.intro")[0]->trigger();
    EXPECT_FALSE(Settings::contains(TrafficSpeech::Keys::intro));

    const QString jingle = TestEnvironment::home() + "/Verkeer intro.wav";
    OpenPanels::current().audioFile = [jingle](QWidget*) { return jingle; };
    jingleMenu("traffic.intro")[0]->trigger();
    EXPECT_EQ(Settings::text(TrafficSpeech::Keys::intro), jingle);
    // The full path is stored, but the row shows just the file name. The label was looked up once,
    // so the row has to update it in place.
    EXPECT_TRUE(shows([&] { return file->fullText() == "Verkeer intro.wav"; }));

    const QList<QAction*> entries = jingleMenu("traffic.intro");
    EXPECT_EQ(texts(entries), (QStringList{"Bestand kiezen…", "Kies uit bibliotheek…", "Geen"}));
    entries.back()->trigger();
    EXPECT_EQ(Settings::text(TrafficSpeech::Keys::intro), "");
    EXPECT_TRUE(shows([&] { return file->fullText() == "geen"; }));
    // The closing jingle has its own key, which changes to the opening one must not touch.
    EXPECT_FALSE(Settings::contains(TrafficSpeech::Keys::outro));
}
