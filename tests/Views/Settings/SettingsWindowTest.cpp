/*
 * Opens the whole settings window on the services of the shared fixture and checks what holds
 * across its pages: the tabs and their order, the fixed size, the change of language, Escape, the
 * mouse wheel and text that gets cut off. Each test first stores the settings that decide which
 * sections are shown, then calls open(), which builds the remaining services and the window on top
 * of them. The tests walk through the tabs by index and let events run before they look. The
 * window holds pointers to those services, so it has to be gone before they are replaced or
 * destroyed.
 */
#include "Views/Settings/SettingsWindow.h"

#include "PluginTestRig.h"
#include "Surfaces/MIDIControl.h"
#include "Surfaces/SurfaceManager.h"
#include "Views/Settings/GeneralSettings.h"
#include "Views/Settings/PluginSettings.h"
#include "Views/Settings/SettingsTestRig.h"
#include "Views/CutOffParts.h"
#include "Views/WheelTurn.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

using namespace vorn;
using namespace vorn::test;

namespace {

class SettingsWindowTest : public SettingsCase {
protected:
    // The window goes first because its pages use the services below it. The base class comes
    // last: it stops the encoder and the logger, which the pages were given too.
    void TearDown() override {
        window.reset();
        midi.reset();
        surfaces.reset();
        plugins.reset();
        SettingsCase::TearDown();
    }
    // The station is made here at the latest, by the first call of station(), so a test must store
    // what the station reads before it calls open(). To open a second time, reset the window
    // first: the assignments below destroy the earlier manager, surfaces and MIDI control.
    SettingsWindow& open() {
        plugins = std::make_unique<ManagerRig>();
        SettingsView::Services services;
        services.station = &station();
        services.plugins = plugins->manager.get();
        services.traffic = &traffic;
        services.speech = &speech;
        services.logger = &logger;
        services.info = &info;
        services.nowPlaying = &nowPlaying();
        services.onAirScreen = &screen;
        services.encoder = &encoder;
        services.streams = &streams;
        services.programInput = &input;
        services.streamMonitor = &monitor;
        services.stereoTool = &tool;
        services.processedOutput = &output;
        services.stereoToolLink = &link;
        SurfaceManager::Options surfaceOptions;
        surfaceOptions.station = [this]() -> Station& { return station(); };
        surfaces = std::make_unique<SurfaceManager>(std::move(surfaceOptions));
        services.surfaces = surfaces.get();
        MIDIControl::Options midiOptions;
        midiOptions.station = [this]() -> Station& { return station(); };
        midi = std::make_unique<MIDIControl>(midiOptions);
        services.midi = midi.get();
        window = std::make_unique<SettingsWindow>(services);
        // The unique_ptr owns the window. If closing deleted it, the check after Escape would read
        // a destroyed object, and TearDown would delete it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        // An ASSERT returns without a value, which a function that returns a reference cannot do,
        // so this is an EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // The content is asked for on each call, since a change of language puts a new one in its
    // place and a kept pointer would be left dangling.
    QStringList tabLabels() const {
        QStringList labels;
        QTabWidget* tabs = window->content()->tabs();
        for (int i = 0; i < tabs->count(); ++i) labels << tabs->tabText(i);
        return labels;
    }
    static QStringList sectionTitles(QWidget* page) {
        QStringList titles;
        for (auto* box : page->findChildren<QGroupBox*>())
            if (!box->title().isEmpty()) titles << box->title();
        return titles;
    }

    // Declared with the window last, so it would also be destroyed first if TearDown did not run
    // to its end. The services in the base class outlive these members.
    std::unique_ptr<ManagerRig> plugins;
    std::unique_ptr<SurfaceManager> surfaces;
    std::unique_ptr<MIDIControl> midi;
    std::unique_ptr<SettingsWindow> window;
};

} // namespace

TEST_F(SettingsWindowTest, TenTabsInTheirOrderAtOneSizeThatWriteNothingWhenOpened) {
    open();
    EXPECT_EQ(tabLabels(), (QStringList{"Algemeen", "Audio", "Plugins", "Playout", "Bediening", "Uitvoer", "MIDI", "DHD",
                                        "Netwerk", "Stereo Tool"}));
    EXPECT_EQ(window->windowTitle(), "Instellingen");
    QTabWidget* tabs = window->content()->tabs();
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Opening a page may lay it out for the first time, so the events run before the size is
    // compared; a page that asked for more room would show up here.
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_FALSE(tabs->tabIcon(i).isNull()) << i;
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->size(), QSize(800, 680)) << tabs->tabText(i).toStdString();
    }
    auto* chains = window->findChild<PluginSettings*>();
    ASSERT_NE(chains, nullptr);
    EXPECT_EQ(chains->bus(), PluginTarget::bus(BusID::playerA));
    // SetUp removed these keys, so one that is stored now was written by merely showing a page,
    // for instance by a picker that saves while it is being filled.
    EXPECT_EQ(storedKeys(), QStringList());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }, 2000))
        << "the window floats above the main window";
}

