#pragma once

#include "Plugins/VST3Effect.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace vorn {

// The native child window a plug-in's editor attaches to (its X11 window id is the
// parent handed to the editor). No behaviour of its own.
class VtVST3EditorContainer : public QWidget {
    Q_OBJECT
public:
    explicit VtVST3EditorContainer(QWidget* parent);
};

// The IPlugFrame handed to an editor view, which also answers the Linux run loop an
// editor asks its frame for: its file descriptors and timers run on the main thread
// (QSocketNotifier, QTimer). It lives and dies with its plug-in: no counting.
class VtPlugFrame final : public vst3::IPlugFrame, public vst3::IRunLoop {
public:
    VtPlugFrame();
    ~VtPlugFrame();
    VtPlugFrame(const VtPlugFrame&) = delete;
    VtPlugFrame& operator=(const VtPlugFrame&) = delete;

    QPointer<VtVST3EditorContainer> container;
    void dropRunLoopClients(); // what an editor left registered when it went away

    vst3::tresult queryInterface(const vst3::TUID interfaceID, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override;
    vst3::tresult registerEventHandler(vst3::IEventHandler* handler, vst3::FileDescriptor fd) override;
    vst3::tresult unregisterEventHandler(vst3::IEventHandler* handler) override;
    vst3::tresult registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval milliseconds) override;
    vst3::tresult unregisterTimer(vst3::ITimerHandler* handler) override;

private:
    struct EventClient {
        vst3::IEventHandler* handler;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    struct TimerClient {
        vst3::ITimerHandler* handler;
        std::unique_ptr<QTimer> timer;
    };
    std::vector<EventClient> events;
    std::vector<TimerClient> timers;
    bool resizing = false;
};

// One loaded VST3 plug-in as the rest of the program holds it: its effect, state
// bytes in and out, its editor in a native container, and the render thread's entry
// VtVST3Process. Bundles are loaded once per path and never unloaded. Main thread
// only, except VtVST3Process. Failures are Dutch texts returned to the caller.
class VtVST3Plugin {
public:
    // The bundle's effect classes; empty when the bundle gives no factory.
    static std::vector<VST3ClassInfo> effectClassesInBundle(const QString& bundlePath);
    // A plug-in of class `classID` (empty: the bundle's first effect class), or nothing with `error` set.
    static std::shared_ptr<VtVST3Plugin> loadBundle(const QString& bundlePath, const QString& classID,
                                                    QString* error = nullptr);

    ~VtVST3Plugin();
    VtVST3Plugin(const VtVST3Plugin&) = delete;
    VtVST3Plugin& operator=(const VtVST3Plugin&) = delete;

    QString name() const { return pluginName; }
    QString vendor() const { return pluginVendor; }
    QString classID() const { return pluginClassID; }

    bool setupWithSampleRate(double sampleRate, int32_t maxFrames);
    void stopProcessing();
    int32_t latencySamples() const;
    bool takeLatencyChanged();

    std::optional<QByteArray> componentState();
    std::optional<QByteArray> controllerState();
    void restoreComponentState(const std::optional<QByteArray>& component,
                               const std::optional<QByteArray>& controller);

    // The editor attached to a new native container inside `parent` (the window that
    // will show it), at the editor's own size or 600 × 400; nothing when the plug-in
    // has no editor for X11 or refuses to attach it.
    VtVST3EditorContainer* makeEditorView(QWidget* parent);
    bool editorCanResize() const;
    void editorResizedTo(double width, double height);
    void closeEditor();

    void* processHandle() const { return effect.get(); }
    VST3Effect* core() const { return effect.get(); }

private:
    explicit VtVST3Plugin(std::unique_ptr<VST3Effect> effect);

    std::unique_ptr<VST3Effect> effect;
    vst3::IPlugView* view = nullptr;
    VtPlugFrame frame;
    QString pluginName;
    QString pluginVendor;
    QString pluginClassID;
};

// The factory of the bundle at `bundlePath` (cached by the path text), or null with `error` set.
vst3::IPluginFactory* factoryForBundle(const QString& bundlePath, QString& error);

// The render thread's entry: one block of stereo through the effect behind `handle`;
// a null handle leaves the outputs alone.
void VtVST3Process(void* handle, float* const* inputs, float* const* outputs, int32_t frames) noexcept;

} // namespace vorn
