/*
 * Sums up the state of the track library in a few lines and starts the measuring of missing
 * tempos. Each library signal only asks for a redraw, and refresh() then derives every text,
 * button and bar again from the library. It also keeps the counted tracks, and the measure button
 * works on that list.
 */
#include "Views/Planner/LibraryHealth.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/Divider.h"
#include "Views/Kit/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vorn {

// The tracks without a tempo are a subset of the music. Of a jingle with a category, a track whose
// file is missing and an uncategorised one without a tempo, just the last counts, and it counts in
// both figures.
LibraryHealth::Counts LibraryHealth::counts(const QList<LibraryTrack>& tracks) {
    Counts found;
    for (const LibraryTrack& track : tracks) {
        if (!track.category().isEmpty() || track.missing()) continue;
        ++found.music;
        if (!track.bpm()) found.withoutBPM.append(track);
    }
    return found;
}

QString LibraryHealth::countLine(const Counts& counts) {
    return L("%1 muzieknummers · %2 zonder BPM").arg(counts.music).arg(counts.withoutBPM.size());
}

QString LibraryHealth::categoryLine(const QList<Library::Count>& categories) {
    QStringList inUse;
    for (const Library::Count& category : categories)
        if (category.count > 0)
            inUse << category.name + QStringLiteral(": ") + QString::number(category.count);
    return inUse.join(QStringLiteral(" · "));
}

LibraryHealth::LibraryHealth(Library& library, QWidget* parent)
    : QWidget(parent), library(library), redraw(this, [this] { refresh(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(horizontalDivider());

    auto* countRow = new QHBoxLayout;
    countText = styledLabel(QString(), TextStyle::caption, true);
    countText->setObjectName(QStringLiteral("counts"));
    countRow->addWidget(countText);
    countRow->addStretch();
    measure = new QPushButton(L("Tempo meten"));
    measure->setObjectName(QStringLiteral("measureBPM"));
    applyTextStyle(measure, TextStyle::caption);
    // The constructor's parameter hides the member of the same name, hence this->library. The list
    // is read at the click, so it is the one of the latest refresh.
    connect(measure, &QPushButton::clicked, this,
            [this] { this->library.measureBPM(current.withoutBPM, true); });
    countRow->addWidget(measure);
    column->addLayout(countRow);

    categoryText = styledLabel(QString(), TextStyle::caption, true);
    categoryText->setObjectName(QStringLiteral("categories"));
    categoryText->setWordWrap(true);
    column->addWidget(categoryText);

    progressRow = new QWidget;
    progressRow->setObjectName(QStringLiteral("progressRow"));
    auto* jobRow = new QHBoxLayout(progressRow);
    jobRow->setContentsMargins(0, 0, 0, 0);
    progress = new QProgressBar;
    // The bar counts in thousandths; refresh() scales the fraction to match.
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->setFixedWidth(120);
    jobRow->addWidget(progress);
    statusText = styledLabel(QString(), TextStyle::caption, true);
    statusText->setObjectName(QStringLiteral("status"));
    jobRow->addWidget(statusText, 1);
    column->addWidget(progressRow);

    // The three signals have the same signature, which lets one list hold them.
    for (auto signal :
         {&Library::tracksChanged, &Library::importStatusChanged, &Library::importProgressChanged})
        connect(&library, signal, this, [this] { redraw.request(); });
    // Called directly so the texts are there at once, without waiting for a signal.
    refresh();
}

void LibraryHealth::refresh() {
    current = counts(library.tracks());
    countText->setText(countLine(current));
    const std::optional<QString>& status = library.importStatus();
    // A status means a library job is running, and no measurement can be started on top of it.
    measure->setEnabled(!current.withoutBPM.isEmpty() && !status);
    const QString categories = categoryLine(library.categories());
    categoryText->setText(categories);
    categoryText->setVisible(!categories.isEmpty());
    progressRow->setVisible(status.has_value());
    statusText->setText(status.value_or(QString()));
    const double fraction = library.importProgress();
    // NaN would pass through the clamp, and lround has no defined result for it, so a fraction
    // that is not finite shows as 0. Otherwise 0.4567 becomes 457, and 1.2 stops at 1000.
    progress->setValue(std::isfinite(fraction) ? int(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000)) : 0);
}

} // namespace vorn
