// The X-keys half of the surface manager: keys start jingle pads counted from a first
// jingle number, and the two backlight banks show each pad's state.
#include "Surfaces/SurfaceManager.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Playout/Actions/SurfaceActions.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Jingles/JingleSlot.h"
#include "Playout/Station/Station.h"
#include "Surfaces/XKeysReports.h"

namespace vorn {

// A missing, zero or negative setting gives 1. The upper cut at 1048576 keeps the conversion from
// 64 bits to int within range.
int SurfaceManager::xkeysStartJingle() {
    const std::optional<qint64> stored = Settings::integer(Keys::xkeysStart);
    return stored && *stored >= 1 ? int(std::min<qint64>(*stored, 1 << 20)) : 1;
}

bool SurfaceManager::xkeysDoubleCaps(const QString& modelID) {
    // Other models answer false whatever is stored for them, so the setter has an effect on this
    // model only.
    if (modelID != QLatin1String("xk80")) return false;
    return Settings::flag(Keys::xkeysDoubleCaps(modelID), true);
}

void SurfaceManager::setXkeysDoubleCaps(const QString& modelID, bool value) {
    Settings::setFlag(Keys::xkeysDoubleCaps(modelID), value);
    emit settingsChanged();
    refreshAll();
}

void SurfaceManager::setXkeysStartJingle(int jingle) {
    // The value is clamped before it is stored: 0 becomes 1 and 55 becomes 40.
    Settings::setInteger(Keys::xkeysStart, std::clamp(jingle, 1, 40));
    emit settingsChanged();
    refreshAll();
}

// Works on the difference between two reports: a key acts only when its state changes, so a report
// that repeats a held key does not press it again. The lights are refreshed at the end rather than
// left to the timer.
void SurfaceManager::handleXKeys(SurfaceDevice& unit, const XKeysModel& model, const QByteArray& report) {
    const QByteArray old = unit.previous;
    unit.previous = report;
    for (int row = 0; row < model.rows; ++row)
        for (int col = 0; col < model.cols; ++col) {
            const std::optional<bool> now = XKeysReports::keyDown(report, col, row);
            const std::optional<bool> before = XKeysReports::keyDown(old, col, row);
            // A key absent from both reports is skipped. One that was down and is absent now
            // counts as released, because a missing state reads as up.
            if (!now && !before) continue;
            const bool down = now.value_or(false);
            if (down == before.value_or(false)) continue;
            const int key = XKeysReports::keyNumber(model, col, row);
            if (!down) {
                unit.held.erase(key);
                continue;
            }
            const int pad =
                XKeysReports::padNumber(model, col, row, xkeysStartJingle(), xkeysDoubleCaps(model.id));
            // A pad past the last slot gets an empty action, which is still recorded as held and
            // passed on like the others.
            const SurfaceAction action =
                pad <= JingleBank::slotCount ? SurfaceAction::jingle(pad) : SurfaceAction();
            unit.held[key] = action;
            setLastEvent(L("%1: toets %2 → %3").arg(model.name).arg(key + 1).arg(action.label()));
            SurfaceActions::press(action, station());
        }
    // Each jog value other than 0 is an event, shown with its sign: 3 as "+3", -2 as "-2".
    if (const std::optional<int> jog = XKeysReports::jog(report, model); jog && *jog != 0)
        setLastEvent(
            L("%1: jog %2")
                .arg(model.name, (*jog > 0 ? QStringLiteral("+") : QString()) + QString::number(*jog)));
    // Shuttle is a position, so it is compared with the last one seen, and a return to 0 is
    // announced too.
    if (const std::optional<int> shuttle = XKeysReports::shuttle(report, model);
        shuttle && *shuttle != unit.shuttle) {
        unit.shuttle = *shuttle;
        setLastEvent(L("%1: shuttle %2").arg(model.name).arg(*shuttle));
    }
    refreshXKeys(unit, model);
}

void SurfaceManager::refreshXKeys(SurfaceDevice& unit, const XKeysModel& model) {
    if (model.rows <= 0) return;
    const Station& s = station();
    const JingleBank& bank = s.jingles();
    for (int row = 0; row < model.rows; ++row)
        for (int col = 0; col < model.cols; ++col) {
            const int index = XKeysReports::bitIndex(col, row);
            const int pad =
                XKeysReports::padNumber(model, col, row, xkeysStartJingle(), xkeysDoubleCaps(model.id));
            // First the light of the first bank, then that of the second. A loaded pad gives
            // on/off, a playing one off/on, an empty one off/off. Being the PFL source replaces
            // the second value with flash, so a playing pad then gives off/flash.
            std::pair<int, int> lights{XKeysReports::off, XKeysReports::off};
            // Pads are counted from 1 and slots from 0. A key outside the bank keeps both lights
            // off.
            if (pad >= 1 && pad <= JingleBank::slotCount) {
                const DeckPlayer& deck = bank.slot(pad - 1).deck();
                if (deck.state() == DeckPlayer::State::playing)
                    lights = {XKeysReports::off, XKeysReports::on};
                else lights = {deck.item() ? XKeysReports::on : XKeysReports::off, XKeysReports::off};
                if (s.pflSource() == &deck) lights.second = XKeysReports::flash;
            }
            // Only a changed pair is sent, which keeps the refresh every 200 ms from flooding the
            // queue. The pair is recorded when it is queued, not when it is written.
            if (const auto sent = unit.leds.find(index); sent != unit.leds.end() && sent->second == lights)
                continue;
            unit.leds[index] = lights;
            unit.send(XKeysReports::backlight(index, XKeysReports::Light(lights.first)),
                      SurfaceDevice::ReportType::output, 0);
            unit.send(XKeysReports::backlight(index + model.bank, XKeysReports::Light(lights.second)),
                      SurfaceDevice::ReportType::output, 0);
        }
}

} // namespace vorn
