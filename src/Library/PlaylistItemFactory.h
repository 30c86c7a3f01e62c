#pragma once

#include "Core/PlaylistItem.h"

#include <QFuture>
#include <QList>
#include <QUrl>
#include <optional>

namespace vorn::PlaylistItemFactory {

// The item for one audio file: its measured length, its tags and what the track
// database keeps for it; a new file is registered there. Runs on a thread pool of
// its own, never on the caller's thread; the future holds nothing when the file
// cannot be opened as audio. Safe to call many times in parallel. Must not be awaited
// on the track database's queue (the record lookup waits on that queue).
QFuture<std::optional<PlaylistItem>> make(const QUrl& url);

// The same work on the calling thread, for callers already on a background thread
// (imports, analyses). Never call it on the main thread or the database queue.
std::optional<PlaylistItem> makeHere(const QUrl& url);

// An item for an internet stream address, planned to play for the given minutes.
PlaylistItem stream(const QUrl& url, const QString& title, double minutes);

// The audio files among dropped or chosen files and folders, folders expanded in
// the file browser's order.
QList<QUrl> expandAudioFiles(const QList<QUrl>& urls);

// The length of an audio file in the frames the program's decoder delivers.
struct AudioLength {
    qint64 frames = 0;
    int sampleRate = 0;
    double seconds() const { return sampleRate > 0 ? double(frames) / sampleRate : 0; }
};
// Nothing when the file cannot be opened and decoded as audio. Local files only. A file
// from outside (a download) is read only by the demuxers of the files the program plays.
enum class FileOrigin { own, outside };
std::optional<AudioLength> audioLength(const QString& path, FileOrigin origin = FileOrigin::own);

// Artist and title guessed from a file name ("Artist - Title.mp3").
struct NameGuess {
    QString artist;
    QString title;
};
NameGuess guessFromFileName(const QString& fileName);

} // namespace vorn::PlaylistItemFactory
