#pragma once

#include "Surfaces/MIDIMessage.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// One user mapping from a MIDI trigger to an action code.
struct MIDIMapping {
    enum class Kind { note, cc, program }; // in the order the settings window offers them
    static QString toString(Kind kind);    // "note", "cc", "program"
    static std::optional<Kind> fromString(const QString& text);

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::note;
    int channel = -1; // 0…15; any negative value: any channel
    int number = 60;
    QString action; // a shared action code; empty presses nothing
    bool operator==(const MIDIMapping&) const = default;

    // The trigger for display, such as "Noot 60 (C4) · elk kanaal".
    QString messageLabel() const;
    // Whether a message sets it off (the rising edge of a controller is the caller's).
    bool matches(const MIDIMessage& message) const;

    // The stored list: a JSON array of objects with the keys "id", "kind", "channel",
    // "number" and "action", all required; ids in upper case.
    static QJsonDocument encode(const QList<MIDIMapping>& mappings);
    // Nothing when the list cannot be read: not an array, an entry without one of the
    // keys or with a value of another type, an id that is no UUID, an unknown kind.
    static std::optional<QList<MIDIMapping>> decode(const QJsonDocument& stored);
};

} // namespace vorn
