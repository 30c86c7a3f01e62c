/*
 * Gives the event window cases one fixture that joins two schedulers, a favourites store and
 * scripted file panels to a real window. SetUp builds the parts but no window; open() does that on
 * request, so a case can first store events, move the clock or change settings. A case then acts
 * through the widgets and reads back from the scheduler, from the JSON file or from the lists in
 * which the panels record their calls.
 */
#pragma once

// Each case: an empty data folder, Dutch texts, a clock standing at Tuesday 2 June 2026
// 09:40, real schedulers whose timers never run by themselves, an empty favourites
// store and file panels that answer what the case gives them.
#include "Core/Clock.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/Stored/StreamStore.h"
#include "Scheduling/EventScheduler.h"
#include "Scheduling/FetchScheduler.h"
#include "Scheduling/SchedulingTestSupport.h"
#include "Views/Events/EventEditor.h"
#include "Views/Events/EventListModel.h"
#include "Views/Events/EventsView.h"
#include "Views/Events/SwitchRowDelegate.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace vorn::test {

// The month is fixed, so day runs from 1 to 30; at(9, 40, 0, 3) is the morning after the standing
// clock.
inline QDateTime at(int h, int m, int s = 0, int day = 2) { return QDateTime(QDate(2026, 6, day), QTime(h, m, s)); }

class EventsWindow : public SchedulingFolder {
protected:
    void SetUp() override {
        SchedulingFolder::SetUp();
        // This switch is shared by the whole process, so a state left by an earlier case has to be
        // undone.
        OnAir::shared().setIsOn(false);
        Settings::remove(EventsView::tabKey);
        // The callback is dropped and a plain object returned, so time-driven work happens only
        // when a case calls tick().
        const auto idle = [](int, std::function<void()>) { return std::make_unique<QObject>(); };
        EventScheduler::Options events;
        events.timers = idle;
        scheduler = std::make_unique<EventScheduler>(events);
        FetchScheduler::Options jobs;
        jobs.timers = idle;
        fetcher = std::make_unique<FetchScheduler>(jobs);
        streams.setStreams({});
        // Reads openAnswer at each call, so a case can change the answer between two clicks.
        panels.openFile = [this](QWidget*, bool playlist) {
            askedForPlaylist.append(playlist);
            return openAnswer;
        };
        panels.saveFile = [this](QWidget*, const QString& proposed) {
            proposedTargets.append(proposed);
            return saveAnswer;
        };
        panels.reveal = [this](const QString& path) { revealed.append(path); };
    }
    // The window goes first because it was built on the schedulers, and all three are gone before
    // the base class tears down.
    void TearDown() override {
        view.reset();
        fetcher.reset();
        scheduler.reset();
        SchedulingFolder::TearDown();
    }

    // Every call makes a new window and destroys the previous one, so references and pointers into
    // the old one must not be used afterwards.
    EventsView& open() {
        view = std::make_unique<EventsView>(*scheduler, *fetcher, streams, panels);
        view->resize(980, 620);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    static QJsonArray stored(const QString& name) { return QJsonDocument::fromJson(readFile(name)).array(); }

    static void clickRow(QListView* list, int row) {
        // Views postpone their layout; without forcing it here the row's rectangle could still be
        // that of before the last change.
        list->doItemsLayout();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(40, 0));
    }
    static void clickSwitch(QListView* list, int row) {
        list->doItemsLayout();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, SwitchRowDelegate::switchRect(rect).center());
    }
    static QStringList titles(const QAbstractItemModel* model) {
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row) shown << model->index(row, 0).data().toString();
        return shown;
    }
    static ScheduledEvent event(int time, const QString& name, ScheduledEvent::Kind kind = ScheduledEvent::Kind::file) {
        ScheduledEvent e;
        e.time = time;
        e.name = name;
        e.kind = kind;
        return e;
    }
    // First in stored order, not in the order shown. The list must not be empty.
    const ScheduledEvent& only() const { return scheduler->events().constFirst(); }

    // Being a member, it already stands at its time when SetUp builds the schedulers.
    ManualClock clock{at(9, 40)};
    std::unique_ptr<EventScheduler> scheduler;
    std::unique_ptr<FetchScheduler> fetcher;
    StreamStore streams;
    EventsPanels panels;
    QString openAnswer, saveAnswer;
    QList<bool> askedForPlaylist;
    QStringList proposedTargets, revealed;
    // Declared last and therefore destroyed first, before the members it was built from.
    std::unique_ptr<EventsView> view;
};

} // namespace vorn::test
