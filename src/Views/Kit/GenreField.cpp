/*
 * Joins a line edit and a drop-down menu into one genre input. Typing and choosing both end in the
 * textEdited signal, so a listener needs a single connection, while setText() changes the text
 * silently. The menu is refilled just before it opens and so follows the library.
 */
#include "Views/Kit/GenreField.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/GenreList.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace vorn {

GenreField::GenreField(const QString& prompt, QWidget* parent)
    : QWidget(parent), edit(new QLineEdit(this)), button(new QToolButton(this)), genreMenu(new QMenu(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    edit->setAccessibleName(L("Genre"));
    edit->setPlaceholderText(prompt);
    row->addWidget(edit, 1, Qt::AlignVCenter);

    button->setIcon(SymbolIcon::icon(QStringLiteral("chevron.down"), grey(0.85)));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    // The chevron icon already marks the menu, so the style's own indicator is hidden.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    button->setToolTip(L("Kies een genre uit de lijst"));
    button->setMenu(genreMenu);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(button, 0, Qt::AlignVCenter);

    connect(genreMenu, &QMenu::aboutToShow, this, &GenreField::rebuildMenu);
    // QLineEdit emits textEdited for the user's edits and not for setText(), which is why choose()
    // has to emit the signal itself.
    connect(edit, &QLineEdit::textEdited, this, &GenreField::textEdited);
    rebuildMenu();
}

QString GenreField::text() const { return edit->text(); }

void GenreField::setText(const QString& text) { edit->setText(text); }

void GenreField::rebuildMenu() {
    // Clearing deletes the old actions, which the menu owns, and their connections go with them.
    genreMenu->clear();
    for (const QString& genre : GenreList::all()) {
        QAction* action = genreMenu->addAction(genre);
        // A genre with an ampersand (R&B) must not turn into a mnemonic.
        action->setText(menuText(genre));
        // The lambda keeps the plain genre, because the action's text has been through menuText()
        // and may differ from it.
        connect(action, &QAction::triggered, this, [this, genre] { choose(genre); });
    }
    genreMenu->addSeparator();
    QAction* empty = genreMenu->addAction(L("Leeg"));
    connect(empty, &QAction::triggered, this, [this] { choose(QString()); });
}

void GenreField::choose(const QString& genre) {
    edit->setText(genre);
    emit textEdited(genre);
}

} // namespace vorn
