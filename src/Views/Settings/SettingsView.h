#pragma once

#include <QWidget>

class QTabWidget;

namespace vorn {

class AppLanguage;
class DHDControl;
class MIDIControl;
class NowPlaying;
class OnAirScreenLink;
class ProcessedOutput;
class ProgramInput;
class PluginManager;
class ProgramLogger;
class RemoteControl;
class Station;
class StereoTool;
class StereoToolLink;
class StreamEncoder;
class StreamMonitor;
class StreamStore;
class SurfaceManager;
class TrackInfoStore;
class TrafficInfo;
class TrafficSpeech;

// The settings window's content: ten tabs in a fixed order, each page made afresh with the
// services it edits. No page has an apply step: every change is stored or handed to its
// service as it is made.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // The services the pages are given; one left out is the program's shared one.
    struct Services {
        Station* station = nullptr;
        PluginManager* plugins = nullptr;
        TrafficInfo* traffic = nullptr;
        TrafficSpeech* speech = nullptr;
        ProgramLogger* logger = nullptr;
        TrackInfoStore* info = nullptr;
        NowPlaying* nowPlaying = nullptr;
        OnAirScreenLink* onAirScreen = nullptr;
        RemoteControl* remote = nullptr;
        StreamEncoder* encoder = nullptr;
        StreamStore* streams = nullptr;
        ProgramInput* programInput = nullptr;
        StreamMonitor* streamMonitor = nullptr;
        StereoTool* stereoTool = nullptr;
        ProcessedOutput* processedOutput = nullptr;
        StereoToolLink* stereoToolLink = nullptr;
        SurfaceManager* surfaces = nullptr;
        MIDIControl* midi = nullptr;
        DHDControl* dhd = nullptr;
    };

    static constexpr int width = 800;
    static constexpr int height = 680;

    explicit SettingsView(const Services& services, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabView; }

private:
    QTabWidget* tabView;
};

} // namespace vorn
