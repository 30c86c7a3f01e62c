/*
 * Converts playlists between bytes and items, and moves such bytes to and from disk. The program's
 * own JSON list goes through encode and decode. An m3u text is read by readM3U, which has
 * strictUTF8 check the encoding and lines cut the text, and is produced by encodeM3U8. Both m3u
 * directions rely on isLineBreak for what ends a line. The functions share no changing state: a
 * failed read comes back as an empty optional, a failed write as false.
 */
#include "Playout/Stored/PlaylistFile.h"

#include "Playout/Stored/SortedJson.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::PlaylistFile {

// Only the part after the last dot counts, in any case: "/lists/night.v2.M3U8" gives "m3u8".
bool isM3U(const QUrl& url) {
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    return suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8");
}

QByteArray encode(const QList<PlaylistItem>& items) {
    QJsonArray array;
    // Each item is a copy, so resetting its status leaves the caller's list as it was.
    for (PlaylistItem item : items) {
        item.status = PlaylistItem::Status::pending;
        array.append(item.toJson());
    }
    return SortedJson::write(array);
}

// All or nothing: one bad element refuses the whole list, while an empty array gives an empty list
// and not a failure.
std::optional<QList<PlaylistItem>> decode(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(SortedJson::withoutBOM(bytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<PlaylistItem> items;
    const QJsonArray array = document.array();
    items.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject()) return std::nullopt;
        auto item = PlaylistItem::fromJson(element.toObject());
        if (!item) return std::nullopt;
        // The stored id is dropped, so items loaded twice from one file can still be told apart.
        item->id = QUuid::createUuid();
        item->status = PlaylistItem::Status::pending;
        items.append(std::move(*item));
    }
    return items;
}

std::optional<QString> strictUTF8(const QByteArray& bytes) {
    // Stateless: a sequence cut off at the end counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

bool isLineBreak(char16_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

QByteArray encodeM3U8(const QList<M3UEntry>& entries) {
    const auto hasBreak = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return isLineBreak(c.unicode()); });
    };
    const auto oneLine = [](QString text) {
        for (QChar& c : text)
            if (isLineBreak(c.unicode())) c = QLatin1Char(' ');
        return text;
    };
    QByteArray out = "#EXTM3U\n";
    for (const M3UEntry& entry : entries) {
        if (hasBreak(entry.path)) continue;
        // llround has no defined result for infinity or NaN, so these become 0. Halves round away
        // from zero: 215.5 gives 216.
        const long long seconds = std::isfinite(entry.duration) ? std::llround(entry.duration) : 0;
        out += "#EXTINF:" + QByteArray::number(seconds) + ',' +
               (oneLine(entry.artist) + QStringLiteral(" - ") + oneLine(entry.title)).toUtf8() + '\n';
        out += entry.path.toUtf8() + '\n';
    }
    return out;
}

QStringList lines(const QString& text) {
    QStringList result;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        const QString line = text.mid(start, end - start).trimmed();
        if (!line.isEmpty()) result.append(line);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isLineBreak(c)) continue;
        take(i);
        // CR LF is one break. In "a\r\nb" the CR at 1 takes "a", i moves on to the LF at 2, and
        // the next line starts at 3.
        if (c == 0x0D && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    // The text after the last break: a list without a final line feed would otherwise lose its
    // last entry.
    take(text.size());
    return result;
}

// Keeps one pending title: an #EXTINF line sets it and the next entry line uses it up.
// "#EXTINF:215,Artist - Song" before an http address gives a stream titled "Artist - Song".
std::optional<M3UList> readM3U(const QByteArray& bytes, const QString& folder) {
    const auto text = strictUTF8(bytes);
    if (!text) return std::nullopt;
    static const QString extinf = QStringLiteral("#EXTINF:");
    M3UList list;
    QString title;
    for (const QString& line : lines(*text)) {
        if (line.startsWith(extinf)) {
            // The first comma ends the duration, so further commas stay part of the title.
            const qsizetype comma = line.indexOf(QLatin1Char(','));
            if (comma >= 0) title = line.mid(comma + 1);
            continue;
        }
        if (line.startsWith(QLatin1Char('#'))) continue; // a comment keeps the pending title
        const QString lower = line.toLower();
        // The scheme is matched in lower case, but the address is built from the line as written,
        // because its path may be case-sensitive.
        if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
            const QUrl url(line, QUrl::StrictMode);
            if (url.isValid()) list.streams.append({url, title});
            // Cleared even when the address was refused, so its title cannot pass to the next
            // stream.
            title.clear();
            continue;
        }
        // A file is listed without its title, which must not stick to a later stream.
        title.clear();
        if (line.startsWith(QLatin1String("file://"))) {
            const QUrl url(line, QUrl::StrictMode);
            if (url.isValid()) list.files.append(url);
        } else if (line.startsWith(QLatin1Char('/'))) {
            // Taken as a plain path, so a '%' or '#' in a file name is not read as URL syntax.
            list.files.append(QUrl::fromLocalFile(line));
        } else {
            // Taken as written: "..", backslashes and doubled separators stay in the path.
            list.files.append(QUrl::fromLocalFile(folder + QLatin1Char('/') + line));
        }
    }
    return list;
}

std::optional<QByteArray> readRegularFile(const QString& path) {
    // Opened without blocking, so a FIFO in the file's place cannot hold the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // Checked on the open descriptor, so the file tested is the file read even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    // Only a size hint: the loop reads until the end, so a file that grew or shrank still works.
    bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data came; this is no error, so it is tried
            // again.
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* reason) {
    QSaveFile file(path);
    // Must run while the file still holds the error in question, as later calls can replace it.
    const auto failed = [&] {
        if (reason) *reason = file.errorString();
        return false;
    };
    // No direct-write fallback: writing into the target itself is what would leave
    // a half-written file behind.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return failed();
    // The flush reports a full disk that a buffered small write hides: the commit's own
    // close would then replace the earlier file with an empty one and report success.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        failed(); // before the cancel puts its own error in place
        file.cancelWriting();
        // After a cancel, commit discards the temporary file and leaves the target untouched.
        file.commit();
        return false;
    }
    return file.commit() || failed();
}

} // namespace vorn::PlaylistFile
