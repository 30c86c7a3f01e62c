/*
 * Holds the rules of one playlist entry: its playable range, fade gain, search match, saved form
 * and identity. Times are positions in the file before speed is applied; effectiveEnd() bounds
 * that range for both airLength() and envelopeGain(). toJson() and fromJson() mirror each other
 * through the shared key names, and reading gives either a complete item or nothing. Equality and
 * qHash() cover the same fields, so a new field has to be added to all four.
 */
#include "Core/PlaylistItem.h"

#include "Core/JsonFields.h"
#include "Core/TextTools.h"

#include <QHash>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Both directions of the JSON use these names. Changing the text of a required one makes items
// saved earlier unreadable; changing an optional one silently drops its value.
const QString kId = QStringLiteral("id"), kUrl = QStringLiteral("url"), kTitle = QStringLiteral("title"),
              kArtist = QStringLiteral("artist"), kAlbum = QStringLiteral("album"),
              kGenre = QStringLiteral("genre"), kYear = QStringLiteral("year"),
              kDuration = QStringLiteral("duration"), kCueIn = QStringLiteral("cueIn"),
              kCueOut = QStringLiteral("cueOut"), kStatus = QStringLiteral("status"),
              kGainDB = QStringLiteral("gainDB"), kSpeed = QStringLiteral("speed"),
              kFadeShape = QStringLiteral("fadeShape"), kIntroEnd = QStringLiteral("introEnd"),
              kStartNext = QStringLiteral("startNext"), kLinkNext = QStringLiteral("linkNext"),
              kFadeIn = QStringLiteral("fadeIn"), kFadeOut = QStringLiteral("fadeOut"),
              kVoiceTrack = QStringLiteral("voiceTrack");

// The presence flags are compared first, so *b is read only when both hold a value. Two empty ones
// are equal.
template <typename T> bool sameOptional(const std::optional<T>& a, const std::optional<T>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

} // namespace

QString PlaylistItem::toString(Status status) {
    switch (status) {
    case Status::pending:
        return QStringLiteral("pending");
    case Status::loaded:
        return QStringLiteral("loaded");
    case Status::playing:
        return QStringLiteral("playing");
    case Status::played:
        return QStringLiteral("played");
    case Status::error:
        return QStringLiteral("error");
    }
    return {};
}

// Tries each status against its own text, exact in case. A status left out of this list would
// still be written by toString(), but fromJson() would then refuse the item.
std::optional<PlaylistItem::Status> PlaylistItem::statusFromString(const QString& text) {
    for (Status status : {Status::pending, Status::loaded, Status::playing, Status::played, Status::error})
        if (toString(status) == text) return status;
    return std::nullopt;
}

// A length that is not a number (a broken file, a failed measurement) would make the
// saved state unreadable: it enters as 0, and the item cannot be played.
PlaylistItem::PlaylistItem(QUrl url, QString title, QString artist, double duration)
    : PlaylistItem(QUuid::createUuid(), std::move(url), std::move(title), std::move(artist), duration) {}

PlaylistItem::PlaylistItem(QUuid id, QUrl url, QString title, QString artist, double duration)
    : id(id), url(std::move(url)), title(std::move(title)), artist(std::move(artist)), duration(duration) {
    // The parameter has the same name as the member, so this-> is needed to test and correct the
    // stored value.
    if (!std::isfinite(this->duration)) {
        this->duration = 0;
        status = Status::error;
    }
}

// Lower case and without the dot; the lookup is exact, so a caller has to bring an extension into
// that form first.
const QSet<QString>& PlaylistItem::audioExtensions() {
    static const QSet<QString> extensions{"wav", "wave", "aif",  "aiff", "aifc", "mp3",
                                          "m4a", "aac",  "flac", "caf",  "mp4",  "mp2"};
    return extensions;
}

