#pragma once

#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// One console input mapped onto two action codes: one for the input switching on, one
// for it switching off.
struct DHDMapping {
    // The kind of console input; the fader kinds come through the control API only.
    enum class Source { logic, faderstart, pfl, on };

    QUuid id = QUuid::createUuid();
    int logic = 0; // logic number, or fader number for the fader sources; below 1: none
    QString onAction;
    QString offAction;
    std::optional<QString> source; // raw value of a Source; absent means logic

    // The source as rows are matched: a text that names no kind reads as logic.
    Source sourceKind() const;

    static QString toString(Source source);
    static std::optional<Source> sourceFromString(const QString& text);
    static const QList<Source>& allSources();
    static QString label(Source source); // looked up in the interface language

    // The stored list: a JSON array of objects keyed by the field names.
    static QJsonDocument encode(const QList<DHDMapping>& mappings);
    // None when any row lacks a required key or holds a wrong type.
    static std::optional<QList<DHDMapping>> decode(const QJsonDocument& document);

    friend bool operator==(const DHDMapping&, const DHDMapping&) = default;
};

} // namespace vorn
