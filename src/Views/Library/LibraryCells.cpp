/*
 * Turns a track into the text, colours, symbol and hover help of one table cell, without keeping
 * any state. The cell method picks the builder for a column, and the builders share a few helpers:
 * one drops numbers that are not finite, one turns seconds into a date, one puts a text on a
 * single line. A value that cannot be shown ends as an empty text and not as an error.
 */
#include "Views/Library/LibraryCells.h"

#include "Core/AppLanguage.h"
#include "Core/TimeFormat.h"
#include "Library/BPMSource.h"
#include "Library/LibraryTrack.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/Theme.h"

#include <QDateTime>
#include <QLocale>
#include <charconv>
#include <cmath>

namespace vorn {

namespace {

// The last second QDateTime takes as a date in every locale's formats.
constexpr double latestMoment = 253402300799; // 9999-12-31 23:59:59 UTC

std::optional<double> finite(std::optional<double> value) {
    return value && std::isfinite(*value) ? value : std::nullopt;
}

std::optional<QDateTime> moment(double secondsSince1970) {
    // The range is tested before the cast below, because converting a double too large for a
    // 64-bit integer is undefined. Not-a-number and the infinities give no moment either.
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > latestMoment) return std::nullopt;
    // Floored, not cut off, so times before 1970 land in their own second: -0.5 becomes -1, where
    // a plain cast would give 0.
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(secondsSince1970)));
}

// Every kind of line break in a text, as one separator.
QString joinedLines(QString text, const QString& separator) {
    // The pair goes first; otherwise its two characters would each be replaced and one line break
    // would leave two separators.
    text.replace(QStringLiteral("\r\n"), separator);
    for (const QChar breakChar : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029)})
        text.replace(breakChar, separator);
    return text;
}

LibraryCell textCell(const QString& text, const QColor& colour) { return {joinedLines(text, QStringLiteral(" ")), colour}; }

// Takes text that was formatted here from a number or a date, so it skips the line-break pass of
// textCell.
LibraryCell numberCell(const QString& text, const QColor& colour) { return {text, colour}; }

} // namespace

// The text colours come from the theme's dark palette, not from a widget, so a cell needs no view
// to be worked out.
QColor LibraryCells::primary() { return Theme::darkPalette().color(QPalette::Text); }
QColor LibraryCells::secondary() { return Theme::darkPalette().color(QPalette::PlaceholderText); }
QColor LibraryCells::introColour() { return QColor::fromRgbF(0.95f, 0.8f, 0.2f); }
QColor LibraryCells::red() { return QColor(255, 59, 48); }

LibraryCell LibraryCells::cell(const LibraryTrack& track, LibraryColumn column) {
    switch (column) {
    case LibraryColumn::title:
        return title(track);
    case LibraryColumn::artist:
        return plain(track.artist());
    case LibraryColumn::genre:
        return plain(track.genre());
    case LibraryColumn::year:
        return plain(track.year());
    case LibraryColumn::album:
        return plain(track.album());
    case LibraryColumn::bpm:
        return bpm(track);
    case LibraryColumn::category:
        return category(track);
    case LibraryColumn::duration:
        return duration(track);
    case LibraryColumn::loudness:
        return loudness(track);
    case LibraryColumn::intro:
        return intro(track);
    case LibraryColumn::added:
        return added(track);
    case LibraryColumn::lastPlayed:
        return lastPlayed(track);
    case LibraryColumn::notes:
        return notes(track);
    }
    // Reached only with a value outside the enum. The switch has no default, which lets a compiler
    // warn when a new column is not handled.
    return {};
}

LibraryCell LibraryCells::title(const LibraryTrack& track) {
    LibraryCell cell = textCell(track.title(), primary());
    if (track.missing()) {
        cell.symbol = QStringLiteral("exclamationmark.triangle.fill");
        cell.symbolColour = red();
    }
    return cell;
}

LibraryCell LibraryCells::plain(const QString& text) { return textCell(text, primary()); }

