/*
 * Describes MIDI mappings as text, tests them against incoming messages and converts the whole
 * list to and from JSON. Writing and reading share the kind names of toString, so changing one of
 * them makes lists stored earlier unreadable. Channels and program numbers count from zero in
 * memory and in storage, and only the label adds one. Reading is all or nothing: a single bad
 * entry rejects the list.
 */
#include "Surfaces/MIDIMapping.h"

#include "Core/AppLanguage.h"
#include "Surfaces/MIDIControl.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <limits>

namespace vorn {

namespace {

// A whole JSON number that fits an int; 3.0 counts, 3.5 and 1e20 do not.
std::optional<int> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast below, because converting a double that does not fit an
    // int is undefined behaviour.
    if (!std::isfinite(number) || std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

} // namespace

QString MIDIMapping::toString(Kind kind) {
    switch (kind) {
    case Kind::note:
        return QStringLiteral("note");
    case Kind::cc:
        return QStringLiteral("cc");
    case Kind::program:
        return QStringLiteral("program");
    }
    return {};
}

std::optional<MIDIMapping::Kind> MIDIMapping::fromString(const QString& text) {
    // Searches by the names toString gives, case-sensitively. A new kind has to be added to this
    // list as well, or its stored mappings fail to decode.
    for (const Kind kind : {Kind::note, Kind::cc, Kind::program})
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

QString MIDIMapping::messageLabel() const {
    // A negative channel stands for every channel; channel 0 is shown as 1.
    const QString channelText = channel < 0 ? L("elk kanaal") : L("kanaal %1").arg(channel + 1);
    switch (kind) {
    case Kind::note:
        // The first arg fills %1, then the two-argument form fills %2 and %3 in one pass. Note 60
        // shows as 60 (C4).
        return L("Noot %1 (%2) · %3").arg(number).arg(MIDIControl::noteName(number), channelText);
    case Kind::cc:
        return L("CC %1 · %2").arg(number).arg(channelText);
    case Kind::program:
        // Programs are shown counting from one, unlike notes and controllers, which show the
        // stored number.
        return L("Program %1 · %2").arg(number + 1).arg(channelText);
    }
    return {};
}

bool MIDIMapping::matches(const MIDIMessage& message) const {
    if (channel >= 0 && channel != message.channel) return false;
    if (number != message.number) return false;
    switch (kind) {
    case Kind::note:
        // A note off never matches, so releasing a key does not press the action again.
        return message.type == MIDIMessage::Kind::noteOn;
    case Kind::cc:
        // Any controller value matches here; MIDIControl::handle lets through only a rise from
        // below 64 to 64 or more.
        return message.type == MIDIMessage::Kind::controlChange;
    case Kind::program:
        return message.type == MIDIMessage::Kind::programChange;
    }
    return false;
}

QJsonDocument MIDIMapping::encode(const QList<MIDIMapping>& mappings) {
    QJsonArray list;
    for (const MIDIMapping& mapping : mappings)
        list.append(QJsonObject{
            {QStringLiteral("id"), mapping.id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("kind"), toString(mapping.kind)},
            {QStringLiteral("channel"), mapping.channel},
            {QStringLiteral("number"), mapping.number},
            {QStringLiteral("action"), mapping.action},
        });
    return QJsonDocument(list);
}

// An empty array gives an empty list, which callers can tell apart from the nullopt of an
// unreadable one.
std::optional<QList<MIDIMapping>> MIDIMapping::decode(const QJsonDocument& stored) {
    if (!stored.isArray()) return std::nullopt;
    QList<MIDIMapping> mappings;
    for (const QJsonValue& entry : stored.array()) {
        if (!entry.isObject()) return std::nullopt;
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue kind = object.value(QStringLiteral("kind"));
        const QJsonValue action = object.value(QStringLiteral("action"));
        const std::optional<int> channel = wholeNumber(object.value(QStringLiteral("channel")));
        const std::optional<int> number = wholeNumber(object.value(QStringLiteral("number")));
        // A missing key yields an undefined value, which fails these type checks too, so all five
        // fields are required.
        if (!id.isString() || !kind.isString() || !action.isString() || !channel || !number)
            return std::nullopt;
        MIDIMapping mapping;
        mapping.id = QUuid::fromString(id.toString());
        const std::optional<Kind> named = fromString(kind.toString());
        // QUuid::fromString returns a null id for malformed text, so this catches ids that are
        // strings but not UUIDs.
        if (mapping.id.isNull() || !named) return std::nullopt;
        mapping.kind = *named;
        mapping.channel = *channel;
        mapping.number = *number;
        mapping.action = action.toString();
        mappings.append(mapping);
    }
    return mappings;
}

} // namespace vorn
