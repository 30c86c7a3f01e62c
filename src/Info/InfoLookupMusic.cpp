// The music services of the lookup: the MusicBrainz recording and artist searches and the
// store's song search.
#include "Info/InfoLookup.h"

#include "Core/TextTools.h"
#include "Info/InfoPhrases.h"
#include "Info/LooseJson.h"

#include <algorithm>

namespace vorn {

namespace {

using LooseJson::integer;
using LooseJson::object;
using LooseJson::objects;
using LooseJson::string;

// A missing member and an empty one look the same here; code that must tell them apart calls
// string() directly.
QString text(const QJsonObject& from, const char* key) {
    return string(from, QString::fromLatin1(key)).value_or(QString());
}

// The value is escaped before the quotation marks go round it; the other way round, the marks
// themselves would go through the escaping.
QString quoted(const QString& value) { return u'"' + InfoFetcher::escapeQueryValue(value) + u'"'; }

// The credit as MusicBrainz writes it: every name followed by its join phrase.
QString creditKey(const QJsonObject& recording) {
    // Names "A" and "B" with the join phrase " & " after the first give "A & B", which is turned
    // into a key as a whole.
    QString credit;
    for (const QJsonObject& entry : objects(recording, QStringLiteral("artist-credit")).value_or(QList<QJsonObject>{}))
        credit += text(entry, "name") + text(entry, "joinphrase");
    return TextTools::key(credit);
}

} // namespace

// Searches, filters the hits, reads year and album from those left and then asks about the artist
// of the first. The query uses `artist`, while the credits are tested against `mainArtist`. A
// failed search or no match gives nothing; a returned Recording can still lack its line or its
// item.
std::optional<InfoLookup::Recording> InfoLookup::musicBrainz(const QString& artist, const QString& title,
                                                             const QString& mainArtist) {
    const QString query = QStringLiteral("recording:") + quoted(title) + QStringLiteral(" AND artist:") + quoted(artist);
    const std::optional<QJsonObject> response =
        musicBrainzGet(QStringLiteral("recording"), {{QStringLiteral("query"), query}, {QStringLiteral("limit"), QStringLiteral("15")}});
    if (!response) return std::nullopt;
    const auto recordings = objects(*response, QStringLiteral("recordings"));
    if (!recordings) return std::nullopt;

    const QString titleKey = TextTools::key(InfoFetcher::cleanTitle(title));
    const QString artistKey = TextTools::key(mainArtist);
    QList<QJsonObject> matches;
    for (const QJsonObject& recording : *recordings) {
        // A hit without a whole-number score is dropped, as is one below 85; 85 itself passes.
        const std::optional<qint64> score = integer(recording, QStringLiteral("score"));
        if (!score || *score < 85) continue;
        if (TextTools::key(InfoFetcher::cleanTitle(text(recording, "title"))) != titleKey) continue;
        const QString credit = creditKey(recording);
        // Containment counts in both directions: a credit with more names than the main artist
        // passes, and so does one that is only a part of it. A hit without credit names is let
        // through on title and score alone.
        if (!credit.isEmpty() && !credit.contains(artistKey) && !artistKey.contains(credit)) continue;
        matches.append(recording);
    }
    if (matches.isEmpty()) return std::nullopt;

    const InfoPhrases& phrases = InfoPhrases::of(lang);
    QStringList parts;
    QStringList firstDates;
    for (const QJsonObject& match : matches) {
        const QString date = text(match, "first-release-date");
        // A date may be no more than a year; anything shorter cannot supply the four characters
        // taken below.
        if (date.size() >= 4) firstDates << date;
    }
    // Dates written year first sort by time when compared as text, so the smallest string is the
    // earliest. "1976" and "1975-10-31" give 1975.
    if (!firstDates.isEmpty()) parts << phrases.released + std::min_element(firstDates.cbegin(), firstDates.cend())->left(4);

    // Sorts after real release dates, so the first suitable album takes its place.
    QString bestDate = QStringLiteral("9999");
    std::optional<QString> album;
    for (const QJsonObject& match : matches) {
        for (const QJsonObject& release : objects(match, QStringLiteral("releases")).value_or(QList<QJsonObject>{})) {
            const QJsonObject group = object(release, QStringLiteral("release-group")).value_or(QJsonObject());
            // Only plain albums count. MusicBrainz marks compilations, live albums and soundtracks
            // with a secondary type, and the next test drops those.
            if (text(group, "primary-type") != QLatin1String("Album")) continue;
            const QJsonValue secondary = group.value(QStringLiteral("secondary-types"));
            if (secondary.isArray() && !secondary.toArray().isEmpty()) continue;
            const QString date = text(release, "date");
            const std::optional<QString> name = string(release, QStringLiteral("title"));
            // The earliest release across all matches wins. The comparison is strict, so of two
            // with the same date the first one seen stays.
            if (date.isEmpty() || !(date < bestDate) || !name) continue;
            bestDate = date;
            album = name;
        }
    }
    if (album) parts << phrases.album(*album, bestDate.left(4));

    Recording result;
    // The matches keep the service's order, so this is the artist of its first accepted hit. The
    // array is read directly because only its first element matters; objects() would refuse the
    // whole credit over one odd element.
    const QJsonArray credits = matches.first().value(QStringLiteral("artist-credit")).toArray();
    const QJsonObject firstArtist =
        credits.isEmpty() ? QJsonObject() : object(credits.at(0).toObject(), QStringLiteral("artist")).value_or(QJsonObject());
    const QString artistID = text(firstArtist, "id");
    // artistDetails also appends the artist's name to `parts`, so it must run before they are
    // joined. The id is checked first because it becomes part of a request path.
    if (InfoFetcher::isArtistID(artistID)) result.wikidata = artistDetails(artistID, artist, parts);
    if (!parts.isEmpty()) result.line = parts.join(QStringLiteral(" · "));
    return result;
}

// The artist's name with its origin appended to the parts, and the Wikidata item its
// relations name; nothing when MusicBrainz has no answer about the artist.
std::optional<QString> InfoLookup::artistDetails(const QString& artistID, const QString& artist, QStringList& parts) {
    const std::optional<QJsonObject> details =
        musicBrainzGet(QStringLiteral("artist/") + artistID, {{QStringLiteral("inc"), QStringLiteral("url-rels")}});
    // `parts` is still untouched here, so the line then carries no artist name.
    if (!details) return std::nullopt;
    const InfoPhrases& phrases = InfoPhrases::of(lang);
    QString name = string(*details, QStringLiteral("name")).value_or(artist);
    // Without a country, or without a name for it, the bare artist name is appended. With the
    // region "Ireland" in English, a group reads "Name – group from Ireland" and anyone else "Name
    // – from Ireland".
    if (const auto country = string(*details, QStringLiteral("country")))
        if (const auto region = InfoFetcher::regionName(*country, lang)) {
            const bool group = text(*details, "type") == QLatin1String("Group");
            name += QStringLiteral(" – ") + (group ? phrases.groupOrigin : phrases.plainOrigin) + *region;
        }
    parts << name;
    const QStringList items = wikidataRelations(*details);
    return items.isEmpty() ? std::nullopt : std::optional<QString>(items.last());
}

// The well-formed Wikidata items of an artist's relations, in their order.
QStringList InfoLookup::wikidataRelations(const QJsonObject& artist) {
    QStringList items;
    for (const QJsonObject& relation : objects(artist, QStringLiteral("relations")).value_or(QList<QJsonObject>{})) {
        if (text(relation, "type") != QLatin1String("wikidata")) continue;
        const QString resource = text(object(relation, QStringLiteral("url")).value_or(QJsonObject()), "resource");
        // The id is the last non-empty segment: an address ending in "/wiki/Q42" gives "Q42", with
        // or without a slash after it.
        const QStringList pieces = resource.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty() && InfoFetcher::isItemID(pieces.last())) items << pieces.last();
    }
    return items;
}

