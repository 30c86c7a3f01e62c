/*
 * Turns row counts, durations and the texts of running work into one line of labels and bars. The
 * static functions only compute: they add up seconds, make texts and pick one Status out of
 * several candidates. showRows and showStatus put such results into the widgets, each touching its
 * own half, so a changed selection leaves the status alone. The constructor ends by calling both,
 * so the line is filled from the start.
 */
#include "Views/Library/LibraryStatusBar.h"

#include "Core/AppLanguage.h"
#include "Core/TimeFormat.h"
#include "Library/Library.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Library/LibraryCells.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

namespace vorn {

// The order of the tests is the priority: with a batch and an import both present, the batch text
// wins and the import's progress is dropped. An optional that holds an empty text still counts as
// present.
LibraryStatusBar::Status LibraryStatusBar::status(const std::optional<QString>& batch,
                                                  const std::optional<QString>& maintenance,
                                                  const std::optional<QString>& import, double importProgress) {
    if (batch) return {Status::Kind::batch, *batch, 0};
    if (maintenance) return {Status::Kind::maintenance, *maintenance, 0};
    // std::clamp lets NaN through, so a progress that is not finite becomes 0 first; 1.7 becomes 1
    // and -0.2 becomes 0.
    if (import)
        return {Status::Kind::import, *import, std::isfinite(importProgress) ? std::clamp(importProgress, 0.0, 1.0) : 0};
    return {Status::Kind::hint,
            L("Dubbelklik = tags bewerken · rechtermuisklik = playlist, audio-editor · sleep naar playlist, cart of "
              "jingle"),
            0};
}

QString LibraryStatusBar::summary(qsizetype rows, double seconds) {
    return L("%n nummers · %1", int(rows)).arg(TimeFormat::clock(seconds));
}

QString LibraryStatusBar::selected(qsizetype count) { return L("· %1 geselecteerd").arg(count); }

// Each row is a position in library.tracks() and is not range checked, so the rows must belong to
// the current track list.
double LibraryStatusBar::totalDuration(const Library& library, const QList<qsizetype>& rows) {
    const QList<LibraryTrack>& tracks = library.tracks();
    double total = 0;
    for (const qsizetype row : rows) {
        const double seconds = tracks[row].duration();
        // A single NaN would turn the whole sum into NaN; with this test 180, NaN and 60 add up to
        // 240.
        if (std::isfinite(seconds) && seconds > 0) total += seconds;
    }
    return total;
}

LibraryStatusBar::LibraryStatusBar(QWidget* parent)
    : QWidget(parent), summaryLabel(new QLabel(this)), selectedLabel(new QLabel(this)),
      spinner(new QProgressBar(this)), progress(new QProgressBar(this)), statusLabel(new ElidedLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(6);
    // Eleven points against the desktop's thirteen: a notch below the table's text.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 11.0 / 13.0);
    QPalette dim = palette();
    dim.setColor(QPalette::WindowText, LibraryCells::secondary());
    for (QLabel* label : {summaryLabel, selectedLabel, static_cast<QLabel*>(statusLabel)}) {
        label->setTextFormat(Qt::PlainText);
        label->setFont(small);
        label->setPalette(dim);
    }
    summaryLabel->setObjectName(QStringLiteral("librarySummary"));
    selectedLabel->setObjectName(QStringLiteral("librarySelected"));
    statusLabel->setObjectName(QStringLiteral("libraryStatus"));
    statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spinner->setObjectName(QStringLiteral("libraryBusy"));
    spinner->setRange(0, 0); // busy: no value
    spinner->setFixedSize(16, 12);
    spinner->setTextVisible(false);
    progress->setObjectName(QStringLiteral("libraryProgress"));
    progress->setRange(0, 1000);
    progress->setFixedSize(140, 8);
    progress->setTextVisible(false);
    row->addWidget(summaryLabel);
    row->addWidget(selectedLabel);
    row->addStretch(1);
    row->addWidget(spinner);
    row->addWidget(progress);
    // Stretch 100 against the spacer's 1 gives the status text nearly all the spare width.
    row->addWidget(statusLabel, 100);
    showRows(0, 0, 0);
    showStatus(status(std::nullopt, std::nullopt, std::nullopt, 0));
}

void LibraryStatusBar::showRows(qsizetype rows, double seconds, qsizetype selectedCount) {
    summaryLabel->setText(summary(rows, seconds));
    // The text is emptied as well as hidden, because selectedText() reads the label and a hidden
    // label keeps its text.
    selectedLabel->setText(selectedCount > 0 ? selected(selectedCount) : QString());
    selectedLabel->setVisible(selectedCount > 0);
}

void LibraryStatusBar::showStatus(const Status& status) {
    current = status;
    spinner->setVisible(status.kind == Status::Kind::batch);
    progress->setVisible(status.kind == Status::Kind::import);
    // The bar counts in thousandths, so a progress of 0.256 sets it to 256.
    progress->setValue(int(std::lround(status.progress * 1000)));
    statusLabel->setFullText(status.text);
}

QString LibraryStatusBar::summaryText() const { return summaryLabel->text(); }
QString LibraryStatusBar::selectedText() const { return selectedLabel->text(); }
QString LibraryStatusBar::statusText() const { return statusLabel->fullText(); }

} // namespace vorn
