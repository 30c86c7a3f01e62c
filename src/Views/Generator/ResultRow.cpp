/*
 * Builds the widget for one generated entry as a single horizontal layout: the start time, a
 * stretching column of two text lines, and the length. The two static helpers only turn a track
 * into text and touch no widget. Everything is filled in while building, so a changed entry needs
 * a new row.
 */
#include "Views/Generator/ResultRow.h"

#include "Core/AppLanguage.h"
#include "Core/TimeFormat.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

QString ResultRow::trackLine(const LibraryTrack& track) {
    const QString artist = track.artist();
    return artist.isEmpty() ? track.title() : artist + QStringLiteral(" – ") + track.title();
}

// A field that is empty adds no part, so no separator stands without text on both sides; a track
// with only a year gives just that year.
QString ResultRow::details(const LibraryTrack& track) {
    QStringList parts;
    if (!track.genre().isEmpty()) parts << track.genre();
    if (!track.year().isEmpty()) parts << track.year();
    // A NaN or infinite BPM is dropped first, because rounding it to an integer has no defined
    // result; 127.6 shows as 128.
    if (const auto bpm = track.bpm(); bpm && std::isfinite(*bpm)) parts << L("%1 BPM").arg(std::lround(*bpm));
    return parts.join(QStringLiteral(" · "));
}

ResultRow::ResultRow(const GeneratedEntry& entry, const QString& time, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);

    QLabel* start = styledLabel(time, TextStyle::captionDigits, true);
    start->setObjectName(QStringLiteral("time"));
    // The fixed width makes the titles of rows under each other start at the same x.
    start->setFixedWidth(38);
    row->addWidget(start, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    auto* trackRow = new QHBoxLayout;
    trackRow->setSpacing(4);
    if (entry.isCategory) {
        auto* symbol = new QLabel;
        symbol->setObjectName(QStringLiteral("categorySymbol"));
        symbol->setPixmap(SymbolIcon::icon(QStringLiteral("waveform"), Theme::warn()).pixmap(12, 12));
        trackRow->addWidget(symbol);
    }
    auto* title = new OneLineLabel;
    title->setObjectName(QStringLiteral("track"));
    applyTextStyle(title, TextStyle::body);
    title->setLine(trackLine(entry.track));
    trackRow->addWidget(title, 1);
    text->addLayout(trackRow);

    auto* detailRow = new QHBoxLayout;
    detailRow->setSpacing(6);
    // A category entry shows its category here in place of genre, year and BPM.
    QLabel* second = styledLabel(entry.isCategory ? entry.track.category() : details(entry.track),
                                 TextStyle::caption, true);
    second->setObjectName(QStringLiteral("details"));
    detailRow->addWidget(second);
    if (entry.note) {
        QLabel* note = styledLabel(*entry.note, TextStyle::caption);
        note->setObjectName(QStringLiteral("note"));
        setTextColor(note, Theme::warn());
        detailRow->addWidget(note);
    }
    detailRow->addStretch();
    text->addLayout(detailRow);
    row->addLayout(text, 1);

    QLabel* length = styledLabel(TimeFormat::clock(entry.track.duration()), TextStyle::captionDigits, true);
    length->setObjectName(QStringLiteral("length"));
    row->addWidget(length, 0, Qt::AlignTop);
}

} // namespace vorn
