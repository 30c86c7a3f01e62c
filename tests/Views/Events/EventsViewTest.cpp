/*
 * Checks the events window as a whole: its buttons, list, editor pane, next-event line and tabs.
 * Most cases store events through the scheduler, open a window and act with simulated clicks and
 * keys, then look for the same change in several places, such as the scheduler, the file, the list
 * and the editor. Where time matters, a case moves the manual clock and calls tick() itself. The
 * last case puts the window in its panel and searches for cut-off parts in two languages and at
 * several sizes.
 */
#include "EventsTestSupport.h"

#include "Core/AppLanguage.h"
#include "Views/Events/FetchView.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/CutOffParts.h"
#include "Views/Windows/AuxPanel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

TEST_F(EventsWindow, PlusMakesANewEventAtTheNextWholeHour) {
    struct Case {
        QDateTime now;
        int time;
    };
    // 09:40 leads to 10:00, which is 36000 seconds. From 23:05 the next whole hour is midnight, so
    // the time wraps to 0 instead of 86400. One second past midnight already gives 01:00.
    for (const Case& c : {Case{at(9, 40), 36000}, Case{at(23, 5), 0}, Case{at(0, 0, 1), 3600}}) {
        clock.set(c.now);
        scheduler->setEvents({});
        EventsView& window = open();
        EXPECT_FALSE(window.removeButton()->isEnabled());
        EXPECT_FALSE(window.duplicateButton()->isEnabled());
        EXPECT_EQ(window.pane()->currentIndex(), 0) << "the empty state";
        window.addButton()->click();
        ASSERT_EQ(scheduler->events().size(), 1);
        EXPECT_EQ(only().name, "Nieuw event");
        EXPECT_EQ(only().time, c.time) << c.now.toString().toStdString();
        EXPECT_EQ(window.selection(), only().id);
        EXPECT_EQ(window.list()->currentIndex().row(), 0);
        EXPECT_EQ(window.pane()->currentWidget(), window.editor());
        EXPECT_EQ(window.editor()->boundID(), only().id);
        EXPECT_TRUE(window.removeButton()->isEnabled());
        const QJsonArray file = stored("events.json");
        ASSERT_EQ(file.size(), 1);
        EXPECT_EQ(file[0].toObject()["time"].toInt(), c.time);
        EXPECT_EQ(file[0].toObject()["name"].toString(), "Nieuw event");
    }
}

TEST_F(EventsWindow, RowsByTimeThenCodePointOrderThenStoredOrder) {
    ScheduledEvent lower = event(8 * 3600, "nieuws"), capital = event(8 * 3600, "Nieuws");
    ScheduledEvent twinA = event(7 * 3600, "Tweeling"), twinB = event(7 * 3600, "Tweeling");
    ScheduledEvent unnamed = event(8 * 3600, ""), late = event(20 * 3600, "Avond");
    // The twins share time and name; the different kind is what lets the subtitle below tell which
    // of them stands in row 1.
    twinB.kind = ScheduledEvent::Kind::traffic;
    scheduler->setEvents({late, lower, twinA, capital, twinB, unnamed});
    // The numbers are positions in the stored list. At 07:00 the twins keep their stored order, 2
    // then 4; at 08:00 come 5, 3 and 1, with capital N before small n; 0 is the evening.
    EXPECT_EQ(EventListModel::displayOrder(scheduler->events()), (QList<int>{2, 4, 5, 3, 1, 0}));
    EventsView& window = open();
    EXPECT_EQ(titles(window.model()),
              (QStringList{"Tweeling", "Tweeling", "Bestand spelen", "Nieuws", "nieuws", "Avond"}));
    EXPECT_EQ(window.model()->index(1, 0).data(SwitchRowDelegate::subtitleRole).toString(),
              "elke dag · Verkeer voorlezen · hard");
    EXPECT_EQ(window.model()->index(0, 0).data(SwitchRowDelegate::timeRole).toString(), "07:00:00");
    // The row's time of day from whole hours, minutes and seconds.
    EXPECT_EQ(EventListModel::timeText(86399), "23:59:59");
    EXPECT_EQ(EventListModel::timeText(3 * 3600 + 4 * 60 + 5), "03:04:05");
}

