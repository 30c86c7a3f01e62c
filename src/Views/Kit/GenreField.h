#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QMenu;
class QToolButton;

namespace vorn {

// A genre text field with a menu of every known genre beside it: choosing a genre
// replaces the whole text, "Leeg" empties it.
class GenreField : public QWidget {
    Q_OBJECT
public:
    explicit GenreField(const QString& prompt, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    QLineEdit* field() const { return edit; }
    QMenu* menu() const { return genreMenu; }
    void rebuildMenu(); // the menu is rebuilt from GenreList::all() each time it opens

signals:
    void textEdited(const QString& text); // by typing or by a choice from the menu

private:
    void choose(const QString& genre);

    QLineEdit* edit;
    QToolButton* button;
    QMenu* genreMenu;
};

} // namespace vorn
