#include "Core/OnAir.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Settings.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace vorn {

OnAir& OnAir::shared() {
    static OnAir* instance = new OnAir; // lives for the whole run
    return *instance;
}

// A missing key, or one that holds no flag, starts ON AIR; creating the switch
// announces and logs nothing.
OnAir::OnAir() : on(Settings::flag(QString::fromLatin1(settingsKey), true)) {}

void OnAir::setIsOn(bool value) {
    if (value == on) return;
    on = value;
    Settings::setFlag(QString::fromLatin1(settingsKey), on);
    AppLog::shared().log(AppLog::Kind::control, on ? QStringLiteral("ON AIR") : QStringLiteral("OFF AIR"));
    emit isOnChanged(on);
    if (!on) {
        if (links.nowPlayingStoppedAll) links.nowPlayingStoppedAll();
        if (links.clearSilenceAlarm) links.clearSilenceAlarm();
        return;
    }
    // What is already on air is announced at once: the first of A and B that plays
    // outside PFL, and only when it holds an item.
    if (!links.mainDecks) return;
    for (const MainDeck& deck : links.mainDecks()) {
        if (!deck.playing || deck.isPFL) continue;
        if (deck.item && links.nowPlayingStarted) links.nowPlayingStarted(*deck.item);
        return;
    }
}

bool OnAir::mainDeckPlaying() const {
    if (!links.mainDecks) return false;
    for (const MainDeck& deck : links.mainDecks())
        if (deck.playing && !deck.isPFL) return true;
    return false;
}

void OnAir::toggleFromUI() {
    if (on && mainDeckPlaying()) {
        const bool confirmed = links.confirmOffAir ? links.confirmOffAir() : askOffAir();
        if (!confirmed) return;
    }
    setIsOn(!on);
}

bool OnAir::askOffAir() {
    QMessageBox alert(QApplication::activeWindow());
    alert.setIcon(QMessageBox::Warning);
    alert.setTextFormat(Qt::PlainText);
    alert.setText(L("Naar OFF AIR?"));
    alert.setInformativeText(L("Er speelt iets. In OFF AIR telt niets als uitgezonden: geen speellijst, "
                               "geen now playing en geen stiltealarm."));
    QPushButton* offAir = alert.addButton(QStringLiteral("OFF AIR"), QMessageBox::AcceptRole);
    alert.addButton(L("Annuleren"), QMessageBox::RejectRole);
    alert.setDefaultButton(offAir);
    alert.exec();
    return alert.clickedButton() == offAir;
}

} // namespace vorn