TEST_F(EventsWindow, EditingTheTimeMovesTheRowWhileTheEditorStaysOpen) {
    ScheduledEvent early = event(8 * 3600, "Ochtend"), later = event(9 * 3600, "Later");
    scheduler->setEvents({early, later});
    EventsView& window = open();
    clickRow(window.list(), 1);
    ASSERT_EQ(window.selection(), later.id);
    EventEditor* editor = window.editor();
    editor->timeField()->setFocus();
    editor->timeField()->setTime(QTime(7, 30));
    // The event keeps its place in the stored list, index 1, while its row moves from 1 to 0. Only
    // the display is sorted.
    EXPECT_EQ(scheduler->events()[1].time, 7 * 3600 + 1800);
    EXPECT_EQ(titles(window.model()), (QStringList{"Later", "Ochtend"}));
    EXPECT_EQ(window.list()->currentIndex().row(), 0);
    EXPECT_EQ(window.selection(), later.id);
    // The same editor widget, bound to the same event and still focused: a rebuild on every move
    // would interrupt someone halfway through changing a time.
    EXPECT_EQ(window.pane()->currentWidget(), editor);
    EXPECT_EQ(editor->boundID(), later.id);
    EXPECT_TRUE(editor->timeField()->hasFocus());
}

TEST_F(EventsWindow, TypingANameSavesEveryKeystrokeWithoutMovingTheCaret) {
    scheduler->setEvents({event(36000, "Nieuws")});
    EventsView& window = open();
    clickRow(window.list(), 0);
    QLineEdit* name = window.editor()->nameField();
    name->setFocus();
    name->setCursorPosition(3);
    // Typed after "Nie", the letters give "Niexyuws" with the caret at 5. If the editor set its
    // text again after a save, the caret would jump to the end and the second letter would land
    // there.
    QTest::keyClicks(name, "xy");
    EXPECT_EQ(only().name, "Niexyuws");
    EXPECT_EQ(name->cursorPosition(), 5);
    EXPECT_EQ(stored("events.json")[0].toObject()["name"].toString(), "Niexyuws");
    EXPECT_EQ(titles(window.model()), QStringList{"Niexyuws"});
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(only().name, "Niexuws");
    EXPECT_EQ(name->cursorPosition(), 4);
}

TEST_F(EventsWindow, MinusRemovesAtOnceAndDuplicateCopiesEverything) {
    ScheduledEvent unnamed = event(3600, "", ScheduledEvent::Kind::stream);
    unnamed.enabled = false;
    unnamed.once = at(12, 0, 0, 20);
    unnamed.path = "https://radio.example/live";
    unnamed.minutes = 45;
    scheduler->setEvents({unnamed});
    EventsView& window = open();
    clickRow(window.list(), 0);
    window.duplicateButton()->click();
    ASSERT_EQ(scheduler->events().size(), 2);
    ScheduledEvent copy = scheduler->events()[1];
    // The suffix is added to the stored name, which is empty here, and not to the title "Stream
    // spelen" that the list shows in its place. Hence the leading space.
    EXPECT_EQ(copy.name, " (kopie)");
    EXPECT_NE(copy.id, unnamed.id);
    EXPECT_EQ(window.selection(), copy.id);
    EXPECT_EQ(titles(window.model()), (QStringList{"Stream spelen", " (kopie)"}));
    // With id and name made equal, one comparison of the whole event covers all the other fields.
    copy.id = unnamed.id;
    copy.name = unnamed.name;
    EXPECT_EQ(copy, unnamed) << "every other field is copied";

    // Duplicating selected the copy, so this removes the copy and leaves the original.
    window.removeButton()->click();
    EXPECT_EQ(scheduler->events(), QList<ScheduledEvent>{unnamed});
    EXPECT_EQ(stored("events.json").size(), 1);
    EXPECT_FALSE(window.selection());
    EXPECT_EQ(window.pane()->currentIndex(), 0);
    EXPECT_FALSE(window.removeButton()->isEnabled());
}

