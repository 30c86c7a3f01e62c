#pragma once

#include "Info/InfoFetcher.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace vorn {

// One run of the lookup pipeline on a worker thread of the fetcher: the information
// language read once when the lookup started (every text of the run is in it, and the
// result carries it), its own failure flag, and the worker's network access. Requests
// block the worker until answered.
class InfoLookup {
public:
    using Query = QList<QPair<QString, QString>>;

    // A recording search's outcome: the summary line of the recording, its album and its
    // artist, and the artist's Wikidata item.
    struct Recording {
        std::optional<QString> line;
        std::optional<QString> wikidata;
    };
    struct Song {
        QString text;
        QString lang;
    };

    InfoLookup(InfoFetcher& fetcher, QNetworkAccessManager& network, QString lang);

    InfoFetcher::Result lookup(const QString& artist, const QString& title);
    bool networkFailed() const { return failed; }

    // The steps (InfoLookupMusic.cpp: the music services; InfoLookupEncyclopaedia.cpp).
    std::optional<QJsonObject> getJSON(const QUrl& url);
    std::optional<QJsonObject> musicBrainzGet(const QString& path, const Query& query);
    std::optional<Recording> musicBrainz(const QString& artist, const QString& title, const QString& mainArtist);
    std::optional<QString> musicBrainzArtistWikidata(const QString& artist);
    std::optional<QString> iTunes(const QString& artist, const QString& title);
    std::optional<InfoFetcher::Facts> wikidata(const QString& item);
    QHash<QString, QString> labelsFor(const QStringList& items);
    std::optional<Song> wikipediaSong(const QString& artist, const QString& title);
    std::optional<QString> searchPage(const QString& lang, const QString& query, const QString& mustContain);
    std::optional<QString> summary(const QString& lang, const QString& page);

    // The base address with the path appended and the query items, each key and value
    // percent-encoded whole; an invalid address when it cannot be formed.
    static QUrl address(const QUrl& base, const QString& encodedPath, const Query& query = {});

private:
    struct Response {
        std::optional<QJsonObject> json;
        int status = 0; // 0: no HTTP answer
    };
    Response request(const QUrl& url);
    Response spaced(RequestPacer& pacer, const QUrl& url, double atLeast = 0);
    std::optional<QString> artistDetails(const QString& artistID, const QString& artist, QStringList& parts);
    static QStringList wikidataRelations(const QJsonObject& artist);
    QString factBlock(const InfoFetcher::Facts& facts, const QString& mainArtist) const;

    InfoFetcher& fetcher;
    QNetworkAccessManager& network;
    const QString lang;
    bool failed = false;
};

} // namespace vorn
