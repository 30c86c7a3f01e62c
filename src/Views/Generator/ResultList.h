#pragma once

#include "Scheduling/PlaylistGenerator.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

namespace vorn {

class Station;

// The preview of a generated block: its warnings, a summary line and the entries in one
// section per generated hour, each entry at its wall-clock start.
class ResultList : public QWidget {
    Q_OBJECT
public:
    ResultList(const GeneratorResult& result, const QDateTime& start, QWidget* parent = nullptr);

    // "15 items · 58:42"
    static QString summary(const GeneratorResult& result);
    // The distinct hours of the entries, ascending.
    static QList<int> hours(const GeneratorResult& result);
    // "Uur 1 · vanaf 14:00 · 59:12": the hour counted from 1, the first entry's start and
    // the sum of its tracks' lengths.
    static QString hourTitle(const GeneratorResult& result, const QDateTime& start, int hour);
    static QString entryTime(const GeneratedEntry& entry, const QDateTime& start);
    // Appends the entries' files to the playlist and gives the line that says so; the station
    // expands folders and leaves out what is no audio file as it makes the items.
    static QString putInPlaylist(Station& station, const GeneratorResult& result);
};

} // namespace vorn
