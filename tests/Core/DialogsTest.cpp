/*
 * Drives the modal questions as a user would and checks what they return. The calls block until
 * the dialog closes, so each test first queues an action with whenModal, and the dialog's own
 * event loop then runs it. An action must therefore end by closing the dialog, through a button or
 * a key.
 */
#include "Core/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Acts on the dialog once it is shown modally.
void whenModal(std::function<void(QWidget*)> act) {
    // Has to be called before the blocking question. The timer fires once events run; when no
    // modal dialog is up yet, it queues itself again until there is one.
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return whenModal(act);
        act(dialog);
    });
}

// Clicks the first button with this exact text and stops there, since the click may close the
// dialog. Without a match the test is marked as failed.
void clickButton(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) return button->click();
    ADD_FAILURE() << "no button " << text.toStdString();
}

} // namespace

TEST(Dialogs, AskTextTrimsTheConfirmedText) {
    whenModal([](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>("askTextField");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), "Pagina 1");
        field->setText("  \tOchtend ");
        clickButton(dialog, "Hernoemen");
    });
    EXPECT_EQ(Dialogs::askText(nullptr, "Pagina hernoemen", std::nullopt, "Pagina 1", "Hernoemen"),
              "Ochtend");

    whenModal([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("askTextField")->setText("  ");
        clickButton(dialog, "OK");
    });
    // A confirmed blank field gives an empty string, not nullopt, so a caller can tell it from a
    // cancelled question.
    EXPECT_EQ(Dialogs::askText(nullptr, "Naam", QString("Nieuwe categorie"), "", "OK"), "");
}

TEST(Dialogs, CancelGivesNothing) {
    whenModal([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("askTextField")->setText("ingevuld");
        clickButton(dialog, "Annuleren");
    });
    EXPECT_FALSE(Dialogs::askText(nullptr, "Naam", std::nullopt, "", "OK").has_value());

    // Escape counts as a refusal, just like the cancel button.
    whenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(
        Dialogs::confirm(nullptr, "Klok verwijderen?", QString("Dit kan niet ongedaan."), "Verwijderen"));

    whenModal([](QWidget* dialog) { clickButton(dialog, "Verwijderen"); });
    EXPECT_TRUE(Dialogs::confirm(nullptr, "Klok verwijderen?", std::nullopt, "Verwijderen"));
}

// Asked from a widget of a window that stays on top, both questions belong to that window,
// so they open above it.
TEST(Dialogs, AQuestionOpensAboveTheWindowItIsAskedFrom) {
    QWidget window;
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* inside = new QPushButton("Rubriek", &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Counts the dialogs seen, so the checks inside the callback cannot be skipped unnoticed.
    int asked = 0;
    const auto aboveTheWindow = [&](QWidget* dialog) {
        ++asked;
        // The question is asked from a button, yet its parent must be the whole window. The
        // transient parent below is what the window system uses to stack the dialog above it.
        EXPECT_EQ(dialog->parentWidget(), &window);
        ASSERT_TRUE(dialog->windowHandle());
        EXPECT_EQ(dialog->windowHandle()->transientParent(), window.windowHandle());
        clickButton(dialog, "Annuleren");
    };
    whenModal(aboveTheWindow);
    EXPECT_FALSE(Dialogs::askText(inside, "Nieuwe rubriek", std::nullopt, "", "Toekennen"));
    whenModal(aboveTheWindow);
    EXPECT_FALSE(Dialogs::confirm(inside, "Klok verwijderen?", std::nullopt, "Verwijderen"));
    EXPECT_EQ(asked, 2);
}

// Return answers with the default button, the confirming one; in askText the field
// holds the focus, so typing and Return is all it takes.
TEST(Dialogs, TheConfirmingButtonIsTheDefaultAndTheFieldHasTheFocus) {
    whenModal([](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>("askTextField");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(dialog->focusWidget(), field);
        EXPECT_EQ(field->size(), QSize(260, 24));
        QStringList defaults;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isDefault()) defaults.append(button->text());
        EXPECT_EQ(defaults, QStringList{"Bewaren"});
        QTest::keyClicks(field, " Avond"); // the value is selected: typing replaces it
        QTest::keyClick(field, Qt::Key_Return);
    });
    // Typing " Avond" replaced "Vroege" and the space was trimmed. Without the selection the
    // answer would have been "Vroege Avond".
    EXPECT_EQ(Dialogs::askText(nullptr, "Naam", std::nullopt, "Vroege", "Bewaren"), "Avond");

    whenModal([](QWidget* dialog) {
        QStringList defaults, all;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            all.append(button->text());
            if (button->isDefault()) defaults.append(button->text());
        }
        // The confirming button comes first in the dialog's children and is the sole default, so
        // Return on the dialog itself confirms.
        EXPECT_EQ(all, (QStringList{"Verwijderen", "Annuleren"}));
        EXPECT_EQ(defaults, QStringList{"Verwijderen"});
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    EXPECT_TRUE(Dialogs::confirm(nullptr, "Pagina verwijderen?", std::nullopt, "Verwijderen"));
}
