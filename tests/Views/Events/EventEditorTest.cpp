/*
 * Drives the event editor through its widgets and checks what arrives in the scheduler's list and,
 * in some cases, in events.json. A case typically stores one event, opens the window and selects
 * that event, then clicks, types or triggers, and reads the result back from the scheduler instead
 * of trusting the widget. Combo boxes take two steps: setCurrentIndex moves the choice and the
 * case then emits activated itself, because Qt sends that signal only for a choice made by the
 * user. Some cases test the opposite direction: showing a value must leave it as stored.
 */
#include "EventsTestSupport.h"

#include "Playout/Actions/SurfaceAction.h"
#include "Views/Events/StepperBox.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/SegmentedControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using Kind = ScheduledEvent::Kind;

namespace {

class EventEditing : public EventsWindow {
protected:
    // Replaces the whole list by this one event, so only() afterwards means the event being
    // edited. The editor belongs to the window made here, so the reference dies with the next
    // open().
    EventEditor& edit(const ScheduledEvent& e) {
        scheduler->setEvents({e});
        open().select(e.id);
        return *view->editor();
    }
    // Asks whether the widget would be seen if its window were, so a hidden row between the two
    // counts as hidden too.
    static bool shows(QWidget* widget) { return widget->isVisibleTo(widget->window()); }
};

TEST_F(EventEditing, KiesSetsThePathAndNamesAnEventThatHasNoNameOfItsOwn) {
    EventsView& window = open();
    window.addButton()->click();
    EventEditor& editor = *window.editor();
    EXPECT_EQ(editor.pathLabel()->fullText(), "Geen bestand gekozen");
    // The panel reads openAnswer at the moment of the click, so the answer has to be set before
    // it.
    openAnswer = "/muziek/nieuws/Het Nieuws.v2.mp3";
    editor.chooseButton()->click();
    EXPECT_EQ(only().path, "/muziek/nieuws/Het Nieuws.v2.mp3");
    // Only the last suffix is dropped: "Het Nieuws.v2.mp3" gives "Het Nieuws.v2". The name a new
    // event is born with gives way to the file's name.
    EXPECT_EQ(only().name, "Het Nieuws.v2");
    EXPECT_EQ(editor.pathLabel()->fullText(), "Het Nieuws.v2.mp3");
    EXPECT_EQ(askedForPlaylist, QList<bool>{false});

    openAnswer = "/muziek/ander.wav";
    editor.chooseButton()->click();
    EXPECT_EQ(only().name, "Het Nieuws.v2") << "a name of the user's own stays";
    openAnswer.clear();
    editor.chooseButton()->click();
    EXPECT_EQ(only().path, "/muziek/ander.wav") << "cancelled: nothing changes";

    // With its name emptied the event counts as unnamed again, so the playlist chosen below may
    // name it.
    editor.nameField()->selectAll();
    QTest::keyClick(editor.nameField(), Qt::Key_Delete);
    editor.kindPicker()->setCurrentIndex(2);
    emit editor.kindPicker()->activated(2);
    ASSERT_EQ(only().kind, Kind::playlist);
    openAnswer = "/lijsten/Ochtend.m3u8";
    editor.chooseButton()->click();
    EXPECT_EQ(askedForPlaylist.back(), true);
    EXPECT_EQ(only().name, "Ochtend");
}

TEST_F(EventEditing, AFavouriteSetsAddressAndMinutesAndNamesOnlyAnUnnamedEvent) {
    ScheduledEvent named = event(3600, "Mijn programma", Kind::stream);
    EventEditor& editor = edit(named);
    EXPECT_FALSE(shows(editor.favouritesButton())) << "no favourites, no menu";
    // The favourites change while the editor is already open; the button has to appear without
    // selecting the event again.
    streams.setStreams({SavedStream{QUuid::createUuid(), "Radio Een", "https://een.example/mp3", 90},
                        SavedStream{QUuid::createUuid(), "Twee", "http://twee.example", 1e300}});
    ASSERT_TRUE(shows(editor.favouritesButton()));
    const QList<QAction*> items = editor.favouritesButton()->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1]->text(), "Twee");
    items[0]->trigger();
    EXPECT_EQ(only().path, "https://een.example/mp3");
    EXPECT_EQ(only().minutes, 90);
    EXPECT_EQ(only().name, "Mijn programma");
    EXPECT_EQ(editor.addressField()->text(), "https://een.example/mp3");

    // Absurd minutes are shown and kept: showing them never writes them back.
    items[1]->trigger();
    EXPECT_EQ(only().minutes, 1e300);
    EXPECT_EQ(editor.minutesStepper()->text(), "Speelduur: 1e+300 min");
    // Taken after the favourite has been stored. Deselecting and selecting again makes the editor
    // show the event afresh, and the same bytes afterwards prove that this wrote nothing
    // different.
    const QByteArray file = readFile("events.json");
    view->select(std::nullopt);
    view->select(named.id);
    EXPECT_EQ(readFile("events.json"), file);
    // In floating point 1e300 minus 1 is still 1e300, so plain subtraction would change nothing.
    // The result 719 shows that a real step does bring the number into the stepper's range.
    editor.minutesStepper()->stepDown();
    EXPECT_EQ(only().minutes, 719);
}

