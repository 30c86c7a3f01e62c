// The encyclopaedia steps of the lookup: the artist's Wikidata item with the labels of
// what it refers to, the search for the song's Wikipedia article and page summaries.
#include "Info/InfoLookup.h"

#include "Core/TextTools.h"
#include "Info/InfoPhrases.h"
#include "Info/LooseJson.h"

#include <QSet>
#include <algorithm>

namespace vorn {

namespace {

using LooseJson::integer;
using LooseJson::object;
using LooseJson::objects;
using LooseJson::string;

// labelsFor asks for at most this many items per request, so 120 ids would go out as 50, 50 and
// 20. wikidata collects at most 1+1+1+6+3+3+5+3 = 23 ids, which fits in one request.
constexpr qsizetype labelBatch = 50;
constexpr int summaryLength = 420;

// The statements of one property of an item: deprecated ones dropped, preferred ones first.
class Claims {
public:
    explicit Claims(QJsonObject claims) : claims(std::move(claims)) {}

    // Ranks are gathered in two lists and then joined, so the service's order survives within
    // each. Normal, preferred, deprecated, normal gives the preferred statement and then the two
    // normal ones. A property that is missing, or whose array holds anything but objects, gives an
    // empty list.
    QList<QJsonObject> statements(const char* property) const {
        QList<QJsonObject> preferred;
        QList<QJsonObject> others;
        for (const QJsonObject& statement :
             objects(claims, QString::fromLatin1(property)).value_or(QList<QJsonObject>{})) {
            // A statement without a readable rank is kept among the others.
            const QString rank = string(statement, QStringLiteral("rank")).value_or(QString());
            if (rank == QLatin1String("deprecated")) continue;
            (rank == QLatin1String("preferred") ? preferred : others).append(statement);
        }
        return preferred + others;
    }

    // Walks mainsnak, datavalue and value, with an empty object in place of a missing step. The
    // result is then an undefined value whose toObject() is empty, so callers need no check of
    // their own.
    static QJsonValue value(const QJsonObject& statement) {
        const QJsonObject snak = object(statement, QStringLiteral("mainsnak")).value_or(QJsonObject());
        return object(snak, QStringLiteral("datavalue")).value_or(QJsonObject()).value(QStringLiteral("value"));
    }

    // The items a property names, without repeats, at most `max`; only well-formed ones.
    QStringList items(const char* property, qsizetype max) const {
        QStringList found;
        for (const QJsonObject& statement : statements(property)) {
            // The limit counts accepted ids, not statements: malformed and repeated ones use up no
            // place. With a limit of 1 a preferred statement wins, because it comes first.
            if (found.size() >= max) break;
            const QString id = string(value(statement).toObject(), QStringLiteral("id")).value_or(QString());
            if (InfoFetcher::isItemID(id) && !found.contains(id)) found << id;
        }
        return found;
    }

    // Looks at the first statement only, which is a preferred one where there is one. If that has
    // no text, later statements are not tried.
    std::optional<QString> text(const char* property) const {
        const QList<QJsonObject> list = statements(property);
        if (list.isEmpty()) return std::nullopt;
        return string(value(list.first()).toObject(), QStringLiteral("text"));
    }