TEST_F(SettingsWindowTest, AnotherLanguageRebuildsTheContentInItWithoutClosingTheWindow) {
    open();
    window->content()->tabs()->setCurrentIndex(3);
    // Moves the plugin page off its starting point, so that finding Player A later proves the page
    // was built anew and not kept.
    window->findChild<PluginSettings*>()->select(PluginTarget::bus(BusID::playerB));
    window->content()->tabs()->setCurrentIndex(0);
    QSignalSpy changes(&AppLanguage::shared(), &AppLanguage::didChange);
    // A QPointer turns null when its object is deleted, which lets the test follow the old content
    // after the window has let go of it.
    QPointer<SettingsView> before = window->content();

    auto* picker = window->findChild<GeneralSettings*>()->findChild<QComboBox*>("language");
    // chooseData emits activated even when the index stays the same, so the page's handler does
    // run here and has to notice by itself that nothing changed.
    chooseData(picker, "nl");
    EXPECT_EQ(changes.count(), 0) << "the language in force posts nothing";
    EXPECT_EQ(window->content(), before.data());

    chooseData(picker, "en");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Settings");
    EXPECT_EQ(tabLabels(), (QStringList{"General", "Audio", "Plug-ins", "Playout", "Control", "Output", "MIDI", "DHD",
                                        "Network", "Stereo Tool"}));
    EXPECT_EQ(window->content()->tabs()->currentIndex(), 0);
    QWidget* general = window->content()->tabs()->currentWidget();
    EXPECT_EQ(sectionTitles(general), (QStringList{"Language", "Traffic information", "Performance"}));
    EXPECT_EQ(general->findChild<QComboBox*>("language")->currentText(), "English");
    EXPECT_EQ(window->findChild<PluginSettings*>()->bus(), PluginTarget::bus(BusID::playerA))
        << "the new content starts on Player A's chain";
    // The picker that was used belongs to the old content and its signal was still being handled
    // during the rebuild. The old content therefore has to outlive that call, and its end is
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return before.isNull(); }, 2000)) << "the old content is gone";
    EXPECT_EQ(window->size(), QSize(800, 680));
}

