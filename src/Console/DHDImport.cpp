/*
 * Turns the text of an export file into a DHDExport and carries that content to and from JSON.
 * load reads a bounded number of bytes, decodeText makes text of them, and parse walks the lines,
 * where the current section header decides whether an entry becomes a logic or a channel. parse
 * skips entries it cannot use, whereas fromJson gives up the whole document for one bad value.
 * groups and namesByAddress work from the finished lists on each call and store nothing.
 */
#include "Console/DHDImport.h"

#include "Core/AppLanguage.h"
#include "Core/JsonFields.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <functional>
#include <cmath>

namespace vorn {

namespace {

// CR and LF each count on their own, so a CR LF pair yields an extra empty line, which parse
// skips.
bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Tab and the Unicode space separators; line breaks are no blanks.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// Returns a view into the same text, valid only as long as that text lives. A line of blanks only
// gives an empty view.
QStringView trimmed(QStringView text) {
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from])) ++from;
    while (to > from && isBlank(text[to - 1])) --to;
    return text.sliced(from, to - from);
}

// Bytes 0x80 to 0x9F of Windows-1252; 0 marks the five the code page leaves undefined.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Fails as a whole on one undefined byte, which lets decodeText fall back further. Byte 0x80 takes
// entry 0 and becomes U+20AC; byte 0x81 finds 0 in entry 1 and ends the attempt.
std::optional<QString> fromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char raw : bytes) {
        // char may be signed, and then 0x80 and up would be negative and miss the range test
        // below.
        const auto b = uint8_t(raw);
        if (b >= 0x80 && b <= 0x9F) {
            if (!windows1252High[b - 0x80]) return std::nullopt;
            text.append(QChar(windows1252High[b - 0x80]));
        } else {
            text.append(QChar(char16_t(b))); // the rest is Latin-1
        }
    }
    return text;
}

// The mixer of a "Channels." section: "MixerA.Main" → "MixerA · Main".
QString mixerName(QStringView rest) {
    while (rest.startsWith(QLatin1Char('.'))) rest = rest.sliced(1);
    // Only the first dot separates, so "A.B.C" becomes "A · B.C", and "A." becomes just "A".
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0) return rest.toString();
    const QStringView head = rest.first(dot);
    const QStringView tail = rest.sliced(dot + 1);
    return tail.isEmpty() ? head.toString() : head.toString() + QStringLiteral(" · ") + tail.toString();
}

// A JSON number that is a whole unsigned 32-bit value.
std::optional<uint32_t> unsigned32(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast, because converting a double outside the target's range
    // is undefined. A double holds every 32-bit whole number exactly, so no identifier is rounded
    // on the way.
    if (!std::isfinite(number) || std::trunc(number) != number || number < 0 || number > 4294967295.0)
        return std::nullopt;
    return uint32_t(number);
}

} // namespace

QString DHDExport::description(ImportError error) {
    switch (error) {
    case ImportError::unreadable: return L("Het bestand kan niet worden gelezen.");
    case ImportError::empty:
        return L("Geen logics of kanalen gevonden. Is dit een \"Ext. DHD AudioID/LogicID Export (*.dpx)\" uit DHD "
                 "Toolbox?");
    }
    return {};
}

std::variant<DHDExport, DHDExport::ImportError> DHDExport::load(const QString& path) {
    QFile file(path);
    // isFile also turns away directories and paths that do not exist.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return ImportError::unreadable;
    // Read one byte past the limit, so a file that grew after the check is caught too.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    // A file of exactly the limit passes; the one extra byte read above is what shows that a file
    // is larger.
    if (file.error() != QFileDevice::NoError || bytes.size() > maxFileBytes) return ImportError::unreadable;
    DHDExport result = parse(decodeText(bytes), QFileInfo(path).fileName());
    // parse has already dropped mixers without channels, so a file with nothing but section
    // headers is reported as empty too.
    if (result.logics.isEmpty() && result.mixers.isEmpty()) return ImportError::empty;
    return result;
}

QString DHDExport::decodeText(const QByteArray& bytes) {
    QStringDecoder strict(QStringConverter::Utf8);
    QString text = strict(bytes);
    // The error flag means something only after the decoding above has run. UTF-8 has to be tried
    // first, since most of its byte sequences would also pass as Windows-1252 and come out as
    // wrong letters.
    if (!strict.hasError()) return text;
    if (std::optional<QString> windows = fromWindows1252(bytes)) return *windows;
    return QString::fromUtf8(bytes);
}

