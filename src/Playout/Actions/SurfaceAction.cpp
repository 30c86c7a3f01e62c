/*
 * Translates playout actions between three forms: a kind with an optional number, the stored code
 * text, and the label a user reads. Reading and writing share one table for the actions without a
 * number, so those two directions agree. Numbered actions are read through prefix rules but
 * written by a switch, and these two have to be kept in step by hand. Text that matches neither
 * gives `none`, whose code is the empty text.
 */
#include "Playout/Actions/SurfaceAction.h"

#include "Core/AppLanguage.h"

#include <array>
#include <optional>

namespace vorn {

namespace {

using Kind = SurfaceAction::Kind;

// One row serves both directions: the constructor searches by code, code() by kind. Input is
// upper-cased before the comparison, so a row with a lower-case letter would never be read back.
struct Fixed {
    Kind kind;
    const char* code;
};

// Every case without a number, with its stored code.
constexpr std::array<Fixed, 23> fixedCodes{{
    {Kind::playA, "PLAYA"},
    {Kind::startA, "STARTA"},
    {Kind::startB, "STARTB"},
    {Kind::stopA, "STOPA"},
    {Kind::playB, "PLAYB"},
    {Kind::stopB, "STOPB"},
    {Kind::startNext, "NEXT"},
    {Kind::stopJingles, "JSTOP"},
    {Kind::pflA, "PFLA"},
    {Kind::pflB, "PFLB"},
    {Kind::pflOnA, "PFLONA"},
    {Kind::pflOffA, "PFLOFFA"},
    {Kind::pflOnB, "PFLONB"},
    {Kind::pflOffB, "PFLOFFB"},
    {Kind::jinglePageNext, "JPNEXT"},
    {Kind::jinglePagePrevious, "JPPREV"},
    {Kind::onAirToggle, "ONAIR"},
    {Kind::onAirOn, "ONAIRON"},
    {Kind::offAir, "OFFAIR"},
    {Kind::fadeA, "FADEA"},
    {Kind::fadeB, "FADEB"},
    {Kind::fadeCarts, "FADECARTS"},
    {Kind::fadeJingles, "JFADE"},
}};

// The number after the prefix runs from 1 up to and including `highest`. The loops in all() repeat
// these upper limits, so a changed range has to be changed there too.
struct Numbered {
    Kind kind;
    const char* prefix;
    int highest;
};

// Tried in this order: "FADEC" and "JP" before their shorter look-alikes "C" and "J".
constexpr std::array<Numbered, 4> prefixRules{{
    {Kind::fadeCart, "FADEC", 4},
    {Kind::jinglePage, "JP", 8},
    {Kind::cart, "C", 4},
    {Kind::jingle, "J", 40},
}};

// A whole decimal integer: an optional sign, ASCII digits, nothing else. A number
// too large for 64 bits reads as nothing rather than as some clamped value.
std::optional<qint64> wholeInteger(QStringView text) {
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        at = 1;
    }
    // Empty text or a sign alone is no number, so "C" and "J-" name no action.
    if (at == text.size()) return std::nullopt;
    quint64 magnitude = 0;
    constexpr quint64 limit = quint64(1) << 63; // |INT64_MIN|
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const quint64 digit = c - u'0';
        // Tested before multiplying, so the result cannot pass the limit. With 922337203685477580
        // read so far, a next digit 8 gives exactly 2^63 and passes; a 9 is refused.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // 2^63 itself fits only as a negative number.
    if (!negative && magnitude > limit - 1) return std::nullopt;
    // The subtraction wraps in unsigned arithmetic, where that is defined, so even the lowest
    // 64-bit value is formed without signed overflow.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

QString trimmedOfBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

} // namespace

SurfaceAction::SurfaceAction(const QString& code) {
    // Only spaces and tabs are trimmed: a code with a line break is not a code.
    const QString text = trimmedOfBlanks(code).toUpper();
    for (const Fixed& fixed : fixedCodes) {
        if (text == QLatin1String(fixed.code)) {
            actionKind = fixed.kind;
            return;
        }
    }
    // A rule that fails on its number does not end the search: "JP9" is beyond the page range,
    // then meets "J" with "P9" left, which is no integer, and stays `none`. Signs and leading
    // zeros are accepted: "c+03" becomes cart 3, which code() writes as "C3".
    for (const Numbered& rule : prefixRules) {
        const QLatin1String prefix(rule.prefix);
        if (!text.startsWith(prefix)) continue;
        const auto n = wholeInteger(QStringView(text).mid(prefix.size()));
        if (!n || *n < 1 || *n > rule.highest) continue;
        actionKind = rule.kind;
        actionNumber = int(*n);
        return;
    }
}

// Numbers are written as they are, without a range check: a cart with number 0 gives "C0", which
// the constructor reads back as `none`.
QString SurfaceAction::code() const {
    switch (actionKind) {
    case Kind::cart:
        return QStringLiteral("C%1").arg(actionNumber);
    case Kind::jingle:
        return QStringLiteral("J%1").arg(actionNumber);
    case Kind::jinglePage:
        return QStringLiteral("JP%1").arg(actionNumber);
    case Kind::fadeCart:
        return QStringLiteral("FADEC%1").arg(actionNumber);
    case Kind::none:
        return QString();
    default:
        break;
    }
    for (const Fixed& fixed : fixedCodes)
        if (fixed.kind == actionKind) return QLatin1String(fixed.code);
    // A kind with neither a case above nor a row in the table would end here, and its empty code
    // would be read back as `none`.
    return QString();
}

QString SurfaceAction::label() const {
    switch (actionKind) {
    case Kind::cart:
        return L("Cart %1").arg(actionNumber);
    case Kind::jingle:
        return L("Jingle %1").arg(actionNumber);
    case Kind::jinglePage:
        return L("Jingle-pagina %1").arg(actionNumber);
    case Kind::fadeCart:
        return L("Fade-out cart %1").arg(actionNumber);
    case Kind::none:
        return QStringLiteral("—");
    case Kind::playA:
        return L("Player A start/pauze");
    case Kind::stopA:
        return L("Player A stop");
    case Kind::playB:
        return L("Player B start/pauze");
    case Kind::stopB:
        return L("Player B stop");
    case Kind::startNext:
        return L("Start volgende");
    case Kind::startA:
        return L("Player A start (faderstart)");
    case Kind::startB:
        return L("Player B start (faderstart)");
    case Kind::stopJingles:
        return L("Stop alle jingles");
    case Kind::pflA:
        return L("PFL Player A");
    case Kind::pflB:
        return L("PFL Player B");
    case Kind::pflOnA:
        return L("PFL Player A aan");
    case Kind::pflOffA:
        return L("PFL Player A uit");
    case Kind::pflOnB:
        return L("PFL Player B aan");
    case Kind::pflOffB:
        return L("PFL Player B uit");
    case Kind::jinglePageNext:
        return L("Volgende jingle-pagina");
    case Kind::jinglePagePrevious:
        return L("Vorige jingle-pagina");
    case Kind::onAirToggle:
        return L("ON AIR / OFF AIR wisselen");
    case Kind::onAirOn:
        return QStringLiteral("ON AIR");
    case Kind::offAir:
        return QStringLiteral("OFF AIR");
    case Kind::fadeA:
        return L("Fade-out Player A");
    case Kind::fadeB:
        return L("Fade-out Player B");
    case Kind::fadeCarts:
        return L("Fade-out alle carts");
    case Kind::fadeJingles:
        return L("Fade-out alle jingles");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn about a kind without a label.
    return QString();
}

// Built at the first call and kept, so the reference stays valid. The count is 22 listed kinds, 4
// carts, 4 cart fades, 2 page steps, 8 pages and 40 jingles: 80.
const QList<SurfaceAction>& SurfaceAction::all() {
    static const QList<SurfaceAction> actions = [] {
        QList<SurfaceAction> list{
            Kind::none,   Kind::playA,     Kind::startA,      Kind::stopA,       Kind::playB,   Kind::startB,
            Kind::stopB,  Kind::startNext, Kind::pflA,        Kind::pflB,        Kind::pflOnA,  Kind::pflOffA,
            Kind::pflOnB, Kind::pflOffB,   Kind::stopJingles, Kind::onAirToggle, Kind::onAirOn, Kind::offAir,
            Kind::fadeA,  Kind::fadeB,     Kind::fadeCarts,   Kind::fadeJingles};
        for (int n = 1; n <= 4; ++n) list.append(cart(n));
        for (int n = 1; n <= 4; ++n) list.append(fadeCart(n));
        list.append(Kind::jinglePagePrevious);
        list.append(Kind::jinglePageNext);
        for (int n = 1; n <= 8; ++n) list.append(jinglePage(n));
        for (int n = 1; n <= 40; ++n) list.append(jingle(n));
        return list;
    }();
    return actions;
}

} // namespace vorn
