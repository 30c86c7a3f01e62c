#pragma once

// Small libraries built in code for the playlist generator and the week plan.
#include "Library/LibraryTrack.h"
#include "Scheduling/ProgramClock.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vorn::test {

struct SongSpec {
    QString name;
    QString artist;
    QString genre = QStringLiteral("Pop");
    QString year = QStringLiteral("1985");
    double duration = 200;
    std::optional<double> bpm;
    std::optional<double> lastPlayed; // seconds since 1970
    QString category;
    bool missing = false;
};

inline LibraryTrack track(const SongSpec& spec) {
    LibraryTrack t;
    t.setPath(QStringLiteral("/muziek/") + spec.name + QStringLiteral(".mp3"));
    t.setTitle(spec.name);
    t.setArtist(spec.artist.isEmpty() ? QStringLiteral("Artiest ") + spec.name : spec.artist);
    t.setGenre(spec.genre);
    t.setYear(spec.year);
    t.setDuration(spec.duration);
    t.setBPM(spec.bpm);
    t.setLastPlayed(spec.lastPlayed);
    t.setCategory(spec.category);
    t.setMissing(spec.missing);
    return t;
}

inline LibraryTrack jingle(const QString& name, const QString& category = QStringLiteral("Jingle"),
                           double duration = 10) {
    SongSpec spec{name};
    spec.category = category;
    spec.duration = duration;
    spec.genre.clear();
    return track(spec);
}

inline ClockSlot musicSlot(int count = 1, QStringList genres = {}) {
    ClockSlot slot;
    slot.count = count;
    slot.genres = std::move(genres);
    return slot;
}

inline ClockSlot categorySlot(const QString& category = QStringLiteral("Jingle"), int count = 1) {
    ClockSlot slot;
    slot.kind = ClockSlot::Kind::category;
    slot.category = category;
    slot.count = count;
    return slot;
}

inline ProgramClock clockOf(QList<ClockSlot> rules, const QString& name = QStringLiteral("Klok")) {
    ProgramClock clock;
    clock.name = name;
    clock.clockSlots = std::move(rules);
    return clock;
}

} // namespace vorn::test
