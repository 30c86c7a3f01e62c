/*
 * Keeps the favourite streams in memory and mirrors them to one JSON setting. The constructor
 * reads that setting through SavedStream::fromJson, and remember edits a copy of the list. Both
 * hand their result to setStreams, which replaces the list, stores it and then signals. The
 * remaining functions turn minutes into dialog text and back, and bound them.
 */
#include "Playout/Stored/StreamStore.h"

#include "Core/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace vorn {

QJsonObject SavedStream::toJson() const {
    // Without braces an id has 36 characters, the length fromJson insists on.
    return QJsonObject{{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("url"), url},
                       {QStringLiteral("minutes"), minutes}};
}

std::optional<SavedStream> SavedStream::fromJson(const QJsonObject& object) {
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue minutes = object.value(QStringLiteral("minutes"));
    if (!id.isString() || !name.isString() || !url.isString() || !minutes.isDouble()) return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    // Only the plain form the store writes (either case), never braces or junk.
    if (uuid.isNull() || id.toString().size() != 36) return std::nullopt;
    if (!std::isfinite(minutes.toDouble())) return std::nullopt;
    return SavedStream{uuid, name.toString(), url.toString(), minutes.toDouble()};
}

// Covers the same four fields as the defaulted ==, so equal streams have equal hashes.
size_t qHash(const SavedStream& stream, size_t seed) {
    return qHashMulti(seed, stream.id, stream.name, stream.url, stream.minutes);
}

StreamStore& StreamStore::shared() {
    static StreamStore* instance = new StreamStore; // lives for the whole run
    return *instance;
}

StreamStore::StreamStore() {
    // The first call of shared() runs this, so Settings must be usable by then.
    const auto document = Settings::json(key);
    if (!document || !document->isArray()) return;
    QList<SavedStream> read;
    for (const QJsonValue& value : document->array()) {
        const auto stream = value.isObject() ? SavedStream::fromJson(value.toObject()) : std::nullopt;
        if (!stream) return; // one unreadable favourite makes the whole list unreadable
        read.append(*stream);
    }
    // Also writes the list just read back to the setting. The early returns above skip this, so an
    // unreadable setting stays as it is.
    setStreams(std::move(read));
}

void StreamStore::setStreams(QList<SavedStream> streams) {
    list = std::move(streams);
    // Stored before the signal, so a listener that reads the setting already finds the new list.
    store();
    emit streamsChanged();
}

// Addresses must match exactly, and the first match wins. It keeps its place and its id; the id of
// the given stream is used only when it is appended.
void StreamStore::remember(const SavedStream& stream) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].url != stream.url) continue;
        // Two assignments, each stored, as the list publishes every change.
        QList<SavedStream> changed = list;
        changed[i].name = stream.name;
        // Passed as a copy, because changed is edited again below. Listeners are signalled twice
        // and see the new name with the old minutes in between.
        setStreams(changed);
        changed[i].minutes = usableMinutes(stream.minutes);
        setStreams(changed);
        return;
    }
    QList<SavedStream> changed = list;
    SavedStream added = stream;
    added.minutes = usableMinutes(stream.minutes);
    changed.append(added);
    setStreams(std::move(changed));
}

void StreamStore::store() {
    QJsonArray array;
    for (const SavedStream& stream : list) {
        if (!std::isfinite(stream.minutes)) return; // cannot be written as JSON: keep what is stored
        array.append(stream.toJson());
    }
    Settings::setJson(key, QJsonDocument(array));
}

double StreamStore::usableMinutes(double minutes) {
    // The maximum itself is still accepted: 10080 stays, 10081 becomes 60.
    if (!std::isfinite(minutes) || minutes > maximumMinutes) return defaultMinutes;
    return minutes;
}

double StreamStore::parseMinutes(const QString& text) {
    QString number = text.trimmed();
    // The C locale expects a point: "1,5" becomes "1.5" and gives 1.5 whatever the system
    // language. "1.000,5" ends up with two points, fails to parse and gives the default.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok) return defaultMinutes;
    return usableMinutes(value);
}

QString StreamStore::minutesText(double minutes) {
    // QString::number ignores the system locale and writes a point, so the replacement is
    // reliable: 90 gives "90.0", then "90,0".
    return QString::number(minutes, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace vorn