// Finds the item from the name alone. With no song to check against, it accepts only a single
// clear candidate, then makes a second request for that artist's relations.
std::optional<QString> InfoLookup::musicBrainzArtistWikidata(const QString& artist) {
    const QString wanted = TextTools::key(artist);
    if (wanted.size() < 2) return std::nullopt;
    const std::optional<QJsonObject> response =
        musicBrainzGet(QStringLiteral("artist"), {{QStringLiteral("query"), QStringLiteral("artist:") + quoted(artist)},
                                                  {QStringLiteral("limit"), QStringLiteral("5")}});
    if (!response) return std::nullopt;
    QList<QJsonObject> candidates;
    for (const QJsonObject& candidate : objects(*response, QStringLiteral("artists")).value_or(QList<QJsonObject>{})) {
        const std::optional<qint64> score = integer(candidate, QStringLiteral("score"));
        // The name's key must equal the wanted one; containment is not enough here, unlike in the
        // recording search.
        if (score && *score >= 90 && TextTools::key(text(candidate, "name")) == wanted) candidates.append(candidate);
    }
    // Two artists with the same name key and high scores cannot be told apart, so neither is
    // taken.
    if (candidates.size() != 1) return std::nullopt;
    const QString id = text(candidates.first(), "id");
    if (!InfoFetcher::isArtistID(id)) return std::nullopt;
    const std::optional<QJsonObject> details =
        musicBrainzGet(QStringLiteral("artist/") + id, {{QStringLiteral("inc"), QStringLiteral("url-rels")}});
    const QStringList items = details ? wikidataRelations(*details) : QStringList();
    return items.isEmpty() ? std::nullopt : std::optional<QString>(items.first());
}

