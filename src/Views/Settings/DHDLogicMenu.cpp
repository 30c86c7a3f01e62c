/*
 * Sets up a compact list button and refills its menu from the current export each time the menu is
 * about to open, emitting picked with the number of the chosen logic.
 */
#include "Views/Settings/DHDLogicMenu.h"

#include "Console/DHDImport.h"
#include "Core/AppLanguage.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/SymbolIcon.h"

#include <QMenu>

namespace vorn {

void makeListButton(QToolButton* button, const QString& help) {
    button->setIcon(SymbolIcon::icon(QStringLiteral("list.bullet")));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setToolTip(help);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
}

DHDLogicMenu::DHDLogicMenu(std::function<const DHDExport*()> exportData, bool globalsFirst, QWidget* parent)
    : QToolButton(parent), exportData(std::move(exportData)), globalsFirst(globalsFirst) {
    setObjectName(QStringLiteral("logicMenu"));
    makeListButton(this, L("Logic kiezen uit de Toolbox-export"));
    auto* menu = new QMenu(this);
    setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &DHDLogicMenu::fill);
}

void DHDLogicMenu::fill() {
    menu()->clear();
    const DHDExport* source = exportData();
    if (!source) return;
    QList<std::pair<QString, QList<DHDExport::Logic>>> groups = source->groups();
    if (!globalsFirst) {
        const QString globals = L("Global logics (GL)");
        // stable_partition moves the global group to the end and leaves the others in their order.
        // The match is on the translated title, so this text has to equal the one groups() uses.
        std::stable_partition(groups.begin(), groups.end(),
                              [&globals](const auto& group) { return group.first != globals; });
    }
    for (const auto& [title, logics] : groups) {
        QMenu* submenu = nullptr;
        for (const DHDExport::Logic& logic : logics) {
            const int logicNumber = number(logic.id);
            if (logicNumber == 0) continue;
            // The submenu is made on the first logic that can be offered, so a group whose logics
            // all have number 0 gets no empty submenu. An id of 0x00010000, for example, gives
            // number 0 and is skipped.
            if (!submenu) submenu = menu()->addMenu(menuText(OneLineLabel::oneLine(title)));
            QAction* entry = submenu->addAction(menuText(QString::number(logicNumber) + QStringLiteral(": ") +
                                                         OneLineLabel::oneLine(logic.name)));
            connect(entry, &QAction::triggered, this, [this, logicNumber] { emit picked(logicNumber); });
        }
    }
}

} // namespace vorn
