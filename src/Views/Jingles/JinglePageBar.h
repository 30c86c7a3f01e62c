#pragma once

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QMenu;
class QToolButton;

namespace vorn {

class JingleBank;

// The jingle grid's page selector: one segment per page (from two pages on) and a menu to
// add, rename and remove pages.
class JinglePageBar : public QWidget {
    Q_OBJECT
public:
    explicit JinglePageBar(JingleBank& bank, QWidget* parent = nullptr);

    // A page's segment label: its stored name, else "Pagina " and its number.
    static QString pageLabel(const QStringList& names, int index);
    static QString removeQuestion(const QString& name); // "Pagina “Naam” verwijderen?"
    QMenu* makeMenu(QWidget* parent);
    QWidget* picker() const { return segments; }

private:
    void follow();
    void fillMenu(QMenu* menu);

    JingleBank& bank;
    QWidget* segments;
    QHBoxLayout* segmentRow;
    QButtonGroup* group;
    QToolButton* pagesButton;
};

} // namespace vorn
