/*
 * Keeps a row of page buttons and a page menu in step with the jingle bank. Clicks and menu
 * entries only call the bank; its signals then run follow(), which matches the buttons to the
 * bank's pages, names and current page. The bar stores no page state of its own beyond the
 * buttons.
 */
#include "Views/Jingles/JinglePageBar.h"

#include "Core/AppLanguage.h"
#include "Core/Dialogs.h"
#include "Playout/Jingles/JingleBank.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SymbolIcon.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace vorn {

// The name list may be shorter than the page list; a missing or empty name falls back to the
// number, counted from one, so index 2 gives "Pagina 3".
QString JinglePageBar::pageLabel(const QStringList& names, int index) {
    if (index >= 0 && index < names.size() && !names[index].isEmpty()) return names[index];
    return L("Pagina ") + QString::number(index + 1);
}

QString JinglePageBar::removeQuestion(const QString& name) {
    return L("Pagina “%1” verwijderen?").arg(name);
}

// segmentRow is built on segments, so segments has to stay declared before it in the class.
JinglePageBar::JinglePageBar(JingleBank& pads, QWidget* parent)
    : QWidget(parent), bank(pads), segments(new QWidget), segmentRow(new QHBoxLayout(segments)),
      group(new QButtonGroup(this)), pagesButton(new QToolButton) {
    setObjectName(QStringLiteral("pageBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    group->setExclusive(true);
    // idClicked comes from clicks, not from setChecked(), so follow() can set the checked button
    // without switching pages again.
    connect(group, &QButtonGroup::idClicked, this, [this](int page) { bank.switchPage(page); });
    row->addWidget(segments);
    pagesButton->setObjectName(QStringLiteral("pagesMenu"));
    pagesButton->setIcon(SymbolIcon::icon(QStringLiteral("square.stack")));
    pagesButton->setAutoRaise(true);
    pagesButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(pagesButton);
    // Filled anew at each opening, so its enabled entries follow the pages of now.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillMenu(menu); });
    pagesButton->setMenu(menu);
    row->addWidget(pagesButton);
    connect(&bank, &JingleBank::changed, this, &JinglePageBar::follow);
    connect(&bank, &JingleBank::currentPageChanged, this, &JinglePageBar::follow);
    connect(&bank, &JingleBank::pageNamesChanged, this, &JinglePageBar::follow);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &JinglePageBar::follow);
    follow();
}

void JinglePageBar::follow() {
    const int pages = int(bank.pages().size());
    QList<QAbstractButton*> buttons = group->buttons();
    // Buttons go from the end, so the ids left still run from 0 without gaps, as the lookups by
    // page below need.
    while (int(buttons.size()) > pages) {
        QAbstractButton* extra = buttons.takeLast();
        group->removeButton(extra);
        delete extra;
    }
    // Adds only what is missing: going from 2 to 4 pages makes ids 2 and 3.
    for (int page = int(buttons.size()); page < pages; ++page) {
        auto* segment = new QPushButton;
        segment->setCheckable(true);
        segment->setObjectName(QStringLiteral("page%1").arg(page + 1));
        group->addButton(segment, page);
        segmentRow->addWidget(segment);
    }
    for (int page = 0; page < pages; ++page) {
        group->button(page)->setText(menuText(pageLabel(bank.pageNames(), page)));
        // In an exclusive group, checking the current page's button is what unchecks the previous
        // one; passing false to the checked button leaves it checked.
        group->button(page)->setChecked(page == bank.currentPage());
    }
    segments->setVisible(pages >= 2);
    pagesButton->setToolTip(
        L("Jingle-pagina's (elk 40 knoppen). Spelende jingles spelen door als je van pagina wisselt."));
}

QMenu* JinglePageBar::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    fillMenu(menu);
    return menu;
}

void JinglePageBar::fillMenu(QMenu* menu) {
    menu->clear();
    const int pages = int(bank.pages().size());
    // Enabled up to seven pages, so this entry can bring the bank to eight at most.
    menu->addAction(L("Pagina toevoegen"), this, [this] { bank.addPage(); })->setEnabled(pages <= 7);
    menu->addAction(L("Naam van deze pagina…"), this, [this] {
        // The page is fixed before the dialog opens, so the name goes to that page even if the
        // current one changes meanwhile.
        const int page = bank.currentPage();
        const QString current = page < bank.pageNames().size() ? bank.pageNames()[page] : QString();
        if (const auto name = Dialogs::askText(this, L("Naam van de pagina"), std::nullopt, current, L("OK")))
            bank.renamePage(page, *name);
    });
    menu->addSeparator();
    menu->addAction(L("Deze pagina verwijderen…"), this, [this] {
            // Held across the question too, so the page removed is the one that was asked about.
            const int page = bank.currentPage();
            const QString name = page < bank.pageNames().size() ? bank.pageNames()[page] : QString();
            if (Dialogs::confirm(
                    this, removeQuestion(name),
                    L("De 40 knoppen van deze pagina worden leeggemaakt. Dit kan niet ongedaan worden."),
                    L("Verwijderen")))
                bank.removePage(page);
        })->setEnabled(pages >= 2);
}

} // namespace vorn