TEST_F(EventEditing, ThePlayTimeShowsWholeMinutes) {
    ScheduledEvent stream = event(3600, "", Kind::stream);
    stream.minutes = 2.5;
    EventEditor& editor = edit(stream);
    EXPECT_EQ(editor.minutesStepper()->text(), "Speelduur: 2 min");
    EXPECT_EQ(only().minutes, 2.5);
    // The step counts from the whole number on show: 2.5 is shown as 2 and becomes 3, not 3.5.
    editor.minutesStepper()->stepUp();
    EXPECT_EQ(only().minutes, 3);
    // Cuts towards zero: -2.9 gives -2, where rounding down would give -3. The second argument
    // below pads with zeros, so 5 in two digits is "05".
    EXPECT_EQ(StepperBox::wholeText(-2.9), "-2");
    EXPECT_EQ(StepperBox::wholeText(5, 2), "05");
}

TEST_F(EventEditing, TheSecondsStepperStopsAtZeroAndFiftyNine) {
    EventEditor& editor = edit(event(10 * 3600 + 59, "Nieuws"));
    EXPECT_EQ(editor.secondsStepper()->text(), "Seconden: 59");
    // At 59 a further step neither wraps to 0 nor carries into the minutes: the time stays 36059.
    QTest::keyClick(editor.secondsStepper(), Qt::Key_Up);
    EXPECT_EQ(only().time, 10 * 3600 + 59);
    QTest::keyClick(editor.secondsStepper(), Qt::Key_Down);
    EXPECT_EQ(only().time, 10 * 3600 + 58);
    // The picker changes hours and minutes and keeps the seconds.
    editor.timeField()->setFocus();
    // The arrow keys change the current section, so the hour has to be chosen first. Up then turns
    // 10:00:58 into 11:00:58, with the seconds untouched.
    editor.timeField()->setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(editor.timeField(), Qt::Key_Up);
    EXPECT_EQ(only().time, 11 * 3600 + 58);
    EXPECT_EQ(editor.secondsStepper()->text(), "Seconden: 58");
    QTest::keyClick(editor.timeField(), Qt::Key_Down);
    editor.secondsStepper()->setValue(0);
    EXPECT_EQ(only().time, 10 * 3600);
    // Below zero nothing is borrowed from the minutes, otherwise 10:00:00 would turn into
    // 09:59:59.
    QTest::keyClick(editor.secondsStepper(), Qt::Key_Down);
    EXPECT_EQ(only().time, 10 * 3600);
    EXPECT_EQ(editor.timeField()->time().toString("HH:mm"), "10:00");
}

// Typed over the whole field, a time is taken as typed, with or without its colon.
TEST_F(EventEditing, ATypedTimeIsTakenAsTyped) {
    EventsView& window = open();
    window.addButton()->click(); // at the next whole hour, 10:00
    QTimeEdit* field = window.editor()->timeField();
    field->setFocus();
    const struct {
        const char* typed;
        QTime time;
    } cases[] = {{"13:52", QTime(13, 52)},
                 {"1407", QTime(14, 7)},
                 {"9:05", QTime(9, 5)},
                 {"0030", QTime(0, 30)},
                 {"23:59", QTime(23, 59)}};
    for (const auto& c : cases) {
        // With everything selected the first key replaces the whole old text. Each case starts
        // from the time the previous one left behind, so a digit that survived would show up here.
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(field->text(), c.time.toString("HH:mm")) << c.typed;
        // The event stores seconds since midnight: 14:07 is 50820.
        EXPECT_EQ(only().time, c.time.msecsSinceStartOfDay() / 1000) << c.typed;
    }
}

