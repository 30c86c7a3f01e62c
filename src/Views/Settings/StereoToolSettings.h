#pragma once

#include "Audio/Programme/StereoTool.h"
#include "Views/Settings/AudioPickers.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vorn {

class ProcessedOutput;
class StereoToolLink;

// The settings page "Stereo Tool": the processing library, the processed output with its
// interface and preset, the stream's own processing, and the presets found on the
// computer. It stores the settings and asks the library link, the processed output and
// the outside application's link to act; what they report is shown as they say it.
class StereoToolSettings : public QWidget {
    Q_OBJECT
public:
    StereoToolSettings(StereoTool& tool, ProcessedOutput& output, StereoToolLink& link, QWidget* parent = nullptr);

    static QString title(); // "Stereo Tool"
    static QString symbol() { return QStringLiteral("waveform.badge.magnifyingglass"); }

    // What a chosen folder gives for a file kind ("so" or "sts"): the library is the first
    // file, in walk order, whose name holds "stereotool"; a preset the newest, the first
    // met on equal dates. Symbolic links are not followed, and the walk stops after
    // `limit` entries.
    static constexpr int walkLimit = 50000;
    static std::optional<QString> pick(const QString& folder, const QString& extension, int limit = walkLimit);
    // "Stereo Tool 13 ms + buffer 40 ms", or the buffer alone when the library gave none.
    static QString latencyText(std::optional<double> latencyMS, double bufferMS);

    struct Chip {
        enum class State { off, ok, attention };
        static State state(bool off, bool ok) { return off ? State::off : ok ? State::ok : State::attention; }
        static QString word(State state); // "uit", "actief", "let op"
    };

    void setDevices(const QList<AudioOutputDevice>& devices);
    // The file chosen in the panel, or found in the chosen folder on a worker; nothing
    // for a cancel or a folder without one.
    void choose(const QString& extension, std::function<void(const QString&)> chosen);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* presetRow(StereoTool::Chain chain);
    void refresh();
    void showPresets();
    int channels() const;

    StereoTool& tool;
    ProcessedOutput& output;
    StereoToolLink& link;
    QList<AudioOutputDevice> devices;
    QList<std::function<void()>> updates; // every part of the page that shows the services' state
    QVBoxLayout* presetRows = nullptr;
    QLabel* looking = nullptr;
};

} // namespace vorn
