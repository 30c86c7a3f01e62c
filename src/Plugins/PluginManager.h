#pragma once

#include "Audio/Buses/BusID.h"
#include "Audio/Buses/EffectUnit.h"
#include "Core/KeptSetting.h"
#include "Plugins/PluginInfo.h"
#include "Plugins/PluginSlot.h"
#include "Plugins/PluginTarget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QTimer;

namespace vorn {

class OutputBus;
class PluginEditorWindow;
class Station;
struct EditorWindowDelegate;
class VtVST3Plugin;

// Owns the effect chains of the nine targets: keeps what the user built, loads each
// slot's plug-in in our process, hands the loaded units in chain order to the output
// bus or the stream's chain, keeps each slot's error, publishes each target's plug-in
// latency once a second, takes the plug-ins' states for saving, and takes every chain
// out of the audio paths at the end. Main thread only; the render threads never see
// it. Every published change sends changed().
class PluginManager : public QObject {
    Q_OBJECT
public:
    // A finished load: the unit (none on failure), the VST3 wrapper (VST3 only), the error text.
    using Completion = std::function<void(std::shared_ptr<EffectUnit>, std::shared_ptr<VtVST3Plugin>,
                                          std::optional<QString>)>;
    using Failures = std::vector<std::pair<std::shared_ptr<EffectUnit>, QString>>;

    // What the manager reaches of the audio paths; the defaults are the station's buses,
    // its safe start, the stream's chain (StreamEffects) and the programme input.
    struct Hooks {
        std::function<OutputBus*(BusID)> bus; // null: the station has no such bus
        std::function<bool()> safeStart;
        std::function<bool()> altHeld;
        // The stream's chain: rebuilt with units at a rate, its rate (0: never built), and
        // who hears of the units a rebuild at a new stream rate could not ready.
        std::function<Failures(std::vector<std::shared_ptr<EffectUnit>>, double)> rebuildStream;
        std::function<double()> streamRate;
        std::function<void(std::function<void(const Failures&)>)> onStreamRebuildFailures;
        std::function<double()> programmeRate;
    };

    struct Keys {
        static inline const QString chains = QStringLiteral("plugins.chains");
        static inline const QString scanCache = QStringLiteral("plugins.scanCache");
    };
    static constexpr int latencyPollMilliseconds = 1000;

    static PluginManager& shared();
    static Hooks defaultHooks();
    explicit PluginManager(Hooks hooks = defaultHooks());
    ~PluginManager() override;
    // The hooks of a given station (the start-up wires the application's in).
    static Hooks hooksFor(std::function<Station&()> station);
    void setHooks(Hooks hooks);

    // Published.
    const QList<PluginInfo>& available() const { return availablePlugins; }
    bool scanning() const { return isScanning; }
    const PluginChains& chains() const { return targetChains; }
    const std::map<QUuid, QString>& errors() const { return slotErrors; }
    const std::map<PluginTarget, double>& latency() const { return targetLatency; }

    bool hasPlugins() const;
    // Plug-in code was loaded into the process during this run (VST3 or LV2); never reset.
    static bool vst3ModulesLoaded();
    std::shared_ptr<EffectUnit> unit(const QUuid& slot) const;
    std::shared_ptr<VtVST3Plugin> vst3Plugin(const QUuid& slot) const;
    bool isStarted() const { return started; }

    void start();
    void shutdown();
    void saveStates();

    void add(const PluginInfo& info, const PluginTarget& target);
    void remove(const QUuid& slot, const PluginTarget& target);
    void move(const QUuid& slot, const PluginTarget& target, int offset);
    void setBypass(bool on, const QUuid& slot, const PluginTarget& target);
    // The settings page's retry: the slot's error goes, a slot that was switched off is
    // switched on (and stored so), and the target is rebuilt.
    void retry(const QUuid& slot, const PluginTarget& target);
    void rebuild(const PluginTarget& target);
    void instantiate(const PluginSlot& slot, Completion completion);
    void instantiateVST3(const PluginSlot& slot, Completion completion);
    void instantiateLV2(const PluginSlot& slot, Completion completion);
    using QObject::connect;
    void connect(const PluginTarget& target);
    void pollLatency();
    void captureState(const QUuid& slot, const PluginTarget& target);
    void save();
    void closeEditor(const QUuid& slot);
    // Opens, or brings to the front, the plug-in's own editor of that slot.
    void openEditor(const QUuid& slot, const PluginTarget& target);
    PluginEditorWindow* editor(const QUuid& slot) const; // the open window, or null
    // The window editors float above (the main window).
    void setEditorParent(QWidget* window) { editorParent = window; }
    // Finds the available plug-ins on the scan's thread, unless a scan runs already.
    void scan();
    // The stored chains; unreadable ones give none, and their text is kept aside at the
    // first save.
    PluginChains loadChains();

    // Seconds a unit delays its output: its latency at its output format's rate.
    static double latencySeconds(const EffectUnit& unit);

signals:
    void changed();
    void connected(const PluginTarget& target); // after every connect of a target

private:
    struct Group;
    static void noteModulesLoaded();
    std::optional<PluginTarget> targetOf(const QUuid& slot) const;
    PluginSlot* findSlot(const QUuid& slot, const PluginTarget& target);
    double renderRate(const PluginTarget& target) const;
    double streamRate() const;
    void readyFreshUnits(const std::vector<PluginSlot>& chain, double rate);
    void dropRemovedSlots();
    void streamRebuildFailed(const Failures& failures);
    void show(PluginEditorWindow* window, const QUuid& slot, const PluginTarget& target,
              std::shared_ptr<VtVST3Plugin> plugin);
    void editorClosed(QUuid slot, PluginTarget target); // by value: the call comes from the delegate it removes
    void closeAllEditors();
    void loaded(const PluginSlot& slot, const PluginTarget& target, double startedAt,
                std::shared_ptr<EffectUnit> unit, std::shared_ptr<VtVST3Plugin> plugin, std::optional<QString> error);

    Hooks hooks;
    QList<PluginInfo> availablePlugins;
    bool isScanning = false;
    PluginChains targetChains;
    std::map<QUuid, QString> slotErrors;
    std::map<PluginTarget, double> targetLatency;
    std::map<QUuid, std::shared_ptr<EffectUnit>> units;
    std::map<QUuid, std::shared_ptr<VtVST3Plugin>> vst;
    std::map<QUuid, QPointer<PluginEditorWindow>> editors;
    std::map<QUuid, std::unique_ptr<EditorWindowDelegate>> editorDelegates;
    QPointer<QWidget> editorParent;
    std::set<QUuid> loading;
    std::set<QUuid> unprepared; // loaded, not yet readied by a chain: the marker covers their first readying
    std::map<PluginTarget, int> generation;
    std::map<PluginTarget, int> connectedGeneration;
    QTimer* timer = nullptr;
    bool started = false;
    KeptSetting keptChains{Keys::chains, "Plugin-ketens"};
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace vorn
