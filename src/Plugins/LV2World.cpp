/*
 * Turns URIs into numbers and back for plug-ins, and answers questions about the plug-ins lilv
 * finds. Plug-ins reach the URI table through the C callbacks set up in its constructor, and a
 * lock guards it against calls from several threads. A world loads its data on construction, and
 * its queries share the URI nodes that node makes and caches.
 */
#include "Plugins/LV2World.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-props/port-props.h>

#include <cstring>

namespace vorn {

// ---- URIDs ----------------------------------------------------------------------

LV2URIDs& LV2URIDs::shared() {
    static LV2URIDs* const table = new LV2URIDs; // plug-ins may map to the very end
    return *table;
}

LV2URIDs::LV2URIDs() {
    // Both features carry this object's address, so it must stay where it is; the callbacks get
    // the object back from the handle.
    mapData.handle = this;
    mapData.map = [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<LV2URIDs*>(handle)->map(uri); };
    unmapData.handle = this;
    unmapData.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        return static_cast<LV2URIDs*>(handle)->unmap(urid);
    };
}

LV2_URID LV2URIDs::map(const char* uri) {
    if (!uri) return 0;
    const std::lock_guard guard(lock);
    // Ids count from 1, as 0 means no id: the first URI gets 1, the second 2, and asking for the
    // first again gives 1. ids and uris grow together under the lock, which keeps urid − 1 the
    // right index for unmap.
    const auto [found, added] = ids.try_emplace(uri, LV2_URID(uris.size() + 1));
    // Each string has its own allocation, so a growing vector moves only pointers, and text
    // already handed out by unmap stays put.
    if (added) uris.push_back(new std::string(uri));
    return found->second;
}

const char* LV2URIDs::unmap(LV2_URID urid) {
    const std::lock_guard guard(lock);
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1]->c_str() : nullptr;
}

// ---- the world ------------------------------------------------------------------

namespace {

// What a plug-in may require of us: the URID maps, options, a bounded block length;
// in-place-broken and hard-real-time are promises we keep anyway (separate buffers,
// never blocking).
constexpr const char* offeredFeatures[] = {
    LV2_URID__map,          LV2_URID__unmap,           LV2_OPTIONS__options, LV2_BUF_SIZE__boundedBlockLength,
    LV2_CORE__inPlaceBroken, LV2_CORE__hardRTCapable,   LV2_CORE__isLive,
};

// The options we hand every plug-in (see LV2AudioUnit).
constexpr const char* offeredOptions[] = {
    LV2_BUF_SIZE__maxBlockLength,
    LV2_BUF_SIZE__minBlockLength,
    LV2_PARAMETERS__sampleRate,
};

} // namespace

LV2World::LV2World() : lilvWorld(lilv_world_new()) { lilv_world_load_all(lilvWorld); }

LV2World::~LV2World() {
    // lilv's nodes refer to their world, so they are freed before it.
    for (auto& [uri, node] : nodes) lilv_node_free(node);
    lilv_world_free(lilvWorld);
}

LV2World& LV2World::main() {
    static LV2World* const world = new LV2World; // plug-ins made from it live to the end
    return *world;
}

LilvNode* LV2World::node(const char* uri) const {
    // Text that lilv does not accept as a URI is cached as null too. The cache changes in a const
    // method without a lock, so one world must stay on one thread.
    auto [found, added] = nodes.try_emplace(uri, nullptr);
    if (added) found->second = lilv_new_uri(lilvWorld, uri);
    return found->second;
}

const LilvPlugin* LV2World::plugin(const QString& uri) const {
    LilvNode* name = lilv_new_uri(lilvWorld, uri.toUtf8().constData());
    if (!name) return nullptr;
    const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lilvWorld), name);
    lilv_node_free(name);
    return found;
}

bool LV2World::offers(const char* featureURI) {
    for (const char* offered : offeredFeatures)
        if (std::strcmp(offered, featureURI) == 0) return true;
    return false;
}

// Options are looked at only when all required features are offered. The text is copied into
// missing before the nodes that own it are freed.
QString LV2World::missingRequirement(const LilvPlugin* plugin) const {
    QString missing;
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    LILV_FOREACH (nodes, i, required) {
        const char* uri = lilv_node_as_uri(lilv_nodes_get(required, i));
        if (!offers(uri)) {
            missing = QString::fromUtf8(uri);
            break;
        }
    }
    lilv_nodes_free(required);
    if (!missing.isEmpty()) return missing;
    LilvNodes* options = lilv_plugin_get_value(plugin, node(LV2_OPTIONS__requiredOption));
    LILV_FOREACH (nodes, i, options) {
        const char* uri = lilv_node_as_uri(lilv_nodes_get(options, i));
        bool known = false;
        for (const char* offered : offeredOptions) known = known || std::strcmp(offered, uri) == 0;
        if (!known) {
            missing = QString::fromUtf8(uri);
            break;
        }
    }
    lilv_nodes_free(options);
    return missing;
}

void LV2World::audioPorts(const LilvPlugin* plugin, int& inputs, int& outputs) const {
    // A port must belong to both classes named, and nullptr ends the list: two audio inputs, two
    // audio outputs and five controls give 2 and 2.
    inputs = int(lilv_plugin_get_num_ports_of_class(plugin, node(LV2_CORE__AudioPort), node(LV2_CORE__InputPort),
                                                    nullptr));
    outputs = int(lilv_plugin_get_num_ports_of_class(plugin, node(LV2_CORE__AudioPort), node(LV2_CORE__OutputPort),
                                                     nullptr));
}

bool LV2World::isInstrument(const LilvPlugin* plugin) const {
    const LilvPluginClass* pluginClass = lilv_plugin_get_class(plugin);
    // Only the class lilv gives for the plug-in is compared; its parent classes are not followed.
    return pluginClass && lilv_node_equals(lilv_plugin_class_get_uri(pluginClass), node(LV2_CORE__InstrumentPlugin));
}

} // namespace vorn