TEST_F(EventsWindow, TheRowSwitchSavesWithoutSelecting) {
    scheduler->setEvents({event(3600, "Nieuws")});
    EventsView& window = open();
    clickSwitch(window.list(), 0);
    EXPECT_FALSE(only().enabled);
    EXPECT_FALSE(stored("events.json")[0].toObject()["enabled"].toBool());
    EXPECT_EQ(window.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(window.selection());
    clickSwitch(window.list(), 0);
    EXPECT_TRUE(only().enabled);
    // Now the row is selected first, so the editor is showing the event when its switch is
    // clicked.
    clickRow(window.list(), 0);
    clickSwitch(window.list(), 0);
    EXPECT_FALSE(window.editor()->enabledBox()->isChecked()) << "the editor follows";
}

TEST_F(EventsWindow, ADisabledRowIsDrawnAtHalfOpacity) {
    ScheduledEvent on = event(3600, "Nieuws"), off = event(3600, "Nieuws");
    off.enabled = false;
    scheduler->setEvents({on, off});
    EventsView& window = open();
    window.list()->setFocus();
    // The strongest contrast of the row's drawing against its own background.
    const auto ink = [&window](int row) {
        window.list()->doItemsLayout();
        const QImage image = window.list()->viewport()->grab().toImage();
        const QRect rect = window.list()->visualRect(window.model()->index(row, 0));
        // Two pixels in from the top right corner lies plain background, which serves as the
        // measure for the rest of the row.
        const int ground = qGray(image.pixel(rect.right() - 2, rect.top() + 2));
        int most = 0;
        for (int y = rect.top() + 1; y < rect.bottom(); ++y)
            for (int x = rect.left() + 30; x < rect.right() - 30; ++x)
                most = std::max(most, std::abs(qGray(image.pixel(x, y)) - ground));
        return most;
    };
    const int full = ink(0), half = ink(1);
    // Guards the comparison below: with an empty picture both contrasts would be near zero and
    // their ratio would mean nothing.
    EXPECT_GT(full, 150);
    // Half opacity should give about half the contrast; the wide bounds leave room for how text
    // edges are drawn. With a full contrast of 200, anything from 61 to 149 passes.
    EXPECT_LT(half, full * 0.75);
    EXPECT_GT(half, full * 0.3);
    clickSwitch(window.list(), 1);
    EXPECT_TRUE(scheduler->events()[1].enabled);
    // Both events have the same name, time and kind, so once switched on the second row must match
    // the first exactly.
    EXPECT_EQ(ink(1), full);
}

TEST_F(EventsWindow, TheNextEventLineShowsWhatTheSchedulerLastPublished) {
    EventsView& window = open();
    // With no events there is nothing to announce, so the line stays hidden.
    scheduler->tick();
    EXPECT_TRUE(window.nextLabel()->isHidden());
    window.addButton()->click();
    clock.advance(2);
    scheduler->tick();
    EXPECT_EQ(window.nextLabel()->text(), "Volgende: 10:00 Nieuw event");
    EXPECT_FALSE(window.nextLabel()->isHidden());

    QLineEdit* name = window.editor()->nameField();
    name->selectAll();
    QTest::keyClicks(name, "Journaal");
    clock.advance(2);
    scheduler->tick();
    EXPECT_EQ(titles(window.model()), QStringList{"Journaal"});
    // The list already shows "Journaal", but the line holds the event as it was when published.
    // Renaming it does not publish it again.
    EXPECT_EQ(window.nextLabel()->text(), "Volgende: 10:00 Nieuw event") << "the published event is kept";

    QList<ScheduledEvent> events = scheduler->events();
    // 09:50 lies before the 10:00 event, so this one becomes the next. Having no name, it is
    // announced by its kind.
    events.append(event(9 * 3600 + 50 * 60, "", ScheduledEvent::Kind::autoOn));
    scheduler->setEvents(events);
    clock.advance(2);
    scheduler->tick();
    EXPECT_EQ(window.nextLabel()->text(), "Volgende: 09:50 Naar automatisch");
    scheduler->setEvents({});
    clock.advance(2);
    scheduler->tick();
    EXPECT_TRUE(window.nextLabel()->isHidden());
}

TEST_F(EventsWindow, TheStoredTabOpensAndEverySwitchIsStored) {
    scheduler->setEvents({event(3600, "Nieuws")});
    // 1 opens the fetch tab; 7 stands for no tab and falls back to the events, just like 0.
    for (const auto& [stored, fetchTab] : {std::pair{1, true}, std::pair{7, false}, std::pair{0, false}}) {
        Settings::setInteger(EventsView::tabKey, stored);
        EventsView& window = open();
        EXPECT_EQ(window.tab(), fetchTab ? 1 : 0);
        // The fetch view exists only while its tab is shown, so the pointer is null on the events
        // tab.
        EXPECT_EQ(window.fetchView() != nullptr, fetchTab);
    }
    EventsView& window = open();
    clickRow(window.list(), 0);
    window.tabPicker()->segment(1)->click();
    EXPECT_EQ(Settings::integer(EventsView::tabKey), 1);
    ASSERT_TRUE(window.fetchView());
    window.fetchView()->addJob();
    EXPECT_TRUE(window.fetchView()->selection());
    window.tabPicker()->segment(0)->click();
    EXPECT_EQ(Settings::integer(EventsView::tabKey), 0);
    EXPECT_FALSE(window.fetchView());
    EXPECT_EQ(window.selection(), only().id) << "the event stays selected";
    window.tabPicker()->segment(1)->click();
    // Leaving the tab destroyed the old fetch view together with its selection; this is a new one.
    // The events selection survived because the window itself remained.
    EXPECT_FALSE(window.fetchView()->selection()) << "the fetch tab starts without a selection";
}

TEST_F(EventsWindow, AnEventRemovedElsewhereIsNeverBroughtBack) {
    scheduler->setEvents({event(3600, "Nieuws")});
    EventsView& window = open();
    clickRow(window.list(), 0);
    QLineEdit* name = window.editor()->nameField();
    name->setFocus();
    // Removes the event behind the window's back while its name field is still in use.
    scheduler->setEvents({});
    EXPECT_EQ(window.pane()->currentIndex(), 0);
    // The window still holds the id of the removed event, so the button stays enabled until the
    // selection is cleared at the end.
    EXPECT_TRUE(window.removeButton()->isEnabled());
    // The fields still accept input here. Each edit names an id the scheduler no longer has and
    // must not add the event again.
    QTest::keyClicks(name, "x");
    window.editor()->timeField()->setTime(QTime(5, 0));
    window.duplicateButton()->click();
    EXPECT_TRUE(scheduler->events().isEmpty());
    EXPECT_EQ(stored("events.json"), QJsonArray());
    window.removeButton()->click();
    EXPECT_FALSE(window.selection());
}

TEST_F(EventsWindow, TextsFollowTheInterfaceLanguage) {
    AppLanguage::shared().set("en");
    EventsView& window = open();
    // Compares only against the Dutch text, so rewording the English translation does not break
    // the case.
    EXPECT_NE(window.tabPicker()->segments()[1].label, "Bestanden ophalen");
    window.addButton()->click();
    EXPECT_NE(only().name, "Nieuw event");
    // The name is translated once, at creation, and stored in the interface language of that
    // moment.
    EXPECT_EQ(only().name, L("Nieuw event"));
}

} // namespace

