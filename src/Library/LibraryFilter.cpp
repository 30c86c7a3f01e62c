/*
 * Turns a library filter into its stored JSON form and back, and supplies its hash and folder
 * prefix. Writing and reading share the names from toString, so renaming one makes filters stored
 * under the old name unreadable.
 */
#include "Library/LibraryFilter.h"

#include "Core/AppLanguage.h"

#include <QHash>

namespace vorn {

namespace {
const QString payloadKey = QStringLiteral("_0");
}

QString LibraryFilter::noGenreLabel() { return L("(geen genre)"); }

QString LibraryFilter::folderPrefix() const {
    // The closing slash keeps sibling folders apart: "/music/a" becomes "/music/a/", which
    // "/music/ab/x.mp3" does not begin with. A payload of "/" stays as it is.
    return payload.endsWith(QLatin1Char('/')) ? payload : payload + QLatin1Char('/');
}

QString LibraryFilter::toString(Kind kind) {
    switch (kind) {
    case Kind::all:
        return QStringLiteral("all");
    case Kind::withMarkers:
        return QStringLiteral("withMarkers");
    case Kind::missing:
        return QStringLiteral("missing");
    case Kind::duplicates:
        return QStringLiteral("duplicates");
    case Kind::recent:
        return QStringLiteral("recent");
    case Kind::genre:
        return QStringLiteral("genre");
    case Kind::category:
        return QStringLiteral("category");
    case Kind::noBPM:
        return QStringLiteral("noBPM");
    case Kind::folder:
        return QStringLiteral("folder");
    }
    return {};
}

std::optional<LibraryFilter::Kind> LibraryFilter::kindFromString(const QString& text) {
    // A new kind must be added here too, or toJson would write it and fromJson reject it.
    for (const Kind kind : {Kind::all, Kind::withMarkers, Kind::missing, Kind::duplicates, Kind::recent,
                            Kind::genre, Kind::category, Kind::noBPM, Kind::folder})
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

QJsonObject LibraryFilter::toJson() const {
    QJsonObject body;
    if (hasPayload()) body.insert(payloadKey, payload);
    return QJsonObject{{toString(kind), body}};
}

std::optional<LibraryFilter> LibraryFilter::fromJson(const QJsonObject& object) {
    // This also rules out an empty object, so begin() below is valid.
    if (object.size() != 1) return std::nullopt;
    const auto kind = kindFromString(object.begin().key());
    if (!kind || !object.begin().value().isObject()) return std::nullopt;
    LibraryFilter filter{*kind, {}};
    if (filter.hasPayload()) {
        const QJsonValue value = object.begin().value().toObject().value(payloadKey);
        // A missing key yields an undefined value and is refused here too; an empty string passes.
        if (!value.isString()) return std::nullopt;
        filter.payload = value.toString();
    }
    return filter;
}

size_t qHash(const LibraryFilter& filter, size_t seed) {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, static_cast<int>(filter.kind));
    // Equality ignores the payload of kinds that carry none, so the hash must as well: equal
    // filters need equal hashes.
    return combine(seed, filter.hasPayload() ? filter.payload : QString());
}

} // namespace vorn
