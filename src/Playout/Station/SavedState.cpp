/*
 * Converts the station's state and its cart settings to JSON and back, and the state to the bytes
 * of its file. Writing runs from encode through toJson into the toJson of the elements; reading
 * runs from decode through fromJson, where one failing element fails its list and with it the
 * whole state. The playlist, carts and jingles are required, while the page keys and the owed
 * history may be absent and then leave their fields at the default.
 */
#include "Playout/Station/SavedState.h"

#include "Playout/Stored/SortedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>
#include <limits>

namespace vorn {

namespace {

const QString kUrl = QStringLiteral("url"), kLoop = QStringLiteral("loop"), kPlaylist = QStringLiteral("playlist"),
              kCarts = QStringLiteral("carts"), kJingles = QStringLiteral("jingles"),
              kJinglePages = QStringLiteral("jinglePages"), kJinglePageNames = QStringLiteral("jinglePageNames"),
              kJinglePage = QStringLiteral("jinglePage"), kHistoryToWrite = QStringLiteral("historyToWrite");

// QJsonObject::value gives undefined for a missing key, so a key left out and an explicit null
// both count as not set.
bool absent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

// A list whose every element reads with `read`; nothing when the value is no array
// or any element fails.
template <typename T, typename Read> std::optional<QList<T>> listOf(const QJsonValue& value, Read read) {
    // A missing key arrives here as undefined, which is no array, so a required list that is
    // absent fails, while an empty array gives an empty list.
    if (!value.isArray()) return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<T> list;
    list.reserve(array.size());
    for (const QJsonValue& element : array) {
        std::optional<T> one = read(element);
        if (!one) return std::nullopt;
        list.append(std::move(*one));
    }
    return list;
}

std::optional<JingleSlotConfig> pad(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    return JingleSlotConfig::fromJson(value.toObject());
}

// Reads one page of pads; it serves both the page on view and, as the element reader, each entry
// of the list of pages.
std::optional<QList<JingleSlotConfig>> page(const QJsonValue& value) {
    return listOf<JingleSlotConfig>(value, pad);
}

QJsonArray padsToJson(const QList<JingleSlotConfig>& pads) {
    QJsonArray array;
    for (const JingleSlotConfig& config : pads) array.append(config.toJson());
    return array;
}

} // namespace

QJsonObject Station::CartConfig::toJson() const {
    QJsonObject object;
    // The key is left out for an empty cart, which fromJson reads back as no address. The
    // percent-encoded form is what its strict parse expects.
    if (url) object[kUrl] = QString::fromUtf8(url->toEncoded());
    object[kLoop] = loop;
    return object;
}

std::optional<Station::CartConfig> Station::CartConfig::fromJson(const QJsonObject& object) {
    CartConfig config;
    const QJsonValue url = object.value(kUrl);
    if (!absent(url)) {
        if (!url.isString()) return std::nullopt;
        // Strict mode refuses a malformed address that the default tolerant mode would try to
        // repair.
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        if (!parsed.isValid()) return std::nullopt;
        config.url = parsed;
    }
    const QJsonValue loop = object.value(kLoop);
    if (!loop.isBool()) return std::nullopt;
    config.loop = loop.toBool();
    return config;
}

QJsonObject Station::SavedState::toJson() const {
    QJsonObject object;
    QJsonArray items;
    for (const PlaylistItem& item : playlist) items.append(item.toJson());
    object[kPlaylist] = items;
    QJsonArray cartList;
    for (const CartConfig& cart : carts) cartList.append(cart.toJson());
    object[kCarts] = cartList;
    object[kJingles] = padsToJson(jingles);
    // The optional fields are written only when set, so reading back gives an equal state. A list
    // of pages that is set but empty is still written, since it differs from none.
    if (jinglePages) {
        QJsonArray pages;
        for (const auto& pads : *jinglePages) pages.append(padsToJson(pads));
        object[kJinglePages] = pages;
    }
    if (jinglePageNames) object[kJinglePageNames] = QJsonArray::fromStringList(*jinglePageNames);
    if (jinglePage) object[kJinglePage] = *jinglePage;
    if (!historyToWrite.isEmpty()) {
        QJsonArray rows;
        for (const OwedHistoryRow& row : historyToWrite) rows.append(row.toJson());
        object[kHistoryToWrite] = rows;
    }
    return object;
}

std::optional<Station::SavedState> Station::SavedState::fromJson(const QJsonObject& object) {
    SavedState state;
    auto playlist = listOf<PlaylistItem>(object.value(kPlaylist), [](const QJsonValue& value) {
        return value.isObject() ? PlaylistItem::fromJson(value.toObject()) : std::nullopt;
    });
    auto carts = listOf<CartConfig>(object.value(kCarts), [](const QJsonValue& value) {
        return value.isObject() ? CartConfig::fromJson(value.toObject()) : std::nullopt;
    });
    auto jingles = page(object.value(kJingles));
    if (!playlist || !carts || !jingles) return std::nullopt;
    state.playlist = std::move(*playlist);
    state.carts = std::move(*carts);
    state.jingles = std::move(*jingles);

    if (const QJsonValue value = object.value(kJinglePages); !absent(value)) {
        // The readers nest: one bad pad fails its page, the page fails the list, and the list
        // fails the state.
        state.jinglePages = listOf<QList<JingleSlotConfig>>(value, page);
        if (!state.jinglePages) return std::nullopt;
    }
    if (const QJsonValue value = object.value(kJinglePageNames); !absent(value)) {
        state.jinglePageNames = listOf<QString>(value, [](const QJsonValue& name) {
            return name.isString() ? std::optional<QString>(name.toString()) : std::nullopt;
        });
        if (!state.jinglePageNames) return std::nullopt;
    }
    if (const QJsonValue value = object.value(kJinglePage); !absent(value)) {
        // A whole number an int holds; a fraction or a huge number is the wrong type.
        const double number = value.isDouble() ? value.toDouble() : std::nan("");
        // NaN stands in for a value that is no number, so the finite test refuses it too. With
        // that, 2.0 passes as 2, 2.5 fails the trunc test and 3000000000 fails the upper bound.
        // The range must be tested before the cast below, as converting a double outside the range
        // of int is undefined.
        if (!std::isfinite(number) || std::trunc(number) != number ||
            number < double(std::numeric_limits<int>::min()) || number > double(std::numeric_limits<int>::max()))
            return std::nullopt;
        state.jinglePage = int(number);
    }
    if (const QJsonValue value = object.value(kHistoryToWrite); !absent(value)) {
        auto rows = listOf<OwedHistoryRow>(value, [](const QJsonValue& row) {
            return row.isObject() ? OwedHistoryRow::fromJson(row.toObject()) : std::nullopt;
        });
        if (!rows) return std::nullopt;
        state.historyToWrite = std::move(*rows);
    }
    return state;
}

QByteArray Station::SavedState::encode() const { return SortedJson::write(toJson()); }

std::optional<Station::SavedState> Station::SavedState::decode(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(SortedJson::withoutBOM(bytes), &error);
    // Text whose top level is an array parses without an error, so the object test is needed
    // besides the parse result.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return fromJson(document.object());
}

} // namespace vorn
