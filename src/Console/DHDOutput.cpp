/*
 * Turns lists of outputs into a JSON array and back, and gives events their stored names and
 * display texts. One table pairs each event with its stored name; toString, eventFromString and
 * allEvents loop over it, so encode and decode share one spelling. Display texts come from a
 * separate switch and never reach the JSON. Decoding is all or nothing: one bad row rejects the
 * whole document.
 */
#include "Console/DHDOutput.h"

#include "Core/AppLanguage.h"
#include "Core/JsonFields.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vorn {

namespace {

struct EventName {
    DHDOutput::Event event;
    const char* raw;
};
using E = DHDOutput::Event;
// The strings are the stored form: renaming one makes documents saved under the old name
// undecodable. An enumerator without a row here would be encoded with an empty name, which
// eventFromString matches to nothing, so decode would refuse the document.
constexpr EventName eventNames[] = {
    {E::aPlaying, "aPlaying"},         {E::bPlaying, "bPlaying"},         {E::aLoaded, "aLoaded"},
    {E::bLoaded, "bLoaded"},           {E::cart1Playing, "cart1Playing"}, {E::cart2Playing, "cart2Playing"},
    {E::cart3Playing, "cart3Playing"}, {E::cart4Playing, "cart4Playing"}, {E::jinglesPlaying, "jinglesPlaying"},
    {E::aPFL, "aPFL"},                 {E::bPFL, "bPFL"},                 {E::cart1PFL, "cart1PFL"},
    {E::cart2PFL, "cart2PFL"},         {E::cart3PFL, "cart3PFL"},         {E::cart4PFL, "cart4PFL"},
    {E::editorPFL, "editorPFL"},       {E::anyPFL, "anyPFL"},             {E::jinglesPFL, "jinglesPFL"},
};

} // namespace

QString DHDOutput::toString(Event event) {
    for (const EventName& name : eventNames)
        if (name.event == event) return QString::fromLatin1(name.raw);
    return {};
}

std::optional<DHDOutput::Event> DHDOutput::eventFromString(const QString& text) {
    for (const EventName& name : eventNames)
        if (text == QLatin1String(name.raw)) return name.event;
    return std::nullopt;
}

const QList<DHDOutput::Event>& DHDOutput::allEvents() {
    // Built from the table on the first call and kept for the rest of the run, so the returned
    // reference stays valid and the order is the table's.
    static const QList<Event> events = [] {
        QList<Event> list;
        for (const EventName& name : eventNames) list << name.event;
        return list;
    }();
    return events;
}

// The Dutch texts double as translation keys, so rewording one here loses its translation until
// the translation files follow. The lookup runs on each call; a caller that stores the result
// keeps the language it was fetched in.
QString DHDOutput::label(Event event) {
    switch (event) {
    case E::aPlaying: return L("Player A speelt");
    case E::bPlaying: return L("Player B speelt");
    case E::aLoaded: return L("Player A geladen (klaar)");
    case E::bLoaded: return L("Player B geladen (klaar)");
    case E::cart1Playing: return L("Cart 1 speelt");
    case E::cart2Playing: return L("Cart 2 speelt");
    case E::cart3Playing: return L("Cart 3 speelt");
    case E::cart4Playing: return L("Cart 4 speelt");
    case E::jinglesPlaying: return L("Jingle speelt");
    case E::aPFL: return L("PFL Player A");
    case E::bPFL: return L("PFL Player B");
    case E::cart1PFL: return L("PFL Cart 1");
    case E::cart2PFL: return L("PFL Cart 2");
    case E::cart3PFL: return L("PFL Cart 3");
    case E::cart4PFL: return L("PFL Cart 4");
    case E::editorPFL: return L("PFL audio-editor (open)");
    case E::anyPFL: return L("PFL aan (willekeurige player)");
    case E::jinglesPFL: return L("PFL jingle");
    }
    return {};
}

QJsonDocument DHDOutput::encode(const QList<DHDOutput>& outputs) {
    QJsonArray array;
    for (const DHDOutput& output : outputs)
        array.append(QJsonObject{{QStringLiteral("id"), JsonFields::idText(output.id)},
                                 {QStringLiteral("event"), toString(output.event)},
                                 {QStringLiteral("logic"), output.logic}});
    return QJsonDocument(array);
}

std::optional<QList<DHDOutput>> DHDOutput::decode(const QJsonDocument& document) {
    if (!document.isArray()) return std::nullopt;
    QList<DHDOutput> outputs;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject()) return std::nullopt;
        const QJsonObject object = value.toObject();
        JsonFields fields(object);
        DHDOutput output;
        output.id = fields.requiredID(QStringLiteral("id"));
        const std::optional<Event> event = eventFromString(fields.requiredText(QStringLiteral("event")));
        output.logic = fields.requiredWhole(QStringLiteral("logic"));
        // One test after the reads covers id, event and logic together; the event may be
        // dereferenced only past this point.
        if (fields.failed || !event) return std::nullopt;
        output.event = *event;
        outputs.append(output);
    }
    return outputs;
}

} // namespace vorn
