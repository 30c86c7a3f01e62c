#pragma once

#include "Core/PlaylistItem.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace vorn {

class DeckPlayer;
class ElidedLabel;
class TrackInfoDetails;
class TrackInfoStore;

// What the store holds for one item on a single row: the "Info" button that opens the
// details, and the first line of the presenter's notes or else of the looked-up text.
// Showing the row, or giving it another item, applies the store's automatic lookup rule.
class TrackInfoLine : public QWidget {
    Q_OBJECT
public:
    explicit TrackInfoLine(QWidget* parent = nullptr);
    TrackInfoLine(TrackInfoStore& store, QWidget* parent = nullptr);

    // A row that shows whatever the deck holds, from now on: the main player panels'.
    static TrackInfoLine* following(DeckPlayer& deck);

    void setItem(const std::optional<PlaylistItem>& item);
    const std::optional<PlaylistItem>& item() const { return shown; }

    // The summary: the first line of the notes (isNote) or of the information.
    struct Line {
        QString text;
        bool isNote = false;
        bool operator==(const Line&) const = default;
    };
    static Line line(const QString& notes, const QString& info);

    QToolButton* infoButton() const { return button; }
    ElidedLabel* summary() const { return summaryLabel; }
    TrackInfoDetails* details() const { return panel; }
    bool showDetails() const;
    void toggleDetails();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void lookUpIfDue();

    TrackInfoStore& store;
    std::optional<PlaylistItem> shown;
    QToolButton* button;
    ElidedLabel* summaryLabel;
    QPointer<TrackInfoDetails> panel;
};

// The details of one item in a pop-up under its button: the presenter's notes to edit,
// the whole looked-up text, a (new) lookup and copying the text into the notes. The notes
// are loaded when the panel shows and saved, trimmed, when it hides.
class TrackInfoDetails : public QFrame {
    Q_OBJECT
public:
    static constexpr int panelWidth = 420;

    TrackInfoDetails(const PlaylistItem& item, TrackInfoStore& store, QWidget* parent = nullptr);
    ~TrackInfoDetails() override;

    // Shows the panel under the given widget.
    void popUp(QWidget* anchor);

    QPlainTextEdit* notesEditor() const { return notesEdit; }
    QPlainTextEdit* infoText() const { return info; }
    QPushButton* fetchButton() const { return fetch; }
    QProgressBar* progress() const { return spinner; }
    QPushButton* copyButton() const { return copy; }

    static QString infoText(const QString& info, bool fetched);
    static QString appended(const QString& notes, const QString& info);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void loadNotes();
    void saveNotes();
    QString path() const;

    PlaylistItem item;
    TrackInfoStore& store;
    bool loaded = false;
    QPlainTextEdit* notesEdit;
    QPlainTextEdit* info;
    QPushButton* fetch;
    QProgressBar* spinner;
    QPushButton* copy;
};

} // namespace vorn
