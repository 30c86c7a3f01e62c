#include "Library/PlaylistItemFactory.h"

#include "Audio/Engine/AudioFileDecoder.h"
#include "Core/AppLanguage.h"
#include "Core/TextTools.h"
#include "Library/TagReader.h"
#include "Library/TrackDatabase.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <memory>

namespace vorn::PlaylistItemFactory {

namespace {

bool hasAudioExtension(const QString& path) {
    return PlaylistItem::audioExtensions().contains(QFileInfo(path).suffix().toLower());
}

// Hidden entries are skipped; folders reached through a link are not entered, so a
// link back up the tree cannot make the walk endless.
void collectAudioFiles(const QString& folder, QStringList& found) {
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (!entry.isSymLink()) collectAudioFiles(entry.filePath(), found);
        } else if (hasAudioExtension(entry.fileName())) {
            found.append(entry.filePath());
        }
    }
}

template <typename T> std::optional<T> orElse(const std::optional<T>& first, const std::optional<T>& second) {
    return first ? first : second;
}

} // namespace

std::optional<AudioLength> audioLength(const QString& path, FileOrigin origin) {
    // The length is what the program's one decoder delivers from frame 0 to the end,
    // priming and padding removed: the frames a deck plays and the measures count.
    // The decoder refuses what is not a regular file before it opens anything.
    if (path.isEmpty()) return std::nullopt;
    const auto opened = AudioFileDecoder::open(QFile::encodeName(path).toStdString(),
                                               origin == FileOrigin::outside ? AudioFileDecoder::audioDemuxers : nullptr);
    if (!opened.decoder) return std::nullopt;
    const AudioFormat format = opened.decoder->format();
    if (format.sampleRate <= 0) return std::nullopt;
    AudioLength length;
    length.frames = opened.decoder->length();
    length.sampleRate = int(format.sampleRate);
    return length;
}

NameGuess guessFromFileName(const QString& fileName) {
    const QString name = QFileInfo(fileName).completeBaseName();
    const qsizetype separator = name.indexOf(QStringLiteral(" - "));
    if (separator < 0) return {QString(), name};
    return {TextTools::trimBlanksAndTabs(name.left(separator)),
            TextTools::trimBlanksAndTabs(name.mid(separator + 3))};
}

std::optional<PlaylistItem> makeHere(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    const QString path = url.toLocalFile();
    const auto length = audioLength(path);
    if (!length) return std::nullopt;
    const double duration = length->seconds();

    const NameGuess guess = guessFromFileName(path);
    const TagReader::Tags tags = TagReader::read(path);

    PlaylistItem item(url, tags.title.value_or(guess.title), tags.artist.value_or(guess.artist), duration);
    item.album = tags.album;
    item.genre = tags.genre;
    item.year = tags.year;

    TrackDatabase& database = TrackDatabase::shared();
    const auto record = database.record(path, duration);
    if (record && record->edited) {
        // A person or an analysis has worked on this file: their data win, but the
        // length is always the one measured now.
        item.title = record->title.value_or(item.title);
        item.artist = record->artist.value_or(item.artist);
        item.album = orElse(record->album, item.album);
        item.genre = orElse(record->genre, item.genre);
        item.year = orElse(record->year, item.year);
        item.cueIn = std::min(duration, record->cueIn);
        item.cueOut = record->cueOut;
        item.fadeIn = record->fadeIn;
        item.introEnd = record->introEnd;
        item.startNext = record->startNext;
        item.fadeOut = record->fadeOut;
        item.gainDB = record->gainDB;
        item.speed = record->speed;
        item.fadeShape = record->fadeShape ? fadeShapeFromString(*record->fadeShape) : std::nullopt;
    } else {
        database.registerItem(item);
    }
    if (tags.bpm) database.setTagBPM(path, *tags.bpm);
    return item;
}

QFuture<std::optional<PlaylistItem>> make(const QUrl& url) {
    auto promise = std::make_shared<QPromise<std::optional<PlaylistItem>>>();
    QFuture<std::optional<PlaylistItem>> future = promise->future();
    promise->start();
    // A pool of its own: a caller on the global pool may wait for the item without
    // taking the thread the item would be made on.
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("PlaylistItemFactory"));
        return threads;
    }();
    pool->start([promise, url] {
        promise->addResult(makeHere(url));
        promise->finish();
    });
    return future;
}

PlaylistItem stream(const QUrl& url, const QString& title, double minutes) {
    QString name = title;
    if (name.isEmpty()) name = url.host();
    if (name.isEmpty()) name = url.toString();
    const double duration = minutes >= 1 ? minutes * 60 : 60;
    PlaylistItem item(url, name, L("Stream"), duration);
    item.fadeOut = duration - 3;
    return item;
}

QList<QUrl> expandAudioFiles(const QList<QUrl>& urls) {
    QList<QUrl> result;
    for (const QUrl& url : urls) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.isEmpty() && QFileInfo(path).isDir()) {
            QStringList found;
            collectAudioFiles(path, found);
            const QCollator& order = TextTools::standardOrder();
            std::stable_sort(found.begin(), found.end(),
                             [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
            for (const QString& file : found) result.append(QUrl::fromLocalFile(file));
        } else if (hasAudioExtension(url.isLocalFile() ? path : url.path())) {
            result.append(url);
        }
    }
    return result;
}

} // namespace vorn::PlaylistItemFactory