LibraryCell LibraryCells::duration(const LibraryTrack& track) {
    // A duration that is not finite never reaches the clock format; the cell stays empty.
    if (!std::isfinite(track.duration())) return numberCell({}, primary());
    return numberCell(TimeFormat::clock(track.duration()), primary());
}

LibraryCell LibraryCells::category(const LibraryTrack& track) { return textCell(track.category(), Theme::warn()); }

LibraryCell LibraryCells::bpm(const LibraryTrack& track) {
    // A tempo of 127.5 shows as "128". Only a measured tempo gets the secondary colour; one
    // without a source is drawn as primary, and its hint says that there is none yet.
    const std::optional<double> tempo = finite(track.bpm());
    // Halves away from zero; adding 0 turns a rounded -0 into 0.
    LibraryCell cell = numberCell(tempo ? QString::number(std::round(*tempo) + 0.0, 'f', 0) : QString(),
                                  track.bpmSource() == BPMSource::measured ? secondary() : primary());
    cell.toolTip = bpmHint(track);
    return cell;
}

QString LibraryCells::bpmHint(const LibraryTrack& track) {
    const std::optional<BPMSource> source = track.bpmSource();
    return source ? L("BPM %1").arg(label(*source)) : L("Nog geen BPM");
}

QString LibraryCells::oneDecimal(double value) {
    char digits[400]; // room for the largest double written out in full
    // std::to_chars writes a point whatever the locale, which the last line turns into a comma:
    // -14.04 gives "-14.0" and then "-14,0". It adds no closing zero, so the length comes from the
    // returned pointer.
    const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
    if (written.ec != std::errc()) return {};
    return QString::fromLatin1(digits, written.ptr - digits).replace(QLatin1Char('.'), QLatin1Char(','));
}

LibraryCell LibraryCells::loudness(const LibraryTrack& track) {
    const std::optional<double> lufs = finite(track.loudness());
    return numberCell(lufs ? oneDecimal(*lufs) : QString(), secondary());
}

LibraryCell LibraryCells::intro(const LibraryTrack& track) {
    // Whole seconds are shown, rounded down: an intro ending at 12.9 counts as 12. The symbol for
    // markers appears only when there is no finite intro to show.
    if (const std::optional<double> end = finite(track.intro()))
        return numberCell(TimeFormat::clock(std::floor(*end)), introColour());
    LibraryCell cell;
    if (track.hasMarkers()) {
        cell.symbol = QStringLiteral("waveform.path.ecg");
        cell.symbolColour = secondary();
    }
    return cell;
}

LibraryCell LibraryCells::added(const LibraryTrack& track) {
    // Zero, a negative number and not-a-number all fail this test and leave the cell empty.
    const std::optional<QDateTime> when = track.added() > 0 ? moment(track.added()) : std::nullopt;
    return numberCell(when ? QLocale::system().toString(when->date(), QLocale::ShortFormat) : QString(), secondary());
}

LibraryCell LibraryCells::lastPlayed(const LibraryTrack& track) {
    const std::optional<double> played = track.lastPlayed();
    // Here an empty optional stands for no moment, so a stored 0 is formatted as a date, unlike in
    // added.
    const std::optional<QDateTime> when = played ? moment(*played) : std::nullopt;
    LibraryCell cell =
        numberCell(when ? QLocale::system().toString(*when, QLocale::ShortFormat) : QString(), secondary());
    cell.toolTip = lastPlayedHint(track);
    return cell;
}

QString LibraryCells::lastPlayedHint(const LibraryTrack& track) {
    return track.playCount() < 1 ? L("Nog niet gespeeld") : L("%1 keer gespeeld").arg(track.playCount());
}

LibraryCell LibraryCells::notes(const LibraryTrack& track) {
    const QString text = track.notes();
    // The cell joins the lines, so "a" and "b" on two lines read "a · b", while the hover help is
    // made from the text as stored, with its breaks.
    LibraryCell cell{joinedLines(text, QString::fromUtf8(" \u00B7 ")), Theme::warn()};
    cell.toolTip = text.isEmpty() ? QString() : plainToolTip(text);
    return cell;
}

} // namespace vorn
