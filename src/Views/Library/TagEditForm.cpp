/*
 * Reduces several tracks to one set of field texts and, after editing, works out which texts
 * differ from the start. load() must run before the prompts and makeEdit(), because both compare
 * against the opened texts it stores.
 */
#include "Views/Library/TagEditForm.h"

#include "Core/AppLanguage.h"
#include "Library/BPMSource.h"
#include "Library/CategoryList.h"
#include "Views/Library/LibraryCells.h"

#include <cmath>
#include <functional>

namespace vorn {

namespace {

// The value every track shares, compared as composed Unicode; empty when they differ.
QString common(const QList<LibraryTrack>& tracks, const std::function<QString(const LibraryTrack&)>& value) {
    if (tracks.isEmpty()) return {};
    const QString first = value(tracks.first());
    // Composition is only for comparing: "é" as one character equals "e" with a combining accent,
    // and the first track's own spelling is returned.
    const QString composed = first.normalized(QString::NormalizationForm_C);
    for (qsizetype i = 1; i < tracks.size(); ++i)
        if (value(tracks[i]).normalized(QString::NormalizationForm_C) != composed) return {};
    return first;
}

} // namespace

TagEditForm::TagEditForm(QList<LibraryTrack> tracks) : edited(std::move(tracks)) {}

QString TagEditForm::tempoText(std::optional<double> tempo) {
    if (!tempo || !std::isfinite(*tempo)) return {};
    // Adding 0.0 turns a negative zero into plain zero, so "-0" cannot appear.
    if (*tempo == std::round(*tempo)) return QString::number(*tempo + 0.0, 'f', 0);
    return LibraryCells::oneDecimal(*tempo);
}

void TagEditForm::load() {
    values[title] = common(edited, &LibraryTrack::title);
    values[artist] = common(edited, &LibraryTrack::artist);
    values[album] = common(edited, &LibraryTrack::album);
    values[genre] = common(edited, &LibraryTrack::genre);
    values[year] = common(edited, &LibraryTrack::year);
    values[bpm] = common(edited, [](const LibraryTrack& track) { return tempoText(track.bpm()); });
    values[category] = common(edited, &LibraryTrack::category);
    values[notes] = common(edited, &LibraryTrack::notes);
    // The array follows the Field enum, so opened can be indexed by the same field numbers.
    opened = QStringList(values.begin(), values.end());
}

QString TagEditForm::placeholder(int index) const {
    if (edited.size() > 1 && index >= 0 && index < opened.size() && opened[index].isEmpty()) return L("(verschillend)");
    return {};
}

QString TagEditForm::bpmHint() const {
    if (edited.size() == 1)
        if (const std::optional<BPMSource> source = edited.first().bpmSource()) return label(*source);
    return L("bijv. 120");
}

TrackDatabase::TagEdit TagEditForm::makeEdit() const {
    const auto field = [this](Field f) -> std::optional<QString> {
        const QString trimmed = values[size_t(f)].trimmed();
        // An absent value means unchanged, an empty one means cleared. A genre opened as "Jazz"
        // and emptied gives an empty text; one that opened empty because tracks differ, and stays
        // empty, gives no value.
        if (f < opened.size() && trimmed == opened[f]) return std::nullopt;
        return trimmed;
    };
    TrackDatabase::TagEdit edit;
    edit.title = field(title);
    edit.artist = field(artist);
    edit.album = field(album);
    edit.genre = field(genre);
    edit.year = field(year);
    edit.category = field(category);
    edit.bpm = field(bpm);
    edit.notes = field(notes);
    if (edit.category && !edit.category->isEmpty()) CategoryList::add(*edit.category);
    return edit;
}

} // namespace vorn
