/*
 * Opens, tracks and closes the windows in which plug-ins show their own controls, one per slot id.
 * openEditor brings an existing window forward or builds one with VST3 or LV2 content, and show
 * registers it with a delegate that carries close and resize events back. A window closed by its
 * user goes through editorClosed, which captures and saves the state; closeEditor detaches the
 * delegate first, so that path is not taken.
 */
#include "Plugins/PluginManager.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Plugins/LV2AudioUnit.h"
#include "Plugins/LV2EditorView.h"
#include "Plugins/PluginEditorWindow.h"
#include "Plugins/VtVST3Plugin.h"

namespace vorn {

PluginEditorWindow* PluginManager::editor(const QUuid& slot) const {
    const auto found = editors.find(slot);
    return found == editors.end() ? nullptr : found->second.data();
}

void PluginManager::openEditor(const QUuid& id, const PluginTarget& target) {
    if (PluginEditorWindow* open = editor(id)) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    const PluginSlot* slot = findSlot(id, target);
    const auto found = units.find(id);
    if (!slot || found == units.end()) return;
    const QString title = slot->info.name + QStringLiteral(" – ") + target.displayName();
    auto* window = new PluginEditorWindow(editorParent, title);
    const std::shared_ptr<VtVST3Plugin> plugin = vst3Plugin(id);
    bool shown = false;
    QString refusal;
    if (plugin) {
        if (VtVST3EditorContainer* container = plugin->makeEditorView(window)) {
            window->setContent(container, container->size(), plugin->editorCanResize());
            shown = true;
        }
    } else if (auto lv2 = std::dynamic_pointer_cast<LV2AudioUnit>(found->second)) {
        if (LV2EditorView* view = LV2EditorView::create(lv2, window, refusal)) {
            window->setContent(view, view->preferredSize(), true);
            shown = true;
        }
    }
    if (!shown) {
        delete window;
        if (!refusal.isEmpty())
            AppLog::shared().log(AppLog::Kind::error,
                                 L("Plugin %1 (%2): %3").arg(slot->info.name, target.displayName(), refusal));
        // An LV2 refusal is kept as it is; a VST3 plug-in that makes no view, or a unit of another
        // type, gets the general text.
        slotErrors[id] = refusal.isEmpty() ? L("Deze plugin heeft geen eigen venster") : refusal;
        emit changed();
        return;
    }
    show(window, id, target, plugin);
}

void PluginManager::show(PluginEditorWindow* window, const QUuid& id, const PluginTarget& target,
                         std::shared_ptr<VtVST3Plugin> plugin) {
    auto delegate = std::make_unique<EditorWindowDelegate>();
    // The closure holds a bare this; once alive is released the token has expired and the call
    // does nothing.
    std::weak_ptr<bool> token = alive;
    delegate->closed = [this, token, id, target] {
        if (!token.expired()) editorClosed(id, target);
    };
    // Weak, so an open window does not keep the plug-in object alive; for LV2 the pointer is empty
    // and a resize does nothing here.
    std::weak_ptr<VtVST3Plugin> resizes = plugin;
    delegate->resized = [resizes](QSizeF size) {
        if (const auto editorOf = resizes.lock()) editorOf->editorResizedTo(size.width(), size.height());
    };
    window->setDelegate(delegate.get());
    editors[id] = window;
    editorDelegates[id] = std::move(delegate);
    window->present();
}

// The user closed the window: what was changed in the editor is kept.
void PluginManager::editorClosed(QUuid id, PluginTarget target) {
    if (const auto plugin = vst3Plugin(id)) plugin->closeEditor();
    editors.erase(id);
    // This destroys the closure the call came from, captures included; id and target were taken by
    // value, so the lines below can still use them.
    editorDelegates.erase(id);
    captureState(id, target);
    save();
}

// Closed by the manager (the slot went, or the program ends): nothing is captured.
void PluginManager::closeEditor(const QUuid& id) {
    const auto found = editors.find(id);
    if (found == editors.end()) return;
    QPointer<PluginEditorWindow> window = found->second;
    // Detached before close(), and before the delegate is freed below, since the window was given
    // only a bare pointer to it.
    if (window) window->setDelegate(nullptr);
    if (const auto plugin = vst3Plugin(id)) plugin->closeEditor();
    editors.erase(found);
    editorDelegates.erase(id);
    if (window) window->close();
}

void PluginManager::closeAllEditors() {
    // Ids are copied first because closeEditor erases from the map this loop would be walking.
    std::vector<QUuid> open;
    for (const auto& [id, window] : editors) open.push_back(id);
    for (const QUuid& id : open) closeEditor(id);
}

} // namespace vorn
