#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class QPushButton;

namespace vorn {

class Library;
class TrackInfoStore;

// The row above the library table: the search, the import button and the menu of
// library-wide work (rescans, watching, batch analyses, clean-ups, the database's
// maintenance, export and place). Removing missing tracks, clearing every last-played time
// and removing duplicates ask first, each in an alert over the library window.
class LibraryToolbar : public QWidget {
    Q_OBJECT
public:
    LibraryToolbar(Library& library, TrackInfoStore& infoStore, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search; }
    QMenu* maintenanceMenu() const { return menu; }
    QAction* watchAction() const { return watch; }
    QAction* duplicatesAction() const { return duplicates; }
    void focusSearch();

    void confirmResetLastPlayed();
    void confirmRemoveDuplicates();
    void confirmRemoveMissing();
    void exportDatabase(bool csv);

signals:
    void queryChanged(const QString& query);
    // After the duplicates alert, whatever was answered.
    void duplicatesAnswered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void prepareMenu();

    Library& library;
    TrackInfoStore& infoStore;
    QLineEdit* search;
    QPushButton* importButton;
    QToolButton* menuButton;
    QMenu* menu;
    QAction* watch = nullptr;
    QAction* duplicates = nullptr;
};

} // namespace vorn
