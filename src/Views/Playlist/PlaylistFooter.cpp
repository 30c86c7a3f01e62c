/*
 * Fills the line at two paces. Changes of the playlist, the station's status or the library's
 * import request one deferred apply, which sets the count and the job's widgets, while the shared
 * second beat calls tick, which alone writes the time. A change of language runs both at once,
 * because their texts come through the L lookup. The constructor runs both as well, so the line is
 * filled before it first shows.
 */
#include "Views/Playlist/PlaylistFooter.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/TimeFormat.h"
#include "Library/Library.h"
#include "Playout/Backtime.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/SecondBeat.h"
#include "Views/Kit/SteadyText.h"
#include "Views/Kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <cmath>

namespace vorn {

int PlaylistFooter::toPlay(const QList<PlaylistItem>& playlist) {
    return int(std::count_if(playlist.cbegin(), playlist.cend(), [](const PlaylistItem& item) {
        return item.status == PlaylistItem::Status::pending || item.status == PlaylistItem::Status::loaded;
    }));
}

QString PlaylistFooter::countText(int toPlay) { return L("%1 te spelen").arg(toPlay); }

// A remaining time that is infinite or not a number is written as zero; the end is written as
// given.
QString PlaylistFooter::timeText(double remaining, const QDateTime& end) {
    return L("Resterend: ") + TimeFormat::clock(std::isfinite(remaining) ? remaining : 0) + L("  ·  einde ") +
           TimeFormat::wallSeconds(end);
}

PlaylistFooter::PlaylistFooter(Station& hub, Library& tracks, QWidget* parent)
    : QWidget(parent), station(hub), library(tracks), countLabel(new QLabel), progressBar(new QProgressBar),
      statusLabel(new OneLineLabel), timeLabel(new QLabel) {
    setObjectName(QStringLiteral("playlistFooter"));
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    // Plain text keeps angle brackets in a job's line from being read as markup.
    for (QLabel* label : {countLabel, static_cast<QLabel*>(statusLabel), timeLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    countLabel->setObjectName(QStringLiteral("toPlay"));
    row->addWidget(countLabel);
    progressBar->setObjectName(QStringLiteral("importProgress"));
    progressBar->setRange(0, 1000);
    progressBar->setTextVisible(false);
    progressBar->setFixedSize(90, 8);
    row->addWidget(progressBar);
    statusLabel->setObjectName(QStringLiteral("importStatus"));
    row->addWidget(statusLabel);
    row->addStretch(1);
    timeLabel->setObjectName(QStringLiteral("remaining"));
    row->addWidget(timeLabel);
    follow();
    apply();
    SecondBeat::shared().follow(this, [this] { tick(); });
    tick();
}

void PlaylistFooter::follow() {
    // The station signals before it changes, so reading it inside the signal would show the old
    // state.
    const auto later = [this] { updates.request(); };
    connect(&station.playlistChanges(), &ChangeNotifier::changed, this, later);
    connect(&station.statusChanges(), &ChangeNotifier::changed, this, later);
    connect(&library, &Library::importStatusChanged, this, later);
    connect(&library, &Library::importProgressChanged, this, later);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, [this] {
        apply();
        tick();
    });
}


void PlaylistFooter::apply() {
    countLabel->setText(countText(toPlay(station.playlist())));
    const std::optional<QString>& job = library.importStatus();
    progressBar->setVisible(job.has_value());
    statusLabel->setVisible(job.has_value());
    if (job) {
        // The bar counts in thousandths: 0.375 becomes 375, and 1.2 is first clamped to 1 and
        // becomes 1000, since Qt ignores a value outside the bar's range.
        progressBar->setValue(int(std::lround(std::clamp(library.importProgress(), 0.0, 1.0) * 1000)));
        statusLabel->setLine(*job);
    }
}

// Both figures are worked out afresh on each call, so the text moves on without any change signal.
void PlaylistFooter::tick() {
    const QDateTime now = Clock::now();
    setSteadyText(*timeLabel, timeText(station.remainingTotal(), Backtime::compute(station, now, 0).end));
}

} // namespace vorn
