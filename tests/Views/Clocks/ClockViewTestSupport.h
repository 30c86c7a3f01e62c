#pragma once

// Each case starts from an empty data folder with a clock store of its own, Dutch texts,
// no category list in the settings and the Dutch number format.
#include "Core/Settings.h"
#include "Library/CategoryList.h"
#include "Scheduling/ClockStore.h"
#include "Scheduling/GeneratorTestSupport.h"
#include "Scheduling/SchedulingTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace vorn::test {

class ClockViews : public SchedulingFolder {
protected:
    void SetUp() override {
        SchedulingFolder::SetUp();
        Settings::remove(CategoryList::settingsKey);
        QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
        store = std::make_unique<ClockStore>();
    }
    void TearDown() override {
        store.reset();
        Settings::remove(CategoryList::settingsKey);
        QLocale::setDefault(QLocale::system());
        SchedulingFolder::TearDown();
    }

    // What "clocks.json" holds now.
    static QList<ProgramClock> storedClocks() {
        QList<ProgramClock> clocks;
        for (const QJsonValue& value : QJsonDocument::fromJson(readFile(ClockStore::fileName)).array())
            if (const auto clock = ProgramClock::fromJson(value.toObject())) clocks.append(*clock);
        return clocks;
    }

    static void setCategories(const QStringList& names) {
        Settings::setJson(CategoryList::settingsKey, QJsonDocument(QJsonArray::fromStringList(names)));
    }

    std::unique_ptr<ClockStore> store;
};

// What a confirmation dialog showed, answered with one of its buttons.
struct DialogSeen {
    QStringList texts;   // its labels
    QStringList buttons; // its buttons' texts
    bool shown = false;
};

// Answers the next modal dialog with the button of this text, once it is up.
inline std::shared_ptr<DialogSeen> answerNextDialog(const QString& button) {
    auto seen = std::make_shared<DialogSeen>();
    QTimer::singleShot(0, [seen, button] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen->shown = true;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) seen->texts.append(label->text());
        QPushButton* chosen = nullptr;
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
            seen->buttons.append(candidate->text());
            if (candidate->text() == button) chosen = candidate;
        }
        if (chosen) chosen->click();
        else dialog->reject();
    });
    return seen;
}

inline ProgramClock clockNamed(const QString& name, int count) {
    QList<ClockSlot> rules;
    for (int i = 0; i < count; ++i) rules.append(musicSlot(i + 1));
    return clockOf(rules, name);
}

} // namespace vorn::test