namespace {

// The events window as its panel holds it, at the least size it asks for.
TEST_F(EventsWindow, AtItsLeastSizeNothingIsCutOff) {
    ScheduledEvent stream = event(10 * 3600, longName, ScheduledEvent::Kind::stream);
    stream.path = "https://stream.example.org/" + longName;
    ScheduledEvent file = event(11 * 3600, longName + " 2");
    file.path = "/muziek/" + longName + ".mp3";
    scheduler->setEvents({stream, file, event(12 * 3600, "", ScheduledEvent::Kind::autoOn)});
    FetchJob job;
    job.name = longName;
    job.url = "https://nieuws.example.org/" + longName + ".mp3";
    fetcher->setJobs({job});
    // The tick publishes an upcoming event, so the next-event line is filled and takes part in the
    // search for cut-off parts.
    clock.advance(2);
    scheduler->tick();
    ASSERT_TRUE(scheduler->upcoming());
    for (const char* language : {"nl", "en"}) {
        AppLanguage::shared().set(language);
        // Each language gets its own panel with its own window, built after the language is set;
        // the fixture's view is not used here.
        AuxPanel panel([&](const AuxClose&) { return new EventsView(*scheduler, *fetcher, streams, panels); }, {},
                       std::nullopt);
        panel.setLeastSize({820, 480});
        auto* window = panel.findChild<EventsView*>();
        panel.show();
        // -1 stands for no selection, which shows the empty state; the others select the stored
        // events in turn, each of a different kind.
        for (const int shown : {-1, 0, 1, 2}) {
            if (shown < 0) window->select(std::nullopt);
            else window->select(scheduler->events()[shown].id);
            for (const QSize size : {QSize(0, 0), QSize(1600, 1000), QSize(1920, 1200)}) {
                ASSERT_TRUE(sizeSettled(panel, size));
                // The picture is named after the size the panel really got, so the request for 0
                // by 0 appears under the least size.
                const QString shot = QStringLiteral("events-%1-%2-%3x%4").arg(language).arg(shown)
                                         .arg(panel.width()).arg(panel.height());
                shoot(panel, shot);
                EXPECT_EQ(cutOffParts(panel), QStringList()) << shot.toStdString();
            }
        }
        window->tabPicker()->segment(1)->click();
        // Only possible after the click above, which creates the fetch view.
        window->fetchView()->select(job.id);
        for (const QSize size : {QSize(0, 0), QSize(1920, 1200)}) {
            ASSERT_TRUE(sizeSettled(panel, size));
            const QString shot = QStringLiteral("fetch-%1-%2x%3").arg(language).arg(panel.width()).arg(panel.height());
            shoot(panel, shot);
            EXPECT_EQ(cutOffParts(panel), QStringList()) << shot.toStdString();
        }
        // The chosen tab is stored, so without this the panel for the next language would open on
        // the fetch tab.
        window->tabPicker()->segment(0)->click();
    }
    // The language is shared by the whole process, so it is put back for whatever runs next.
    AppLanguage::shared().set("nl");
}

} // namespace
