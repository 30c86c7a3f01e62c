#include "Plugins/PluginManager.h"

#include "Audio/Buses/OutputBus.h"
#include "Core/AppLanguage.h"
#include "Core/MainThread.h"
#include "Plugins/PluginLoadingMarker.h"
#include "Plugins/VST3AudioUnit.h"
#include "Plugins/VtVST3Plugin.h"

#include <QFileInfo>
#include <new>

namespace vorn {

void PluginManager::instantiateVST3(const PluginSlot& slot, Completion completion) {
    const PluginInfo& info = slot.info;
    if (!QFileInfo::exists(info.key)) {
        completion(nullptr, nullptr, L("VST3-bestand niet gevonden: %1").arg(info.key));
        return;
    }
    noteModulesLoaded();
    // Until this returns the marker names the slot: a crash in the bundle's code, the
    // plug-in's creation or its state restore leaves it behind for the next start.
    PluginLoadingMarker::write(slot.id);
    QString error;
    std::shared_ptr<VtVST3Plugin> plugin = VtVST3Plugin::loadBundle(info.key, info.classID, &error);
    if (!plugin && !info.classID.isEmpty()) {
        // The stored class may be gone (a newer version of the bundle): a class of the
        // same name, or the bundle's only class.
        const std::vector<VST3ClassInfo> classes = VtVST3Plugin::effectClassesInBundle(info.key);
        const VST3ClassInfo* picked = nullptr;
        for (const VST3ClassInfo& offered : classes)
            if (QString::fromStdString(offered.name) == info.name) {
                picked = &offered;
                break;
            }
        if (!picked && classes.size() == 1) picked = &classes.front();
        if (picked) plugin = VtVST3Plugin::loadBundle(info.key, QString::fromStdString(picked->classID), &error);
    }
    if (!plugin) {
        PluginLoadingMarker::remove();
        completion(nullptr, nullptr, error.isEmpty() ? L("VST3 niet te laden") : error);
        return;
    }
    if (slot.state || slot.controllerState) plugin->restoreComponentState(slot.state, slot.controllerState);
    std::shared_ptr<VST3AudioUnit> unit;
    try {
        unit = std::make_shared<VST3AudioUnit>();
    } catch (const std::bad_alloc&) {
    }
    PluginLoadingMarker::remove();
    // The unit is handed over from the main queue, as a unit made for us arrives.
    MainThread::post([unit, plugin, completion] {
        if (!unit) {
            completion(nullptr, nullptr, L("VST3-host niet te starten"));
            return;
        }
        unit->attach(plugin);
        OutputBus::allowLargeBuffers(std::vector<EffectUnit*>{unit.get()});
        completion(unit, plugin, std::nullopt);
    });
}

} // namespace vorn
