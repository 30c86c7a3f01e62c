/*
 * Turns the state of the station, the encoder and the console logics into text lines for the
 * on-air display. A timer runs evaluate every half second; it compares each LED, timer and warning
 * with what was last sent and passes only the differences to the send hook, apart from a periodic
 * full pass. The remembered state is therefore the link's picture of the display, and resendAll
 * empties it to make every line go out again. Configuration lines take their own path through
 * applyConfig, at start and on a full resend. Choices are stored as text names, which the tables
 * translate to and from the enumerations.
 */
#include "Surfaces/OnAirScreenLink.h"

#include "Audio/Decks/DeckPlayer.h"
#include "Core/AppLanguage.h"
#include "Core/CachedSettings.h"
#include "Core/Clock.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/SilenceMonitor.h"
#include "Playout/Station/Station.h"

#include <algorithm>

namespace vorn {

namespace {

// One table per enumeration: its cases in declaration order with their raw values
// (the case names) and their Dutch labels.
template <typename Value> struct Case {
    // The name is what settings hold, so renaming one makes a stored choice unreadable and it
    // falls back to its default. The label is the key handed to L for translation and may differ
    // freely from the name.
    Value value;
    const char* name;
    const char* label;
};

using Link = OnAirScreenLink;

constexpr Case<Link::LEDSource> ledSources[] = {
    {Link::LEDSource::none, "none", "Niet door Vorn"},
    {Link::LEDSource::onAir, "onAir", "ON AIR"},
    {Link::LEDSource::playing, "playing", "Player A of B speelt"},
    {Link::LEDSource::endOfTrack, "endOfTrack", "Einde nummer (laatste seconden)"},
    {Link::LEDSource::automatic, "automatic", "Automatisch bedrijf"},
    {Link::LEDSource::encoderLive, "encoderLive", "Streaming-encoder live"},
    {Link::LEDSource::silence, "silence", "Stilte in de uitzending"},
    {Link::LEDSource::dhd, "dhd", "DHD-logic"},
};
constexpr Case<Link::Warning> warnings[] = {
    {Link::Warning::silence, "silence", "Stilte in de uitzending"},
    {Link::Warning::stream, "stream", "Streaming-encoder niet verbonden"},
    {Link::Warning::emptyPlaylist, "emptyPlaylist", "Playlist leeg in automatisch bedrijf"},
};
constexpr Case<Link::CueTimerSource> cueTimerSources[] = {
    {Link::CueTimerSource::none, "none", "Niet door Vorn"},
    {Link::CueTimerSource::dhd, "dhd", "DHD-logic"},
};
constexpr Case<Link::RadioTimerSource> radioTimerSources[] = {
    {Link::RadioTimerSource::none, "none", "Niet door Vorn"},
    {Link::RadioTimerSource::remaining, "remaining", "Resterende tijd van het nummer"},
    {Link::RadioTimerSource::nextEvent, "nextEvent", "Aftellen tot het volgende event"},
    {Link::RadioTimerSource::topOfHour, "topOfHour", "Aftellen tot het hele uur"},
};
constexpr Case<Link::StreamTimerSource> streamTimerSources[] = {
    {Link::StreamTimerSource::none, "none", "Niet door Vorn"},
    {Link::StreamTimerSource::encoderLive, "encoderLive", "Zolang de streaming-encoder live is"},
    {Link::StreamTimerSource::onAir, "onAir", "Zolang Vorn ON AIR is"},
};

// Every enumerator passed in must have a row in its table, because the search result is
// dereferenced directly. A new case therefore needs its row at the same time.
template <typename Value, size_t N> const Case<Value>& caseOf(const Case<Value> (&table)[N], Value value) {
    return *std::find_if(std::begin(table), std::end(table),
                         [value](const auto& c) { return c.value == value; });
}
// Compares exactly, capitals included: "onAir" is found, "onair" gives nothing.
template <typename Value, size_t N>
std::optional<Value> fromName(const Case<Value> (&table)[N], const QString& text) {
    for (const Case<Value>& c : table)
        if (text == QLatin1String(c.name)) return c.value;
    return std::nullopt;
}
template <typename Value, size_t N> QList<Value> values(const Case<Value> (&table)[N]) {
    QList<Value> list;
    for (const Case<Value>& c : table) list.append(c.value);
    return list;
}

// For example, LED 2 with the field "source" reads "oas.led2.source".
QString ledKey(int led, const char* field) {
    return QStringLiteral("oas.led%1.%2").arg(led).arg(QLatin1String(field));
}

} // namespace

QString Link::toString(LEDSource value) { return QLatin1String(caseOf(ledSources, value).name); }
QString Link::toString(Warning value) { return QLatin1String(caseOf(warnings, value).name); }
QString Link::toString(CueTimerSource value) { return QLatin1String(caseOf(cueTimerSources, value).name); }
QString Link::toString(RadioTimerSource value) {
    return QLatin1String(caseOf(radioTimerSources, value).name);
}
QString Link::toString(StreamTimerSource value) {
    return QLatin1String(caseOf(streamTimerSources, value).name);
}
std::optional<Link::LEDSource> Link::ledSourceFromString(const QString& text) {
    return fromName(ledSources, text);
}
std::optional<Link::Warning> Link::warningFromString(const QString& text) { return fromName(warnings, text); }
std::optional<Link::CueTimerSource> Link::cueTimerSourceFromString(const QString& text) {
    return fromName(cueTimerSources, text);
}
std::optional<Link::RadioTimerSource> Link::radioTimerSourceFromString(const QString& text) {
    return fromName(radioTimerSources, text);
}
std::optional<Link::StreamTimerSource> Link::streamTimerSourceFromString(const QString& text) {
    return fromName(streamTimerSources, text);
}
QString Link::label(LEDSource value) { return L(caseOf(ledSources, value).label); }
QString Link::label(Warning value) { return L(caseOf(warnings, value).label); }
QString Link::label(CueTimerSource value) { return L(caseOf(cueTimerSources, value).label); }
QString Link::label(RadioTimerSource value) { return L(caseOf(radioTimerSources, value).label); }
QString Link::label(StreamTimerSource value) { return L(caseOf(streamTimerSources, value).label); }
// The list is built on the first call and kept, so callers may hold on to the reference. Its order
// is that of the table.
const QList<Link::LEDSource>& Link::allLEDSources() {
    static const QList<LEDSource> list = values(ledSources);
    return list;
}
const QList<Link::Warning>& Link::allWarnings() {
    static const QList<Warning> list = values(warnings);
    return list;
}
const QList<Link::CueTimerSource>& Link::allCueTimerSources() {
    static const QList<CueTimerSource> list = values(cueTimerSources);
    return list;
}
const QList<Link::RadioTimerSource>& Link::allRadioTimerSources() {
    static const QList<RadioTimerSource> list = values(radioTimerSources);
    return list;
}
const QList<Link::StreamTimerSource>& Link::allStreamTimerSources() {
    static const QList<StreamTimerSource> list = values(streamTimerSources);
    return list;
}

OnAirScreenLink& OnAirScreenLink::shared() {
    static OnAirScreenLink* instance = new OnAirScreenLink(Options{}); // lives for the whole run
    return *instance;
}

// Only prepares the timer; no line goes out before start, which leaves room to fill in the hooks
// first.
OnAirScreenLink::OnAirScreenLink(Options options)
    : stationOf(std::move(options.station)), silenceOf(std::move(options.silenceAlarm)) {
    timer.setInterval(intervalMilliseconds);
    connect(&timer, &QTimer::timeout, this, &OnAirScreenLink::evaluate);
}

Station& OnAirScreenLink::station() const { return stationOf ? stationOf() : Station::shared(); }

// Without a sender the line is dropped, yet callers still record it as sent. Hooks set later thus
// need a resendAll to bring the display up to date.
void OnAirScreenLink::send(const QString& line) const {
    if (links.send) links.send(line);
}

OnAirScreenLink::EncoderPhase OnAirScreenLink::phase() const {
    return links.encoderPhase ? links.encoderPhase() : EncoderPhase::off;
}

// Looks up without inserting: a logic the console has not reported yet counts as off.
bool OnAirScreenLink::logicOn(int logic) const {
    const auto found = dhdLogics.find(logic);
    return found != dhdLogics.end() && found->second;
}

// The configuration goes out within this call, ahead of the first timer pass, which has to wait
// for the event loop.
void OnAirScreenLink::start() {
    if (started) return;
    started = true;
    timer.start();
    applyConfig();
}

// ---- settings ------------------------------------------------------------------------

QString OnAirScreenLink::defaultText(LEDSource source) {
    switch (source) {
    case LEDSource::onAir: return QStringLiteral("ON AIR");
    case LEDSource::playing: return QStringLiteral("PLAYOUT");
    case LEDSource::endOfTrack: return QStringLiteral("EOF");
    case LEDSource::automatic: return QStringLiteral("AUTO");
    case LEDSource::encoderLive: return QStringLiteral("STREAM");
    case LEDSource::silence: return L("STILTE");
    // These two have no fixed meaning to show, so applyConfig sends no text line for a DHD LED
    // unless the user set one.
    case LEDSource::none:
    case LEDSource::dhd: break;
    }
    return {};
}

// A missing or unknown name reads as none, which leaves the LED alone.
OnAirScreenLink::LEDSource OnAirScreenLink::ledSource(int led) {
    return ledSourceFromString(CachedSettings::text(ledKey(led, "source"), {})).value_or(LEDSource::none);
}

QString OnAirScreenLink::ledText(int led) { return Settings::text(ledKey(led, "text"), {}); }

bool OnAirScreenLink::ledFlash(int led) { return Settings::flag(ledKey(led, "flash"), false); }

// Until the user chooses, only the silence warning is on.
bool OnAirScreenLink::warningEnabled(Warning warning) {
    return Settings::flag(QStringLiteral("oas.warn.") + toString(warning), warning == Warning::silence);
}

QString OnAirScreenLink::displayText(Warning warning) {
    switch (warning) {
    case Warning::silence:
        return L("STILTE IN DE UITZENDING");
    case Warning::stream:
        return L("STREAM NIET VERBONDEN");
    case Warning::emptyPlaylist:
        return L("PLAYLIST IS LEEG");
    }
    return {};
}

// Stream and empty playlist share priority 1, so in the priority form they compete for one slot
// while silence has its own.
int OnAirScreenLink::priority(Warning warning) { return warning == Warning::silence ? 2 : 1; }

// ---- the evaluation pass ---------------------------------------------------------------

void OnAirScreenLink::evaluate() {
    // While the link is disabled the pass stops here and leaves the remembered state untouched.
    if (!CachedSettings::flag(QStringLiteral("oas.enabled"), false)) return;
    const QDateTime now = Clock::now();
    // The first pass is full, and after that the first one more than 30000 ms after the previous
    // full pass. Only the LEDs and AIR3 receive the flag: repeating a cue or stream timer would
    // send its RESET again in the middle of a run.
    const bool full = !lastFullResend || lastFullResend->msecsTo(now) > qint64(fullPassSeconds * 1000);
    if (full) lastFullResend = now;
    for (int led = 1; led <= 4; ++led) updateLED(led, full);
    updateCueTimer(1);
    updateCueTimer(2);
    updateRadioTimer(now, full);
    updateStreamTimer();
    // An encoder that is waiting matters only while ON AIR holds. The silence warning is not
    // derived in this pass; it comes in through warn.
    warn(Warning::stream, phase() == EncoderPhase::waiting && OnAir::shared().isOn());
    warn(Warning::emptyPlaylist, emptyPlaylist());
}

// True only when automatic mode has nothing left to play: both players inactive, no item pending
// or loaded, and ON AIR on. One loaded item is enough to keep the warning away.
bool OnAirScreenLink::emptyPlaylist() const {
    const Station& s = station();
    if (!s.autoMode()) return false;
    if (s.playerA().isActive() || s.playerB().isActive()) return false;
    for (const PlaylistItem& item : s.playlist())
        if (item.status == PlaylistItem::Status::pending || item.status == PlaylistItem::Status::loaded)
            return false;
    return OnAir::shared().isOn();
}

void OnAirScreenLink::updateLED(int led, bool full) {
    const LEDSource source = ledSource(led);
    if (source == LEDSource::none) {
        // Forgetting the last state makes the LED send at once when a source is chosen again, even
        // if its state is the same as before.
        sentLED.erase(led);
        return;
    }
    const bool on = state(source, int(CachedSettings::integer(ledKey(led, "logic"), 0)));
    // An LED without a remembered state gets a line even when it is off, so the display does not
    // keep an older state.
    if (const auto sent = sentLED.find(led); !full && sent != sentLED.end() && sent->second == on) return;
    sentLED[led] = on;
    send(QStringLiteral("LED%1:%2").arg(led).arg(on ? QLatin1String("ON") : QLatin1String("OFF")));
}

bool OnAirScreenLink::state(LEDSource source, int logic) const {
    const Station& s = station();
    // A deck in PFL is heard only by the operator, so it does not count as playing on air.
    const auto onAirPlaying = [](const DeckPlayer& deck) {
        return deck.state() == DeckPlayer::State::playing && !deck.isPFL();
    };
    // The bounds leave out 0 and include the warning time: with a warning time of 10, the LED is
    // on at 10 and at 0.5 seconds left, and off at 10.1 and at 0.
    const auto ending = [&](const DeckPlayer& deck) {
        const double left = deck.remainingToNext();
        return onAirPlaying(deck) && left > 0 && left <= s.warningTime();
    };
    switch (source) {
    case LEDSource::none:
        return false;
    case LEDSource::onAir:
        return OnAir::shared().isOn();
    case LEDSource::playing:
        return onAirPlaying(s.playerA()) || onAirPlaying(s.playerB());
    case LEDSource::endOfTrack:
        return ending(s.playerA()) || ending(s.playerB());
    case LEDSource::automatic:
        return s.autoMode();
    case LEDSource::encoderLive:
        return phase() == EncoderPhase::live;
    case LEDSource::silence:
        return silenceOf ? silenceOf() : SilenceMonitor::shared().alarm();
    case LEDSource::dhd:
        return logicOn(logic);
    }
    return false;
}

// Sends nothing unless both the link and its configuration block are switched on. An empty station
// name or slogan is skipped, so the display keeps what it has.
void OnAirScreenLink::applyConfig() {
    if (!Settings::flag(QStringLiteral("oas.enabled"), false) ||
        !Settings::flag(QStringLiteral("oas.conf"), false))
        return;
    const QString name = Settings::text(QStringLiteral("oas.stationname"), {});
    const QString slogan = Settings::text(QStringLiteral("oas.slogan"), {});
    if (!name.isEmpty()) send(QStringLiteral("CONF:General:stationname=") + name);
    if (!slogan.isEmpty()) send(QStringLiteral("CONF:General:slogan=") + slogan);
    for (int led = 1; led <= 4; ++led) {
        const LEDSource source = ledSource(led);
        if (source == LEDSource::none) continue; // its old configuration stays on the display
        // The user's text comes first, then the source's default; if both are empty the text line
        // is left out, but the used and autoflash lines still go.
        QString caption = ledText(led);
        if (caption.isEmpty()) caption = defaultText(source);
        if (!caption.isEmpty()) send(QStringLiteral("CONF:LED%1:text=").arg(led) + caption);
        send(QStringLiteral("CONF:LED%1:used=True").arg(led));
        send(QStringLiteral("CONF:LED%1:autoflash=%2")
                 .arg(led)
                 .arg(ledFlash(led) ? QLatin1String("True") : QLatin1String("False")));
    }
    // Has to stay last, as it applies the lines sent before it.
    send(QStringLiteral("CONF:CONF:APPLY=TRUE"));
}

// ---- warnings ------------------------------------------------------------------------

QString OnAirScreenLink::warningLine(Warning warning) const {
    // In the priority form silence gives "WARN:2:" followed by its text; in the plain form the
    // digit and its colon are absent.
    if (Settings::flag(QStringLiteral("oas.warn.priority"), false))
        return QStringLiteral("WARN:%1:").arg(priority(warning)) + displayText(warning);
    return QStringLiteral("WARN:") + displayText(warning);
}

// The evaluation pass calls this every time with the current state, so the set of active warnings
// is what turns a lasting state into a single line.
void OnAirScreenLink::warn(Warning warning, bool on) {
    if (on) {
        // A warning that is disabled is not recorded as active, so switching it on while its cause
        // lasts shows it at the next call.
        if (!warningEnabled(warning) || activeWarnings.count(warning)) return;
        activeWarnings.insert(warning);
        send(warningLine(warning));
        return;
    }
    // Clearing does not ask whether the warning is enabled; one that was switched off while on
    // display can still be taken down.
    if (!activeWarnings.erase(warning)) return;
    const bool priorityForm = Settings::flag(QStringLiteral("oas.warn.priority"), false);
    // A warning still active takes the line, so clearing one never hides another; in the
    // priority form only one of the same slot.
    const auto remaining = std::find_if(activeWarnings.begin(), activeWarnings.end(), [&](Warning other) {
        // With all three active in the priority form, clearing stream finds the empty playlist in
        // slot 1 and shows it, while clearing silence finds nothing else in slot 2. In the plain
        // form any other warning will do, silence first because the set follows declaration order.
        return !priorityForm || priority(other) == priority(warning);
    });
    // A line without text empties the slot.
    if (remaining != activeWarnings.end()) send(warningLine(*remaining));
    else send(priorityForm ? QStringLiteral("WARN:%1:").arg(priority(warning)) : QStringLiteral("WARN:"));
}

// ---- full resend and the console ---------------------------------------------------------

void OnAirScreenLink::resendAll() {
    // Each of these compares as "nothing sent yet" once empty, so the pass at the end sends the
    // current LED and timer states.
    sentLED.clear();
    sentCue.clear();
    sentStream.reset();
    radioKey.reset();
    tohHour.reset();
    applyConfig();
    // The set has to be emptied before the loop, since warn ignores a warning that is already
    // active. Taking it out whole also lets warn insert into the member while the loop runs over
    // the old set.
    const std::set<Warning> shown = std::exchange(activeWarnings, {});
    for (const Warning warning : shown) warn(warning, true); // a warning switched off meanwhile drops out
    evaluate();
}

// Checks the types before converting, because QVariant would also turn text such as "5" into a
// number and a number into a Boolean.
void OnAirScreenLink::consoleLogic(const QVariant& logic, const QVariant& on) {
    const QMetaType::Type logicType = QMetaType::Type(logic.typeId());
    const bool whole = logicType == QMetaType::Int || logicType == QMetaType::LongLong ||
                       logicType == QMetaType::UInt || logicType == QMetaType::ULongLong;
    if (!whole || on.typeId() != QMetaType::Bool) return;
    bool fits = false;
    const int number = logic.toInt(&fits);
    if (!fits) return;
    dhdLogics[number] = on.toBool();
    // Runs a pass right away, so an LED or cue timer tied to this logic does not wait up to half a
    // second for the timer.
    evaluate();
}

} // namespace vorn
