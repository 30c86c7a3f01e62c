#pragma once

#include "Views/Kit/OncePerPass.h"
#include "Core/PlaylistItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace vorn {

class Library;
class OneLineLabel;
class Station;

// The line under the playlist: how many items are still to play, a running library job
// with its progress, and once a second the time still to play with the projected end.
class PlaylistFooter : public QWidget {
    Q_OBJECT
public:
    PlaylistFooter(Station& station, Library& library, QWidget* parent = nullptr);

    static int toPlay(const QList<PlaylistItem>& playlist); // pending or loaded
    static QString countText(int toPlay);                   // "3 te spelen"
    static QString timeText(double remaining,
                            const QDateTime& end); // "Resterend: 1:15:30  ·  einde 14:03:07"

    void tick(); // one tick of the 1 s schedule
    QLabel* count() const { return countLabel; }
    QProgressBar* progress() const { return progressBar; }
    OneLineLabel* status() const { return statusLabel; }
    QLabel* time() const { return timeLabel; }

private:
    void follow();
    void apply();

    Station& station;
    Library& library;
    OncePerPass updates{this, [this] { apply(); }};
    QLabel* countLabel;
    QProgressBar* progressBar;
    OneLineLabel* statusLabel;
    QLabel* timeLabel;
};

} // namespace vorn
