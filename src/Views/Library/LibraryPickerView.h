#pragma once

#include "Views/Windows/AuxPanel.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vorn {

class Library;
class LibraryPickerModel;

// Picks one library track for a pad, a cart or a setting: a search over the tags, a
// category choice and a table of the tracks that remain; a double click or "Kies" hands
// the file to the caller and closes the window. Reads the library, changes nothing in it.
class LibraryPickerView : public QWidget {
    Q_OBJECT
public:
    // The category choice. "Muziek" (tracks without a category) is a choice of its own,
    // never a category name, so no stored name can stand for it.
    struct Category {
        enum class Kind { all, music, named };
        Kind kind = Kind::all;
        QString name; // for `named`: compared exactly, letter case included

        static Category all() { return {Kind::all, {}}; }
        static Category music() { return {Kind::music, {}}; }
        static Category named(QString name) { return {Kind::named, std::move(name)}; }
        bool operator==(const Category&) const = default;
    };

    // The tracks shown, as positions in library.tracks(), in the library's order: present
    // files of the category whose tags (title, artist, album, genre, year, category; not
    // the file name) hold every blank-separated word of the query, folded.
    static QList<qsizetype> rows(const Library& library, const QString& query, const Category& category);

    using OnPick = std::function<void(const QUrl&)>;
    LibraryPickerView(OnPick onPick, AuxClose close, QWidget* parent = nullptr);
    ~LibraryPickerView() override;

    QLineEdit* searchField() const { return search; }
    QComboBox* categoryBox() const { return categories; }
    QTableView* table() const { return list; }
    QLabel* countLabel() const { return count; }
    QPushButton* cancelButton() const { return cancel; }
    QPushButton* chooseButton() const { return choose; }
    const QList<qsizetype>& shownRows() const;
    const std::optional<QString>& selection() const { return selectedPath; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillCategories();
    Category chosenCategory() const;
    void refresh();
    void showCount();
    void selectionChanged();
    void pick(const QString& path);
    void retranslate();

    Library& library;
    OnPick onPick;
    AuxClose close;
    std::optional<QString> selectedPath;
    LibraryPickerModel* model = nullptr;
    QLineEdit* search = nullptr;
    QComboBox* categories = nullptr;
    QTableView* list = nullptr;
    QLabel* count = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* choose = nullptr;
};

} // namespace vorn
