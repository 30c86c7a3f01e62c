/*
 * Turns a finished generator result into a read-only list: warnings on top, then a total, then a
 * scrolling area with a header and rows for each hour. The static functions compute the texts and
 * the order of the hours, and the constructor arranges them once; it keeps no reference to the
 * result, so another result needs a new widget. putInPlaylist stands apart and hands the entries'
 * files to a station.
 */
#include "Views/Generator/ResultList.h"

#include "Core/AppLanguage.h"
#include "Core/TimeFormat.h"
#include "Playout/Station/Station.h"
#include "Views/Generator/ResultRow.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vorn {

QString ResultList::summary(const GeneratorResult& result) {
    return L("%1 items · %2").arg(result.entries.size()).arg(TimeFormat::clock(result.duration()));
}

// Lists each hour that has an entry once, in ascending order; hours without entries are left out
// and so get no header.
QList<int> ResultList::hours(const GeneratorResult& result) {
    QList<int> found;
    for (const GeneratedEntry& entry : result.entries)
        if (!found.contains(entry.hour)) found.append(entry.hour);
    std::sort(found.begin(), found.end());
    return found;
}

QString ResultList::entryTime(const GeneratedEntry& entry, const QDateTime& start) {
    // An entry's start is in seconds from the start of the run: 90.5 becomes 90500 milliseconds
    // added to the start time.
    return TimeFormat::wallMinutes(start.addMSecs(std::llround(entry.start * 1000)));
}

// The time shown is that of the hour's first entry in list order, and the length is the sum of its
// track durations, so gaps or overlaps between starts do not count. Hours are numbered from 0, so
// hour 0 is titled "Uur 1".
QString ResultList::hourTitle(const GeneratorResult& result, const QDateTime& start, int hour) {
    double length = 0;
    QString from;
    for (const GeneratedEntry& entry : result.entries) {
        if (entry.hour != hour) continue;
        if (from.isNull()) from = entryTime(entry, start);
        length += entry.track.duration();
    }
    // The last two texts are filled in by one arg call, so a percent sign in the first is not
    // taken for a placeholder of the second.
    return L("Uur %1 · vanaf %2 · %3").arg(hour + 1).arg(from, TimeFormat::clock(length));
}

ResultList::ResultList(const GeneratorResult& result, const QDateTime& start, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const QString& warning : result.warnings) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("warning"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* symbol = new QLabel;
        symbol->setPixmap(
            SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill"), Theme::warn()).pixmap(12, 12));
        row->addWidget(symbol, 0, Qt::AlignTop);
        QLabel* text = styledLabel(warning, TextStyle::caption);
        text->setObjectName(QStringLiteral("warningText"));
        text->setWordWrap(true);
        setTextColor(text, Theme::warn());
        row->addWidget(text, 1);
        column->addWidget(line);
    }
    QLabel* total = styledLabel(summary(result), TextStyle::caption, true);
    total->setObjectName(QStringLiteral("summary"));
    column->addWidget(total);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sections"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    auto* body = new QWidget;
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(8, 6, 8, 6);
    sections->setSpacing(2);
    for (const int hour : hours(result)) {
        QLabel* header = styledLabel(hourTitle(result, start, hour), TextStyle::caption, true);
        header->setObjectName(QStringLiteral("hourTitle"));
        QFont bold = header->font();
        bold.setWeight(QFont::DemiBold);
        header->setFont(bold);
        // The count is still 0 for the first header, so extra space appears just between the
        // hours.
        sections->addSpacing(sections->count() ? 6 : 0);
        sections->addWidget(header);
        // Goes through all entries again for each hour, so rows keep the result's order within
        // their hour even when the hours are mixed in the list.
        for (const GeneratedEntry& entry : result.entries)
            if (entry.hour == hour) sections->addWidget(new ResultRow(entry, entryTime(entry, start)));
    }
    // Keeps a short list at the top instead of spreading its rows over the height.
    sections->addStretch();
    // The body is handed over once its layout is filled; the scroll area then owns it.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

// Files go to the station in the order of the entries. The message counts the entries handed over,
// not what the station did with them.
QString ResultList::putInPlaylist(Station& station, const GeneratorResult& result) {
    QList<QUrl> files;
    for (const GeneratedEntry& entry : result.entries) files.append(QUrl::fromLocalFile(entry.track.path()));
    station.insert(files, std::nullopt);
    return L("%1 items in de playlist gezet").arg(result.entries.size());
}

} // namespace vorn