    std::optional<QString> date(const char* property, const QString& lang) const {
        const QList<QJsonObject> list = statements(property);
        if (list.isEmpty()) return std::nullopt;
        const QJsonObject time = value(list.first()).toObject();
        const std::optional<QString> stamp = string(time, QStringLiteral("time"));
        if (!stamp) return std::nullopt;
        // A missing precision is taken as 9. The clamp works on the 64-bit value before it is
        // narrowed to int, so a huge number becomes 99 instead of wrapping round to another
        // precision.
        const qint64 precision = integer(time, QStringLiteral("precision")).value_or(9);
        return InfoFetcher::formatDate(*stamp, int(std::clamp<qint64>(precision, -1, 99)), lang);
    }

private:
    QJsonObject claims;
};

QString joined(const QStringList& names) { return names.join(QStringLiteral(", ")); }

} // namespace

// Fetches the item, collects the ids its statements refer to, gets their labels together and then
// writes the fact lines in a fixed order. A malformed id, a failed request or an answer without
// the entity gives nothing. A missing statement, label or article only leaves out its own line or
// page.
std::optional<InfoFetcher::Facts> InfoLookup::wikidata(const QString& item) {
    if (!InfoFetcher::isItemID(item)) return std::nullopt;
    const QUrl url =
        address(fetcher.hosts().wikidata, QStringLiteral("/wiki/Special:EntityData/") + item + QStringLiteral(".json"));
    const std::optional<QJsonObject> response = url.isValid() ? getJSON(url) : std::nullopt;
    if (!response) return std::nullopt;
    const auto entities = object(*response, QStringLiteral("entities"));
    // The entity is read under the id that was asked for; an answer that files it under another id
    // counts as none.
    const auto entity = entities ? object(*entities, item) : std::nullopt;
    if (!entity) return std::nullopt;

    const Claims claims(object(*entity, QStringLiteral("claims")).value_or(QJsonObject()));
    struct Listed {
        const char* property;
        qsizetype max;
    };
    // Each property with the most items taken from it. This order only sets the order of the ids
    // in the label request; the order of the lines is decided further down.
    static constexpr Listed listed[] = {{"P19", 1},  {"P20", 1},  {"P740", 1}, {"P527", 6},
                                        {"P463", 3}, {"P264", 3}, {"P166", 5}, {"P136", 3}};
    QHash<QString, QStringList> itemsOf;
    QStringList all;
    for (const Listed& entry : listed) {
        const QStringList items = claims.items(entry.property, entry.max);
        itemsOf.insert(QString::fromLatin1(entry.property), items);
        // Several properties can name the same item, such as one town for birth and death; its
        // label is asked for once.
        for (const QString& id : items)
            if (!all.contains(id)) all << id;
    }
    const QHash<QString, QString> labels = labelsFor(all);
    // An id without a label is left out rather than shown bare, so the list can be shorter than
    // the limit above, or empty.
    const auto list = [&](const char* property) {
        QStringList names;
        for (const QString& id : itemsOf.value(QString::fromLatin1(property)))
            if (labels.contains(id)) names << labels.value(id);
        return names;
    };
    // Without a labelled place the date stands alone. The word "in" reads the same in Dutch,
    // English and German, so it needs no phrase of its own.
    const auto withPlace = [&](const QString& date, const char* place) {
        const QStringList places = list(place);
        return places.isEmpty() ? date : date + QStringLiteral(" in ") + joined(places);
    };

    const InfoPhrases& phrases = InfoPhrases::of(lang);
    InfoFetcher::Facts facts;
    facts.name = InfoFetcher::label(object(*entity, QStringLiteral("labels")), lang);
    if (const auto name = claims.text("P1477")) facts.lines << phrases.birthName + *name;
    if (const auto date = claims.date("P569", lang)) facts.lines << phrases.born + withPlace(*date, "P19");
    if (const auto date = claims.date("P570", lang)) facts.lines << phrases.died + withPlace(*date, "P20");
    if (const auto date = claims.date("P571", lang)) facts.lines << phrases.formed + withPlace(*date, "P740");
    if (const auto date = claims.date("P576", lang)) facts.lines << phrases.disbanded + *date;
    // The pointers stay valid because InfoPhrases::of returns a static object. A property used
    // here must also stand in `listed`, or itemsOf has no entry for it and its line never appears.
    const std::pair<const char*, const QString*> lists[] = {{"P527", &phrases.members},
                                                            {"P463", &phrases.memberOf},
                                                            {"P136", &phrases.factGenre},
                                                            {"P264", &phrases.recordLabel},
                                                            {"P166", &phrases.awards}};
    for (const auto& [property, prefix] : lists)
        if (const QStringList names = list(property); !names.isEmpty()) facts.lines << *prefix + joined(names);

    const QJsonObject sitelinks = object(*entity, QStringLiteral("sitelinks")).value_or(QJsonObject());
    // The first language in the order of wikiLangs that has an article title wins. Sitelinks are
    // keyed by code plus "wiki", so "de" reads "dewiki".
    for (const QString& code : InfoFetcher::wikiLangs(lang)) {
        const auto link = object(sitelinks, code + QStringLiteral("wiki"));
        const auto title = link ? string(*link, QStringLiteral("title")) : std::nullopt;
        if (title) {
            facts.page = InfoFetcher::Page{code, *title};
            break;
        }
    }
    return facts;
}

// An id without a usable label is simply absent from the map, so callers test with contains().
QHash<QString, QString> InfoLookup::labelsFor(const QStringList& items) {
    QHash<QString, QString> labels;
    QStringList wellFormed;
    for (const QString& id : items)
        if (InfoFetcher::isItemID(id)) wellFormed << id;
    const QStringList languages = InfoFetcher::wikiLangs(lang);
    for (qsizetype start = 0; start < wellFormed.size(); start += labelBatch) {
        const QUrl url = address(fetcher.hosts().wikidata, QStringLiteral("/w/api.php"),
                                 {{QStringLiteral("action"), QStringLiteral("wbgetentities")},
                                  {QStringLiteral("ids"), wellFormed.mid(start, labelBatch).join(u'|')},
                                  {QStringLiteral("props"), QStringLiteral("labels")},
                                  {QStringLiteral("languages"), languages.join(u'|')},
                                  {QStringLiteral("format"), QStringLiteral("json")}});
        const std::optional<QJsonObject> response = url.isValid() ? getJSON(url) : std::nullopt;
        // A failed batch loses only its own labels; the next ones are still asked for.
        if (!response) continue;
        const QJsonObject entities = object(*response, QStringLiteral("entities")).value_or(QJsonObject());
        for (auto entity = entities.constBegin(); entity != entities.constEnd(); ++entity) {
            if (!entity.value().isObject()) continue;
            if (const auto label = InfoFetcher::label(object(entity.value().toObject(), QStringLiteral("labels")), lang))
                labels.insert(entity.key(), *label);
        }
    }
    return labels;
}

// Tries the languages in turn with two checks: the page title must contain the song's key, and the
// summary must name the artist. A page that fails the second check moves the search on to the next
// language, not to the next hit.
std::optional<InfoLookup::Song> InfoLookup::wikipediaSong(const QString& artist, const QString& title) {
    const QString artistKey = TextTools::key(artist);
    const QString titleKey = TextTools::key(title);
    // Page titles are matched by containment, and a key of one or two characters turns up in too
    // many of them. Such songs are given up before any request.
    if (titleKey.size() <= 2) return std::nullopt;
    for (const QString& code : InfoFetcher::wikiLangs(lang)) {
        // The search word follows the wiki being searched, not the language of the lookup: for
        // "de" the query ends in "Lied".
        const QString word = InfoPhrases::of(code).songWord;
        const std::optional<QString> page = searchPage(code, title + u' ' + artist + u' ' + word, titleKey);
        if (!page) continue;
        const std::optional<QString> text = summary(code, *page);
        // The code is returned with the text because it can differ from the language of the
        // lookup.
        if (text && TextTools::key(*text).contains(artistKey)) return Song{*text, code};
    }
    return std::nullopt;
}

// Returns the first of at most five hits, in the service's order, whose title key contains
// `mustContain`. That argument must itself be a result of TextTools::key, since it is compared
// with one.
std::optional<QString> InfoLookup::searchPage(const QString& code, const QString& query, const QString& mustContain) {
    const QUrl url = address(fetcher.hosts().wikipediaFor(code), QStringLiteral("/w/api.php"),
                             {{QStringLiteral("action"), QStringLiteral("query")},
                              {QStringLiteral("list"), QStringLiteral("search")},
                              {QStringLiteral("srsearch"), query},
                              {QStringLiteral("srlimit"), QStringLiteral("5")},
                              {QStringLiteral("format"), QStringLiteral("json")}});
    const std::optional<QJsonObject> response = url.isValid() ? getJSON(url) : std::nullopt;
    if (!response) return std::nullopt;
    const QJsonObject result = object(*response, QStringLiteral("query")).value_or(QJsonObject());
    for (const QJsonObject& hit : objects(result, QStringLiteral("search")).value_or(QList<QJsonObject>{}))
        if (const auto title = string(hit, QStringLiteral("title")); title && TextTools::key(*title).contains(mustContain))
            return title;
    return std::nullopt;
}

// Gives nothing for a failed request, a disambiguation page or an empty extract, so wikipediaSong
// can move on to the next language.
std::optional<QString> InfoLookup::summary(const QString& code, const QString& page) {
    // A page title is one path segment: all but the unreserved characters and the
    // path's own sub-delimiters are percent-encoded, so "/", "?" and "#" stay inside it.
    QString title = page;
    // This has to precede the encoding, which would turn a space into %20 but leaves an underscore
    // as it is. "AC/DC (band)" ends up as "AC%2FDC_(band)".
    title.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QByteArray encoded = QUrl::toPercentEncoding(title, ":@!$&'()*+,;=");
    const QUrl url = address(fetcher.hosts().wikipediaFor(code),
                             QStringLiteral("/api/rest_v1/page/summary/") + QString::fromLatin1(encoded));
    const std::optional<QJsonObject> response = url.isValid() ? getJSON(url) : std::nullopt;
    if (!response) return std::nullopt;
    // Compares an optional with a string: an answer without a type is unequal and is read on.
    if (string(*response, QStringLiteral("type")) == QStringLiteral("disambiguation")) return std::nullopt;
    const std::optional<QString> extract = string(*response, QStringLiteral("extract"));
    if (!extract || extract->isEmpty()) return std::nullopt;
    return InfoFetcher::shorten(*extract, summaryLength);
}

} // namespace vorn
