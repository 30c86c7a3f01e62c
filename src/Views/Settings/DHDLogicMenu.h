#pragma once

#include <QToolButton>
#include <functional>

namespace vorn {

struct DHDExport;

// A small list button that picks a logic number from the console tool export: one submenu
// per group of the export, each logic read as its number and name. The menu is made when
// it opens, so a page with many rows and an export of thousands of logics stays quick.
class DHDLogicMenu : public QToolButton {
    Q_OBJECT
public:
    // `exportData` gives the export when the menu opens; none leaves the menu empty.
    // With `globalsFirst` false the global logics come last.
    DHDLogicMenu(std::function<const DHDExport*()> exportData, bool globalsFirst, QWidget* parent = nullptr);

    // The number an entry stands for: the low 16 bits of the logic's identifier; 0 (which
    // would mean no logic) is never offered.
    static int number(uint32_t id) { return int(id & 0xFFFF); }

signals:
    void picked(int logic);

private:
    void fill();

    std::function<const DHDExport*()> exportData;
    bool globalsFirst;
};

// The common look of the pages' list buttons: borderless, the list symbol, at its own size.
void makeListButton(QToolButton* button, const QString& help);

} // namespace vorn