TEST_F(EventEditing, RepeatSwitchesBetweenWeeklyDaysAndOneDate) {
    ScheduledEvent weekly = event(3600, "Nieuws");
    // Days count from 0 for Monday; the workdays button below yields 0 to 4.
    weekly.days = {1, 3};
    EventEditor& editor = edit(weekly);
    EXPECT_TRUE(shows(editor.daysRow()));
    EXPECT_FALSE(shows(editor.dateField()));
    EXPECT_TRUE(editor.dayButton(1)->isChecked());
    EXPECT_FALSE(editor.dayButton(0)->isChecked());
    editor.repeatPicker()->segment(1)->click();
    // Switching to one date takes the clock's present moment, 2 June 09:40, and not the event's
    // own time of 01:00.
    EXPECT_EQ(only().once, at(9, 40));
    EXPECT_TRUE(shows(editor.dateField()));
    EXPECT_FALSE(shows(editor.daysRow()));
    EXPECT_EQ(editor.dateField()->date(), QDate(2026, 6, 2));
    editor.dateField()->setDate(QDate(2026, 7, 1));
    EXPECT_EQ(only().once->date(), QDate(2026, 7, 1));

    editor.repeatPicker()->segment(0)->click();
    EXPECT_FALSE(only().once);
    // The weekly days were kept while the event had a single date, so switching back restores
    // them.
    EXPECT_EQ(only().days, (QSet<int>{1, 3}));
    // A day later the fresh default is 3 June, which differs from both dates used before, so a
    // remembered date could not pass unnoticed.
    clock.advance(86400);
    editor.repeatPicker()->segment(1)->click();
    EXPECT_EQ(only().once, at(9, 40, 0, 3)) << "the earlier date was cleared";
    editor.repeatPicker()->segment(0)->click();

    editor.workdaysButton()->click();
    EXPECT_EQ(only().days, (QSet<int>{0, 1, 2, 3, 4}));
    // A day button toggles its own day only: taking 2 out of 0 to 4 leaves 0, 1, 3 and 4.
    editor.dayButton(2)->click();
    EXPECT_EQ(only().days, (QSet<int>{0, 1, 3, 4}));
    editor.allDaysButton()->click();
    EXPECT_EQ(only().days, (QSet<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(EventEditing, EachKindShowsItsOwnControls) {
    EventEditor& editor = edit(event(3600, "Nieuws"));
    struct Case {
        Kind kind;
        bool path, tip, address, traffic, action, start;
    };
    const Case cases[] = {
        {Kind::file, true, true, false, false, false, true},
        {Kind::stream, false, false, true, false, false, true},
        {Kind::playlist, true, false, false, false, false, true},
        {Kind::traffic, false, false, false, true, false, true},
        {Kind::action, false, false, false, false, true, false},
        {Kind::autoOn, false, false, false, false, false, false},
        {Kind::autoOff, false, false, false, false, false, false},
    };
    // All kinds pass through the same editor, so each row also proves that the controls of the
    // kind before it were hidden again.
    for (const Case& c : cases) {
        // The picker lists the kinds in the order of allKinds(), which makes the position there
        // the index to choose.
        const int index = int(ScheduledEvent::allKinds().indexOf(c.kind));
        editor.kindPicker()->setCurrentIndex(index);
        emit editor.kindPicker()->activated(index);
        ASSERT_EQ(only().kind, c.kind);
        EXPECT_EQ(editor.kindPicker()->currentText(), ScheduledEvent::label(c.kind));
        const std::string kind = ScheduledEvent::toString(c.kind).toStdString();
        EXPECT_EQ(shows(editor.pathRow()), c.path) << kind;
        EXPECT_EQ(shows(editor.fileTip()), c.tip) << kind;
        EXPECT_EQ(shows(editor.addressRow()), c.address) << kind;
        EXPECT_EQ(shows(editor.trafficNote()), c.traffic) << kind;
        EXPECT_EQ(shows(editor.actionRow()), c.action) << kind;
        EXPECT_EQ(shows(editor.startControls()), c.start) << kind;
    }
}

TEST_F(EventEditing, StartControlsWriteTheirFields) {
    EventEditor& editor = edit(event(3600, "Nieuws"));
    EXPECT_TRUE(editor.startButton(ScheduledEvent::Start::hard)->isChecked());
    EXPECT_EQ(editor.startButton(ScheduledEvent::Start::soft)->text(), "Zachte start (na het lopende item)");
    editor.startButton(ScheduledEvent::Start::soft)->click();
    EXPECT_EQ(only().start, ScheduledEvent::Start::soft);
    editor.inLiveBox()->click();
    EXPECT_TRUE(only().inLive);
    // No save step comes before this: the clicks alone have brought the file up to date.
    EXPECT_EQ(stored("events.json")[0].toObject()["start"].toString(), "soft");
}

TEST_F(EventEditing, TheActionPickerStoresCodesAndLeavesAnUnknownCodeAlone) {
    ScheduledEvent press = event(3600, "Knop", Kind::action);
    press.code = "GEEN-ACTIE";
    EventEditor& editor = edit(press);
    QComboBox* picker = editor.actionPicker();
    // The first entry of all() is not offered, hence one entry fewer here and the i + 1 in the
    // loop below.
    ASSERT_EQ(picker->count(), SurfaceAction::all().size() - 1);
    // A code without an entry leaves the picker empty. Falling back to the first entry would show
    // an action the event does not have.
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(only().code, "GEEN-ACTIE");
    for (int i = 0; i < picker->count(); ++i) {
        EXPECT_EQ(picker->itemText(i), SurfaceAction::all()[i + 1].label());
        EXPECT_EQ(picker->itemData(i).toString(), SurfaceAction::all()[i + 1].code());
    }
    const int next = picker->findData("NEXT");
    ASSERT_GE(next, 0);
    picker->setCurrentIndex(next);
    emit picker->activated(next);
    EXPECT_EQ(only().code, "NEXT");
}

// A hand-edited file: values outside the day, absurd minutes and lengths, a code no
// entry stands for. Showing each of them leaves the file as it was.
TEST_F(EventEditing, ShowingHandEditedValuesNeverWritesThemBack) {
    // 90061 is one day plus 01:01:01, which is where the 01:01 and the single second expected
    // below come from.
    const QByteArray file = R"([
  {"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","enabled":true,"name":"Laat","days":[0,1,2,3,4,5,6],
   "time":90061,"kind":"stream","path":"https://x.example","minutes":1e300,"code":"NEXT","start":"hard","inLive":false},
  {"id":"6F9619FF-8B86-D011-B42D-00C04FC96500","enabled":true,"name":"Min","days":[9,-1],
   "time":-30,"kind":"action","path":"","minutes":-4,"code":"geen","start":"soft","inLive":true}
])";
    writeFile("events.json", file);
    // The events are loaded on construction, so the file is written first and the scheduler from
    // SetUp is replaced.
    scheduler = std::make_unique<EventScheduler>(EventScheduler::Options{nullptr, [](int, std::function<void()>) {
                                                                             return std::make_unique<QObject>();
                                                                         }});
    ASSERT_EQ(scheduler->events().size(), 2);
    // The scheduler writes what it loaded once in its own form; from then on only edits write.
    const QByteArray loaded = readFile("events.json");
    EventsView& window = open();
    // Rows sort by the raw stored numbers: -30 comes before 90061. Folded into one day they would
    // be 86370 and 3661, the other way round.
    EXPECT_EQ(titles(window.model()), (QStringList{"Min", "Laat"}));
    EventEditor& editor = *window.editor();
    clickRow(window.list(), 0);
    EXPECT_EQ(editor.actionPicker()->currentIndex(), -1);
    // The remainder keeps its sign: -30 stays -30 and is not turned into 30.
    EXPECT_EQ(editor.secondsStepper()->text(), "Seconden: -30");
    clickRow(window.list(), 1);
    EXPECT_EQ(editor.secondsStepper()->text(), "Seconden: 1");
    EXPECT_EQ(editor.timeField()->time().toString("HH:mm"), "01:01");
    EXPECT_EQ(editor.minutesStepper()->text(), "Speelduur: 1e+300 min");
    EXPECT_EQ(readFile("events.json"), loaded);
}

} // namespace
