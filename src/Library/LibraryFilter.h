#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vorn {

// The library sidebar's selection: one case, some with a text payload. A plain
// value compared by case and exact payload. The rows a filter selects are worked
// out by the library service; this type only names the selection.
struct LibraryFilter {
    enum class Kind { all, withMarkers, missing, duplicates, recent, genre, category, noBPM, folder };

    Kind kind = Kind::all;
    QString payload; // genre name, category name or folder path; empty for the other cases

    static LibraryFilter all() { return {Kind::all, {}}; }
    static LibraryFilter withMarkers() { return {Kind::withMarkers, {}}; }
    static LibraryFilter missing() { return {Kind::missing, {}}; }
    static LibraryFilter duplicates() { return {Kind::duplicates, {}}; }
    static LibraryFilter recent() { return {Kind::recent, {}}; }
    static LibraryFilter genre(QString name) { return {Kind::genre, std::move(name)}; }
    static LibraryFilter category(QString name) { return {Kind::category, std::move(name)}; }
    static LibraryFilter noBPM() { return {Kind::noBPM, {}}; }
    static LibraryFilter folder(QString path) { return {Kind::folder, std::move(path)}; }

    static constexpr double recentSeconds = 604800; // 7 days
    // The sidebar's entry for rows without a genre, in the interface language.
    static QString noGenreLabel();

    bool hasPayload() const { return kind == Kind::genre || kind == Kind::category || kind == Kind::folder; }
    // The prefix a row's path must begin with under a folder filter (payload plus one "/").
    QString folderPrefix() const;

    // Stored form: {"<case>": {}} or {"<case>": {"_0": payload}}.
    QJsonObject toJson() const;
    static std::optional<LibraryFilter> fromJson(const QJsonObject& object);

    static QString toString(Kind kind);
    static std::optional<Kind> kindFromString(const QString& text);

    bool operator==(const LibraryFilter& other) const {
        return kind == other.kind && (!hasPayload() || payload == other.payload);
    }
};

size_t qHash(const LibraryFilter& filter, size_t seed = 0);

} // namespace vorn