std::optional<QUrl> PlaylistItem::webAddress(const QString& typed) {
    const QString scheme = typed.section(QLatin1Char(':'), 0, 0);
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    const QUrl url(typed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url;
}

bool PlaylistItem::isStream() const {
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A cueOut beyond the file is cut to the duration: 200 in a file of 180 gives 180. The order of
// the arguments matters, because std::min returns its first one when the second is not a number.
double PlaylistItem::effectiveEnd() const { return std::min(duration, cueOut.value_or(duration)); }

// Time on the clock, not in the file: cueIn 10, cueOut 190 and speed 1.2 give 180 / 1.2 = 150. A
// cueIn past the end gives 0, and clampedSpeed() is never below 0.5, so the division holds.
double PlaylistItem::airLength() const {
    const double length = effectiveEnd() - cueIn;
    return (length >= 0 ? length : 0.0) / clampedSpeed();
}

// `t` is a position in the file. fadeIn is a length counted from cueIn, while fadeOut is the
// position where the fade starts. With cueIn 10 and fadeIn 4, t = 11 takes the curve at 0.25; with
// fadeOut 190 and end 200, t = 195 takes it at 0.5.
float PlaylistItem::envelopeGain(double t) const {
    const FadeShape shape = fadeShape.value_or(FadeShape::sCurve);
    double gain = 1;
    // A fade of 0.01 or shorter counts as none, which also keeps zero out of the division. Before
    // cueIn the ratio is negative and clamps to 0.
    if (fadeIn && *fadeIn > 0.01) {
        const double d = t - cueIn;
        if (d < *fadeIn) gain = curve(shape, std::clamp(d / *fadeIn, 0.0, 1.0));
    }
    const double end = effectiveEnd();
    // A fade that starts at or after the end is skipped, since its length would be zero or
    // negative.
    if (fadeOut && *fadeOut < end && t > *fadeOut) {
        const double y = std::clamp(1.0 - (t - *fadeOut) / (end - *fadeOut), 0.0, 1.0);
        // Multiplied rather than assigned, so that overlapping fades both count.
        gain *= curve(shape, y);
    }
    if (!(gain >= 0)) gain = 0; // markers that are not numbers
    return float(std::min(gain, 1.0));
}

// A gain of 0 dB and a speed of 1 change nothing and do not count, but a fadeIn of 0 does, since
// only its presence is tested. fadeShape, linkNext and voiceTrack are left out.
bool PlaylistItem::hasMarkers() const {
    return cueIn > 0 || cueOut || introEnd || startNext || fadeIn || fadeOut || (gainDB && *gainDB != 0) ||
           (speed && *speed != 1);
}

QString PlaylistItem::displayTitle() const {
    if (artist.isEmpty()) return title;
    return artist + QStringLiteral(" \u2013 ") + title;
}

bool PlaylistItem::matches(const QString& query) const {
    const QString haystack =
        TextTools::fold(QStringList{title, artist, album.value_or(QString()), genre.value_or(QString()),
                                    year.value_or(QString()), url.fileName()}
                            .join(QLatin1Char(' ')));
    // Each piece may be found in a different field: "queen 1975" finds an artist by the first word
    // and a year by the second. A query that is empty or only spaces has no pieces and matches
    // every item.
    const QStringList pieces = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::all_of(pieces.begin(), pieces.end(),
                       [&](const QString& piece) { return haystack.contains(TextTools::fold(piece)); });
}

double PlaylistItem::clampedSpeed() const {
    const double value = speed.value_or(1.0);
    // Written as a negation so that a speed that is not a number also ends at 0.5. An absent speed
    // gives 1, 0.3 gives 0.5 and 3 gives 2.
    if (!(value >= 0.5)) return 0.5;
    return std::min(value, 2.0);
}

QJsonObject PlaylistItem::toJson() const {
    // JSON has no form for a number that is not finite (Qt writes null, which no reader
    // takes), and one such item would make the whole document unreadable. A time that
    // is not a number is left out where it may be absent; a required one is written as
    // 0 and the item as failed, so it cannot play from a nonsense position.
    const auto finite = [](const std::optional<double>& value) {
        return value && std::isfinite(*value) ? value : std::nullopt;
    };
    const bool broken = !std::isfinite(duration) || !std::isfinite(cueIn);
    QJsonObject object;
    object[kId] = JsonFields::idText(id);
    // Percent-encoded, because fromJson() parses the address in strict mode, which refuses a bare
    // space.
    object[kUrl] = QString::fromUtf8(url.toEncoded());
    object[kTitle] = title;
    object[kArtist] = artist;
    if (album) object[kAlbum] = *album;
    if (genre) object[kGenre] = *genre;
    if (year) object[kYear] = *year;
    object[kDuration] = std::isfinite(duration) ? duration : 0.0;
    object[kCueIn] = std::isfinite(cueIn) ? cueIn : 0.0;
    if (const auto value = finite(cueOut)) object[kCueOut] = *value;
    object[kStatus] = toString(broken ? Status::error : status);
    if (const auto value = finite(gainDB)) object[kGainDB] = *value;
    if (const auto value = finite(speed)) object[kSpeed] = *value;
    // Qualified, because inside the class the name toString finds the member for Status first.
    if (fadeShape) object[kFadeShape] = vorn::toString(*fadeShape);
    if (const auto value = finite(introEnd)) object[kIntroEnd] = *value;
    if (const auto value = finite(startNext)) object[kStartNext] = *value;
    if (linkNext) object[kLinkNext] = *linkNext;
    if (const auto value = finite(fadeIn)) object[kFadeIn] = *value;
    if (const auto value = finite(fadeOut)) object[kFadeOut] = *value;
    if (voiceTrack) object[kVoiceTrack] = *voiceTrack;
    return object;
}

std::optional<PlaylistItem> PlaylistItem::fromJson(const QJsonObject& object) {
    JsonFields read(object);
    const QString idText = read.requiredText(kId);
    const QUuid id = QUuid::fromString(idText);
    const QUrl url(read.requiredText(kUrl), QUrl::StrictMode);
    PlaylistItem item(id, url, read.requiredText(kTitle), read.requiredText(kArtist), read.requiredNumber(kDuration));
    item.album = read.optionalText(kAlbum);
    item.genre = read.optionalText(kGenre);
    item.year = read.optionalText(kYear);
    item.cueIn = read.requiredNumber(kCueIn);
    item.cueOut = read.optionalNumber(kCueOut);
    const auto status = statusFromString(read.requiredText(kStatus));
    item.gainDB = read.optionalNumber(kGainDB);
    item.speed = read.optionalNumber(kSpeed);
    if (const auto shapeText = read.optionalText(kFadeShape)) {
        item.fadeShape = fadeShapeFromString(*shapeText);
        // A shape name that is present but unknown fails the whole item; an absent one leaves the
        // choice to envelopeGain(), which takes the S-curve.
        if (!item.fadeShape) read.failed = true;
    }
    item.introEnd = read.optionalNumber(kIntroEnd);
    item.startNext = read.optionalNumber(kStartNext);
    item.linkNext = read.optionalFlag(kLinkNext);
    item.fadeIn = read.optionalNumber(kFadeIn);
    item.fadeOut = read.optionalNumber(kFadeOut);
    item.voiceTrack = read.optionalFlag(kVoiceTrack);
    // QUuid::fromString() gives a null id for malformed text, and a relative address can be valid
    // without having a scheme, so both need a test of their own.
    if (read.failed || id.isNull() || !url.isValid() || url.scheme().isEmpty() || !status)
        return std::nullopt;
    // Read only after the check above, since `status` is empty for an unknown name. It replaces
    // whatever the constructor set.
    item.status = *status;
    return item;
}

// Numbers are compared exactly, so an item with a time that is not a number does not even equal
// itself.
bool PlaylistItem::operator==(const PlaylistItem& o) const {
    return id == o.id && url == o.url && title == o.title && artist == o.artist &&
           sameOptional(album, o.album) && sameOptional(genre, o.genre) && sameOptional(year, o.year) &&
           duration == o.duration && cueIn == o.cueIn && sameOptional(cueOut, o.cueOut) &&
           status == o.status && sameOptional(gainDB, o.gainDB) && sameOptional(speed, o.speed) &&
           sameOptional(fadeShape, o.fadeShape) && sameOptional(introEnd, o.introEnd) &&
           sameOptional(startNext, o.startNext) && sameOptional(linkNext, o.linkNext) &&
           sameOptional(fadeIn, o.fadeIn) && sameOptional(fadeOut, o.fadeOut) &&
           sameOptional(voiceTrack, o.voiceTrack);
}

namespace {

// Presence is hashed along with the value, so an absent field and one that holds 0 or empty text
// feed different input to the hash.
template <typename T> size_t hashOptional(const std::optional<T>& value, size_t seed) {
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

// Each result seeds the next step, so the same value in another field changes the hash.
size_t qHash(const PlaylistItem& item, size_t seed) {
    seed = qHashMulti(seed, item.id, item.url, item.title, item.artist);
    seed = hashOptional(item.album, seed);
    seed = hashOptional(item.genre, seed);
    seed = hashOptional(item.year, seed);
    seed = qHashMulti(seed, item.duration, item.cueIn);
    seed = hashOptional(item.cueOut, seed);
    seed = qHashMulti(seed, PlaylistItem::toString(item.status));
    seed = hashOptional(item.gainDB, seed);
    seed = hashOptional(item.speed, seed);
    // Spelled out instead of using hashOptional(), because the shape is hashed through its text.
    seed = item.fadeShape ? qHashMulti(seed, true, toString(*item.fadeShape)) : qHashMulti(seed, false);
    seed = hashOptional(item.introEnd, seed);
    seed = hashOptional(item.startNext, seed);
    seed = hashOptional(item.linkNext, seed);
    seed = hashOptional(item.fadeIn, seed);
    seed = hashOptional(item.fadeOut, seed);
    return hashOptional(item.voiceTrack, seed);
}

} // namespace vorn