std::optional<uint32_t> DHDExport::hex(QStringView text) {
    // The prefix goes before the sign, so "0x+1A" is read as 26, while "+0x1A" fails: after the
    // sign is dropped the parser stops at the x.
    if (text.size() >= 2 && text[0] == QLatin1Char('0') && (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X')))
        text = text.sliced(2);
    if (text.startsWith(QLatin1Char('+'))) text = text.sliced(1); // the integer parser takes a sign
    if (text.isEmpty()) return std::nullopt;
    const QByteArray digits = text.toLatin1();
    // toLatin1 may drop or replace characters it cannot hold. A dropped one shows in the length
    // here, and a replacing question mark is refused as a digit below.
    if (digits.size() != text.size()) return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value, 16);
    // The end must be reached as well: "12G" would otherwise pass as 0x12. Nine digits such as
    // "100000000" exceed 32 bits and come back as a range error.
    if (error != std::errc() || end != digits.constData() + digits.size()) return std::nullopt;
    return value;
}

// Makes one pass over the text, with section, inSection and the last mixer as its state. Keys are
// hexadecimal, also for channels: under a "Channels." header, "1F=Mic;1A2B;1A2C" gives channel 31
// named Mic with fader start 0x1A2B and PFL 0x1A2C.
DHDExport DHDExport::parse(QStringView text, const QString& fileName) {
    DHDExport result;
    result.fileName = fileName;
    QString section;
    bool inSection = false;
    QList<uint32_t> seenLogics;
    qsizetype start = 0;
    // Runs one step past the end so that a last line without a line break is handled too; the size
    // test below keeps that step from reading a character.
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !isLineBreak(text[at])) continue;
        const QStringView line = trimmed(text.sliced(start, at - start));
        // Moved on before the checks that skip a line, or the skipped text would become part of
        // the next one.
        start = at + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
            section = line.sliced(1, line.size() - 2).toString();
            inSection = true;
            // Each such header opens a new mixer, even if the name repeats. The 9 is the length of
            // "Channels.".
            if (section.startsWith(QLatin1String("Channels.")))
                result.mixers.append(Mixer{mixerName(QStringView(section).sliced(9)), {}});
            continue;
        }
        // Only the first equals sign separates key and value, so a name may contain more of them.
        // Entries before the first header belong to no section and are dropped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || !inSection) continue;
        const std::optional<uint32_t> key = hex(trimmed(line.first(equals)));
        if (!key) continue;
        QList<QString> fields;
        for (const QStringView field : line.sliced(equals + 1).split(QLatin1Char(';')))
            fields << trimmed(field).toString();
        // Missing trailing fields read as empty text, so a line with only a name still counts.
        const auto field = [&fields](qsizetype index) { return index < fields.size() ? fields[index] : QString(); };

        const bool global = section == QLatin1String("GlobalLogics");
        if (global || section.startsWith(QLatin1String("Logic."))) {
            // The list spans all logic sections, global or not: an identifier in both keeps the
            // entry that stands earlier in the file.
            if (seenLogics.contains(*key)) continue; // the first one read wins
            seenLogics << *key;
            result.logics.append(Logic{*key, field(0), field(1), global});
        } else if (section.startsWith(QLatin1String("Channels."))) {
            // last() is valid because a section with this prefix has always appended its mixer at
            // the header. An empty or malformed identifier leaves only that field unset and keeps
            // the channel.
            result.mixers.last().channels.append(
                Channel{*key, field(0), fields.size() > 1 ? hex(fields[1]) : std::nullopt,
                        fields.size() > 2 ? hex(fields[2]) : std::nullopt});
        }
    }
    for (Mixer& mixer : result.mixers)
        std::stable_sort(mixer.channels.begin(), mixer.channels.end(),
                         [](const Channel& a, const Channel& b) { return a.number < b.number; });
    // Can only be done after the whole text is read, since a mixer is added at its header, before
    // its channels are known.
    result.mixers.removeIf([](const Mixer& mixer) { return mixer.channels.isEmpty(); });
    return result;
}

// The rules are not exclusive: a global logic of type "Key" is listed under the global logics and
// again under the keys. Only logics no rule holds go to the last group. Within a group the order
// of the logics list is kept.
QList<std::pair<QString, QList<DHDExport::Logic>>> DHDExport::groups() const {
    const auto channelOrFader = [](const Logic& logic) {
        return logic.type.endsWith(QLatin1String("(Ch)")) || logic.type.endsWith(QLatin1String("(Fader)"));
    };
    const auto ofType = [](const char* type) { return [type](const Logic& logic) { return logic.type == QLatin1String(type); }; };
    const std::pair<QString, std::function<bool(const Logic&)>> rules[] = {
        {L("Global logics (GL)"), [](const Logic& logic) { return logic.isGlobal; }},
        {L("Kanalen en faders (FS, PFL, FF)"), channelOrFader},
        {L("Logic functions (LF)"), ofType("LF")},
        {L("Toetsen"), ofType("Key")},
        {L("GPI"), ofType("GPI")},
    };
    QList<std::pair<QString, QList<Logic>>> result;
    QList<Logic> others;
    for (const auto& [title, holds] : rules) {
        QList<Logic> members;
        for (const Logic& logic : logics)
            if (holds(logic)) members << logic;
        if (!members.isEmpty()) result.append({title, members});
    }
    for (const Logic& logic : logics)
        if (std::none_of(std::begin(rules), std::end(rules), [&logic](const auto& rule) { return rule.second(logic); }))
            others << logic;
    if (!others.isEmpty()) result.append({L("Overige"), others});
    return result;
}

