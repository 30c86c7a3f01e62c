/*
 * Assembles the settings pages into one tab widget of fixed size. Each service a page needs is
 * taken from the given set or, where that holds a null pointer, from the type's shared instance.
 * All the work happens in the constructor: titles are looked up there once, so SettingsWindow
 * makes a new view when the language changes.
 */
#include "Views/Settings/SettingsView.h"

#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Broadcast/NowPlaying.h"
#include "Broadcast/ProgramLogger.h"
#include "Broadcast/StereoToolLink.h"
#include "Broadcast/StreamEncoder.h"
#include "Broadcast/StreamMonitor.h"
#include "Console/DHDControl.h"
#include "Core/AppLanguage.h"
#include "Info/TrackInfoStore.h"
#include "Playout/Station/Station.h"
#include "Playout/Stored/StreamStore.h"
#include "Plugins/PluginManager.h"
#include "Surfaces/MIDIControl.h"
#include "Surfaces/OnAirScreenLink.h"
#include "Surfaces/RemoteControl.h"
#include "Surfaces/SurfaceManager.h"
#include "Traffic/TrafficInfo.h"
#include "Traffic/TrafficSpeech.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Settings/AudioRoutingSettings.h"
#include "Views/Settings/DHDSettings.h"
#include "Views/Settings/GeneralSettings.h"
#include "Views/Settings/MIDISettings.h"
#include "Views/Settings/NetworkSettings.h"
#include "Views/Settings/OutputSettings.h"
#include "Views/Settings/PlayoutSettings.h"
#include "Views/Settings/PluginSettings.h"
#include "Views/Settings/StereoToolSettings.h"
#include "Views/Settings/SurfaceSettings.h"
#include "Views/Windows/FullScreenAuxiliary.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vorn {

namespace {

// shared() is called only for a null pointer, so a service that was passed in does not bring its
// shared instance to life. The result is a reference that pages may keep, as PluginSettings does,
// so a given service has to outlive the view.
template <typename T> T& given(T* service) { return service ? *service : T::shared(); }

} // namespace

SettingsView::SettingsView(const Services& services, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsView"));
    // Must come before the background is placed, which copies rect(). The background is in no
    // layout and would not follow a later resize.
    setFixedSize(width, height);
    // Behind the tabs: it makes the window float above the main window.
    auto* background = new FullScreenAuxiliary(this);
    background->setGeometry(rect());
    background->lower();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabView = new QTabWidget;
    tabView->setObjectName(QStringLiteral("settingsTabs"));
    tabView->setDocumentMode(true);
    // Ten tabs side by side in the window's width, none behind scroll buttons.
    tabView->setUsesScrollButtons(false);
    tabView->setIconSize(QSize(12, 12));
    // With the scroll buttons off, a title too long for its tab ends in an ellipsis.
    tabView->setElideMode(Qt::ElideRight);
    QFont tabFont = tabView->tabBar()->font();
    // A font of 10 points becomes 8.5.
    tabFont.setPointSizeF(tabFont.pointSizeF() * 0.85);
    tabView->tabBar()->setFont(tabFont);
    layout->addWidget(tabView);

    // Resolved once, since four of the pages take the same station.
    Station& station = given(services.station);
    // addTab() makes the tab widget the page's owner, so the pages go with this view. The order of
    // the calls is the order of the tabs, and SettingsWindow carries the open tab over by its
    // index, so the order must not vary between two builds.
    const auto add = [this](QWidget* page, const QString& label, const char* symbol) {
        tabView->addTab(page, SymbolIcon::icon(QLatin1String(symbol)), label);
    };
    // The language has no place in Services, so this page works on the shared one even when all
    // other services are given.
    add(new GeneralSettings(AppLanguage::shared(), given(services.traffic), given(services.speech), station),
        GeneralSettings::title(), "gearshape");
    add(new AudioRoutingSettings(station, given(services.streamMonitor), given(services.programInput)),
        AudioRoutingSettings::title(), "hifispeaker.2");
    // The symbol repeats what PluginSettings::symbol() returns; a change there does not reach this
    // tab.
    add(new PluginSettings(station, given(services.plugins)), PluginSettings::title(), "puzzlepiece.extension");
    add(new PlayoutSettings(station, given(services.logger), given(services.info)), PlayoutSettings::title(),
        "dot.radiowaves.left.and.right");
    add(new SurfaceSettings(given(services.surfaces)), SurfaceSettings::title(), "keyboard");
    add(new OutputSettings(given(services.nowPlaying), given(services.onAirScreen)), OutputSettings::title(),
        "antenna.radiowaves.left.and.right");
    add(new MIDISettings(given(services.midi)), MIDISettings::title(), "pianokeys");
    add(new DHDSettings(given(services.dhd)), DHDSettings::title(), "slider.vertical.3");
    add(new NetworkSettings(given(services.remote), given(services.encoder), given(services.streams)),
        NetworkSettings::title(), "network");
    add(new StereoToolSettings(given(services.stereoTool), given(services.processedOutput),
                               given(services.stereoToolLink)),
        StereoToolSettings::title(), "waveform.badge.magnifyingglass");
}

} // namespace vorn
