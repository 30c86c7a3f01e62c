#pragma once

#include "Library/LibraryTrack.h"
#include "Library/TrackDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace vorn {

// What the batch tag editor works out, apart from its dialog: the eight fields opened on the
// tracks' common values, the prompts, and the edit of only what the user changed. A field
// whose tracks disagree opens empty; left empty it keeps every track's own value.
class TagEditForm {
public:
    enum Field { title, artist, album, genre, year, bpm, category, notes };
    static constexpr int fieldCount = 8;

    explicit TagEditForm(QList<LibraryTrack> tracks);

    // Fills the fields and `original` from the tracks.
    void load();

    QString& operator[](Field field) { return values[size_t(field)]; }
    const QString& operator[](Field field) const { return values[size_t(field)]; }
    const QStringList& original() const { return opened; }
    const QList<LibraryTrack>& tracks() const { return edited; }

    QString placeholder(int index) const;
    QString bpmHint() const;
    // The changed fields, trimmed; a new category name joins the stored list first.
    TrackDatabase::TagEdit makeEdit() const;

    // A tempo as the field shows it: "128" for a whole number, else "127,5"; empty without one.
    static QString tempoText(std::optional<double> tempo);

private:
    QList<LibraryTrack> edited;
    std::array<QString, fieldCount> values;
    QStringList opened;
};

} // namespace vorn
