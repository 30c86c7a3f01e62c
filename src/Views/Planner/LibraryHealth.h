#pragma once

#include "Library/Library.h"
#include "Views/Kit/OncePerPass.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace vorn {

// Whether the library gives the generator material to work with: the music tracks and
// those without a tempo, the action that measures the missing tempos, the tracks per
// category, and the progress of a running library job. Follows the library's changes.
class LibraryHealth : public QWidget {
    Q_OBJECT
public:
    explicit LibraryHealth(Library& library, QWidget* parent = nullptr);

    struct Counts {
        int music = 0;                  // no category, file present
        QList<LibraryTrack> withoutBPM; // music tracks without a tempo
    };
    static Counts counts(const QList<LibraryTrack>& tracks);
    // "1200 muzieknummers · 35 zonder BPM"
    static QString countLine(const Counts& counts);
    // "Jingle: 24 · Promo: 6": the categories in use; empty when none is.
    static QString categoryLine(const QList<Library::Count>& categories);

    QPushButton* measureButton() const { return measure; }

private:
    void refresh();

    Library& library;
    OncePerPass redraw; // a measurement raises its progress after every track
    Counts current;
    QLabel* countText;
    QPushButton* measure;
    QLabel* categoryText;
    QWidget* progressRow;
    QProgressBar* progress;
    QLabel* statusText;
};

} // namespace vorn
