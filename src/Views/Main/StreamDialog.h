#pragma once

#include "Playout/Station/Station.h"
#include "Playout/Stored/StreamStore.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vorn {

// The target of the favourites pop-up while the stream dialog is open: a chosen
// favourite fills the three text fields.
class FavoriteFiller : public QObject {
    Q_OBJECT
public:
    FavoriteFiller(StreamStore& store, QLineEdit* url, QLineEdit* name, QLineEdit* minutes, QObject* parent);
    // The pop-up's index: 0 is "Kies een favoriet…", favourite k stands at k + 1.
    void pick(int index);

private:
    StreamStore& store;
    QPointer<QLineEdit> url;
    QPointer<QLineEdit> name;
    QPointer<QLineEdit> minutes;
};

// "Stream toevoegen": address, name and minutes of an internet stream, with the
// favourites to choose from. Window-modal on the window it is opened over.
class StreamDialog : public QDialog {
    Q_OBJECT
public:
    explicit StreamDialog(StreamStore& store, QWidget* parent = nullptr);

    Station::StreamDialogAnswer answer() const;

    QComboBox* favorites() const { return favoriteBox; }
    QLineEdit* address() const { return addressField; }
    QLineEdit* name() const { return nameField; }
    QLineEdit* minutes() const { return minutesField; }
    QCheckBox* keep() const { return keepBox; }
    QPushButton* addButton() const { return add; }
    QPushButton* cancelButton() const { return cancel; }

    // Runs the dialog over the main window; nothing after "Annuleren".
    static std::optional<Station::StreamDialogAnswer> run(QWidget* over);
    // Gives the station its dialog; called once at start-up.
    static void install(Station& station);

private:
    QComboBox* favoriteBox = nullptr;
    QLineEdit* addressField = nullptr;
    QLineEdit* nameField = nullptr;
    QLineEdit* minutesField = nullptr;
    QCheckBox* keepBox = nullptr;
    QPushButton* add = nullptr;
    QPushButton* cancel = nullptr;
};

} // namespace vorn
