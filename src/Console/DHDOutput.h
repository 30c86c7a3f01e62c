#pragma once

#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// One programme event that drives a console logic.
struct DHDOutput {
    enum class Event {
        aPlaying, bPlaying, aLoaded, bLoaded,
        cart1Playing, cart2Playing, cart3Playing, cart4Playing, jinglesPlaying,
        aPFL, bPFL, cart1PFL, cart2PFL, cart3PFL, cart4PFL, editorPFL, anyPFL, jinglesPFL,
    };

    QUuid id = QUuid::createUuid();
    Event event = Event::aPlaying;
    int logic = 0; // below 1: not filled in yet

    static QString toString(Event event); // the case name
    static std::optional<Event> eventFromString(const QString& text);
    static const QList<Event>& allEvents();
    static QString label(Event event); // looked up in the interface language

    static QJsonDocument encode(const QList<DHDOutput>& outputs);
    // None when any row lacks a key, holds a wrong type or names no event.
    static std::optional<QList<DHDOutput>> decode(const QJsonDocument& document);

    friend bool operator==(const DHDOutput&, const DHDOutput&) = default;
};

} // namespace vorn