// Two passes over the logics give the non-global names precedence wherever they stand in the list.
// The 64-bit key holds identifiers from 0x80000000 up without turning negative.
QMap<qint64, QString> DHDExport::namesByAddress() const {
    QMap<qint64, QString> names;
    for (const bool global : {false, true})
        for (const Logic& logic : logics)
            if (logic.isGlobal == global && !names.contains(logic.id)) names.insert(logic.id, logic.name);
    return names;
}

QJsonDocument DHDExport::toJson() const {
    QJsonArray logicArray;
    for (const Logic& logic : logics)
        logicArray.append(QJsonObject{{QStringLiteral("id"), qint64(logic.id)},
                                      {QStringLiteral("name"), logic.name},
                                      {QStringLiteral("type"), logic.type},
                                      {QStringLiteral("isGlobal"), logic.isGlobal}});
    QJsonArray mixerArray;
    for (const Mixer& mixer : mixers) {
        QJsonArray channels;
        for (const Channel& channel : mixer.channels) {
            QJsonObject object{{QStringLiteral("number"), qint64(channel.number)}, {QStringLiteral("name"), channel.name}};
            // An unset identifier is left out rather than written as 0, because 0 would be read
            // back as a real value.
            if (channel.faderStart) object.insert(QStringLiteral("faderStart"), qint64(*channel.faderStart));
            if (channel.pfl) object.insert(QStringLiteral("pfl"), qint64(*channel.pfl));
            channels.append(object);
        }
        mixerArray.append(QJsonObject{{QStringLiteral("name"), mixer.name}, {QStringLiteral("channels"), channels}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("fileName"), fileName},
                                     {QStringLiteral("logics"), logicArray},
                                     {QStringLiteral("mixers"), mixerArray}});
}

// Reads what toJson writes, all or nothing. Channels and logics keep the document's order and are
// not sorted or checked for doubles again.
std::optional<DHDExport> DHDExport::fromJson(const QJsonDocument& document) {
    if (!document.isObject()) return std::nullopt;
    const QJsonObject root = document.object();
    JsonFields fields(root);
    DHDExport result;
    result.fileName = fields.requiredText(QStringLiteral("fileName"));
    const QJsonArray logicArray = fields.requiredArray(QStringLiteral("logics"));
    const QJsonArray mixerArray = fields.requiredArray(QStringLiteral("mixers"));
    // Checked before the loops, as a missing list must not pass for an empty one.
    if (fields.failed) return std::nullopt;
    // The identifiers span 32 bits, past the whole numbers JsonFields reads.
    const auto required32 = [](const QJsonObject& object, const QString& key, bool& failed) {
        const std::optional<uint32_t> value = unsigned32(object.value(key));
        if (!value) failed = true;
        return value.value_or(0);
    };
    // Tells absent from wrong: a missing or null key is a valid unset value, while text, a
    // fraction such as 1.5 or a negative number marks the entry as failed.
    const auto optional32 = [](const QJsonObject& object, const QString& key, bool& failed) -> std::optional<uint32_t> {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull()) return std::nullopt;
        const std::optional<uint32_t> read = unsigned32(value);
        if (!read) failed = true;
        return read;
    };
    for (const QJsonValue& value : logicArray) {
        const QJsonObject object = value.toObject();
        JsonFields logic(object);
        // toObject gives an empty object for any other kind of value, so the kind is recorded
        // here.
        bool failed = !value.isObject();
        // Braces evaluate their values from left to right and completely, so both failure flags
        // are final by the check below.
        Logic read{required32(object, QStringLiteral("id"), failed), logic.requiredText(QStringLiteral("name")),
                   logic.requiredText(QStringLiteral("type")), logic.requiredFlag(QStringLiteral("isGlobal"))};
        if (failed || logic.failed) return std::nullopt;
        result.logics << read;
    }
    for (const QJsonValue& value : mixerArray) {
        const QJsonObject object = value.toObject();
        JsonFields mixer(object);
        Mixer read{mixer.requiredText(QStringLiteral("name")), {}};
        const QJsonArray channels = mixer.requiredArray(QStringLiteral("channels"));
        // Tested before the channels are read; one bad channel further down still rejects the
        // whole document, not just its mixer.
        if (!value.isObject() || mixer.failed) return std::nullopt;
        for (const QJsonValue& entry : channels) {
            const QJsonObject channelObject = entry.toObject();
            JsonFields channel(channelObject);
            bool failed = !entry.isObject();
            Channel made{required32(channelObject, QStringLiteral("number"), failed),
                         channel.requiredText(QStringLiteral("name")),
                         optional32(channelObject, QStringLiteral("faderStart"), failed),
                         optional32(channelObject, QStringLiteral("pfl"), failed)};
            if (failed || channel.failed) return std::nullopt;
            read.channels << made;
        }
        result.mixers << read;
    }
    return result;
}

} // namespace vorn
