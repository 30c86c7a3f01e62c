#pragma once

#include "Library/LibraryTrack.h"
#include "Library/TrackDatabase.h"
#include "Views/Library/TagEditForm.h"

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace vorn {

class GenreField;

// The batch tag editor over the library window: title, artist, album, genre, year, tempo,
// category and notes of one or more tracks. "Bewaren" (Return, or Ctrl+Return in the notes)
// hands the edit of the changed fields to `onSave`; "Annuleren" (Escape) changes nothing.
// Window-modal; the caller opens it.
class TagEditSheet : public QDialog {
    Q_OBJECT
public:
    using OnSave = std::function<void(const TrackDatabase::TagEdit&)>;

    TagEditSheet(QList<LibraryTrack> tracks, OnSave onSave, QWidget* parent = nullptr);

    const TagEditForm& form() const { return fields; }
    QLineEdit* field(TagEditForm::Field field) const; // every field but the notes
    QPlainTextEdit* notesField() const { return notes; }
    QMenu* categoryMenu() const { return categories; }
    QString heading() const;
    bool showsMultiTrackNote() const;

    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void fillCategoryMenu();
    void fitNotes();

    TagEditForm fields;
    OnSave onSave;
    QLabel* headingLabel = nullptr;
    QLabel* multiNote = nullptr;
    QLineEdit* lines[TagEditForm::fieldCount] = {};
    GenreField* genre = nullptr;
    QPlainTextEdit* notes = nullptr;
    QMenu* categories = nullptr;
};

} // namespace vorn