// Year, album and genre are each picked separately from the matching tracks, so one line can draw
// on several store entries.
std::optional<QString> InfoLookup::iTunes(const QString& artist, const QString& title) {
    const QUrl url = address(fetcher.hosts().iTunes, QStringLiteral("/search"),
                             {{QStringLiteral("term"), artist + u' ' + title},
                              {QStringLiteral("media"), QStringLiteral("music")},
                              {QStringLiteral("entity"), QStringLiteral("song")},
                              {QStringLiteral("limit"), QStringLiteral("25")}});
    if (!url.isValid()) return std::nullopt;
    // The start slot comes from the store's own pacer, which belongs to the fetcher and not to
    // this one lookup.
    const std::optional<QJsonObject> response = spaced(fetcher.iTunesPacer(), url).json;
    if (!response) return std::nullopt;
    const auto results = objects(*response, QStringLiteral("results"));
    if (!results) return std::nullopt;

    const QString titleKey = TextTools::key(title);
    const QString artistKey = TextTools::key(artist);
    QList<QJsonObject> matches;
    // The title must be equal by key, the artist only contained, so a track credited to the artist
    // together with others still counts.
    for (const QJsonObject& result : *results)
        if (TextTools::key(InfoFetcher::cleanTitle(text(result, "trackName"))) == titleKey &&
            TextTools::key(text(result, "artistName")).contains(artistKey))
            matches.append(result);
    if (matches.isEmpty()) return std::nullopt;

    // The dated entries are sorted apart from `matches`, which keeps the service's order for the
    // genre below.
    QList<QPair<QString, QJsonObject>> dated;
    for (const QJsonObject& match : matches)
        if (const QString date = text(match, "releaseDate"); date.size() >= 4) dated.append({date, match});
    // Stable, so entries with the same date stay in the service's order.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const QString variousKey = TextTools::key(QStringLiteral("Various Artists"));
    // Picks the earliest entry whose collection is not credited to various artists and whose name
    // holds no compilation word. The name is lower-cased first, so the words have to be in lower
    // case.
    const auto chosen = std::find_if(dated.cbegin(), dated.cend(), [&](const auto& entry) {
        if (TextTools::key(text(entry.second, "collectionArtistName")) == variousKey) return false;
        const QString collection = text(entry.second, "collectionName").toLower();
        return std::none_of(InfoFetcher::compilationWords().cbegin(), InfoFetcher::compilationWords().cend(),
                            [&](const QString& word) { return collection.contains(word); });
    });

    const InfoPhrases& phrases = InfoPhrases::of(lang);
    QStringList parts;
    // The year comes from the earliest dated match, even one whose collection was passed over.
    // With a compilation of 1984 and an album of 1986, the line says released in 1984 and puts
    // 1986 with the album.
    if (!dated.isEmpty()) parts << phrases.released + dated.first().first.left(4);
    if (chosen != dated.cend())
        if (const auto collection = string(chosen->second, QStringLiteral("collectionName")))
            parts << phrases.album(InfoFetcher::cleanTitle(*collection), chosen->first.left(4));
    if (const auto genre = string(matches.first(), QStringLiteral("primaryGenreName"))) parts << phrases.genre + *genre;
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

} // namespace vorn
