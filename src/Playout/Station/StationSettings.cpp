#include "Playout/Station/Station.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Settings.h"

namespace vorn {

// The stored settings at start, each through its setter, so each is written back.
void Station::readSettings() {
    // Assigned directly: switching the jingles on or off at start has no effect to run.
    jinglesOn = Settings::flag(Keys::jinglesEnabled, true);
    // Read as a number even when absent, so a first start stores 0.
    setCrossfade(Settings::number(Keys::crossfade, 0));
    if (Settings::contains(Keys::cartCount)) {
        const auto stored = Settings::integer(Keys::cartCount);
        setCartCount(stored && (*stored == 0 || *stored == 2 || *stored == 4) ? int(*stored) : 2);
    }
    if (const auto seconds = Settings::number(Keys::warningTime)) setWarningTime(*seconds);
    if (const auto seconds = Settings::number(Keys::fadeOnNext)) setFadeOnNext(*seconds);
    if (const auto seconds = Settings::number(Keys::fadeManual)) setFadeManual(*seconds);
}

void Station::setAutoMode(bool value) {
    if (automatic == value) return;
    automatic = value;
    AppLog::shared().log(AppLog::Kind::control, value ? L("Naar automatisch") : L("Naar live"));
    emit autoModeChanged();
}

void Station::setCrossfade(double seconds) {
    crossfadeSeconds = seconds;
    Settings::setNumber(Keys::crossfade, seconds);
    emit crossfadeChanged();
}

void Station::setWarningTime(double seconds) {
    warningSeconds = seconds;
    Settings::setNumber(Keys::warningTime, seconds);
    emit warningTimeChanged();
}

void Station::setFadeOnNext(double seconds) {
    fadeOnNextSeconds = seconds;
    Settings::setNumber(Keys::fadeOnNext, seconds);
    emit fadeOnNextChanged();
}

void Station::setFadeManual(double seconds) {
    fadeManualSeconds = seconds;
    Settings::setNumber(Keys::fadeManual, seconds);
    emit fadeManualChanged();
}

void Station::setCartCount(int count) {
    shownCarts = count;
    Settings::setInteger(Keys::cartCount, count);
    emit cartCountChanged();
}

void Station::setJinglesEnabled(bool value) {
    jinglesOn = value;
    Settings::setFlag(Keys::jinglesEnabled, value);
    if (!value) bank->fadeAll(); // switching off fades out every playing pad
    emit jinglesEnabledChanged();
}

void Station::setOpenEditors(int count) {
    if (editorCount == count) return;
    editorCount = count;
    emit openEditorsChanged();
}

} // namespace vorn
