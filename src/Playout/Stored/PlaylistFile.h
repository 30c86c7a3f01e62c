#pragma once

#include "Core/PlaylistItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace vorn::PlaylistFile {

// The program's own playlist file: a JSON array of items in their stored form.
inline const QString ownExtension = QStringLiteral("vornlist");

// Whether a list is read as m3u (extension "m3u" or "m3u8" in any case) rather
// than as the program's own JSON list.
bool isM3U(const QUrl& url);

// The own list, pretty-printed with sorted keys; every item as "pending", whatever
// its status in the running playlist.
QByteArray encode(const QList<PlaylistItem>& items);
// Every item of an own list, each with a new id and status pending; nothing when
// the text is no JSON array or any element is no readable item.
std::optional<QList<PlaylistItem>> decode(const QByteArray& bytes);

// What an m3u list names: stream addresses with the title of the #EXTINF line
// before them, and the files, each in list order.
struct StreamEntry {
    QUrl url;
    QString title;
};
struct M3UList {
    QList<StreamEntry> streams;
    QList<QUrl> files;
};
// Nothing when the bytes are not valid UTF-8. Relative lines are taken from
// `folder`, the folder that holds the list.
std::optional<M3UList> readM3U(const QByteArray& bytes, const QString& folder);
// The text of strict UTF-8 bytes with a leading byte order mark removed; nothing
// for any invalid or unfinished sequence (no silent repair).
std::optional<QString> strictUTF8(const QByteArray& bytes);
// The lines of a text, split at every line break the list format knows (LF, VT,
// FF, CR, CR LF, NEL, U+2028, U+2029), trimmed, the empty ones dropped.
QStringList lines(const QString& text);
bool isLineBreak(char16_t c);

// One entry of an exported m3u8 list.
struct M3UEntry {
    double duration = 0; // seconds, written rounded to whole seconds
    QString artist;
    QString title;
    QString path;
};
// "#EXTM3U", then "#EXTINF:<seconds>,<artist> - <title>" and the path per entry, every
// line ended by a line feed, UTF-8 without a byte order mark. A line break in an artist
// or title is written as a blank, so no tag adds a line; an entry whose path holds one
// is left out, since no reader could find its file.
QByteArray encodeM3U8(const QList<M3UEntry>& entries);

// The whole content of a regular file; nothing for a missing or unreadable file and
// for anything that is no regular file (a FIFO or a device would never end).
std::optional<QByteArray> readRegularFile(const QString& path);
// Writes through a temporary file that then replaces `path`, so an interrupted
// write leaves the earlier file whole. False when anything failed; `reason` then says what.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

} // namespace vorn::PlaylistFile
