#pragma once

#include "Info/RequestPacer.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vorn {

// Looks up the background of one track (artist and song facts, an encyclopaedia summary)
// at four public web services: MusicBrainz, the iTunes search service, Wikidata and
// Wikipedia. Each lookup is one job on a few worker threads of the fetcher's own, each
// thread with its own network access; a library batch and the playing item's lookup run
// side by side and share the request spacing of the services. Results reach the main
// thread. The pipeline itself is InfoLookup.
class InfoFetcher {
public:
    struct Result {
        enum class Kind { found, nothingFound, networkFailure };
        Kind kind = Kind::nothingFound;
        QString text; // the assembled text; only for found, never empty then
        QString lang; // the information language the lookup ran in: "nl", "en" or "de"
        bool operator==(const Result&) const = default;
    };

    struct Page {
        QString lang;
        QString title;
        bool operator==(const Page&) const = default;
    };

    // What the artist's Wikidata item says.
    struct Facts {
        std::optional<QString> name;
        QStringList lines;
        std::optional<Page> page;
    };

    // The base addresses of the four services. Each can be replaced for tests through the
    // environment: VORN_INFO_MUSICBRAINZ, VORN_INFO_ITUNES, VORN_INFO_WIKIDATA (base
    // addresses) and VORN_INFO_WIKIPEDIA (a pattern with "{lang}" for the language code).
    // A replacement counts only when it is https, or plain http to this machine.
    struct Hosts {
        QUrl musicBrainz;
        QUrl iTunes;
        QUrl wikidata;
        QString wikipedia; // with "{lang}"
        static Hosts standard();
        static Hosts fromEnvironment();
        QUrl wikipediaFor(const QString& lang) const;
    };

    struct Options {
        Hosts hosts = Hosts::fromEnvironment();
        // Returns once Clock::elapsed() has reached the given time (or the fetcher stops).
        // Empty: sleeps. Tests on a manual clock move that clock on instead.
        std::function<void(double until)> waitUntil;
        int workers = 3;
    };

    static constexpr double musicBrainzInterval = 1.1;
    static constexpr double iTunesInterval = 3.0;
    static constexpr double busyRetryDelay = 2.0; // before the one retry after a 503
    static constexpr int timeoutMilliseconds = 10000;
    static constexpr qint64 maximumBody = 16 * 1024 * 1024; // larger answers are dropped

    static InfoFetcher& shared();
    InfoFetcher();
    explicit InfoFetcher(Options options);
    ~InfoFetcher();
    InfoFetcher(const InfoFetcher&) = delete;
    InfoFetcher& operator=(const InfoFetcher&) = delete;

    // Starts one lookup of the track's artist and title as they stand, in the given
    // information language; `done` runs on the main thread with the result. Any thread.
    void lookup(const QString& artist, const QString& title, const QString& lang,
                std::function<void(Result)> done);
    // Ends the requests under way and drops the lookups still waiting; their `done` never
    // runs. Also done at the end of the program.
    void stop();

    // What the lookups share.
    const QString& userAgent() const { return agent; }
    const Hosts& hosts() const { return serviceHosts; }
    RequestPacer& musicBrainzPacer() { return musicBrainzSlots; }
    RequestPacer& iTunesPacer() { return iTunesSlots; }
    void waitUntil(double until);
    bool stopping() const { return stopRequested.load(); }

    // The texts of the pipeline, pure functions.
    static QString cleanTitle(const QString& title);
    static QString mainArtist(const QString& artist);
    // A Wikidata time ("+1950-03-12T00:00:00Z") at a precision (11 day, 10 month, 9 year).
    static std::optional<QString> formatDate(const QString& time, int precision, const QString& lang);
    // At most `max` user-perceived characters, ended at a sentence where one ends inside.
    static QString shorten(const QString& text, int max);
    static QStringList wikiLangs(const QString& lang);
    static std::optional<QString> label(const std::optional<QJsonObject>& labels, const QString& lang);
    // A region's name by its two-letter code in the information language.
    static std::optional<QString> regionName(const QString& code, const QString& lang);
    // A text as it goes between double quotes in a MusicBrainz query.
    static QString escapeQueryValue(const QString& text);
    // Identifiers from answers enter request paths only in these forms.
    static bool isArtistID(const QString& text); // a UUID, 8-4-4-4-12 hex digits
    static bool isItemID(const QString& text);   // "Q" and digits
    static const QStringList& versionWords();
    static const QStringList& compilationWords();

private:
    struct Workers;
    void work(QNetworkAccessManager& network);

    const Hosts serviceHosts;
    const std::function<void(double)> waiter;
    const QString agent;
    RequestPacer musicBrainzSlots{musicBrainzInterval};
    RequestPacer iTunesSlots{iTunesInterval};
    std::atomic<bool> stopRequested{false};
    std::unique_ptr<Workers> workers;
};

} // namespace vorn