TEST_F(SettingsWindowTest, EscapeClosesTheWindowWhereverTheFocusIs) {
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->content()->tabs()->setCurrentIndex(8);
    auto* field = window->content()->tabs()->currentWidget()->findChild<QLineEdit*>("enc.host");
    ASSERT_NE(field, nullptr);
    // The key goes to a text field and not to the window, so Escape has to get past the widget
    // that has the focus.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// Every picker, number field and slider of every page, the sections that come and go
// shown too: a wheel turned over one that has no focus leaves it as it is.
TEST_F(SettingsWindowTest, TheWheelOverAFieldWithoutFocusChangesNothing) {
    // Set before open(), so that the fields in these optional sections are visible and get tested
    // as well.
    for (const char* shown : {"traffic.enabled", "oas.enabled", "remote.enabled"}) Settings::setFlag(shown, true);
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Compares what the user sees. The last cast is unchecked and relies on the isField filter
    // below, which lets through pickers, number fields and sliders and nothing else.
    const auto valueOf = [](QWidget* field) {
        if (auto* picker = qobject_cast<QComboBox*>(field)) return picker->currentText();
        if (auto* box = qobject_cast<QAbstractSpinBox*>(field)) return box->text();
        return QString::number(static_cast<QAbstractSlider*>(field)->value());
    };
    QTabWidget* tabs = window->content()->tabs();
    int fields = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QWidget* page = tabs->currentWidget();
        auto* area = page->findChild<QScrollArea*>();
        for (QWidget* field : page->findChildren<QWidget*>()) {
            // A scroll bar is a QAbstractSlider as well, but it is meant to follow the wheel, so
            // it is left out.
            const bool isField = qobject_cast<QComboBox*>(field) || qobject_cast<QAbstractSpinBox*>(field) ||
                                 (qobject_cast<QAbstractSlider*>(field) && !qobject_cast<QScrollBar*>(field));
            if (!isField || !field->isVisible()) continue;
            // The wheel is turned over the field's place on the screen, so a field further down
            // the page is scrolled into view first. Not every page need have a scroll area, hence
            // the null check.
            if (area && area->isAncestorOf(field)) area->ensureWidgetVisible(field, 0, 40);
            QCoreApplication::processEvents();
            const QStringList stored = storedKeys();
            const QString before = valueOf(field);
            // Takes the focus away from the field, since the rule tested here is about fields
            // without it.
            page->setFocus();
            const std::string name = (tabs->tabText(i) + " " + field->metaObject()->className() + " " +
                                      field->objectName()).toStdString();
            // Both directions are needed: a field already at the end of its range cannot move one
            // way, and would pass that turn even if it did react to the wheel.
            for (const int notches : {1, -1}) {
                turnWheelOver(*field, notches);
                EXPECT_EQ(valueOf(field), before) << name << " " << notches;
            }
            EXPECT_FALSE(field->hasFocus()) << name;
            EXPECT_EQ(storedKeys(), stored) << name;
            ++fields;
        }
    }
    // Guards the loop itself: if the filter or the visibility check skipped nearly everything, the
    // checks inside would pass without having tested much.
    EXPECT_GT(fields, 30);
}

// Every page with its sections that come and go shown, in both languages, at the window's
// one size (it is fixed): nothing cut off, no sideways scrolling.
TEST_F(SettingsWindowTest, EveryPageCutsNothingOffInEitherLanguage) {
    for (const char* shown : {"traffic.enabled", "oas.enabled", "remote.enabled"}) Settings::setFlag(shown, true);
    for (const char* language : {"nl", "en"}) {
        // Set before the window is built, so each round tests pages made in that language and not
        // ones rebuilt after a switch.
        AppLanguage::shared().set(language);
        open();
        QTabWidget* tabs = window->content()->tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            ASSERT_TRUE(sizeSettled(*window, window->size()));
            const QString shot = QStringLiteral("settings-%1-%2").arg(QLatin1String(language)).arg(i);
            shoot(*window, shot);
            // The window's picture holds just the part of a page that is scrolled into view; the
            // widget inside the scroll area has the page at its full height.
            if (auto* area = tabs->currentWidget()->findChild<QScrollArea*>(); area && area->widget())
                shoot(*area->widget(), shot + QStringLiteral("-whole"));
            EXPECT_EQ(cutOffParts(*window), QStringList()) << shot.toStdString();
        }
        // The next round's open() replaces the services this window points to, so the window has
        // to go before that.
        window.reset();
    }
    // The language is shared by the whole process, so it is put back for tests that do not set it
    // themselves.
    AppLanguage::shared().set("nl");
}
